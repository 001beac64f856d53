// The review states' cost: the load with and without them, their filter, and the word diff
// the message pane shows.
#include "BenchData.h"
#include "BenchSupport.h"

#include "core/Words.h"
#include "db/MessageDatabase.h"
#include "settings/SettingsFile.h"
#include "workbench/TableReview.h"

#include <benchmark/benchmark.h>

using namespace lng;
using namespace lng::bench;

namespace {
// The generated database with Spanish edited; with `states`, its bases kept and the English of
// every 100th message changed since, so 100 translations need review.
bool prepare(BenchWorkbench &w, bool states, QString *error)
{
    if (!SettingsFile::write(w.bench->settingsPath(), {3, 12, QStringLiteral("French"), QStringLiteral("Spanish")}, error))
        return false;
    w.bench->formLoad();
    if (!states)
        return true;
    MessageDatabase db;
    bool made = false;
    if (!db.open(w.bench->databasePath(), MessageDatabase::Access::ReadWrite, error) || !db.begin(error)
        || !db.ensureBases(QStringLiteral("Bench"), &made, error))
        return false;
    for (int number = 101; number <= 10099; number += 100) {
        if (!db.updateRecord(number, {{2, QStringLiteral("Changed English %1").arg(number)}}, error))
            return false;
    }
    return db.commit(error);
}
} // namespace

// range(0): 0 without states kept, 1 with them.
static void BM_LoadWithReviewStates(benchmark::State &state)
{
    BenchWorkbench w;
    QString error;
    if (!prepare(w, state.range(0) != 0, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        if (!w.bench->LoadTable())
            state.SkipWithError("load failed");
    }
    state.counters["need_review"] = w.bench->review().counts().needsReview;
}
BENCHMARK(BM_LoadWithReviewStates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_ReviewFilter(benchmark::State &state)
{
    BenchWorkbench w;
    QString error;
    if (!prepare(w, true, &error) || !w.bench->LoadTable()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state)
        w.bench->dispatcher().dispatch(QStringLiteral("ID_FilterNeedsReview"));
    state.counters["rows"] = static_cast<double>(w.bench->rowFilter.rows.size());
}
BENCHMARK(BM_ReviewFilter)->Unit(benchmark::kMillisecond);

// The words two 200-character texts differ in.
static void BM_WordDiff(benchmark::State &state)
{
    const QString before = sampleText(4321, 12).repeated(4).left(200);
    QString after = before;
    after.replace(40, 12, QStringLiteral("otras cosas ")).replace(120, 6, QStringLiteral("nuevo "));
    for (auto _ : state)
        benchmark::DoNotOptimize(changedWords(before, after));
}
BENCHMARK(BM_WordDiff)->Unit(benchmark::kMicrosecond);
