// What every store of the message table promises, run against each: a database file, and a
// database on the test cluster when the test command has started it.
#include "Fixtures.h"
#include "TestServer.h"

#include "db/MessageDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace lng;
using namespace lng::test;

namespace {

enum class Backend { File, Server };

class StoreContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Server) {
            if (testServer().isEmpty())
                GTEST_SKIP() << "LNG_TEST_PG is not set: the test command starts the test cluster";
            m_server = std::make_unique<ServerFixture>();
            m_path = m_server->uri();
        } else {
            m_path = m_dir.path() + QStringLiteral("/AllLanguages.Lng");
        }
        QString error;
        ASSERT_TRUE(MessageDatabase::create(m_path, &error)) << error.toStdString();
        ASSERT_TRUE(db.open(m_path, MessageDatabase::Access::ReadWrite, &error)) << error.toStdString();
    }

    // SQL on the store behind the interface, to break what the interface never would.
    void sql(const QString &statement)
    {
        if (m_server)
            execute(m_path, statement);
        else
            execSql(m_path, statement);
    }

    void add(const std::vector<Message> &messages)
    {
        QString error;
        for (const Message &m : messages)
            ASSERT_TRUE(db.addRecord(m.number, m.fields, &error)) << error.toStdString();
    }

    std::optional<QString> field(std::int64_t number, int field)
    {
        std::vector<std::optional<QString>> values;
        bool found = false;
        QString error;
        EXPECT_TRUE(db.readRecord(number, {field}, &values, &found, &error)) << error.toStdString();
        return found ? values.front() : std::nullopt;
    }

    std::set<std::int64_t> visited(const RecordVersions::Set *writtenSince)
    {
        std::set<std::int64_t> numbers;
        QString error;
        EXPECT_TRUE(db.forEachRawRecord(
            {12}, [&](const StoredNumber &n, const RawField *) { numbers.insert(static_cast<std::int64_t>(n.value)); }, &error,
            EmptyTable::Fails, writtenSince))
            << error.toStdString();
        return numbers;
    }

    QString path() const { return m_path; }

    MessageDatabase db;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerFixture> m_server;
    QString m_path;
};

const QString kLong = QString(5000, QChar(u'é'));

} // namespace

// Texts come back as they were written: Null stays Null and the empty text stays empty; quotes,
// line breaks, Cyrillic, characters beyond the BMP and long texts go through unchanged; records
// come in number order whatever order they were added in.
TEST_P(StoreContract, RecordsReadBackInNumberOrderExactlyAsWritten)
{
    add({{103, {{2, "Say \"hi\"\nnow"}, {17, "Привет 😀"}}},
         {101, {{1, "Main menu"}, {2, "File"}, {3, "Fichier"}}},
         {102, {{2, ""}, {12, kLong}}}});
    MessageDatabase::Records records;
    QString error;
    ASSERT_TRUE(db.readRecords({1, 2, 3, 12, 17}, &records, &error)) << error.toStdString();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.number(0), 101);
    EXPECT_EQ(records.number(1), 102);
    EXPECT_EQ(records.number(2), 103);
    EXPECT_EQ(records.shownNumber(2), "103");
    EXPECT_EQ(records.field(0, 0), QString("Main menu"));
    EXPECT_EQ(records.field(0, 3), std::nullopt);
    EXPECT_EQ(records.field(1, 1), QString(""));
    EXPECT_EQ(records.field(1, 2), std::nullopt);
    EXPECT_EQ(records.field(1, 3), kLong);
    EXPECT_EQ(records.field(2, 1), QString("Say \"hi\"\nnow"));
    EXPECT_EQ(records.field(2, 4), QString("Привет 😀"));

    std::vector<std::optional<QString>> values;
    bool found = true;
    ASSERT_TRUE(db.readRecord(102, {2, 3}, &values, &found, &error)) << error.toStdString();
    EXPECT_TRUE(found);
    EXPECT_EQ(values, (std::vector<std::optional<QString>> {QString(""), std::nullopt}));
    ASSERT_TRUE(db.readRecord(999, {2}, &values, &found, &error)) << error.toStdString();
    EXPECT_FALSE(found);
}

