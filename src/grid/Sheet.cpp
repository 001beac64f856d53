/*
 * Holds one worksheet's cells, layout and view state, and tells listeners what changed through
 * three signals: cell writes widen a pending dirty range and emit changesPending once until
 * takeDirtyRange collects it, layout edits emit structureChanged, and selection or scrolling emit
 * viewChanged. Cells live in rows of vectors that grow only when a cell is written, so reads go
 * through cellAt, which returns null for anything never allocated, and writes go through
 * cellForWrite. Rows and columns count from 1, as in A1 notation, which the free functions at the
 * end turn to and from row and column numbers. Workbook reading and writing are handed to m_codec.
 */
#include "Sheet.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lng {

// A column count outside 1..MaxColumns is pulled to the nearest end, so the sheet always has at
// least one column.
Sheet::Sheet(int columnCount, QObject *parent)
    : QObject(parent)
    , m_columnCount(std::clamp(columnCount, 1, MaxColumns))
{
}

Sheet::~Sheet() = default;

// Checks only the fixed sheet bounds, not whether storage exists for the cell; writes use it to
// refuse positions no resize should reach.
bool Sheet::inSheet(int row, int col) const
{
    return row >= 1 && row <= MaxRows && col >= 1 && col <= MaxColumns;
}

// Returns null for any cell past the allocated rows or past its row's length, which callers read
// as an empty, locked cell with no fill.
const Sheet::Cell *Sheet::cellAt(int row, int col) const
{
    if (row < 1 || col < 1 || row > static_cast<int>(m_rows.size()))
        return nullptr;
    const Row &r = m_rows[row - 1];
    if (col > static_cast<int>(r.size()))
        return nullptr;
    return &r[col - 1];
}

Sheet::Cell *Sheet::existingCell(int row, int col)
{
    // Reuses the const lookup so both share one bounds check; casting the const away is sound
    // because this object is non-const here.
    return const_cast<Cell *>(std::as_const(*this).cellAt(row, col));
}

// Grows storage just far enough to hold the cell, so writing C5 into an empty sheet makes five
// rows and gives only row 5 three cells.
Sheet::Cell *Sheet::cellForWrite(int row, int col)
{
    if (!inSheet(row, col))
        return nullptr;
    if (row > static_cast<int>(m_rows.size()))
        m_rows.resize(row);
    Row &r = m_rows[row - 1];
    if (col > static_cast<int>(r.size()))
        r.resize(col);
    return &r[col - 1];
}

void Sheet::markDirty(int row, int col)
{
    markDirty(CellRange {row, col, row, col});
}

void Sheet::markDirty(const CellRange &range)
{
    // The first mark after a take emits changesPending; later marks only widen the same range, so
    // listeners get one signal per batch.
    if (!m_dirty) {
        m_dirty = range;
        emit changesPending();
        return;
    }
    // The pending range becomes the bounding box of both: marking (2,3) and then (5,1) leaves rows
    // 2 to 5, columns 1 to 3.
    m_dirty->row1 = std::min(m_dirty->row1, range.row1);
    m_dirty->col1 = std::min(m_dirty->col1, range.col1);
    m_dirty->row2 = std::max(m_dirty->row2, range.row2);
    m_dirty->col2 = std::max(m_dirty->col2, range.col2);
}

std::optional<CellRange> Sheet::takeDirtyRange()
{
    // Hands over the range and resets it, so the next mark signals again.
    return std::exchange(m_dirty, std::nullopt);
}

// --- Cell contents ------------------------------------------------------------------------

double Sheet::CellNumber(int row, int col) const
{
    const Cell *cell = cellAt(row, col);
    // Any cell that doesn't hold a number, text included, reads as 0.
    return cell && cell->type == CellType::Number ? cell->number : 0.0;
}

QString Sheet::formatNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // Whole numbers, message numbers above all, the quick way; the same text as 'g' gives them.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fractions and large values keep 15 significant digits, so 0.1 gives "0.1" rather than its
    // binary expansion.
    return QString::number(value, 'g', 15);
}

QString Sheet::CellText(int row, int col) const
{
    const Cell *cell = cellAt(row, col);
    if (!cell)
        return {};
    switch (cell->type) {
    case CellType::Text:
        return cell->text;
    case CellType::Number:
        return formatNumber(cell->number);
    case CellType::Empty:
        break;
    }
    return {};
}

