/*
 * Tests loading a message database into the table through the bench's LoadTable. A record's number
 * minus 100 picks its row, and the settings file picks which language fields fill columns 4 and 5
 * and what those columns are called. The lock state sets the row limit. Records whose numbers fall
 * outside the table, or are not whole numbers, are left out and named in one information prompt.
 * Any failure gives one critical prompt naming the path and its cause. Most tests build a database
 * with fixture helpers, call loadWith or LoadTable, and then check the sheet, the shared state,
 * the prompts and what the database now holds.
 */
#include "Fixtures.h"

#include "core/Texts.h"
#include "db/MessageDatabase.h"
#include "db/Sqlite.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// Sample records: field 1 holds comments and field 2 English, as the readField checks below
// confirm. Record 812 lands on row 712, the highest row, so it sets the locked row limit.
const std::vector<Message> kMessages {
    {101, {{1, "menu"}, {2, "File"}, {3, "Fichier"}, {7, "Datei"}, {17, "Файл"}}},
    {150, {{2, "Open"}, {3, "Ouvrir"}}},                 // comments Null
    {200, {{1, "title"}, {3, "Fermer"}}},                // English Null
    {812, {{1, ""}, {2, "Close"}, {3, "Fermer"}, {7, "Schließen"}}},
};
} // namespace

// Worked rows: 101 goes to row 1, 150 to row 50 and 812 to row 712. With no settings file, column
// 4 shows field 3 and column 5 field 2, and the state records those fields as 3 and 2. The view
// and the active cell start at the top-left.
TEST(LoadTable, PlacesEachRecordOnRowNumberMinus100)
{
    BenchFixture f;
    f.loadWith(kMessages);
    Sheet &t = f.table();
    EXPECT_EQ(t.CellNumber(1, 1), 101.0);
    EXPECT_EQ(t.CellText(1, 2), "menu");
    EXPECT_EQ(t.CellText(1, 3), "File");
    EXPECT_EQ(t.CellText(1, 4), "Fichier"); // French by default
    EXPECT_EQ(t.CellText(1, 5), "File");    // English by default
    EXPECT_EQ(t.CellNumber(50, 1), 150.0);
    EXPECT_EQ(t.CellNumber(712, 1), 812.0);
    EXPECT_EQ(t.CellText(712, 4), "Fermer");
    EXPECT_EQ(t.CellText(2, 1), QString()); // no record: nothing written
    EXPECT_EQ(t.ColumnHeading(4), "French");
    EXPECT_EQ(t.ColumnHeading(5), "English");
    EXPECT_EQ(t.RowLimit(), 712); // locked: the last message's row
    EXPECT_EQ(t.ActiveRow(), 1);
    EXPECT_EQ(t.ActiveColumn(), 1);
    EXPECT_EQ(t.TopVisibleRow(), 1);
    EXPECT_EQ(t.LeftVisibleColumn(), 1);
    EXPECT_EQ(t.mousePointer(), MousePointer::Default);
    EXPECT_TRUE(f.bench->IsLoaded);
    EXPECT_FALSE(f.state.IsModified);
    EXPECT_EQ(f.state.SecondLanguageField, 3);
    EXPECT_EQ(f.state.EditedLanguageField, 2);
    EXPECT_FALSE(QFileInfo::exists(f.bench->settingsPath())); // defaults do not create the file
}

// Record 200 lands on row 100, and its English is Null, so the text placed in row 100, column 3
// before loading must survive.
TEST(LoadTable, NullCommentsAndEnglishBecomeEmptyTextsInTheDatabaseOnly)
{
    BenchFixture f;
    f.table().SetCellText(100, 3, "left from before");
    f.loadWith(kMessages);
    // The Null comments of 150 and the Null English of 200 are written back to the database as
    // empty strings.
    EXPECT_EQ(readField(f.dbPath(), 150, 1), QString(""));
    EXPECT_EQ(readField(f.dbPath(), 200, 2), QString(""));
    EXPECT_EQ(f.table().CellText(100, 3), "left from before"); // a Null field writes no cell
    // Only fields 1 and 2 are filled in; field 7 of record 150 stays Null.
    EXPECT_EQ(readField(f.dbPath(), 150, 7), std::nullopt);    // other languages stay Null
    EXPECT_EQ(f.table().CellText(50, 4), "Ouvrir");
}

