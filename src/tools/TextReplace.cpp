/*
 * Builds a preview of find and replace over the sheet without writing to it. The search text
 * becomes one expression: escaped when it is plain text, and wrapped in lookarounds for whole
 * words. Every row and each chosen column is walked, and each cell's new text is rebuilt match by
 * match. Where each match stood and where its replacement now stands are recorded, so both can be
 * shown.
 */
#include "TextReplace.h"

#include "core/TableLayout.h"
#include "grid/Sheet.h"

#include <QRegularExpression>

namespace lng {

namespace {
// The replacement of one match: the text given, its \N and $N standing for the groups of a
// regular expression (\\ and $$ for the marks themselves).
QString expanded(const QString &with, const QRegularExpressionMatch &match, bool groups)
{
    // For plain text the replacement is taken as it stands, so "$1" stays literally "$1".
    if (!groups)
        return with;
    QString out;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with[i];
        if ((c == QLatin1Char('\\') || c == QLatin1Char('$')) && i + 1 < with.size()) {
            const QChar next = with[i + 1];
            if (next.isDigit()) {
                // Only one digit is read: "\12" is group 1 followed by "2".
                out += match.captured(next.digitValue());
                ++i;
                continue;
            }
            // A doubled mark gives one mark; a mark before any other character is kept as it is,
            // so "\n" stays two characters.
            if (next == c) {
                out += c;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

bool previewReplacements(const Sheet &table, const ReplaceOptions &options, std::vector<Replacement> *replacements, QString *error)
{
    replacements->clear();
    if (options.find.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nothing to find");
        return false;
    }
    QString pattern = options.regularExpression ? options.find : QRegularExpression::escape(options.find);
    if (options.wholeWords)
        pattern = QStringLiteral("(?<![\\w&])(?:%1)(?!\\w)").arg(pattern);
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption
                                               | (options.matchCase ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption));
    if (!expression.isValid()) {
        if (error)
            *error = QStringLiteral("The regular expression is not valid at %1: %2").arg(expression.patternErrorOffset()).arg(expression.errorString());
        return false;
    }
    // The expression is compiled once here, before the loop over every cell.
    expression.optimize();
    for (int row = 1; row <= TableRows; ++row) {
        if (options.filteredRowsOnly && table.RowHidden(row))
            continue;
        for (const int col : options.columns) {
            const QString &text = table.CellText(row, col);
            // Empty cells and cells that cannot be edited are never changed.
            if (text.isEmpty() || !table.isEditable(row, col))
                continue;
            Replacement r {row, col, text, QString(), {}, {}};
            qsizetype at = 0;
            QRegularExpressionMatchIterator matches = expression.globalMatch(text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                // An empty match such as "x*" at each position of "abc" is skipped, so the text
                // around it is copied unchanged.
                if (match.capturedLength() == 0)
                    continue; // an empty match replaces nothing
                r.after += QStringView(text).mid(at, match.capturedStart() - at);
                const QString with = expanded(options.replaceWith, match, options.regularExpression);
                r.found.push_back({match.capturedStart(), match.capturedLength()});
                // Positions in the new text are measured as it is built: replacing "cat" with
                // "dog" in "a cat" records found {2,3} and replaced {2,3}.
                r.replaced.push_back({r.after.size(), with.size()});
                r.after += with;
                at = match.capturedEnd();
            }
            if (r.found.empty())
                continue;
            r.after += QStringView(text).mid(at);
            // A replacement that reproduces the same text is not listed.
            if (r.after != r.before)
                replacements->push_back(std::move(r));
        }
    }
    return true;
}

} // namespace lng
