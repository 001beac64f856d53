/*
 * Tests saving the workbench's grid back into the message database: the cleaning of typed text,
 * then SaveTable with the table locked or unlocked, behind the password prompts, with duplicate
 * numbers, refused values, other programs' writes and failures before or during the write. Each
 * test builds a BenchFixture, loads messages into a temporary database, edits cells by row and
 * column, calls SaveTable and reads the stored fields back. SaveTable returns true when nothing
 * was saved and false when the save went through, even when some rows were reported as unsaved. As
 * these tests use the grid, column 1 holds the message number, 2 the comments, 3 the English, 4
 * the first language and 5 the edited one. Helpers add triggers that count or refuse writes, and
 * some tests run the save in a child process that is killed or limited.
 */
#include "Fixtures.h"

#include "core/Texts.h"
#include "db/MessageDatabase.h"
#include "db/Sqlite.h"
#include "core/TextRules.h"
#include "workbench/TableSaver.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// Three messages with their fields by number: 1 the comments, 2 the English, 3 French, 7 German.
// Message 102 has no German, and 103 has only English, so all its other fields are Null.
const std::vector<Message> kMessages {
    {101, {{1, "menu"}, {2, "File"}, {3, "Fichier"}, {7, "Datei"}}},
    {102, {{1, "menu"}, {2, "Edit"}, {3, "Édition"}}},
    {103, {{2, "View"}}}, // comments and French Null
};

// Counts the writes the database receives from now on.
void logUpdates(const QString &path)
{
    // Two triggers, one for updates and one for inserts on Languages, each add the message number
    // to UpdateLog; deletions are not counted. Table and triggers stay in the file for every later
    // connection, the bench's own included, so counting starts at this call. A second call on the
    // same file fails, since the table already exists.
    sqlite::Connection c;
    ASSERT_TRUE(c.open(path, sqlite::Connection::Mode::ReadWrite, nullptr));
    ASSERT_TRUE(c.exec("CREATE TABLE UpdateLog (n); "
                       "CREATE TRIGGER LogUpdate AFTER UPDATE ON Languages BEGIN INSERT INTO UpdateLog VALUES (NEW.Number); END; "
                       "CREATE TRIGGER LogInsert AFTER INSERT ON Languages BEGIN INSERT INTO UpdateLog VALUES (NEW.Number); END;"));
}

int loggedWrites(const QString &path)
{
    // Each log row stands for one record written, however many of its fields changed, so the count
    // is of records, not of fields.
    sqlite::Connection c;
    c.open(path, sqlite::Connection::Mode::ReadOnly, nullptr);
    sqlite::Statement s;
    s.prepare(c, "SELECT count(*) FROM UpdateLog", nullptr);
    s.step();
    return static_cast<int>(s.integer(0));
}

// The first two numbers of the selection are the fields shown in columns 4 and 5; with {3, 7,
// "French", "German"} column 4 shows French and column 5, the edited one, German.
void useLanguages(BenchFixture &f, LanguageSelection selection)
{
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), selection, nullptr));
}
} // namespace

// Outer spaces and tabs are trimmed, double quotes become single quotes, and each control
// character inside becomes a space, so a CR LF pair gives two spaces.
TEST(CleanText, ControlCharactersQuotesAndOuterSpaces)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"  Save \"all\"\t", "Save 'all'"},
        {"line\r\nbreak", "line  break"},
        {"\ttab inside\tword", "tab inside word"},
        {"", ""},
        {"   ", ""},
        {QString::fromUtf8("\u00a0nbsp\u00a0"), QString::fromUtf8("\u00a0nbsp\u00a0")}, // only the space is trimmed
        {"Ünïcödé ファイル", "Ünïcödé ファイル"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanText(c.in), c.out) << c.in.toStdString();
}

// With no load there is nothing to save: one critical message with an empty caption, true
// returned, and the modified flag kept so the work still counts as unsaved.
TEST(SaveTable, RefusesAnUnloadedTable)
{
    BenchFixture f;
    f.state.IsModified = true;
    EXPECT_TRUE(f.bench->SaveTable());
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.last().text, "Must load the file first!");
    EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
    EXPECT_EQ(f.prompts.last().caption, QString(""));
    EXPECT_TRUE(f.state.IsModified);
}