CellType Sheet::CellTypeAt(int row, int col) const
{
    const Cell *cell = cellAt(row, col);
    return cell ? cell->type : CellType::Empty;
}

bool Sheet::SetCellNumber(int row, int col, double value)
{
    // Switching a cell to a number drops any text it held, so CellText then shows the formatted
    // number.
    Cell *cell = cellForWrite(row, col);
    if (!cell)
        return false;
    cell->type = CellType::Number;
    cell->number = value;
    cell->text.clear();
    markDirty(row, col);
    return true;
}

bool Sheet::SetCellText(int row, int col, const QString &text)
{
    if (!inSheet(row, col))
        return false;
    if (text.isEmpty()) {
        // An empty text empties the cell, as in any spreadsheet.
        if (Cell *cell = existingCell(row, col); cell && cell->type != CellType::Empty) {
            cell->type = CellType::Empty;
            cell->text.clear();
            cell->number = 0;
            markDirty(row, col);
        }
        // Succeeds even when there was nothing to clear; no cell is allocated and nothing is
        // marked dirty then.
        return true;
    }
    // inSheet was checked above, so cellForWrite cannot return null here.
    Cell *cell = cellForWrite(row, col);
    cell->type = CellType::Text;
    cell->text = text;
    cell->number = 0;
    markDirty(row, col);
    return true;
}

bool Sheet::ClearRange(int row1, int col1, int row2, int col2, int mode)
{
    // Only the top-left corner is checked against the sheet; the loops below stop at the allocated
    // rows and cells, so a range past them costs nothing.
    if (row1 > row2 || col1 > col2 || !inSheet(row1, col1))
        return false;
    const int lastRow = std::min<int>(row2, static_cast<int>(m_rows.size()));
    for (int r = row1; r <= lastRow; ++r) {
        Row &cells = m_rows[r - 1];
        const int lastCol = std::min<int>(col2, static_cast<int>(cells.size()));
        for (int c = col1; c <= lastCol; ++c) {
            Cell &cell = cells[c - 1];
            cell.type = CellType::Empty;
            cell.text.clear();
            cell.number = 0;
            if (mode == 1 || mode == 2) { // everything, or formats as well
                // Back to the defaults an unallocated cell reports: locked, no fill. Other modes
                // leave the cell's format alone.
                cell.locked = true;
                cell.hasFill = false;
            }
        }
    }
    // The whole requested range is marked, even the part that held no cells.
    markDirty(CellRange {row1, col1, row2, col2});
    return true;
}

void Sheet::clearAll()
{
    // Drops every cell, but headings, widths, hidden rows and protection stay.
    m_rows.clear();
    markDirty(CellRange {1, 1, MaxRows, MaxColumns});
}

int Sheet::LastUsedRow() const
{
    // Cleared cells stay allocated, so the rows can reach past the last one in use; scanning up
    // from the bottom finds it, and an empty sheet gives 0.
    for (int r = static_cast<int>(m_rows.size()); r >= 1; --r) {
        if (LastUsedColumnInRow(r) > 0)
            return r;
    }
    return 0;
}

int Sheet::LastUsedColumn() const
{
    int last = 0;
    for (int r = 1; r <= static_cast<int>(m_rows.size()); ++r)
        last = std::max(last, LastUsedColumnInRow(r));
    return last;
}

int Sheet::LastUsedColumnInRow(int row) const
{
    if (row < 1 || row > static_cast<int>(m_rows.size()))
        return 0;
    const Row &cells = m_rows[row - 1];
    // Scans from the row's end for the same reason, returning 0 for a row with no content.
    for (int c = static_cast<int>(cells.size()); c >= 1; --c) {
        if (cells[c - 1].type != CellType::Empty)
            return c;
    }
    return 0;
}

// --- Layout --------------------------------------------------------------------------------

QString Sheet::ColumnHeading(int col) const
{
    // A null entry means no heading was ever set for the column, so it falls back to its letters;
    // column 28 gives "AB".
    if (col >= 1 && col <= static_cast<int>(m_headings.size()) && !m_headings[col - 1].isNull())
        return m_headings[col - 1];
    return columnLetters(col);
}

