/*
 * Binds the review commands and Add Message. Each command first needs a loaded table. The review
 * commands pass an action and the chosen rows to TableReview::act and report how many translations
 * changed, with English number formatting. addMessage needs the table unlocked as well. It finds
 * the last numbered row and the highest number, takes the first fully empty row after it and
 * writes the next whole number there as one recorded change. It then puts the cursor in that row's
 * English cell.
 */
#include "ReviewCommands.h"

#include "core/TableLayout.h"
#include "core/Texts.h"
#include "workbench/TableReview.h"
#include "workbench/Workbench.h"

#include <QLocale>

#include <cmath>

namespace lng {

namespace {
// The rows a command acts on: the shown rows of a selection of several rows, else the active row.
std::vector<int> chosenRows(Sheet &table)
{
    // A selection of a single row, or one that does not hold the active cell, falls back to the
    // active row alone.
    const CellRange selection = table.selection();
    if (selection.row2 <= selection.row1 || !selection.contains(table.ActiveRow(), selection.col1))
        return {table.ActiveRow()};
    std::vector<int> rows;
    // The shown rows only, up to TableRows: for example, rows 5 to 9 selected with row 7 hidden
    // give 5, 6, 8, 9.
    for (int row = selection.row1; row <= selection.row2 && row <= TableRows; ++row) {
        if (!table.RowHidden(row))
            rows.push_back(row);
    }
    return rows;
}

QString counted(int count, const char *one, const char *many)
{
    // The singular text is used as it is; the plural gets the count with English grouping, so 1200
    // gives "1,200 translations confirmed".
    return count == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(QLocale(QLocale::English).toString(count));
}

void review(Workbench &bench, ReviewAction action)
{
    if (!bench.IsLoaded) {
        bench.critical(texts::MustLoadFirst);
        return;
    }
    // act answers how many rows changed; zero leads to a status line that depends on the action,
    // and nothing else.
    const int changed = bench.review().act(action, chosenRows(bench.table()));
    if (changed == 0) {
        bench.status(action == ReviewAction::KeepTranslations ? QStringLiteral("The translations of these messages are kept already.")
                                                              : QStringLiteral("No translation here changes its state."));
        return;
    }
    switch (action) {
    case ReviewAction::Confirm:
        bench.status(counted(changed, "1 translation confirmed", "%1 translations confirmed"));
        break;
    case ReviewAction::MarkForReview:
        bench.status(counted(changed, "1 translation marked for review", "%1 translations marked for review"));
        break;
    case ReviewAction::MarkReviewed:
        bench.status(counted(changed, "1 translation marked reviewed", "%1 translations marked reviewed"));
        break;
    case ReviewAction::KeepTranslations:
        bench.status(counted(changed, "The translations of 1 message stand against its English; saved with the next save",
                             "The translations of %1 messages stand against their English; saved with the next save"));
        break;
    }
}

// The next free message number goes into the first empty row after the last message, and the
// cursor into its English cell.
void addMessage(Workbench &bench)
{
    if (!bench.IsLoaded) {
        bench.critical(texts::MustLoadFirst);
        return;
    }
    if (!bench.state().IsUnlocked) {
        bench.information(texts::MustUnlock);
        return;
    }
    Sheet &table = bench.table();
    int lastRow = 0;
    // Starting one below FirstMessageNumber makes a table without messages get FirstMessageNumber
    // as its first number.
    double highest = FirstMessageNumber - 1;
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) == CellType::Number) {
            lastRow = row;
            highest = std::max(highest, table.CellNumber(row, PositionColumn));
        }
    }
    // A row is empty only when every column reports CellType::Empty.
    const auto empty = [&](int row) {
        for (int col = 1; col <= table.columnCount(); ++col) {
            if (table.CellTypeAt(row, col) != CellType::Empty)
                return false;
        }
        return true;
    };
    // The search starts below the last numbered row and skips any row that holds something.
    int row = lastRow + 1;
    while (row <= TableRows && !empty(row))
        ++row;
    // floor turns a fractional highest number into the next whole one: 12.5 gives 13.
    const double number = std::floor(highest) + 1;
    // Nothing is written when no empty row remains up to TableRows or the next number would pass
    // LastMessageNumber.
    if (row > TableRows || number > LastMessageNumber) {
        bench.information(QStringLiteral("The table has no empty row after its last message for a new one."));
        return;
    }
    // Only the new row's position cell is recorded; the lambda answers SetCellNumber's result.
    bench.history().recordChange(QStringLiteral("add message %1").arg(number), row, {PositionColumn},
                                 [&] { return table.SetCellNumber(row, PositionColumn, number); });
    // The workbench is marked modified after the recorded change.
    bench.state().IsModified = true;
    table.setActiveCell(row, EnglishColumn);
    table.ScrollToActiveCell();
    bench.status(QStringLiteral("Message %1 added: write its English text.").arg(number));
}
} // namespace

void bindReviewCommands(Workbench &bench)
{
    CommandDispatcher &commands = bench.dispatcher();
    commands.bind(QStringLiteral("ID_ConfirmTranslation"), [&bench] { review(bench, ReviewAction::Confirm); });
    commands.bind(QStringLiteral("ID_MarkForReview"), [&bench] { review(bench, ReviewAction::MarkForReview); });
    commands.bind(QStringLiteral("ID_MarkReviewed"), [&bench] { review(bench, ReviewAction::MarkReviewed); });
    commands.bind(QStringLiteral("ID_KeepTranslations"), [&bench] { review(bench, ReviewAction::KeepTranslations); });
    commands.bind(QStringLiteral("ID_AddMessage"), [&bench] { addMessage(bench); });
}

} // namespace lng