// IsUnlocked is left false, so the table is locked; German is edited, so no password is asked.
TEST(SaveTable, LockedWritesOnlyTheEditedColumnOfExistingRecords)
{
    BenchFixture f;
    useLanguages(f, {3, 7, "French", "German"});
    f.loadWith(kMessages);
    Sheet &t = f.table();
    // Stored cleaned: the outer spaces go and the quotes turn single.
    t.SetCellText(1, 5, "  Datei \"neu\" ");
    t.SetCellText(1, 3, "changed English");  // locked: never written
    t.SetCellText(3, 5, "Ansicht");           // Null field
    // Number 150 belongs to no record, and a locked save creates none.
    t.SetCellNumber(50, 1, 150);              // no record: nothing created while locked
    t.SetCellText(50, 5, "new");
    f.state.IsModified = true;
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_TRUE(f.prompts.shown.empty());
    // A save that went through clears the modified flag.
    EXPECT_FALSE(f.state.IsModified);
    EXPECT_EQ(readField(f.dbPath(), 101, 7), QString("Datei 'neu'"));
    EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("File"));
    EXPECT_EQ(readField(f.dbPath(), 103, 7), QString("Ansicht"));
    EXPECT_EQ(readField(f.dbPath(), 102, 7), QString("")); // empty cell over Null: the empty text
    EXPECT_FALSE(recordExists(f.dbPath(), 150));
}

// Unlocked and with the password given, every column maps to its field: comments, English, German
// (7) in column 4 and Russian (17) in column 5.
TEST(SaveTable, UnlockedWritesEveryColumnAndCreatesRecords)
{
    BenchFixture f;
    useLanguages(f, {7, 17, "German", "Russian"});
    f.state.IsUnlocked = true;
    f.state.IsPasswordGiven = true;
    f.loadWith(kMessages);
    Sheet &t = f.table();
    t.SetCellText(2, 2, "edit menu");
    t.SetCellText(2, 3, "Edit...");
    t.SetCellText(2, 4, "Bearbeiten");
    t.SetCellNumber(400, 1, 500);
    t.SetCellText(400, 3, "Brand new");
    t.SetCellText(400, 5, "Совершенно новый");
    // A negative number is no message number; the row is named in the first list of rowsNotSaved.
    t.SetCellNumber(401, 1, -3);       // skipped, and said
    t.SetCellText(401, 5, "ignored");
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(f.prompts.texts(), QStringList {texts::rowsNotSaved({401}, {})});
    EXPECT_EQ(readField(f.dbPath(), 102, 1), QString("edit menu"));
    EXPECT_EQ(readField(f.dbPath(), 102, 2), QString("Edit..."));
    EXPECT_EQ(readField(f.dbPath(), 102, 7), QString("Bearbeiten"));
    ASSERT_TRUE(recordExists(f.dbPath(), 500));
    // Fields the grid shows but the new row left empty are stored as empty text, while French (3),
    // not shown at all, stays Null.
    EXPECT_EQ(readField(f.dbPath(), 500, 1), QString(""));
    EXPECT_EQ(readField(f.dbPath(), 500, 2), QString("Brand new"));
    EXPECT_EQ(readField(f.dbPath(), 500, 7), QString(""));
    EXPECT_EQ(readField(f.dbPath(), 500, 17), QString("Совершенно новый"));
    EXPECT_EQ(readField(f.dbPath(), 500, 3), std::nullopt);
    // The three loaded records plus 500; row 401 created nothing.
    EXPECT_EQ(recordCount(f.dbPath()), 4);
}

// Two grid columns showing one field: the column the user changed must win over the other,
// unchanged one; when both changed, the later column wins.
TEST(SaveTable, AnEditInOneOfTwoColumnsSharingAFieldIsKept)
{
    struct Case {
        const char *name;
        const char *column3;
        const char *column4;
        const char *stored;
    };
    const Case cases[] = {
        {"edit in column 3 only", "File!", "File", "File!"},
        {"edit in column 4 only", "File", "Fi le", "Fi le"},
        {"both edited: the later column wins", "One", "Two", "Two"},
        {"neither edited", "File", "File", "File"},
    };
    for (const Case &c : cases) {
        BenchFixture f;
        // With English as the first language too, columns 3 and 4 both show field 2, whose loaded
        // text is "File" in each.
        useLanguages(f, {2, 7, "English", "German"}); // English is also the second language
        f.state.IsUnlocked = true;
        f.loadWith(kMessages);
        // A column set to its loaded text counts as unchanged, so the case with both at "File"
        // writes nothing new.
        f.table().SetCellText(1, 3, c.column3);
        f.table().SetCellText(1, 4, c.column4);
        EXPECT_FALSE(f.bench->SaveTable());
        EXPECT_EQ(readField(f.dbPath(), 101, 2), QString::fromUtf8(c.stored)) << c.name;
    }
}

