/*
 * Three checks on the table's columns. The first counts the blank cells of numbered rows in the
 * active column. The second moves to the next blank cell with wraparound. The third compares
 * letter case between the edited column and the second language. The case check makes two passes
 * through casePass, first-letter then whole-string, each with its own fill colour, and reports
 * both counts.
 */
#include "ColumnChecks.h"

#include "checks/LetterCase.h"
#include "core/TextRules.h"
#include "core/Texts.h"
#include "workbench/Workbench.h"

namespace lng {

namespace {
// These are the fixed texts of the two blank-row messages. The count is appended after the prefix.
const QString kBlankRowsPrefix = QStringLiteral("Rows remaining blank: ");
const QString kNoBlankRow = QStringLiteral("No remaining blank row in this column");

// One pass over rows 1..RowLimit.
int casePass(Sheet &table, CasePass pass, std::uint32_t colour)
{
    // The pass goes to RowLimit, whereas CountBlankRows stops at LastUsedRow.
    const int limit = table.RowLimit();
    int count = 0;
    for (int row = 1; row <= limit; ++row) {
        const QString english = casePassText(pass, table.CellText(row, EnglishColumn));
        const QString second = casePassText(pass, table.CellText(row, SecondColumn));
        const QString edited = casePassText(pass, table.CellText(row, EditedColumn));
        // The second language's text sets the case to compare against. A row whose reference is
        // None is left untouched.
        const CaseReference reference = caseReferenceOf(second);
        if (reference != CaseReference::None) {
            if (caseDiffersFrom(reference, english))
                table.SelectRange(row, EnglishColumn, row, EnglishColumn); // selected, never coloured
            // A translation that is empty or holds only spaces is never coloured or counted.
            if (!trimSpaces(edited).isEmpty() && caseDiffersFrom(reference, edited)) {
                table.SelectRange(row, EditedColumn, row, EditedColumn);
                table.FillSelection(1, colour, 0);
                ++count;
            }
        }
        // The view is scrolled on every row, including rows without a reference.
        table.ScrollToActiveCell();
    }
    return count;
}
} // namespace

// Only rows with something in the position column count. A cell holding just spaces is not Empty
// here, though FindNextBlankRow treats it as blank.
void CountBlankRows(Workbench &bench)
{
    Sheet &table = bench.table();
    const int column = table.ActiveColumn();
    const int last = table.LastUsedRow();
    int count = 0;
    // A cell's text is empty exactly when the cell is: no need to format the numbers.
    for (int row = 1; row <= last; ++row) {
        if (table.CellTypeAt(row, PositionColumn) != CellType::Empty && table.CellTypeAt(row, column) == CellType::Empty)
            ++count;
    }
    bench.information(kBlankRowsPrefix + QString::number(count));
}

void FindNextBlankRow(Workbench &bench)
{
    Sheet &table = bench.table();
    const int column = table.ActiveColumn();
    const int start = table.ActiveRow();
    const int limit = table.RowLimit();
    const auto isBlank = [&](int row) { return trimSpaces(table.CellText(row, column)).isEmpty(); };
    const auto moveTo = [&](int row) {
        table.SetActiveRow(row);
        table.ScrollToActiveCell();
    };
    // The search runs from the active row itself down to RowLimit, then from row 1 back up to the
    // active row. A blank active row therefore keeps the selection where it is.
    for (int row = start; row <= limit; ++row) {
        if (isBlank(row))
            return moveTo(row);
    }
    for (int row = 1; row <= start; ++row) {
        if (isBlank(row))
            return moveTo(row);
    }
    bench.information(kNoBlankRow);
}

void CheckLetterCase(Workbench &bench)
{
    // A locked table only gets the unlock notice. No cell is selected or filled.
    if (!bench.state().IsUnlocked) {
        bench.information(texts::MustUnlock);
        return;
    }
    Sheet &table = bench.table();
    const int first = casePass(table, CasePass::FirstLetter, FirstLetterMismatchColour);
    const int whole = casePass(table, CasePass::WholeString, WholeStringMismatchColour);
    // For example, counts of 3 and 1 read "3 does not match for first letter case and 1 does not
    // match for whole string case".
    bench.information(QStringLiteral("%1 does not match for first letter case and %2 does not match for whole string case.")
                          .arg(first)
                          .arg(whole));
}

void bindColumnChecks(Workbench &bench)
{
    CommandDispatcher &commands = bench.dispatcher();
    commands.bind(QStringLiteral("ID_Rows"), [&bench] { CountBlankRows(bench); });
    commands.bind(QStringLiteral("ID_FindBlank"), [&bench] { FindNextBlankRow(bench); });
    commands.bind(QStringLiteral("ID_CheckCase"), [&bench] { CheckLetterCase(bench); });
}

} // namespace lng