// The settings name fields 17 and 7 as Russian and German. With IsUnlocked set, the row limit is
// the full 9999 rather than the last record's row.
TEST(LoadTable, FollowsTheSettingsFileAndTheLock)
{
    BenchFixture f;
    SettingsFile::write(f.bench->settingsPath(), {17, 7, "Russian", "German"}, nullptr);
    f.state.IsUnlocked = true;
    f.loadWith(kMessages);
    EXPECT_EQ(f.table().CellText(1, 4), "Файл");
    EXPECT_EQ(f.table().CellText(1, 5), "Datei");
    // Record 150 has no field 7, so row 50 of column 5 stays empty.
    EXPECT_EQ(f.table().CellText(50, 5), QString()); // Null shows empty
    EXPECT_EQ(f.table().ColumnHeading(4), "Russian");
    EXPECT_EQ(f.table().ColumnHeading(5), "German");
    EXPECT_EQ(f.table().RowLimit(), 9999);
    EXPECT_EQ(f.state.SecondLanguageName, "Russian");
    EXPECT_EQ(f.state.EditedLanguageField, 7);
}

// Valid numbers run from 101 to 10099, which is rows 1 to 9999. Here 100, 10100 and -5 fall
// outside that range; they are named once but stay in the database, so all 5 records are still
// counted.
TEST(LoadTable, RecordsOutsideTheTableAreLeftOutAndCounted)
{
    BenchFixture f;
    createDatabase(f.dbPath(), {{100, {{2, "hundred"}}}, {101, {{2, "File"}}}, {10099, {{2, "last"}}},
                                {10100, {{2, "beyond"}}}, {-5, {{2, "negative"}}}});
    ASSERT_TRUE(f.bench->LoadTable());
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.last().text, texts::recordsLeftOut({"-5", "100", "10100"}));
    EXPECT_EQ(f.prompts.last().icon, Icon::Information);
    EXPECT_EQ(f.prompts.last().caption, QString(""));
    EXPECT_EQ(f.table().CellText(9999, 3), "last");
    EXPECT_EQ(f.table().RowLimit(), 9999);
    EXPECT_EQ(readField(f.dbPath(), 10100, 2), QString("beyond"));
    EXPECT_EQ(recordCount(f.dbPath()), 5);
}

// The second load rewrites row 1 from its record and drops the unsaved edit. Row 3 has no record
// (number 103), so its typed text stays.
TEST(LoadTable, LoadingAgainOverwritesRowsWithRecordsAndKeepsTheOthers)
{
    BenchFixture f;
    f.loadWith(kMessages);
    f.table().SetCellText(1, 5, "edited but not saved");
    f.table().SetCellText(3, 5, "typed into a row without record");
    ASSERT_TRUE(f.bench->LoadTable());
    EXPECT_EQ(f.table().CellText(1, 5), "File");
    EXPECT_EQ(f.table().CellText(3, 5), "typed into a row without record");
}

// Every failure names the file and its cause, leaves the table alone and the pointer normal.
TEST(LoadTable, FailuresAreReportedWithPathAndCause)
{
    // Each case prepares a faulty file. cause is a fragment the message must contain, and
    // namesSettings says whether the settings path or the database path must appear.
    struct Case {
        const char *name;
        std::function<void(BenchFixture &)> make;
        const char *cause;
        bool namesSettings;
    };
    const std::vector<Case> cases {
        {"text file", [](BenchFixture &f) { writeFile(f.dbPath(), "Position\tEnglish\n101\tFile\n"); }, "not a database", false},
        {"missing table",
         [](BenchFixture &f) {
             sqlite::Connection c;
             c.open(f.dbPath(), sqlite::Connection::Mode::Create, nullptr);
             c.exec("CREATE TABLE Messages (n)");
         },
         "table Languages is missing", false},
        {"empty table", [](BenchFixture &f) { createDatabase(f.dbPath(), {}); }, "holds no record", false},
        {"short settings",
         [](BenchFixture &f) {
             createDatabase(f.dbPath(), kMessages);
             // Only two lines, where the next case shows the four lines a full settings file has.
             writeFile(f.bench->settingsPath(), "3\r\n2\r\n");
         },
         "2 line(s)", true},
        {"field beyond the table",
         [](BenchFixture &f) {
             createDatabase(f.dbPath(), kMessages);
             writeFile(f.bench->settingsPath(), "3\r\n25\r\nFrench\r\nNobody\r\n");
         },
         "field 25", true},
    };
    // Each case gets a fresh fixture. Cell 5,5 is set before loading so the test can show that a
    // failed load leaves the table untouched.
    for (const Case &c : cases) {
        BenchFixture f;
        c.make(f);
        f.table().SetCellText(5, 5, "kept");
        EXPECT_FALSE(f.bench->LoadTable()) << c.name;
        ASSERT_EQ(f.prompts.shown.size(), 1u) << c.name;
        const Shown &box = f.prompts.last();
        EXPECT_EQ(box.icon, Icon::Critical) << c.name;
        EXPECT_EQ(box.caption, QString("")) << c.name;
        EXPECT_TRUE(box.text.contains(c.namesSettings ? f.bench->settingsPath() : f.dbPath())) << c.name;
        EXPECT_TRUE(box.text.contains(QString::fromLatin1(c.cause))) << c.name << ": " << box.text.toStdString();
        EXPECT_EQ(f.table().CellText(5, 5), "kept") << c.name;
        EXPECT_EQ(f.table().mousePointer(), MousePointer::Default) << c.name;
        EXPECT_FALSE(f.bench->IsLoaded) << c.name;
    }
}