TEST(SaveTable, UnchangedRowsCauseNoWrite)
{
    BenchFixture f;
    std::vector<Message> messages = kMessages;
    messages.push_back({104, {{2, QString::fromUtf8("Файл 😀 ファイル é")}}}); // compared without converting
    f.loadWith(messages);
    f.state.IsPasswordGiven = true; // English is edited by default
    // Set up after the load, so the records the load created are not counted.
    logUpdates(f.dbPath());
    EXPECT_FALSE(f.bench->SaveTable());
    // Nothing differs from what was loaded, so not one record is written.
    EXPECT_EQ(loggedWrites(f.dbPath()), 0);
    f.table().SetCellText(2, 5, "Edit (changed)");
    // Differs from the stored text in one accented letter only; the stored result below shows the
    // change was seen.
    f.table().SetCellText(4, 5, QString::fromUtf8("Файл 😀 ファイル è"));
    EXPECT_FALSE(f.bench->SaveTable());
    // One write for row 2 and one for row 4.
    EXPECT_EQ(loggedWrites(f.dbPath()), 2);
    EXPECT_EQ(readField(f.dbPath(), 104, 2), QString::fromUtf8("Файл 😀 ファイル è"));
    EXPECT_FALSE(f.bench->SaveTable()); // what was just written counts as stored
    EXPECT_EQ(loggedWrites(f.dbPath()), 2);
}

// A number held by two rows writes neither: one text would silently replace the other.
TEST(SaveTable, TwoRowsWithOneNumberWriteNeither)
{
    BenchFixture f;
    f.loadWith(kMessages);
    f.state.IsPasswordGiven = true;
    // Row 500 claims 101, which row 1 already holds.
    f.table().SetCellNumber(500, 1, 101);
    f.table().SetCellText(500, 5, "later row");
    f.table().SetCellText(1, 5, "earlier row");
    f.table().SetCellText(2, 5, "Edit menu");
    f.state.IsModified = true;
    EXPECT_FALSE(f.bench->SaveTable());
    // The third list of rowsNotSaved names the number with both of its rows.
    EXPECT_EQ(f.prompts.texts(), QStringList {texts::rowsNotSaved({}, {}, {"101 in rows 1 and 500"})});
    EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("File"));
    EXPECT_EQ(readField(f.dbPath(), 102, 2), QString("Edit menu")) << "the other rows are saved";
    // SaveTable reports the save as done, yet the work stays modified because two rows went
    // unsaved.
    EXPECT_TRUE(f.state.IsModified);
}

TEST(SaveTable, PasswordPromptsGuardEnglishFrenchAndComments)
{
    struct Case {
        LanguageSelection languages;
        const char *prompt;
        QString entry;
        bool saved;
    };
    // The entry is compared exactly: the same letters in lower case, an empty entry and one with a
    // trailing space are all refused.
    const Case cases[] = {
        {{3, 2, "French", "English"}, "Enter password to record English texts:", "PLX4MOTE", true},
        {{2, 3, "English", "French"}, "Enter password to record French texts:", "plx4mote", false},
        {{3, 1, "French", "[Comments]"}, "Enter password to record Comments:", "", false},
        {{3, 1, "French", "[Comments]"}, "Enter password to record Comments:", "PLX4MOTE ", false},
    };
    for (const Case &c : cases) {
        BenchFixture f;
        useLanguages(f, c.languages);
        f.loadWith(kMessages);
        f.table().SetCellText(1, 5, "changed");
        f.state.IsModified = true;
        // The answer queued for the input prompt.
        f.prompts.inputs = {c.entry};
        EXPECT_EQ(f.bench->SaveTable(), !c.saved) << c.prompt;
        ASSERT_GE(f.prompts.shown.size(), 1u);
        EXPECT_EQ(f.prompts.shown[0].kind, Shown::Input);
        EXPECT_EQ(f.prompts.shown[0].text, c.prompt);
        EXPECT_EQ(f.prompts.shown[0].caption, QString("Password?"));
        // Only an accepted entry sets IsPasswordGiven, and only then does the edit count as saved.
        EXPECT_EQ(f.state.IsPasswordGiven, c.saved);
        EXPECT_EQ(f.state.IsModified, !c.saved);
        if (c.saved) {
            EXPECT_EQ(f.prompts.shown.size(), 1u);
            // Given once, never asked again in this run.
            EXPECT_FALSE(f.bench->SaveTable());
            EXPECT_EQ(f.prompts.shown.size(), 1u);
        } else {
            ASSERT_EQ(f.prompts.shown.size(), 2u);
            EXPECT_EQ(f.prompts.last().text, "Wrong password!");
            EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
            EXPECT_EQ(f.prompts.last().caption, std::nullopt); // the application's title
            // The refused save left the guarded field without the edit.
            EXPECT_NE(readField(f.dbPath(), 101, c.languages.editedField), QString("changed"));
        }
    }
}

