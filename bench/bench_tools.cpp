/*
 * Times four table tools on one loaded table: the letter-case check, a find that cycles through
 * every column without a hit, the count of blank rows and the search for the next blank row, each
 * table built once outside the timed loop.
 */
#include "BenchSupport.h"
#include "checks/LetterCase.h"
#include "commands/ColumnChecks.h"
#include "tools/FindEngine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace lng;
using namespace lng::bench;


// Each iteration checks the same loaded table again.
static void BM_CheckLetterCase(benchmark::State &state)
{
    LoadedTable w;
    for (auto _ : state)
        CheckLetterCase(*w.bench);
}
BENCHMARK(BM_CheckLetterCase)->Unit(benchmark::kMillisecond);

// A complete "By columns" cycle without a hit over the used area, yielding once per column.
static void BM_FindFullCycle(benchmark::State &state)
{
    LoadedTable w;
    Sheet &table = w.bench->table();
    table.SetCellText(1, 9, QStringLiteral("widest")); // the used area runs to column 9
    // The search starts from the first cell.
    table.setActiveCell(1, 1);
    FindOptions options;
    options.text = QStringLiteral("no such text anywhere");
    for (auto _ : state) {
        // The yield callback lets queued events run between columns, and the cancel callback
        // always answers false, so no cycle stops early; any outcome but NoMatch skips the run.
        const auto result = FindSearch::run(table, options, [] { QCoreApplication::processEvents(); }, [] { return false; });
        if (result.outcome != FindSearch::Outcome::NoMatch)
            state.SkipWithError("unexpected hit");
    }
}
BENCHMARK(BM_FindFullCycle)->Unit(benchmark::kMillisecond);

static void BM_CountBlankRows(benchmark::State &state)
{
    LoadedTable w;
    // The count runs from row 1 of the edited column.
    w.bench->table().setActiveCell(1, EditedColumn);
    for (auto _ : state)
        CountBlankRows(*w.bench);
}
BENCHMARK(BM_CountBlankRows)->Unit(benchmark::kMillisecond);

static void BM_FindNextBlankRow(benchmark::State &state)
{
    LoadedTable w; // no blank cell: both passes run in full
    Sheet &table = w.bench->table();
    for (auto _ : state) {
        // Reset on every iteration so each search starts at row 5000, whatever cell the previous
        // one left active.
        table.setActiveCell(5000, EditedColumn);
        FindNextBlankRow(*w.bench);
    }
}
BENCHMARK(BM_FindNextBlankRow)->Unit(benchmark::kMillisecond);
