// The ledger's cost: the same writes with and without it, in one run.
#include "BenchData.h"

#include "db/MessageDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace lng;

// 9,999 texts changed in one transaction (every 100th with range(1) = 100), as a save writes
// them: 0 without the ledger, 1 with it (a change set, whose rows a large save writes itself).
// The database grows by the history's rows; the counter says how many bytes a ledger row took
// for the bytes of its two texts.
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
// Each full save adds an entry for every message to the ledger's index by message, so a save
// costs more as the ledger grows: the writes and their floor run the same number of passes.
constexpr int kSavePasses = 8;
BENCHMARK(BM_LedgerWrites)->Args({0, 1})->Args({1, 1})->Args({0, 100})->Args({1, 100})->Unit(benchmark::kMillisecond)->Iterations(kSavePasses);

namespace {
// A database whose ledger holds 2,000,000 changes: 200 saves of every message, made once per run.
QString largeLedger(QString *error)
{
    static QTemporaryDir dir;
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString path = bench::generatedDatabase(dir.path());
    MessageDatabase db;
    if (!db.open(path, MessageDatabase::Access::ReadWrite, error) || !db.prepareLedger(error))
        return {};
    for (int pass = 0; pass < 200; ++pass) {
        bool ok = db.begin(error) && db.beginChangeSet({QStringLiteral("Bench %1").arg(pass % 7), ChangeVia::Window}, error);
        for (int number = 101; ok && number <= 10099; ++number)
            ok = db.updateRecord(number, {{12 + pass % 3, QStringLiteral("Text %1 pass %2").arg(number).arg(pass)}}, error);
        if (!ok || !db.commit(error))
            return {};
    }
    made = path;
    return made;
}
} // namespace

// One message's history out of the large ledger, by its index.
static void BM_LedgerHistoryOfOneMessage(benchmark::State &state)
{
    QString error;
    const QString path = largeLedger(&error);
    MessageDatabase db;
    if (path.isEmpty() || !db.open(path, MessageDatabase::Access::ReadOnly, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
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
BENCHMARK(BM_LedgerHistoryOfOneMessage)->Unit(benchmark::kMillisecond)->Iterations(20);

// lngtool report over the whole large ledger, as a user runs it (the process included), and
// the floor: SQLite reading the same rows and texts without anything done with them.
static void BM_LedgerReport(benchmark::State &state)
{
    QString error;
    const QString path = largeLedger(&error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QProcess tool;
        tool.start(QStringLiteral(LNG_TOOL_PATH), {QStringLiteral("report"), QStringLiteral("--since"), QStringLiteral("2000-01-01"),
                                                   QStringLiteral("--folder"), QFileInfo(path).absolutePath()});
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
            state.SkipWithError("lngtool report failed");
            return;
        }
    }
}
BENCHMARK(BM_LedgerReport)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_LedgerReportFloor(benchmark::State &state)
{
    QString error;
    const QString path = largeLedger(&error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(raw, "SELECT c.\"SetId\", c.\"Number\", c.\"Field\", c.\"Before\", c.\"After\", s.\"Author\" "
                            "FROM \"Changes\" c LEFT JOIN \"ChangeSets\" s ON s.\"Id\" = c.\"SetId\" WHERE c.\"Time\" >= 0",
                       -1, &select, nullptr);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        sqlite3_reset(select);
        while (sqlite3_step(select) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(select, 3) + sqlite3_column_bytes(select, 4);
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(select);
    sqlite3_close(raw);
}
BENCHMARK(BM_LedgerReportFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under the ledger's cost, in plain SQLite on the same file and cache, for every text
// (range(1) = 1) or every 100th (100), as BM_LedgerWrites writes them: range(0) = 0,
// the updates alone; 1, the updates and, before each, the read of the text it replaces and an
// INSERT of the ledger row into the same table and index, from prepared statements (what
// keeping the rows needs at least); 2, the updates with the ledger's triggers writing those
// rows (each UPDATE then keeps a statement journal).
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
    const int step = static_cast<int>(state.range(1));
    if (mode != 2)
        exec("DROP TRIGGER \"Ledger_Update_12\"");
    sqlite3_stmt *update = nullptr, *select = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE \"Languages\" SET \"Spanish\" = ?1 WHERE \"Number\" = ?2", -1, &update, nullptr);
    sqlite3_prepare_v2(raw, "SELECT \"Number\", \"Spanish\" FROM \"Languages\" WHERE \"Number\" = ?1 AND \"Spanish\" IS NOT ?2", -1, &select, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\") "
                            "VALUES (1, ?1, 12, ?2, ?3, 0)", -1, &insert, nullptr);
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        exec("BEGIN IMMEDIATE");
        if (mode == 2)
            exec("INSERT INTO \"LedgerContext\" VALUES (1)");
        for (int number = 101; number <= 10099; number += step) {
            const QByteArray text = QStringLiteral("Translated text %1 pass %2").arg(number).arg(pass).toUtf8();
            if (mode == 1) {
                sqlite3_reset(select);
                sqlite3_bind_int(select, 1, number);
                sqlite3_bind_text(select, 2, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
                if (sqlite3_step(select) == SQLITE_ROW) {
                    sqlite3_reset(insert);
                    sqlite3_bind_value(insert, 1, sqlite3_column_value(select, 0));
                    sqlite3_bind_value(insert, 2, sqlite3_column_value(select, 1));
                    sqlite3_bind_text(insert, 3, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
                    sqlite3_step(insert);
                }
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
BENCHMARK(BM_LedgerFloor)->ArgsProduct({{0, 1, 2}, {1, 100}})->Unit(benchmark::kMillisecond)->Iterations(kSavePasses);