TEST(SaveTable, ARefusedValueIsReportedAndTheRestIsStored)
{
    BenchFixture f;
    useLanguages(f, {7, 17, "German", "Russian"});
    f.state.IsUnlocked = true;
    f.state.IsPasswordGiven = true;
    f.loadWith(kMessages);
    {
        sqlite::Connection c;
        ASSERT_TRUE(c.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr));
        // Stands for a value the database refuses: any update that sets German to 'bad' aborts
        // with this message.
        ASSERT_TRUE(c.exec("CREATE TRIGGER Refuse BEFORE UPDATE OF German ON Languages WHEN NEW.German = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'German text refused'); END;"));
    }
    f.table().SetCellText(1, 4, "bad");
    f.table().SetCellText(1, 5, "Файл");
    f.table().SetCellText(2, 5, "Правка");
    f.state.IsModified = true;
    EXPECT_FALSE(f.bench->SaveTable());
    // The database's own message is shown, alone.
    ASSERT_EQ(f.prompts.texts(), QStringList {"German text refused"});
    EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
    EXPECT_EQ(f.prompts.last().caption, QString(""));
    EXPECT_EQ(readField(f.dbPath(), 101, 7), QString("Datei")); // kept its stored value
    EXPECT_EQ(readField(f.dbPath(), 101, 17), QString("Файл")); // the row's other fields are stored
    EXPECT_EQ(readField(f.dbPath(), 102, 17), QString("Правка"));
    // A refused field leaves the work marked as saved, unlike a duplicate number.
    EXPECT_FALSE(f.state.IsModified);
}

// Each way of spoiling the file is met before any row is written: one critical message naming the
// file and the cause, true returned, the edit kept as unsaved work and the mouse pointer back to
// default.
TEST(SaveTable, FailuresBeforeTheRowLoopSaveNothing)
{
    struct Case {
        const char *name;
        std::function<void(BenchFixture &)> spoil;
        const char *cause;
    };
    const std::vector<Case> cases {
        {"file replaced by text", [](BenchFixture &f) { writeFile(f.dbPath(), "not a database at all, just text"); }, "not a database"},
        {"file removed", [](BenchFixture &f) { QFile::remove(f.dbPath()); }, "does not exist"},
        {"table dropped",
         [](BenchFixture &f) {
             sqlite::Connection c;
             c.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr);
             c.exec("DROP TABLE Languages");
         },
         "table Languages is missing"},
    };
    for (const Case &c : cases) {
        BenchFixture f;
        f.loadWith(kMessages);
        f.state.IsPasswordGiven = true;
        f.table().SetCellText(1, 5, "changed");
        f.state.IsModified = true;
        // Spoiled after the load and the edit, so only the save meets it.
        c.spoil(f);
        EXPECT_TRUE(f.bench->SaveTable()) << c.name;
        ASSERT_EQ(f.prompts.shown.size(), 1u) << c.name;
        EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
        EXPECT_TRUE(f.prompts.last().text.contains(f.dbPath())) << c.name;
        EXPECT_TRUE(f.prompts.last().text.contains(QString::fromLatin1(c.cause))) << f.prompts.last().text.toStdString();
        EXPECT_TRUE(f.state.IsModified) << c.name;
        EXPECT_EQ(f.table().mousePointer(), MousePointer::Default);
    }
}

TEST(SaveTable, ALockedDatabaseSavesNothingAndKeepsTheChanges)
{
    BenchFixture f;
    f.loadWith(kMessages);
    f.state.IsPasswordGiven = true;
    f.table().SetCellText(1, 5, "changed");
    f.state.IsModified = true;
    sqlite::Connection other;
    ASSERT_TRUE(other.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr));
    // The other connection takes the write lock, so the bench's save cannot begin its own write.
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    EXPECT_TRUE(f.bench->SaveTable());
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_TRUE(f.prompts.last().text.contains("locked")) << f.prompts.last().text.toStdString();
    EXPECT_TRUE(f.state.IsModified);
    // With the lock released, the same edits save, so none of them were lost.
    other.exec("ROLLBACK");
    f.prompts.clear();
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("changed"));
}

