/*
 * Tests MessageDatabase against real files in temporary folders. It checks that records come back
 * sorted by message number with nulls for absent fields, that message numbers are unique, that
 * create and read-only access leave existing data untouched, and that a missing, damaged, foreign
 * or locked file fails with a readable cause. The helpers build a large table and replay the
 * open-then-read walk, returning the error text so that one loop can check the cause of each
 * bad-file case.
 */
#include "Fixtures.h"

#include "db/MessageDatabase.h"
#include "db/Sqlite.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// Builds count messages numbered from 101, each with a long text in field 2 and a short one in
// field 3; 3000 of them make a file big enough that halving it cuts into stored rows, not just the
// header.
std::vector<Message> manyMessages(int count)
{
    std::vector<Message> messages;
    for (int i = 0; i < count; ++i)
        messages.push_back({101 + i, {{2, QStringLiteral("English text number %1 with some length").arg(i)}, {3, "Texte"}}});
    return messages;
}

// Opens the database and walks it, as every command does; answers the failure's cause.
QString walkFailure(const QString &path)
{
    MessageDatabase db;
    QString error;
    if (!db.open(path, MessageDatabase::Access::ReadWrite, &error))
        return error;
    MessageDatabase::Records records;
    // The open alone can succeed on some damaged files, so the read is what reaches the table and
    // its index; an empty result means both steps passed.
    if (!db.readRecords({1, 2}, &records, &error))
        return error;
    return {};
}
} // namespace

TEST(Database, RecordsComeInMessageNumberOrderWithNulls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    // Messages are given out of order (300, 101, 150) and 150 has no fields at all, so the sorted
    // order and the nulls below both come from readRecords.
    createDatabase(path, {{300, {{2, "Close"}}}, {101, {{1, "menu"}, {2, "File"}, {17, "Файл"}}}, {150, {}}});
    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    MessageDatabase::Records records;
    // Fields are requested as {17, 1}, so field(i, 0) means field 17, the first one asked for, not
    // the first one stored.
    ASSERT_TRUE(db.readRecords({17, 1}, &records, &error));
    std::vector<double> numbers;
    std::vector<std::optional<QString>> russian;
    for (int i = 0; i < records.size(); ++i) {
        numbers.push_back(records.number(i));
        russian.push_back(records.field(i, 0));
    }
    EXPECT_EQ(numbers, (std::vector<double> {101, 150, 300}));
    EXPECT_EQ(russian[0], QString("Файл"));
    // Message 150 holds no field 17, so it reads as nullopt, which is distinct from an empty
    // string.
    EXPECT_EQ(russian[1], std::nullopt);
}

TEST(Database, TwoRecordsCannotShareANumber)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {}}});
    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error));
    EXPECT_FALSE(db.addRecord(101, {{2, "again"}}, &error));
    // The cause is the database engine's own unique-constraint text, passed back through the error
    // argument.
    EXPECT_TRUE(error.contains("UNIQUE")) << error.toStdString();
}

TEST(Database, CreateRefusesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    writeFile(path, "keep me");
    QString error;
    EXPECT_FALSE(MessageDatabase::create(path, &error));
    // The unchanged content shows that create refuses before it opens or truncates the file.
    EXPECT_EQ(readFile(path), "keep me");
}

TEST(Database, ReadOnlyAccessRefusesWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {}}});
    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadOnly, &error));
    EXPECT_FALSE(db.updateRecord(101, {{2, "x"}}, &error));
    // readField reads the file on disk directly, so this shows the refused write never reached it.
    EXPECT_EQ(readField(path, 101, 2), std::nullopt);
}

// Every kind of bad file gives a readable cause and no crash.
TEST(Database, BadFilesFailWithTheirCause)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        const char *cause;
    };
    // Each case builds its file under its own name in the shared folder; "missing" makes nothing,
    // so the open itself must report the cause.
    const std::vector<Case> cases {
        {"missing", [](const QString &) {}, "does not exist"},
        {"text file", [](const QString &p) { writeFile(p, "Position;English\r\n101;File\r\n"); }, "not a database"},
        {"empty file", [](const QString &p) { writeFile(p, ""); }, "table Languages is missing"},
        {"truncated",
         [](const QString &p) {
             createDatabase(p, manyMessages(3000));
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Halving a 3000-message file keeps the header readable but cuts off pages the read
             // walk needs.
             file.resize(file.size() / 2);
         },
         "malformed"},
        {"no table",
         [](const QString &p) {
             sqlite::Connection c;
             ASSERT_TRUE(c.open(p, sqlite::Connection::Mode::Create, nullptr));
             c.exec("CREATE TABLE Other (a)");
         },
         "table Languages is missing"},
        {"no index",
         [](const QString &p) {
             createDatabase(p, {{101, {}}});
             sqlite::Connection c;
             ASSERT_TRUE(c.open(p, sqlite::Connection::Mode::ReadWrite, nullptr));
             // The index is dropped from an otherwise valid file, so only the index check can name
             // the fault.
             c.exec("DROP INDEX MainIndex");
         },
         "index MainIndex"},
        {"empty table", [](const QString &p) { createDatabase(p, {}); }, "holds no record"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".Lng");
        c.make(path);
        const QString cause = walkFailure(path);
        EXPECT_TRUE(cause.contains(QString::fromLatin1(c.cause))) << c.name << ": " << cause.toStdString();
    }
}

TEST(Database, ALockHeldByAnotherProgramIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {}}});
    sqlite::Connection other;
    ASSERT_TRUE(other.open(path, sqlite::Connection::Mode::ReadWrite, nullptr));
    // BEGIN EXCLUSIVE keeps the lock until the ROLLBACK below, so the walk meanwhile meets a
    // locked file.
    ASSERT_TRUE(other.exec("PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE"));
    const QString cause = walkFailure(path);
    EXPECT_TRUE(cause.contains("locked")) << cause.toStdString();
    other.exec("ROLLBACK");
    // Once the other connection lets go, the same walk must succeed and return an empty cause.
    EXPECT_EQ(walkFailure(path), QString());
}
