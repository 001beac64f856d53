/*
 * Moves through the table without dialogs. nextUntranslatedRow walks the rows after a given row,
 * wrapping once, until it finds a numbered message whose edited text counts as untranslated or
 * that the review state says needs review. goToNextUntranslated puts the cursor there. findAgain
 * reruns the workbench's last search, or opens the search dialog when there is none yet.
 */
#include "MovingOn.h"

#include "core/TextRules.h"
#include "workbench/TableReview.h"
#include "workbench/Workbench.h"

namespace lng {

namespace {
const QString kNoSuchData = QStringLiteral("No such data");
} // namespace

std::optional<int> nextUntranslatedRow(const Sheet &table, int row, const std::function<bool(int row)> &needsReview)
{
    // Rows 1 to last are searched, with last capped at TableRows.
    const int last = std::min(table.RowLimit(), TableRows);
    // A message row has a positive number in its position cell; any other row is never chosen.
    const auto untranslated = [&](int r) {
        return table.CellTypeAt(r, PositionColumn) == CellType::Number && table.CellNumber(r, PositionColumn) > 0
               && (isUntranslated(table.CellText(r, EditedColumn)) || (needsReview && needsReview(r)));
    };
    for (int step = 1; step <= last; ++step) {
        // The step wraps round, so with last = 5 and row = 4 the rows tried are 5, 1, 2, 3, 4; the
        // start row itself is tried last.
        const int r = (row - 1 + step) % last + 1;
        if (untranslated(r))
            return r;
    }
    return std::nullopt;
}

void goToNextUntranslated(Workbench &bench)
{
    Sheet &table = bench.table();
    TableReview &review = bench.review();
    const std::optional<int> row
        = nextUntranslatedRow(table, table.ActiveRow(), [&review](int r) { return review.stateOf(r) == ReviewState::NeedsReview; });
    if (!row) {
        bench.status(QStringLiteral("No untranslated message is left in %1").arg(bench.state().EditedLanguageName));
        return;
    }
    table.setActiveCell(*row, EditedColumn);
    table.ScrollToActiveCell();
}

void findAgain(Workbench &bench)
{
    if (!bench.lastSearch) {
        // With no earlier search, F3 behaves like the search command.
        bench.dispatcher().dispatch(QStringLiteral("ID_Search")); // nothing to repeat yet: ask
        return;
    }
    Sheet &table = bench.table();
    // The two callbacks passed here do nothing, and the second always answers false.
    const FindSearch::Result result = FindSearch::run(table, *bench.lastSearch, [] {}, [] { return false; });
    if (result.outcome == FindSearch::Outcome::Hit)
        showHit(table, result.row, result.col);
    else
        bench.prompts().message(kNoSuchData, Buttons::Ok, Icon::None, AppTitle);
}

void bindMovingOn(Workbench &bench)
{
    CommandDispatcher &commands = bench.dispatcher();
    commands.bind(QStringLiteral("ID_NextUntranslated"), [&bench] { goToNextUntranslated(bench); });
    commands.bind(QStringLiteral("ID_FindAgain"), [&bench] { findAgain(bench); });
}

} // namespace lng