// A save killed halfway leaves the database as it was before that save, history included.
TEST(SaveTableDeathTest, KilledMidwayLeavesTheDatabaseUnchanged)
{
    // Forked at this point, so the child saves into this very database.
    GTEST_FLAG_SET(death_test_style, "fast");
    BenchFixture f;
    // Messages 101 to 10099, 9999 of them, so rows 1 to 9999 of the grid hold them all.
    std::vector<Message> messages;
    for (int n = 101; n <= 10099; ++n)
        messages.push_back({n, {{2, QStringLiteral("English %1").arg(n)}}});
    // Only the database is made here; the child process loads it.
    createDatabase(f.dbPath(), messages);

    EXPECT_EXIT(
        {
            f.bench->LoadTable();
            for (int row = 1; row <= 9999; ++row)
                f.table().SetCellText(row, 5, QStringLiteral("saved %1").arg(row));
            f.state.IsPasswordGiven = true;
            const QString marker = f.dir.filePath("reached");
            f.bench->setSaveRowObserver([&marker](int row) {
                // The observer hears of each row written; at row 6000 it leaves a marker and kills
                // the process before the save can commit.
                if (row == 6000) {
                    writeFile(marker, "6000 rows written, not committed");
                    std::raise(SIGKILL);
                }
            });
            f.bench->SaveTable();
            std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    // The marker shows the kill came in the middle of the save, not before it.
    ASSERT_FALSE(readFile(f.dir.filePath("reached")).isEmpty()) << "the save never got midway";
    // The uncommitted save left SQLite's rollback journal beside the file.
    EXPECT_TRUE(QFileInfo::exists(f.dbPath() + "-journal")) << "the killed save left no journal to roll back";

    sqlite::Connection c;
    ASSERT_TRUE(c.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr)); // recovers the journal
    sqlite::Statement check;
    ASSERT_TRUE(check.prepare(c, "PRAGMA integrity_check", nullptr));
    ASSERT_EQ(check.step(), sqlite::Statement::Step::Row);
    EXPECT_EQ(check.text(0), "ok");
    sqlite::Statement changed;
    ASSERT_TRUE(changed.prepare(c, "SELECT count(*) FROM Languages WHERE English LIKE 'saved %'", nullptr));
    changed.step();
    // None of the 6000 texts written before the kill survived.
    EXPECT_EQ(changed.integer(0), 0);
    EXPECT_EQ(recordCount(f.dbPath()), 9999);
    // Nor is any of it in the history: the ledger's rows went with the texts.
    for (const char *table : {"Changes", "ChangeSets"}) {
        // The ledger tables are empty too, so the rolled-back save left no history.
        sqlite::Statement rows;
        ASSERT_TRUE(rows.prepare(c, QStringLiteral("SELECT count(*) FROM %1").arg(table), nullptr)) << table;
        rows.step();
        EXPECT_EQ(rows.integer(0), 0) << table;
    }
}

// Rows the user did not change are not written back: what another program saved meanwhile
// stays; a row the user changed is written as always.
TEST(SaveTable, RowsNotChangedSinceTheLoadKeepWhatAnotherProgramSaved)
{
    // Run with 1 and with 2000 changed rows out of 2100.
    for (const int changedRows : {1, 2000}) { // a few changed rows, and many
        BenchFixture f;
        std::vector<Message> messages;
        for (int n = 101; n <= 2200; ++n)
            messages.push_back({n, {{2, QStringLiteral("text %1").arg(n)}}});
        f.loadWith(messages);
        f.state.IsPasswordGiven = true;
        {
            sqlite::Connection other;
            ASSERT_TRUE(other.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr));
            // Another program changes 150 and 2150 after the load; row n of the grid holds message
            // 100 + n.
            ASSERT_TRUE(other.exec("UPDATE Languages SET English = 'saved elsewhere' WHERE Number IN (150, 2150)"));
        }
        for (int row = 1; row <= changedRows; ++row) {
            // Row 50 holds message 150; row 2050, holding 2150, lies beyond 2000, so both stay
            // untouched in either run.
            if (row != 50) // message 150 is left alone
                f.table().SetCellText(row, 5, QStringLiteral("mine %1").arg(row));
        }
        EXPECT_FALSE(f.bench->SaveTable());
        EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("mine 1"));
        EXPECT_EQ(readField(f.dbPath(), 150, 2), QString("saved elsewhere")) << changedRows;
        EXPECT_EQ(readField(f.dbPath(), 2150, 2), QString("saved elsewhere")) << changedRows;
        // A second save writes nothing: the snapshot knows what was just saved.
        logUpdates(f.dbPath());
        EXPECT_FALSE(f.bench->SaveTable());
        // After the save, the rows just written count as loaded, so nothing differs any more.
        EXPECT_EQ(loggedWrites(f.dbPath()), 0) << changedRows;

        // The user's own change to a row another program changed is written as always.
        f.table().SetCellText(2050, 5, "mine after all");
        EXPECT_FALSE(f.bench->SaveTable());
        EXPECT_EQ(readField(f.dbPath(), 2150, 2), QString("mine after all"));
    }
}