// Another connection holds an exclusive transaction, so the load must fail and report the lock
// together with the database path.
TEST(LoadTable, ADatabaseLockedByAnotherProgramIsReported)
{
    BenchFixture f;
    createDatabase(f.dbPath(), kMessages);
    sqlite::Connection other;
    ASSERT_TRUE(other.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(f.bench->LoadTable());
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_TRUE(f.prompts.last().text.contains("database is locked")) << f.prompts.last().text.toStdString();
    EXPECT_TRUE(f.prompts.last().text.contains(f.dbPath()));
}

// Numbers that are no whole number from 101 to 10099, however they are stored, are left out
// and named as stored; a fractional number never takes the row of the whole one.
TEST(LoadTable, OddNumbersAreLeftOutAndNamedAsStored)
{
    // Besides the valid record 101, the inserts store a fraction, the largest 64-bit integer, a
    // large real, a real that overflows to infinity, a text and a blob.
    BenchFixture f;
    createDatabase(f.dbPath(), {{101, {{1, ""}, {2, "File"}}}});
    execSql(f.dbPath(), "DROP INDEX MainIndex; CREATE INDEX MainIndex ON Languages (Number);"
                        "INSERT INTO Languages (Number, Comments, English) VALUES (101.5, '', 'half'), (9223372036854775807, '', 'big'), "
                        "(1e20, '', 'huge'), (9e999, '', 'infinite'), ('abc', '', 'letters'), (x'01', '', 'binary')");
    ASSERT_TRUE(f.bench->LoadTable());
    // Each value is named as stored: reals in their short form (1e+20, inf), text in quotes, and
    // the blob as binary data. Because 101.5 is left out, row 1 keeps "File" and the row limit
    // stays at 1.
    EXPECT_EQ(f.prompts.texts(), QStringList {texts::recordsLeftOut({"101.5", "9223372036854775807", "1e+20", "inf", "'abc'", "binary data"})});
    EXPECT_EQ(f.table().CellText(1, 3), "File");
    EXPECT_EQ(f.table().RowLimit(), 1);
}

// A database that cannot be written is still shown; its Null texts stay Null, and the user is
// told once, before typing, that edits cannot be saved.
TEST(LoadTable, AReadOnlyDatabaseIsShownAndSaidToBeReadOnly)
{
    // The database file is made read-only while its folder stays writable. The load then runs in
    // an unprivileged child process so that the permissions actually apply.
    BenchFixture f;
    createDatabase(f.dbPath(), {{101, {{2, "File"}}}, {102, {{1, "menu"}}}}); // Null comments, Null English
    handOver(f.dbPath(), 0444);
    handOver(f.folder(), 0777);
    // The child process hands back only a string, so the loaded flag, two cells and every prompt
    // text are packed into it, separated by '|'.
    const QString seen = inChildProcess(becomeUnprivileged, [&] {
        const bool loaded = f.bench->LoadTable();
        return QStringLiteral("%1|%2|%3|").arg(loaded).arg(f.table().CellText(1, 3), f.table().CellText(2, 2))
               + f.prompts.texts().join('|');
    });
    EXPECT_EQ(seen, "1|File|menu|" + texts::databaseReadOnly(f.dbPath(), "the file is read-only (Permission denied)"));
    // Nothing is written back, so the Null comments of 101 and the Null English of 102 stay Null.
    EXPECT_EQ(readField(f.dbPath(), 101, 1), std::nullopt); // left as it was
    EXPECT_EQ(readField(f.dbPath(), 102, 2), std::nullopt);

    // A read-only folder: the same one note, and no word of another window.
    handOver(f.dbPath(), 0644);
    // Second pass: the file is writable but the folder is not, so the journal a save needs cannot
    // be created there. The single note names the folder instead.
    handOver(f.folder(), 0555);
    const QString inFolder = inChildProcess(becomeUnprivileged, [&] {
        f.prompts.clear();
        f.bench->LoadTable();
        return f.prompts.texts().join('|');
    });
    EXPECT_EQ(inFolder, texts::databaseReadOnly(f.dbPath(), QStringLiteral("the folder %1 is read-only, and a save writes its journal "
                                                                           "there (Permission denied)").arg(f.folder())));
    // The folder is made writable again once the read-only checks are done.
    handOver(f.folder(), 0700);
}