// An update says whether its record exists, one by one or many at once, and writes nothing
// for one that does not; Null becomes the empty text only where it was Null.
TEST_P(StoreContract, UpdatesSayWhetherTheirRecordExists)
{
    add({{101, {{2, "File"}}}, {102, {{2, "Edit"}, {12, "Editar"}}}, {103, {{2, "View"}}}});
    QString error;
    bool found = false;
    ASSERT_TRUE(db.updateRecord(101, {{3, "Fichier"}}, &error, &found)) << error.toStdString();
    EXPECT_TRUE(found);
    ASSERT_TRUE(db.updateRecord(555, {{3, "Rien"}}, &error, &found)) << error.toStdString();
    EXPECT_FALSE(found);

    std::vector<bool> each;
    ASSERT_TRUE(db.updateRecords({{101, {{12, "Archivo"}, {1, "menu"}}}, {556, {{12, "nada"}}}, {103, {{12, "Ver"}}}}, &each, &error))
        << error.toStdString();
    EXPECT_EQ(each, (std::vector<bool> {true, false, true}));
    EXPECT_EQ(field(101, 3), QString("Fichier"));
    EXPECT_EQ(field(101, 12), QString("Archivo"));
    EXPECT_EQ(field(101, 1), QString("menu"));
    EXPECT_EQ(field(103, 12), QString("Ver"));
    EXPECT_EQ(field(556, 12), std::nullopt);

    ASSERT_TRUE(db.replaceNullByEmpty(3, &error)) << error.toStdString();
    EXPECT_EQ(field(101, 3), QString("Fichier"));
    EXPECT_EQ(field(102, 3), QString(""));
    EXPECT_EQ(field(102, 12), QString("Editar"));
}