void Sheet::SetColumnHeading(int col, const QString &heading)
{
    if (col < 1 || col > MaxColumns)
        return;
    if (col > static_cast<int>(m_headings.size()))
        m_headings.resize(col);
    // A null heading is stored as an empty one, so clearing a heading shows a blank header rather
    // than the letters.
    m_headings[col - 1] = heading.isNull() ? QStringLiteral("") : heading;
    emit structureChanged();
}

void Sheet::SetRowLimit(int rows)
{
    // Clamped to 0..MaxRows; no signal when the limit doesn't change.
    rows = std::clamp(rows, 0, MaxRows);
    if (rows == m_rowLimit)
        return;
    m_rowLimit = rows;
    emit structureChanged();
}

bool Sheet::RowHidden(int row) const
{
    // Rows past the stored flags count as shown.
    return row >= 1 && row <= static_cast<int>(m_hiddenRows.size()) && m_hiddenRows[row - 1];
}

bool Sheet::ColumnHidden(int col) const
{
    return col >= 1 && col <= static_cast<int>(m_hiddenColumns.size()) && m_hiddenColumns[col - 1];
}

void Sheet::SetRowHidden(int row, bool hidden)
{
    if (row < 1 || row > MaxRows)
        return;
    // Grows the flags with false so rows in between stay shown.
    if (row > static_cast<int>(m_hiddenRows.size()))
        m_hiddenRows.resize(row, false);
    m_hiddenRows[row - 1] = hidden;
    emit structureChanged();
}

void Sheet::setHiddenRows(std::vector<bool> hidden)
{
    // Replaces all flags at once, skipping the signal when nothing differs.
    if (hidden == m_hiddenRows)
        return;
    m_hiddenRows = std::move(hidden);
    emit structureChanged();
}

void Sheet::SetColumnHidden(int col, bool hidden)
{
    if (col < 1 || col > MaxColumns)
        return;
    if (col > static_cast<int>(m_hiddenColumns.size()))
        m_hiddenColumns.resize(col, false);
    m_hiddenColumns[col - 1] = hidden;
    emit structureChanged();
}

int Sheet::ColumnWidth(int col) const
{
    // A stored width of 0, left by resizing for a later column, means the default.
    if (col >= 1 && col <= static_cast<int>(m_widths.size()) && m_widths[col - 1] > 0)
        return m_widths[col - 1];
    return DefaultColumnWidth;
}

void Sheet::SetColumnWidth(int col, int width)
{
    // A width of 0 or less is ignored rather than stored, since 0 already stands for the default.
    if (col < 1 || col > MaxColumns || width <= 0)
        return;
    if (col > static_cast<int>(m_widths.size()))
        m_widths.resize(col, 0);
    m_widths[col - 1] = width;
    emit structureChanged();
}

void Sheet::AutoFitRange(int row1, int col1, int row2, int col2)
{
    // A character of text is taken as one "0" wide, plus a little margin; the widest text of
    // each column decides, and a fit never makes a column narrower than it is.
    constexpr int kMaxWidth = 255 * 256;
    bool changed = false;
    for (int c = std::max(col1, 1); c <= std::min(col2, MaxColumns); ++c) {
        int widest = 0;
        const int lastRow = std::min<int>(row2, static_cast<int>(m_rows.size()));
        for (int r = std::max(row1, 1); r <= lastRow; ++r)
            widest = std::max(widest, static_cast<int>(CellText(r, c).size()));
        // A widest text of 10 characters asks for (10 + 2) * 256 = 3072, capped at 255 * 256;
        // numbers count with their formatted text.
        const int wanted = std::min(kMaxWidth, (widest + 2) * 256);
        // Compared with ColumnWidth, so a column still at the default widens only when the fit
        // exceeds DefaultColumnWidth.
        if (wanted > ColumnWidth(c)) {
            if (c > static_cast<int>(m_widths.size()))
                m_widths.resize(c, 0);
            m_widths[c - 1] = wanted;
            changed = true;
        }
    }
    if (changed)
        emit structureChanged();
}

// --- Formats and protection ----------------------------------------------------------------

void Sheet::SetSheetProtected(bool on)
{
    // No signal when protection is already in that state.
    if (m_protected == on)
        return;
    m_protected = on;
    emit structureChanged();
}

bool Sheet::CellLocked(int row, int col) const
{
    const Cell *cell = cellAt(row, col);
    // A cell never written counts as locked, so on a protected sheet it can be typed into only
    // after SetSelectionProtection has allocated and unlocked it.
    return cell ? cell->locked : true;
}

