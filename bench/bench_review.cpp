// The review states' cost: the load with and without them, their filter, and the word diff
// the message pane shows.
#include "BenchData.h"
#include "BenchSupport.h"

#include "core/Words.h"
#include "db/MessageDatabase.h"
#include "settings/SettingsFile.h"
#include "review/ReviewStates.h"
#include "workbench/TableReview.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// range(0): 0 without states kept, 1 with them; 2 is the floor under 1: the load without
// states, and SQLite stepping through the edited language's bases without doing anything with
// them (what reading them costs at least).
static void BM_LoadWithReviewStates(benchmark::State &state)
{
    BenchWorkbench w;
    QString error;
    if (!prepare(w, state.range(0) != 0, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    sqlite3 *raw = nullptr;
    sqlite3_stmt *bases = nullptr;
    if (state.range(0) == 2) {
        // The window's load then finds no bases; the floor reads them under another name.
        sqlite3_open_v2(QFile::encodeName(w.bench->databasePath()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, "ALTER TABLE \"TranslationBases\" RENAME TO \"FloorBases\"", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(raw, "SELECT \"Field\", \"Number\", \"Basis\", \"Mark\", \"Author\", \"Time\" FROM \"FloorBases\" WHERE \"Field\" IN (12)",
                           -1, &bases, nullptr);
    }
    for (auto _ : state) {
        if (!w.bench->LoadTable())
            state.SkipWithError("load failed");
        if (bases) {
            sqlite3_reset(bases);
            std::int64_t bytes = 0;
            while (sqlite3_step(bases) == SQLITE_ROW)
                bytes += sqlite3_column_bytes(bases, 2);
            benchmark::DoNotOptimize(bytes);
        }
    }
    sqlite3_finalize(bases);
    sqlite3_close(raw);
    state.counters["need_review"] = w.bench->review().counts().needsReview;
}
BENCHMARK(BM_LoadWithReviewStates)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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

// The translations, across the 18 languages, that a change of the English of 100 messages
// leaves needing review (what a save says); range(0) = 1 is the floor: reading those 100
// records' texts alone.
static void BM_AffectedTranslations(benchmark::State &state)
{
    BenchWorkbench w;
    QString error;
    if (!prepare(w, true, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    MessageDatabase db;
    if (!db.open(w.bench->databasePath(), MessageDatabase::Access::ReadOnly, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    std::vector<std::int64_t> numbers;
    for (int number = 101; number <= 10099; number += 100)
        numbers.push_back(number);
    std::vector<int> fields;
    for (int field = 2; field < MessageTableLayout::FieldCount; ++field)
        fields.push_back(field);
    int affected = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            if (!countNeedingReview(db, numbers, &affected, &error))
                state.SkipWithError(error.toUtf8().constData());
        } else {
            for (std::int64_t number : numbers) {
                std::vector<std::optional<QString>> values;
                bool found = false;
                db.readRecord(number, fields, &values, &found, &error);
                benchmark::DoNotOptimize(values);
            }
        }
    }
    state.counters["affected"] = affected;
}
BENCHMARK(BM_AffectedTranslations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