// A row the user changed writes only the fields the user changed: a field another program
// changed meanwhile keeps that program's value. A record another program removed meanwhile is
// added again only when the lock allows new records.
TEST(SaveTable, AChangedRowLeavesWhatAnotherProgramDidToItsOtherFields)
{
    struct Case {
        const char *name;
        const char *otherProgram;
        bool unlocked;
        std::optional<QString> comments; // of message 102 afterwards
        std::optional<QString> german;
    };
    const Case cases[] = {
        {"comment changed elsewhere", "UPDATE Languages SET Comments = 'elsewhere' WHERE Number = 102", true,
         QString("elsewhere"), QString("Bearbeiten")},
        {"removed elsewhere, locked", "DELETE FROM Languages WHERE Number = 102", false, std::nullopt, std::nullopt},
        {"removed elsewhere, unlocked", "DELETE FROM Languages WHERE Number = 102", true, QString("menu"),
         QString("Bearbeiten")},
    };
    for (const Case &c : cases) {
        BenchFixture f;
        useLanguages(f, {2, 7, "English", "German"});
        f.state.IsUnlocked = c.unlocked;
        f.loadWith(kMessages);
        {
            sqlite::Connection other;
            ASSERT_TRUE(other.open(f.dbPath(), sqlite::Connection::Mode::ReadWrite, nullptr));
            // Runs after the load, so the grid still shows what was loaded.
            ASSERT_TRUE(other.exec(c.otherProgram));
        }
        // German of 102, which had none when loaded.
        f.table().SetCellText(2, 5, "Bearbeiten");
        EXPECT_FALSE(f.bench->SaveTable()) << c.name;
        EXPECT_TRUE(f.prompts.shown.empty()) << c.name << ": " << f.prompts.texts().join('|').toStdString();
        // Comments changed elsewhere keep that value, since the user left them alone. Deleted
        // while locked, the record is not added again, so both fields read as absent; unlocked, it
        // comes back with its loaded comments and the German edit.
        EXPECT_EQ(readField(f.dbPath(), 102, 1), c.comments) << c.name;
        EXPECT_EQ(readField(f.dbPath(), 102, 7), c.german) << c.name;
        EXPECT_EQ(readField(f.dbPath(), 101, 7), QString("Datei")) << c.name;
    }
}

// Many rows the last load did not show (new records) are compared with the stored values read
// in one pass. A message number typed into a second row is refused by the save, naming both
// rows: neither row is written, so neither text replaces the other, and the work stays unsaved.
TEST(SaveTable, ManyNewRowsAreComparedWithTheStoredValues)
{
    BenchFixture f;
    f.state.IsUnlocked = true;
    f.state.IsPasswordGiven = true;
    f.loadWith(kMessages);
    // Rows 10 to 1509 get numbers 1010 to 2509, which no record holds.
    for (int row = 10; row < 1510; ++row) {
        f.table().SetCellNumber(row, 1, 1000 + row);
        f.table().SetCellText(row, 5, QStringLiteral("new %1").arg(row));
    }
    f.table().SetCellText(1, 5, "File (edited)");
    // Row 2000 copies row 1's columns and claims 101 again, with another edit in column 5.
    f.table().SetCellNumber(2000, 1, 101); // message 101 again
    for (int column = 2; column <= 4; ++column)
        f.table().SetCellText(2000, column, f.table().CellText(1, column));
    f.table().SetCellText(2000, 5, "File (later)");
    // Counting starts before the save, so only the save's writes are counted.
    logUpdates(f.dbPath());
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(f.prompts.texts(), QStringList {texts::rowsNotSaved({}, {}, {"101 in rows 1 and 2000"})});
    EXPECT_TRUE(f.state.IsModified);
    // All 1500 new records were created despite the refused duplicate; row 509, for example, holds
    // number 1509.
    EXPECT_EQ(recordCount(f.dbPath()), 3 + 1500);
    EXPECT_EQ(readField(f.dbPath(), 1509, 2), QString("new 509"));
    // Neither row holding 101 was written, so the loaded English stays.
    EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("File"));
    // 1,500 new records and 103 whose Null French the table shows as empty; nothing of 101
    EXPECT_EQ(loggedWrites(f.dbPath()), 1500 + 1);
}

