// The ledger's cost: the same writes with and without it, in one run.
#include "BenchData.h"

#include "db/MessageDatabase.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lng;

// 9,999 texts changed in one transaction (every 100th with range(1) = 100), as a save writes
// them: 0 without the ledger, 1 with it (the triggers and a change set). The database grows by
// the history's rows; the counter says how many bytes a ledger row took for the bytes of its
// two texts.
static void BM_LedgerWrites(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = bench::generatedDatabase(dir.path());
    MessageDatabase db;
    QString error;
    if (!db.open(path, MessageDatabase::Access::ReadWrite, &error) || (state.range(0) && !db.prepareLedger(&error))) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const int step = static_cast<int>(state.range(1));
    const qint64 sizeBefore = QFileInfo(path).size();
    qint64 textBytes = 0;
    qint64 rows = 0;
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        bool ok = db.begin(&error) && (!state.range(0) || db.beginChangeSet({QStringLiteral("Bench"), ChangeVia::Window}, &error));
        for (int number = 101; ok && number <= 10099; number += step) {
            const QString text = QStringLiteral("Translated text %1 pass %2").arg(number).arg(pass);
            textBytes += 2 * text.toUtf8().size(); // before and after, about the same
            ++rows;
            ok = db.updateRecord(number, {{12, text}}, &error);
        }
        if (!ok || !db.commit(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    if (state.range(0))
        state.counters["disk_per_text_byte"] = static_cast<double>(QFileInfo(path).size() - sizeBefore) / static_cast<double>(textBytes);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LedgerWrites)->Args({0, 1})->Args({1, 1})->Args({0, 100})->Args({1, 100})->Unit(benchmark::kMillisecond);

// One message's history out of a large ledger, by its index.
static void BM_LedgerHistoryOfOneMessage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = bench::generatedDatabase(dir.path());
    MessageDatabase db;
    QString error;
    if (!db.open(path, MessageDatabase::Access::ReadWrite, &error) || !db.prepareLedger(&error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    // 200 saves of every message: 2,000,000 rows.
    const int passes = static_cast<int>(state.range(0));
    for (int pass = 0; pass < passes; ++pass) {
        bool ok = db.begin(&error) && db.beginChangeSet({QStringLiteral("Bench"), ChangeVia::Window}, &error);
        for (int number = 101; ok && number <= 10099; ++number)
            ok = db.updateRecord(number, {{12, QStringLiteral("Text %1 pass %2").arg(number).arg(pass)}}, &error);
        if (!ok || !db.commit(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    LedgerQuery query;
    query.numbers = {5000};
    std::vector<LedgerChange> changes;
    for (auto _ : state) {
        if (!db.readLedger(query, &changes, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["changes"] = static_cast<double>(changes.size());
}
BENCHMARK(BM_LedgerHistoryOfOneMessage)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(20);