std::optional<std::uint32_t> Sheet::CellFill(int row, int col) const
{
    const Cell *cell = cellAt(row, col);
    if (cell && cell->hasFill)
        return cell->fill;
    return std::nullopt;
}

void Sheet::SetSelectionProtection(bool locked, bool /*hidden*/)
{
    const CellRange s = m_selection;
    for (int r = s.row1; r <= s.row2; ++r) {
        for (int c = s.col1; c <= s.col2; ++c) {
            // Allocates each selected cell so the flag is kept even where nothing has been written
            // yet; only the locked flag is stored.
            if (Cell *cell = cellForWrite(r, c))
                cell->locked = locked;
        }
    }
    markDirty(s);
}

void Sheet::FillSelection(int pattern, std::uint32_t colour, std::uint32_t /*background*/)
{
    const CellRange s = m_selection;
    for (int r = s.row1; r <= s.row2; ++r) {
        for (int c = s.col1; c <= s.col2; ++c) {
            if (Cell *cell = cellForWrite(r, c)) {
                // Pattern 0 removes the fill; any other pattern shows the colour, kept to its low
                // 24 bits.
                cell->hasFill = pattern != 0;
                cell->fill = colour & 0x00FFFFFFu;
            }
        }
    }
    markDirty(s);
}

bool Sheet::isEditable(int row, int col) const
{
    // On an unprotected sheet every cell in bounds is editable; on a protected one, only unlocked
    // cells.
    return inSheet(row, col) && !(m_protected && CellLocked(row, col));
}

// --- Active cell, selection, view ------------------------------------------------------------

void Sheet::setActiveCell(int row, int col)
{
    // Clamps into the sheet and collapses the selection to the one cell.
    row = std::clamp(row, 1, MaxRows);
    col = std::clamp(col, 1, MaxColumns);
    m_activeRow = row;
    m_activeColumn = col;
    m_selection = CellRange {row, col, row, col};
    emit viewChanged();
}

void Sheet::SetActiveRow(int row)
{
    setActiveCell(row, m_activeColumn);
}

void Sheet::SetActiveColumn(int col)
{
    setActiveCell(m_activeRow, col);
}