// A database nothing can be written to is said once, with the file and the cause, however
// many rows changed, and the edits stay unsaved work. Run as a user for whom file modes count.
TEST(SaveTable, ADatabaseThatCannotBeWrittenIsSaidOnceAndTheEditsStay)
{
    struct Case {
        const char *name;
        int folderMode;
        int fileMode;
        QString cause; // FOLDER: the folder
    };
    const Case cases[] = {
        {"read-only file", 0777, 0444, "the file is read-only (Permission denied)"},
        {"read-only folder", 0555, 0666, "the folder FOLDER is read-only, and a save writes its journal there (Permission denied)"},
    };
    for (const Case &c : cases) {
        BenchFixture f;
        std::vector<Message> messages;
        for (int n = 101; n <= 400; ++n)
            messages.push_back({n, {{1, "c"}, {2, QStringLiteral("English %1").arg(n)}}});
        f.loadWith(messages);
        for (int row = 1; row <= 300; ++row)
            f.table().SetCellText(row, 5, QStringLiteral("edited %1").arg(row));
        f.state.IsModified = true;
        f.state.IsPasswordGiven = true;
        // The file and folder get the modes of each case: a read-only file, or a folder without
        // write permission.
        handOver(f.dbPath(), c.fileMode);
        handOver(f.folder(), c.folderMode);

        // becomeUnprivileged runs first in the child, and what the child saw comes back as the
        // text below.
        const QString seen = inChildProcess(becomeUnprivileged, [&] {
            const bool nothingSaved = f.bench->SaveTable();
            // The close asks whether to save first; answering Yes runs the same save, which fails
            // again.
            f.prompts.answers = {Answer::Yes}; // closing: save first, which fails again
            const bool closes = f.bench->closePrompt(true);
            return QStringLiteral("nothing saved %1, modified %2, closes %3\n").arg(nothingSaved).arg(f.state.IsModified).arg(closes)
                   + f.prompts.texts().join(QStringLiteral("\n--\n"));
        });
        const QString once = texts::cannotSaveToDatabase(f.dbPath(), QString(c.cause).replace("FOLDER", f.folder()));
        // Expected: nothing saved, still modified, the close refused; the cause once for the save,
        // the save-first question, then the cause once more for the save the close tried.
        EXPECT_EQ(seen, QStringLiteral("nothing saved 1, modified 1, closes 0\n") + once + "\n--\n" + texts::SaveChangesFirst
                            + "\n--\n" + once)
            << c.name;
        EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("English 101")) << c.name;
        EXPECT_EQ(readField(f.dbPath(), 101, 3), std::nullopt) << c.name;
        // Gives the folder write permission again before the next case.
        handOver(f.folder(), 0700);
    }
}

// A write that fails halfway (here: the journal cannot grow past a file size limit, as on a
// full disk) ends the save at once: one message, everything rolled back.
TEST(SaveTable, AWriteFailingHalfwaySavesNothingAndSaysSoOnce)
{
    BenchFixture f;
    std::vector<Message> messages;
    for (int n = 101; n <= 400; ++n)
        messages.push_back({n, {{2, QStringLiteral("English %1").arg(n)}}});
    f.loadWith(messages);
    for (int row = 1; row <= 300; ++row)
        f.table().SetCellText(row, 5, QStringLiteral("edited %1").arg(row));
    f.state.IsModified = true;
    f.state.IsPasswordGiven = true;
    // With SIGXFSZ ignored, passing the 4096-byte limit makes the write fail with an error instead
    // of ending the process.
    const auto limitFileSize = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const QString seen = inChildProcess(limitFileSize, [&] {
        const bool nothingSaved = f.bench->SaveTable();
        return QStringLiteral("%1 %2 %3|").arg(nothingSaved).arg(f.state.IsModified).arg(f.prompts.shown.size())
               + f.prompts.texts().join('|');
    });
    // The leading 1 1 1 reads: nothing saved, still modified, one message.
    EXPECT_TRUE(seen.startsWith("1 1 1|Cannot save to database " + f.dbPath() + "\n\n")) << seen.toStdString();
    EXPECT_TRUE(seen.endsWith("\n\nNothing was saved.")) << seen.toStdString();
    // Row 50 holds 150 and was among the 300 edited rows, yet its English is the loaded one, and
    // its French is still Null.
    EXPECT_EQ(readField(f.dbPath(), 150, 2), QString("English 150"));
    EXPECT_EQ(readField(f.dbPath(), 150, 3), std::nullopt);
}