// A transaction is written completely or not at all, and another connection sees it only
// after the commit.
TEST_P(StoreContract, ATransactionIsWrittenWholeOrNotAtAll)
{
    add({{101, {{12, "Archivo"}}}});
    QString error;
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.keepOthersFromWriting(&error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{12, "Fichero"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.addRecord(102, {{12, "Editar"}}, &error)) << error.toStdString();
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(field(101, 12), QString("Archivo"));
    EXPECT_EQ(field(102, 12), std::nullopt);

    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{12, "Fichero"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();
    EXPECT_FALSE(db.inTransaction());
    MessageDatabase other;
    ASSERT_TRUE(other.open(path(), MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    std::vector<std::optional<QString>> values;
    bool found = false;
    ASSERT_TRUE(other.readRecord(101, {12}, &values, &found, &error)) << error.toStdString();
    EXPECT_EQ(values.front(), QString("Fichero"));
}

// A record that breaks the table's rules is refused, and the transaction it was in says so.
TEST_P(StoreContract, ASecondRecordWithTheSameNumberIsRefused)
{
    add({{101, {{12, "Archivo"}}}});
    QString error;
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    EXPECT_FALSE(db.addRecord(101, {{12, "otra"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.lastError().isEmpty());
    db.rollback();
    EXPECT_EQ(field(101, 12), QString("Archivo"));
}

// An empty table is a failure for a load and nothing for a count; a count takes a text with a
// visible character as translated, and every message once.
TEST_P(StoreContract, EmptyTablesAndCounts)
{
    QString error;
    EXPECT_FALSE(db.forEachRawRecord({12}, [](const StoredNumber &, const RawField *) {}, &error));
    EXPECT_EQ(error, "the table Languages holds no record");
    EXPECT_TRUE(db.forEachRawRecord({12}, [](const StoredNumber &, const RawField *) {}, &error, EmptyTable::IsFine));
    int messages = -1;
    std::vector<int> translated;
    ASSERT_TRUE(db.countTranslated({12}, &messages, &translated, &error)) << error.toStdString();
    EXPECT_EQ(messages, 0);

    add({{101, {{12, "Hola"}}}, {102, {{12, " \t"}}}, {103, {{12, ""}}}, {104, {}}, {105, {{12, "¿Qué?"}, {3, "Quoi ?"}}}});
    ASSERT_TRUE(db.countTranslated({12, 3}, &messages, &translated, &error)) << error.toStdString();
    EXPECT_EQ(messages, 5);
    EXPECT_EQ(translated, (std::vector<int> {2, 1}));
}

// Ignored findings live beside the table: none before the first, each kept once.
TEST_P(StoreContract, IgnoredFindingsAreKeptOnceEach)
{
    add({{101, {{12, "Hola"}}}});
    std::vector<IgnoredFinding> findings;
    QString error;
    ASSERT_TRUE(db.readIgnoredFindings(&findings, &error)) << error.toStdString();
    EXPECT_TRUE(findings.empty());
    const IgnoredFinding finding {101, 12, "punctuation", "Open…"};
    ASSERT_TRUE(db.addIgnoredFinding(finding, &error)) << error.toStdString();
    ASSERT_TRUE(db.addIgnoredFinding(finding, &error)) << error.toStdString();
    ASSERT_TRUE(db.addIgnoredFinding({101, 12, "length", "Open…"}, &error)) << error.toStdString();
    ASSERT_TRUE(db.readIgnoredFindings(&findings, &error)) << error.toStdString();
    ASSERT_EQ(findings.size(), 2u);
    std::set<QString> checks;
    for (const IgnoredFinding &f : findings) {
        EXPECT_EQ(f.number, 101);
        EXPECT_EQ(f.field, 12);
        EXPECT_EQ(f.english, "Open…");
        checks.insert(f.check);
    }
    EXPECT_EQ(checks, (std::set<QString> {"length", "punctuation"}));
}

// A record written after its version was read is always visited again; a store that keeps
// versions leaves out the records nobody wrote since.
TEST_P(StoreContract, RecordsWrittenSinceTheirVersionsAreVisited)
{
    add({{101, {{12, "a"}}}, {102, {{12, "b"}}}, {103, {{12, "c"}}}});
    MessageDatabase::Records records;
    RecordVersions versions;
    QString error;
    ASSERT_TRUE(db.readRecords({12}, &records, &error, &versions)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(102, {{12, "B"}}, &error)) << error.toStdString();
    QByteArray table;
    ASSERT_TRUE(db.versionsTable(&table, &error)) << error.toStdString();
    EXPECT_EQ(table, versions.table);
    const std::set<std::int64_t> expected = table.isEmpty() ? std::set<std::int64_t> {101, 102, 103} : std::set<std::int64_t> {102};
    EXPECT_EQ(visited(&versions.seen), expected);
    EXPECT_EQ(visited(nullptr), (std::set<std::int64_t> {101, 102, 103}));
}

// Opening checks the layout other programs rely on, and creating never touches a database
// that is there already.
TEST_P(StoreContract, OpeningChecksTheLayoutAndCreatingRefusesAnExistingTable)
{
    QString error;
    EXPECT_FALSE(MessageDatabase::create(path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(db.isWritable(&error)) << error.toStdString();

    db.open(QStringLiteral("/nonexistent"), MessageDatabase::Access::ReadOnly, nullptr); // lets go of the store
    sql(QStringLiteral("DROP INDEX \"MainIndex\""));
    MessageDatabase broken;
    EXPECT_FALSE(broken.open(path(), MessageDatabase::Access::ReadOnly, &error));
    EXPECT_EQ(error, "the index MainIndex of table Languages is missing");
    sql(QStringLiteral("DROP TABLE \"Languages\""));
    EXPECT_FALSE(broken.open(path(), MessageDatabase::Access::ReadOnly, &error));
    EXPECT_EQ(error, "the table Languages is missing");
    // A database that failed to open refuses everything, saying why.
    EXPECT_FALSE(broken.begin(&error));
    EXPECT_EQ(error, "the database is not open");
    EXPECT_FALSE(broken.inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return info.param == Backend::File ? "File" : "Server";
                         });

namespace {
std::vector<LedgerChange> ledgerOf(MessageDatabase &db, const LedgerQuery &query = {})
{
    std::vector<LedgerChange> changes;
    QString error;
    EXPECT_TRUE(db.readLedger(query, &changes, &error)) << error.toStdString();
    return changes;
}
} // namespace

// Every change of a text is in the ledger, newest first: ours with the change set's author and
// way, another program's as such (on a server with its role); Null stays apart from empty.
TEST_P(StoreContract, TheLedgerRecordsEveryChangeWhoeverWritesIt)
{
    add({{101, {{12, "Archivo"}}}});
    EXPECT_TRUE(ledgerOf(db).empty()); // written before the ledger was made
    QString error;
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.beginChangeSet({"Ana Pérez", ChangeVia::Window}, &error)) << error.toStdString();
    const std::int64_t set = db.changeSetId();
    EXPECT_GT(set, 0);
    ASSERT_TRUE(db.updateRecord(101, {{12, "Fichero"}, {3, ""}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{7, "Datei"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{7, "Datei"}}, &error)) << error.toStdString(); // no change, no row
    ASSERT_TRUE(db.addRecord(102, {{2, "Edit"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();

    sql(QStringLiteral("UPDATE \"Languages\" SET \"Spanish\" = 'Carpeta' WHERE \"Number\" = 101"));
    sql(QStringLiteral("DELETE FROM \"Languages\" WHERE \"Number\" = 102"));

    const std::vector<LedgerChange> all = ledgerOf(db);
    ASSERT_EQ(all.size(), 6u);
    // Another program's: the deletion, then the update.
    EXPECT_EQ(all[0].set, 0);
    EXPECT_EQ(all[0].number, 102);
    EXPECT_EQ(all[0].before, QString("Edit"));
    EXPECT_EQ(all[0].after, std::nullopt);
    EXPECT_EQ(all[1].via, ChangeVia::Other);
    EXPECT_EQ(all[1].author, "");
    EXPECT_EQ(all[1].before, QString("Fichero"));
    EXPECT_EQ(all[1].after, QString("Carpeta"));
    if (GetParam() == Backend::Server) {
        EXPECT_EQ(all[1].role, "lng"); // the test cluster's role
    }
    // Ours, in one set.
    for (std::size_t i = 2; i < all.size(); ++i) {
        EXPECT_EQ(all[i].set, set);
        EXPECT_EQ(all[i].author, "Ana Pérez");
        EXPECT_EQ(all[i].via, ChangeVia::Window);
        EXPECT_GT(all[i].time, 1700000000);
    }
    EXPECT_EQ(all[2].number, 102);
    EXPECT_EQ(all[2].before, std::nullopt);
    EXPECT_EQ(all[2].after, QString("Edit"));
    std::map<int, std::pair<std::optional<QString>, std::optional<QString>>> first;
    for (std::size_t i = 3; i < all.size(); ++i)
        first[all[i].field] = {all[i].before, all[i].after};
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(first[12], std::make_pair(std::optional<QString>("Archivo"), std::optional<QString>("Fichero")));
    EXPECT_EQ(first[3], std::make_pair(std::optional<QString>(), std::optional<QString>(""))); // Null became empty
    EXPECT_EQ(first[7], std::make_pair(std::optional<QString>(), std::optional<QString>("Datei")));

    // Queries narrow it down.
    const auto query = [](const std::function<void(LedgerQuery &)> &set) {
        LedgerQuery q;
        set(q);
        return q;
    };
    EXPECT_EQ(ledgerOf(db, query([](LedgerQuery &q) { q.numbers = {102}; })).size(), 2u);
    EXPECT_EQ(ledgerOf(db, query([](LedgerQuery &q) { q.fields = {12}; })).size(), 2u);
    EXPECT_EQ(ledgerOf(db, query([](LedgerQuery &q) { q.author = "Ana Pérez"; })).size(), 4u);
    EXPECT_EQ(ledgerOf(db, query([&](LedgerQuery &q) { q.set = set; })).size(), 4u);
    EXPECT_EQ(ledgerOf(db, query([](LedgerQuery &q) { q.since = 4102444800; })).size(), 0u); // 2100
    const std::vector<LedgerChange> newest = ledgerOf(db, query([](LedgerQuery &q) {
        q.author = "Ana Pérez";
        q.limit = 1;
    }));
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].id, all[2].id);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i].id, all[i - 1].id) << "newest first";

    // Read for a tally, each change keeps its set, author, way, message, field and texts, in
    // the same order; only its id, time and role are left out.
    const std::vector<LedgerChange> brief = ledgerOf(db, query([](LedgerQuery &q) { q.textsOnly = true; }));
    ASSERT_EQ(brief.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const LedgerChange &b = brief[i], &a = all[i];
        EXPECT_EQ(std::tie(b.set, b.author, b.via, b.number, b.field, b.before, b.after),
                  std::tie(a.set, a.author, a.via, a.number, a.field, a.before, a.after))
            << "change " << i;
        EXPECT_EQ(std::tie(b.id, b.time, b.role), std::make_tuple(std::int64_t {0}, std::int64_t {0}, QString()));
    }
}

// What the database cannot see by itself (a review state) joins the open change set: read only
// when asked for, with the fields asked; without a set it is refused.
TEST_P(StoreContract, StateChangesJoinTheOpenChangeSet)
{
    add({{101, {{12, "Archivo"}}}});
    QString error;
    const auto change = [](int field, std::optional<QString> before, std::optional<QString> after) {
        LedgerChange c;
        c.number = 101;
        c.field = field + MessageTableLayout::ReviewStatesFrom;
        c.before = std::move(before);
        c.after = std::move(after);
        return c;
    };
    const LedgerChange reviewed = change(12, QString("translated"), QString("reviewed"));
    const LedgerChange nothing = change(7, std::nullopt, QString("needs review"));
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    EXPECT_FALSE(db.addToChangeSet({reviewed}, &error));
    EXPECT_EQ(error, "no change set is open to record the changes in");
    db.rollback();

    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.beginChangeSet({"Kim", ChangeVia::Keep}, &error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{12, "Fichero"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.addToChangeSet({reviewed, nothing}, &error)) << error.toStdString();
    ASSERT_TRUE(db.addToChangeSet({}, &error)) << error.toStdString();
    const std::int64_t set = db.changeSetId();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();

    ASSERT_EQ(ledgerOf(db).size(), 1u); // texts only, unless asked
    LedgerQuery states;
    states.reviewStates = true;
    const std::vector<LedgerChange> all = ledgerOf(db, states);
    ASSERT_EQ(all.size(), 3u);
    for (const LedgerChange &c : all)
        EXPECT_EQ(std::tuple(c.set, c.author, c.via), std::tuple(set, QString("Kim"), ChangeVia::Keep));
    EXPECT_EQ(std::tuple(all[0].field, all[0].before, all[0].after), std::tuple(nothing.field, nothing.before, nothing.after));
    EXPECT_EQ(std::tuple(all[1].field, all[1].before, all[1].after), std::tuple(reviewed.field, reviewed.before, reviewed.after));
    EXPECT_EQ(all[1].time, all[2].time);
    states.fields = {12};
    EXPECT_EQ(ledgerOf(db, states).size(), 2u);
}

// A change and its ledger rows are written together or not at all.
TEST_P(StoreContract, ARolledBackChangeLeavesNoLedgerRow)
{
    add({{101, {{12, "Archivo"}}}});
    QString error;
    ASSERT_TRUE(db.prepareLedger(&error)) << error.toStdString();
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.beginChangeSet({"Ana", ChangeVia::Import}, &error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{12, "Fichero"}}, &error)) << error.toStdString();
    db.rollback();
    EXPECT_EQ(field(101, 12), QString("Archivo"));
    EXPECT_TRUE(ledgerOf(db).empty());
    // The next transaction is not taken for that set.
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(101, {{12, "Carpeta"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();
    const std::vector<LedgerChange> all = ledgerOf(db);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].set, 0);
}

// A save of thousands of texts records the same rows as a save of one, and whatever way it
// ends, other programs' changes go on being recorded afterwards.
TEST_P(StoreContract, ALargeChangeSetRecordsTheSameRowsAndLeavesTheLedgerWhole)
{
    std::vector<Message> messages;
    for (std::int64_t number = 101; number <= 400; ++number)
        messages.push_back({number, {{12, QStringLiteral("Old %1").arg(number)}}});
    messages.push_back({500, {}});
    add(messages);
    QString error;
    ASSERT_TRUE(db.prepareLedger(&error)) << error.toStdString();
    const auto writeAll = [&](const QString &prefix) {
        ASSERT_TRUE(db.begin(&error)) << error.toStdString();
        ASSERT_TRUE(db.beginChangeSet({"Ana", ChangeVia::Import}, &error)) << error.toStdString();
        for (std::int64_t number = 101; number <= 400; ++number)
            ASSERT_TRUE(db.updateRecord(number, {{12, prefix + QString::number(number)}}, &error)) << error.toStdString();
    };

    // Cut off: nothing is written and the ledger still sees another program.
    writeAll(QStringLiteral("Lost "));
    db.rollback();
    sql(QStringLiteral("UPDATE \"Languages\" SET \"Spanish\" = 'Otro' WHERE \"Number\" = 101"));
    std::vector<LedgerChange> all = ledgerOf(db);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].set, 0);
    EXPECT_EQ(all[0].after, QString("Otro"));

    writeAll(QStringLiteral("New "));
    const std::int64_t set = db.changeSetId();
    ASSERT_TRUE(db.updateRecord(500, {{12, ""}, {7, "Datei"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.updateRecord(500, {{7, "Datei"}}, &error)) << error.toStdString(); // no change, no row
    ASSERT_TRUE(db.updateRecord(999, {{7, "Datei"}}, &error)) << error.toStdString(); // no such record, no row
    ASSERT_TRUE(db.addRecord(501, {{2, "Edit"}}, &error)) << error.toStdString();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();
    sql(QStringLiteral("UPDATE \"Languages\" SET \"Spanish\" = 'Otra vez' WHERE \"Number\" = 101"));

    LedgerQuery ours;
    ours.set = set;
    all = ledgerOf(db, ours);
    ASSERT_EQ(all.size(), 300u + 3u);
    std::map<std::pair<std::int64_t, int>, std::pair<std::optional<QString>, std::optional<QString>>> rows;
    for (const LedgerChange &c : all) {
        EXPECT_EQ(c.author, "Ana");
        EXPECT_GT(c.time, 1700000000);
        rows[{static_cast<std::int64_t>(c.number), c.field}] = {c.before, c.after};
    }
    using Row = std::pair<std::optional<QString>, std::optional<QString>>;
    EXPECT_EQ(rows[std::make_pair(std::int64_t(101), 12)], Row(QString("Otro"), QString("New 101")));
    EXPECT_EQ(rows[std::make_pair(std::int64_t(400), 12)], Row(QString("Old 400"), QString("New 400")));
    EXPECT_EQ(rows[std::make_pair(std::int64_t(500), 12)], Row(std::nullopt, QString("")));
    EXPECT_EQ(rows[std::make_pair(std::int64_t(500), 7)], Row(std::nullopt, QString("Datei")));
    EXPECT_EQ(rows[std::make_pair(std::int64_t(501), 2)], Row(std::nullopt, QString("Edit")));
    const std::vector<LedgerChange> latest = ledgerOf(db, [] {
        LedgerQuery q;
        q.limit = 1;
        return q;
    }());
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].set, 0);
    EXPECT_EQ(latest[0].before, QString("New 101"));
    EXPECT_EQ(latest[0].after, QString("Otra vez"));
}

// A table under the ledger's name that is not ours stops the write, names the table, and
// nothing is written.
TEST_P(StoreContract, AForeignLedgerTableStopsTheWrite)
{
    add({{101, {{12, "Archivo"}}}});
    sql(QStringLiteral("CREATE TABLE \"Changes\" (\"Id\" INTEGER, \"Note\" TEXT)"));
    QString error;
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    EXPECT_FALSE(db.beginChangeSet({"Ana", ChangeVia::Window}, &error));
    EXPECT_EQ(error, "the table Changes beside Languages is not this program's change history (its fields are Id, Note; "
                     "the history needs Id, SetId, Number, Field, Before, After, Time, Role); rename or remove it");
    db.rollback();
    EXPECT_EQ(field(101, 12), QString("Archivo"));
}

namespace {
std::vector<TranslationBasis> basesOf(MessageDatabase &db, bool *kept, const std::vector<int> &fields = {})
{
    std::vector<TranslationBasis> bases;
    QString error;
    EXPECT_TRUE(db.forEachBasis(fields, [&](const TranslationBasis &b) { bases.push_back(b); }, kept, &error)) << error.toStdString();
    std::sort(bases.begin(), bases.end(), [](const auto &a, const auto &b) { return std::pair(a.field, a.number) < std::pair(b.field, b.number); });
    return bases;
}
} // namespace

// The bases of the translations: made once, each translation that is not empty against the
// English beside it (Null kept apart), none for English or the comments; a basis written
// replaces the one of its message and field; a table of another layout is refused.
TEST_P(StoreContract, TranslationBasesAreMadeOnceAndReplacedOneByOne)
{
    add({{101, {{1, "Menu"}, {2, "File"}, {12, "Archivo"}, {3, ""}}}, {102, {{12, "Editar"}, {19, "Upravit"}}}});
    bool kept = true;
    EXPECT_TRUE(basesOf(db, &kept).empty());
    EXPECT_FALSE(kept);
    QString error;
    bool made = false;
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.ensureBases("Ana", &made, &error)) << error.toStdString();
    EXPECT_TRUE(made);
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();

    std::vector<TranslationBasis> bases = basesOf(db, &kept);
    EXPECT_TRUE(kept);
    ASSERT_EQ(bases.size(), 3u);
    EXPECT_EQ(std::tuple(bases[0].field, bases[0].number, bases[0].basis, bases[0].mark, bases[0].author),
              std::tuple(12, std::int64_t {101}, std::optional<QString>("File"), ReviewMark::None, QString("Ana")));
    EXPECT_EQ(std::tuple(bases[1].field, bases[1].number, bases[1].basis), std::tuple(12, std::int64_t {102}, std::optional<QString>()));
    EXPECT_EQ(std::tuple(bases[2].field, bases[2].number), std::tuple(19, std::int64_t {102}));
    EXPECT_GT(bases[0].time, 1700000000);

    const TranslationBasis reviewed {101, 12, QString("File it"), ReviewMark::Reviewed, "Kim", 1800000000};
    const TranslationBasis fresh {101, 7, std::nullopt, ReviewMark::Review, "Kim", 1800000001};
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.ensureBases("Ana", &made, &error)) << error.toStdString();
    EXPECT_FALSE(made);
    ASSERT_TRUE(db.writeBases({reviewed, fresh}, &error)) << error.toStdString();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();
    bases = basesOf(db, &kept, {7, 12});
    ASSERT_EQ(bases.size(), 3u);
    EXPECT_EQ(bases[0], fresh);
    EXPECT_EQ(bases[1], reviewed);

    sql(QStringLiteral("DROP TABLE \"TranslationBases\""));
    sql(QStringLiteral("CREATE TABLE \"TranslationBases\" (\"Field\" INTEGER, \"Note\" TEXT)"));
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    EXPECT_FALSE(db.ensureBases("Ana", &made, &error));
    EXPECT_EQ(error, "the table TranslationBases beside Languages is not this program's review states (its fields are "
                     "Field, Note; the states need Field, Number, Basis, Mark, Author, Time); rename or remove it");
    db.rollback();
}

// The team's word list: none before the first word, each word once per language, in order.
TEST_P(StoreContract, TheWordListKeepsEachWordOncePerLanguage)
{
    const auto read = [&] {
        std::vector<std::pair<int, QString>> words;
        QString error;
        EXPECT_TRUE(db.readWordList([&](int field, const QString &word) { words.emplace_back(field, word); }, &error)) << error.toStdString();
        return words;
    };
    EXPECT_TRUE(read().empty());
    QString error;
    ASSERT_TRUE(db.begin(&error)) << error.toStdString();
    ASSERT_TRUE(db.addToWordList(12, {"Tesmora", "añadir"}, "Ana", &error)) << error.toStdString();
    ASSERT_TRUE(db.addToWordList(12, {"Tesmora"}, "Kim", &error)) << error.toStdString();
    ASSERT_TRUE(db.addToWordList(7, {"Tesmora"}, "Kim", &error)) << error.toStdString();
    ASSERT_TRUE(db.commit(&error)) << error.toStdString();
    EXPECT_EQ(read(), (std::vector<std::pair<int, QString>> {{7, "Tesmora"}, {12, "Tesmora"}, {12, "añadir"}}));
}

TEST_P(StoreContract, TheGlossaryKeepsItsTermsAddedReplacedAndDeleted)
{
    const auto read = [&] {
        std::vector<GlossaryEntry> entries;
        QString error;
        EXPECT_TRUE(db.readGlossary(&entries, &error)) << error.toStdString();
        return entries;
    };
    EXPECT_TRUE(read().empty());
    std::vector<GlossaryEntry> entries {
        {0, "file", {{7, "fichier"}, {12, "archivo"}}, "a document on disk", false, false},
        {0, "Tesmora", {}, "", true, false},
        {0, "file", {{7, "dossier"}}, "", false, true},
    };
    QString error;
    ASSERT_TRUE(db.begin(&error) && db.writeGlossary(&entries, "Ana", &error) && db.commit(&error)) << error.toStdString();
    EXPECT_TRUE(entries[0].id != 0 && entries[1].id != 0 && entries[2].id != 0 && entries[0].id != entries[2].id);
    EXPECT_EQ(read(), entries);

    // A stored entry is replaced whole: a translation it no longer has is gone.
    std::vector<GlossaryEntry> changed {entries[0]};
    changed[0].translations = {{12, "fichero"}};
    changed[0].note = "";
    ASSERT_TRUE(db.begin(&error) && db.writeGlossary(&changed, "Kim", &error) && db.deleteFromGlossary({entries[1].id}, &error)
                && db.commit(&error))
        << error.toStdString();
    EXPECT_EQ(read(), (std::vector<GlossaryEntry> {changed[0], entries[2]}));

    // New entries after that do not take an id that was used.
    std::vector<GlossaryEntry> more {{0, "save", {{7, "enregistrer"}}, "", false, false}};
    ASSERT_TRUE(db.begin(&error) && db.writeGlossary(&more, "Kim", &error) && db.commit(&error)) << error.toStdString();
    EXPECT_GT(more[0].id, entries[2].id);
    EXPECT_EQ(read().size(), 3u);
}
