#include "RowFilter.h"

#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "grid/Sheet.h"

#include <QStringMatcher>

#include <algorithm>

#include <vector>

namespace lng {

void applyRowFilter(Sheet &table, const RowFilter &filter)
{
    const auto isMessage = [&](int row) {
        return table.CellTypeAt(row, PositionColumn) == CellType::Number && table.CellNumber(row, PositionColumn) > 0;
    };
    const QStringMatcher matcher(filter.text, Qt::CaseInsensitive);
    // A number shows only digits, a point, a sign and an exponent: no other text can match one.
    const bool numbersMayMatch = std::all_of(filter.text.begin(), filter.text.end(), [](QChar ch) {
        return ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+')
               || ch.toLower() == QLatin1Char('e');
    });
    const auto contains = [&](int row) {
        // Texts first; a number is formatted only when no text of the row matched.
        for (int col = CommentsColumn; col <= EditedColumn; ++col) {
            if (table.CellTypeAt(row, col) == CellType::Text && matcher.indexIn(table.CellText(row, col)) >= 0)
                return true;
        }
        for (int col = PositionColumn; numbersMayMatch && col <= EditedColumn; ++col) {
            if (table.CellTypeAt(row, col) == CellType::Number && matcher.indexIn(table.CellText(row, col)) >= 0)
                return true;
        }
        return false;
    };
    std::vector<bool> hidden(TableRows, false);
    if (filter.mode != RowFilterMode::AllRows && !(filter.mode == RowFilterMode::Containing && filter.text.isEmpty())) {
        for (int row = 1; row <= TableRows; ++row) {
            bool shown = false;
            switch (filter.mode) {
            case RowFilterMode::AllRows:
                shown = true;
                break;
            case RowFilterMode::MessagesOnly:
                shown = isMessage(row);
                break;
            case RowFilterMode::Untranslated:
                shown = isMessage(row) && isUntranslated(table.CellText(row, EditedColumn));
                break;
            case RowFilterMode::Containing:
                shown = contains(row);
                break;
            case RowFilterMode::WithFindings:
            case RowFilterMode::ChangedSince:
            case RowFilterMode::ChangedBy:
            case RowFilterMode::NeedsReview:
            case RowFilterMode::NotReviewed:
                shown = std::binary_search(filter.rows.begin(), filter.rows.end(), row);
                break;
            }
            hidden[static_cast<std::size_t>(row - 1)] = !shown;
        }
    }
    table.setHiddenRows(hidden);
    // The active cell never stays on a row the view no longer shows, where typing would go
    // unseen: it goes to the next row shown, else the one before.
    const int active = table.ActiveRow();
    if (active >= 1 && active <= TableRows && hidden[static_cast<std::size_t>(active - 1)]) {
        int to = active;
        while (to <= TableRows && hidden[static_cast<std::size_t>(to - 1)])
            ++to;
        if (to > TableRows) {
            to = active;
            while (to >= 1 && hidden[static_cast<std::size_t>(to - 1)])
                --to;
        }
        if (to >= 1)
            table.setActiveCell(to, table.ActiveColumn());
    }
}

} // namespace lng
