// The sheet's clipboard text: tab-separated rows, as spreadsheet programs exchange them.
#include "Sheet.h"

#include <QStringList>

#include <algorithm>

namespace lng {


namespace {
// Quotes a cell only when reading it back would split or misread it: a tab, a line end, or a
// leading quote. Text "x becomes """x", while a"b, with its quote inside, goes out unchanged.
QString quoteForClipboard(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.startsWith(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Splits tab-separated text into rows of cells; a cell in double quotes may hold tabs, line
// ends and doubled quotes, as spreadsheet programs write them.
std::vector<QStringList> parseClipboard(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool atCellStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote; a single one ends the quoted
                // part, and what follows it joins the same cell.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens a quoted cell only at the cell's start; elsewhere it is kept as text.
        if (atCellStart && ch == QLatin1Char('"')) {
            quoted = true;
            atCellStart = false;
            continue;
        }
        atCellStart = false;
        if (ch == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            atCellStart = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // A CR LF pair ends one row, not two.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            atCellStart = true;
        } else {
            cell += ch;
        }
    }
    // Keeps a last row that has no line end; after a final line end nothing is pending, so a, tab,
    // b, CR LF gives one row, and empty text gives none.
    if (!atCellStart || !cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}
} // namespace

QString Sheet::CopySelection() const
{
    const CellRange &s = m_selection;
    QString out;
    for (int r = s.row1; r <= s.row2; ++r) {
        for (int c = s.col1; c <= s.col2; ++c) {
            if (c > s.col1)
                out += QLatin1Char('\t');
            out += quoteForClipboard(CellText(r, c));
        }
        // Every row ends in CR LF, the last as well; parseClipboard drops that final one on paste.
        out += QLatin1String("\r\n");
    }
    return out;
}

std::optional<double> Sheet::numberFromTyping(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Typed text becomes a number only if it formats back to itself: "42" does, while "042",
    // "1.50", infinities and NaN stay text.
    if (!ok || !std::isfinite(value) || formatNumber(value) != text)
        return std::nullopt;
    return value;
}

bool Sheet::writeFromUser(int row, int col, const QString &text)
{
    // Cells outside the sheet, and locked cells on a protected sheet, are refused before any
    // signal.
    if (!isEditable(row, col))
        return false;
    // Emitted before the write, so listeners still see the old contents.
    emit cellAboutToBeEdited(row, col);
    if (const std::optional<double> number = numberFromTyping(text))
        SetCellNumber(row, col, *number);
    else
        SetCellText(row, col, text);
    return true;
}

bool Sheet::PasteFromClipboard(const QString &clipboardText)
{
    const std::vector<QStringList> rows = parseClipboard(clipboardText);
    bool wrote = false;
    // The group signals go out even when nothing is written.
    emit editGroupStarted();
    // Pasting starts at the selection's top-left and is not clipped to the selection; cells that
    // cannot be written are skipped one by one while the rest go in.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (qsizetype j = 0; j < rows[i].size(); ++j) {
            const int row = m_selection.row1 + static_cast<int>(i);
            const int col = m_selection.col1 + static_cast<int>(j);
            if (writeFromUser(row, col, rows[i][j])) {
                wrote = true;
                emit CellEdited(row, col);
            }
        }
    }
    emit editGroupFinished(EditKind::Paste);
    return wrote;
}

bool Sheet::userSetText(int row, int col, const QString &text)
{
    if (!writeFromUser(row, col, text))
        return false;
    emit CellEdited(row, col);
    return true;
}

void Sheet::userClearSelection()
{
    const CellRange s = m_selection;
    // Rows past the allocated ones hold nothing to clear.
    const int lastRow = std::min<int>(s.row2, static_cast<int>(m_rows.size()));
    emit editGroupStarted();
    for (int r = s.row1; r <= lastRow; ++r) {
        for (int c = s.col1; c <= s.col2; ++c) {
            // Only non-empty cells are written, so empty ones send no edit signals; the empty text
            // clears the cell through writeFromUser, and locked cells on a protected sheet keep
            // their contents.
            if (CellTypeAt(r, c) != CellType::Empty && writeFromUser(r, c, QString()))
                emit CellEdited(r, c);
        }
    }
    emit editGroupFinished(EditKind::Clear);
}

} // namespace lng