void Sheet::SelectRange(int row1, int col1, int row2, int col2)
{
    // Corners can come in any order; they are sorted and clamped, and the active cell goes to the
    // top-left.
    CellRange range {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
    range.row1 = std::clamp(range.row1, 1, MaxRows);
    range.row2 = std::clamp(range.row2, 1, MaxRows);
    range.col1 = std::clamp(range.col1, 1, MaxColumns);
    range.col2 = std::clamp(range.col2, 1, MaxColumns);
    m_selection = range;
    m_activeRow = range.row1;
    m_activeColumn = range.col1;
    emit viewChanged();
}

void Sheet::selectWithActiveCell(const CellRange &range, int row, int col)
{
    SelectRange(range.row1, range.col1, range.row2, range.col2);
    // If the wanted cell lies outside the clamped range, the top-left set by SelectRange stays
    // active.
    if (m_selection.contains(row, col)) {
        m_activeRow = row;
        m_activeColumn = col;
        emit viewChanged();
    }
}

QString Sheet::SelectionText() const
{
    const CellRange &s = m_selection;
    // One cell gives "B2", a wider selection "B2:D5".
    if (s.row1 == s.row2 && s.col1 == s.col2)
        return cellName(s.row1, s.col1);
    return cellName(s.row1, s.col1) + QLatin1Char(':') + cellName(s.row2, s.col2);
}

bool Sheet::SetSelectionText(const QString &text)
{
    const std::optional<CellRange> range = parseRangeName(text);
    // On text that is not a cell or range name, the selection is left as it was.
    if (!range)
        return false;
    SelectRange(range->row1, range->col1, range->row2, range->col2);
    return true;
}

void Sheet::SetTopVisibleRow(int row)
{
    m_topRow = std::clamp(row, 1, MaxRows);
    emit viewChanged();
}

void Sheet::SetLeftVisibleColumn(int col)
{
    m_leftColumn = std::clamp(col, 1, MaxColumns);
    emit viewChanged();
}

void Sheet::setVisibleExtent(int rows, int columns)
{
    // Kept at least 1 so the scrolling sums below stay meaningful; no signal, as nothing shown
    // changes.
    m_visibleRows = std::max(rows, 1);
    m_visibleColumns = std::max(columns, 1);
}

bool Sheet::RangeOnScreen(int row1, int col1, int row2, int col2) const
{
    const int lastRow = m_topRow + m_visibleRows - 1;
    const int lastCol = m_leftColumn + m_visibleColumns - 1;
    // True only when the whole range lies inside the visible window, edges included.
    return row1 >= m_topRow && row2 <= lastRow && col1 >= m_leftColumn && col2 <= lastCol;
}

void Sheet::ScrollToActiveCell()
{
    int top = m_topRow;
    int left = m_leftColumn;
    // Scrolls as little as brings the active cell in: with row 1 at the top, 20 rows visible and
    // row 30 active, row 11 becomes the top.
    if (m_activeRow < top)
        top = m_activeRow;
    else if (m_activeRow > top + m_visibleRows - 1)
        top = m_activeRow - m_visibleRows + 1;
    if (m_activeColumn < left)
        left = m_activeColumn;
    else if (m_activeColumn > left + m_visibleColumns - 1)
        left = m_activeColumn - m_visibleColumns + 1;
    // Emits only if the view actually moved.
    if (top != m_topRow || left != m_leftColumn) {
        m_topRow = top;
        m_leftColumn = left;
        emit viewChanged();
    }
}

void Sheet::setMousePointer(MousePointer pointer)
{
    if (m_pointer == pointer)
        return;
    m_pointer = pointer;
    emit viewChanged();
}

// --- Workbook files ----------------------------------------------------------------------------

bool Sheet::ReadWorkbook(const QString &path, QString *error)
{
    // Fails with a cause when no codec is set, leaving the sheet untouched; error may be null.
    if (!m_codec) {
        if (error)
            *error = QStringLiteral("no workbook reader is available");
        return false;
    }
    return m_codec->read(path, *this, error);
}

bool Sheet::WriteWorkbook(const QString &path, QString *error) const
{
    if (!m_codec) {
        if (error)
            *error = QStringLiteral("no workbook writer is available");
        return false;
    }
    return m_codec->write(path, *this, error);
}

// --- A1 notation -------------------------------------------------------------------------------

QString columnLetters(int col)
{
    QString letters;
    while (col > 0) {
        // Bijective base 26 with no zero digit: 28 gives B from 27 % 26, then col becomes 1 and
        // gives A, so "AB". Zero or less gives an empty string.
        const int digit = (col - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        col = (col - 1) / 26;
    }
    return letters;
}

QString cellName(int row, int col)
{
    return columnLetters(col) + QString::number(row);
}

namespace {
std::optional<std::pair<int, int>> parseCellName(QStringView text)
{
    qsizetype i = 0;
    long long col = 0;
    // Only ASCII letters count, in either case; the bound is checked after each letter so a long
    // run of letters cannot overflow.
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128) {
        col = col * 26 + (text[i].toUpper().unicode() - u'A' + 1);
        if (col > Sheet::MaxColumns)
            return std::nullopt;
        ++i;
    }
    // Needs at least one letter and something after the letters.
    if (i == 0 || i == text.size())
        return std::nullopt;
    bool ok = false;
    const int row = text.mid(i).toInt(&ok);
    // The text after the letters must start with a digit, so a sign right after them, as in "A+5"
    // or "A-5", is refused whatever toInt makes of it.
    if (!ok || row < 1 || row > Sheet::MaxRows || !text[i].isDigit())
        return std::nullopt;
    return std::pair {row, static_cast<int>(col)};
}
} // namespace

std::optional<CellRange> parseRangeName(const QString &text)
{
    // Takes "A1" or "A1:B2"; more than one colon fails. Spaces are trimmed from the ends of the
    // whole text only.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2)
        return std::nullopt;
    const auto first = parseCellName(parts[0]);
    const auto last = parts.size() == 2 ? parseCellName(parts[1]) : first;
    if (!first || !last)
        return std::nullopt;
    // Corners are sorted, so "C5:A1" gives rows 1 to 5, columns 1 to 3.
    return CellRange {std::min(first->first, last->first), std::min(first->second, last->second),
                      std::max(first->first, last->first), std::max(first->second, last->second)};
}

} // namespace lng