// A field no edit touched is never rewritten, even where the save would clean what another
// program stored there; binary data stays binary.
TEST(SaveTable, UntouchedFieldsKeepWhatAnotherProgramStoredThere)
{
    BenchFixture f;
    useLanguages(f, {3, 7, "French", "German"});
    f.loadWith({{101, {{2, "File"}}}, {102, {{2, "Edit"}, {7, "line one\r\nline two"}}}, {103, {{2, "View"}}}});
    // German of 101 becomes binary data and French of 102 gets an outer space and double quotes,
    // values the save's cleaning would change.
    execSql(f.dbPath(), "UPDATE Languages SET German = x'FF41' WHERE Number = 101; UPDATE Languages SET French = ' \"x\"' WHERE Number = 102");
    // Loaded again, so the grid shows what was just stored there.
    f.bench->LoadTable();
    f.table().SetCellText(3, 5, "Ansicht");
    // Edits the French of 102, so 102 is a changed row whose German no edit touched.
    f.table().SetCellText(2, 4, "Édition");
    f.state.IsModified = true;
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_TRUE(f.prompts.shown.empty()) << f.prompts.texts().join('|').toStdString();
    EXPECT_EQ(readField(f.dbPath(), 103, 7), QString("Ansicht"));
    // The CR LF pair stays, though the cleaning would turn it into spaces.
    EXPECT_EQ(readField(f.dbPath(), 102, 7), QString("line one\r\nline two"));
    sqlite::Connection c;
    ASSERT_TRUE(c.open(f.dbPath(), sqlite::Connection::Mode::ReadOnly, nullptr));
    sqlite::Statement s;
    ASSERT_TRUE(s.prepare(c, "SELECT typeof(German), hex(German) FROM Languages WHERE Number = 101", nullptr));
    ASSERT_EQ(s.step(), sqlite::Statement::Step::Row);
    // The untouched German of 101 is still binary with the same bytes.
    EXPECT_EQ(s.text(0) + " " + s.text(1), "blob FF41");
}

// Message numbers that another program stored as texts ('101' in an untyped column) are those
// messages' numbers: their edits are saved into them, and no record is added twice.
TEST(SaveTable, NumbersStoredAsTextsAreThoseMessages)
{
    for (const bool unlocked : {false, true}) {
        BenchFixture f;
        createDatabase(f.dbPath(), {});
        // Untyped columns keep '101' and ' 102 ' as texts, while 103 is stored as an integer.
        execSql(f.dbPath(),
                "DROP TABLE Languages; CREATE TABLE Languages (Number, Comments, English, French, Danish, Dutch, Finnish, "
                "German, Italian, Japanese, Norwegian, Portuguese, Spanish, Swedish, Catalan, Chinese, Italian2, Russian, "
                "Czech, Slovak); CREATE INDEX MainIndex ON Languages (Number); "
                "INSERT INTO Languages (Number, Comments, English) VALUES ('101', '', 'File'), (' 102 ', '', 'Edit'), (103, '', 'View')");
        f.state.IsUnlocked = unlocked;
        ASSERT_TRUE(f.bench->LoadTable()) << f.prompts.texts().join('|').toStdString();
        ASSERT_TRUE(f.prompts.shown.empty()) << f.prompts.texts().join('|').toStdString();
        EXPECT_EQ(f.table().CellText(1, 3), "File");
        // The text with spaces around it is read as number 102.
        EXPECT_EQ(f.table().CellNumber(2, 1), 102);
        f.table().SetCellText(1, 5, "Datei");
        f.table().SetCellText(2, 5, "Bearbeiten");
        f.table().SetCellText(3, 5, "Ansicht");
        f.state.IsModified = true;
        f.state.IsPasswordGiven = true;
        EXPECT_FALSE(f.bench->SaveTable());
        EXPECT_FALSE(f.state.IsModified);
        // In either lock mode the edits went into the three records, and none was added as new.
        EXPECT_EQ(recordCount(f.dbPath()), 3) << unlocked;
        sqlite::Connection c;
        ASSERT_TRUE(c.open(f.dbPath(), sqlite::Connection::Mode::ReadOnly, nullptr));
        sqlite::Statement s;
        ASSERT_TRUE(s.prepare(c, "SELECT group_concat(quote(Number) || '=' || English, ';') FROM Languages", nullptr));
        ASSERT_EQ(s.step(), sqlite::Statement::Step::Row);
        // quote shows each number still in its stored form, text or integer, with the edit in its
        // English.
        EXPECT_EQ(s.text(0), "'101'=Datei;' 102 '=Bearbeiten;103=Ansicht") << unlocked;
    }
}
