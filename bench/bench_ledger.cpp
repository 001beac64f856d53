// The ledger's cost: the same writes with and without it, in one run.
#include "BenchData.h"

#include "db/MessageDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// The floor under the ledger's cost, in plain SQLite on the same file and cache: range(0) = 0,
// the updates alone; 1, the updates and, beside each, an INSERT of the same ledger row into
// the same table and index from a prepared statement (what keeping the rows needs at least);
// 2, the updates with the ledger's triggers writing those rows.
static void BM_LedgerFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = bench::generatedDatabase(dir.path());
    QString error;
    {
        MessageDatabase db;
        if (!db.open(path, MessageDatabase::Access::ReadWrite, &error) || !db.prepareLedger(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    const auto exec = [&](const char *sql) { sqlite3_exec(raw, sql, nullptr, nullptr, nullptr); };
    exec("PRAGMA cache_size = -262144");
    const int mode = static_cast<int>(state.range(0));
    if (mode != 2)
        exec("DROP TRIGGER \"Ledger_Update_12\"");
    sqlite3_stmt *update = nullptr, *select = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE \"Languages\" SET \"Spanish\" = ?1 WHERE \"Number\" = ?2", -1, &update, nullptr);
    sqlite3_prepare_v2(raw, "SELECT \"Spanish\" FROM \"Languages\" WHERE \"Number\" = ?1", -1, &select, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\") "
                            "VALUES (1, ?1, 12, ?2, ?3, 0)", -1, &insert, nullptr);
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        exec("BEGIN IMMEDIATE");
        if (mode == 2)
            exec("INSERT INTO \"LedgerContext\" VALUES (1)");
        for (int number = 101; number <= 10099; ++number) {
            const QByteArray text = QStringLiteral("Translated text %1 pass %2").arg(number).arg(pass).toUtf8();
            if (mode == 1) {
                sqlite3_reset(select);
                sqlite3_bind_int(select, 1, number);
                sqlite3_step(select);
                sqlite3_reset(insert);
                sqlite3_bind_int(insert, 1, number);
                sqlite3_bind_text(insert, 2, reinterpret_cast<const char *>(sqlite3_column_text(select, 0)), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
                sqlite3_step(insert);
            }
            sqlite3_reset(update);
            sqlite3_bind_text(update, 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
            sqlite3_bind_int(update, 2, number);
            if (sqlite3_step(update) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(raw));
                break;
            }
        }
        if (mode == 2)
            exec("DELETE FROM \"LedgerContext\"");
        exec("COMMIT");
    }
    sqlite3_finalize(update);
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_close(raw);
}
BENCHMARK(BM_LedgerFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
