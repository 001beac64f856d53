// The change history as the window and lngtool write it: each way a change comes is named, with
// its author, and a save or import that fails leaves no ledger row behind.
#include "Fixtures.h"

#include "core/Author.h"
#include "db/MessageDatabase.h"
#include "db/Migration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
std::vector<LedgerChange> ledgerAt(const QString &path)
{
    MessageDatabase db;
    QString error;
    EXPECT_TRUE(db.open(path, MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    std::vector<LedgerChange> changes;
    EXPECT_TRUE(db.readLedger({}, &changes, &error)) << error.toStdString();
    return changes;
}
} // namespace

// A save in the window is one change set of the account's author; an import from lngtool is
// another, named by --author; a later write by another program is recorded as such.
TEST(Ledger, WindowSavesImportsAndOtherProgramsAreEachNamed)
{
    BenchFixture f;
    f.loadWith({{101, {{2, "File"}, {12, "Archivo"}}}, {102, {{2, "Edit"}}}});
    f.state.IsPasswordGiven = true;
    f.table().userSetText(1, 5, "Fichero");
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();

    const QString po = f.folder() + "/Tesmora-es.po";
    QString out;
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"export", "Spanish", "--format", "po", "--output", po, "--folder", f.folder()}, &out), 0)
        << out.toStdString();
    QString text = QString::fromUtf8(readFile(po));
    text.replace("msgctxt \"102\"\nmsgid \"Edit\"\nmsgstr \"\"", "msgctxt \"102\"\nmsgid \"Edit\"\nmsgstr \"Editar\"");
    writeFile(po, text.toUtf8());
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", po, "--author", "Kim Lee", "--folder", f.folder()}, &out), 0)
        << out.toStdString();
    execSql(f.dbPath(), "UPDATE Languages SET German = 'Datei' WHERE Number = 101");

    const std::vector<LedgerChange> all = ledgerAt(f.dbPath());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].via, ChangeVia::Other);
    EXPECT_EQ(all[0].field, 7);
    EXPECT_EQ(all[1].via, ChangeVia::Import);
    EXPECT_EQ(all[1].author, "Kim Lee");
    EXPECT_EQ(all[1].number, 102);
    EXPECT_EQ(all[1].after, QString("Editar"));
    EXPECT_EQ(all[2].via, ChangeVia::Window);
    EXPECT_EQ(all[2].author, systemAuthor());
    EXPECT_EQ(all[2].field, f.state.EditedLanguageField);
    EXPECT_EQ(all[2].before, QString("File"));
    EXPECT_EQ(all[2].after, QString("Fichero"));
    EXPECT_NE(all[1].set, all[2].set);

    // lngtool history: the same, newest first, narrowed by message and language.
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"history", "102", "--format", "json", "--folder", f.folder()}, &out), 0) << out.toStdString();
    const QJsonArray changes = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(changes.size(), 1) << out.toStdString();
    const QJsonObject change = changes.first().toObject();
    EXPECT_EQ(change["message"].toInt(), 102);
    EXPECT_EQ(change["language"].toString(), "Spanish");
    EXPECT_TRUE(change["before"].isNull());
    EXPECT_EQ(change["after"].toString(), "Editar");
    EXPECT_EQ(change["author"].toString(), "Kim Lee");
    EXPECT_EQ(change["via"].toString(), "import");
    EXPECT_TRUE(change["time"].toString().endsWith("Z")) << change["time"].toString().toStdString();
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"history", "--language", "German", "--since", "1d", "--folder", f.folder()}, &out), 0);
    EXPECT_EQ(out.count('\n'), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("101\tGerman\tNull -> \"Datei\"\tanother program\tother\t0")) << out.toStdString();
}

// Dates, formats and numbers the history does not know are usage errors.
TEST(Ledger, HistoryUsageErrors)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), {{101, {{2, "File"}}}});
    for (const auto &[args, error] : std::vector<std::pair<QStringList, QString>> {
             {{"history", "--since", "yesterday"}, "\"yesterday\" is not a date (2026-12-11, 2026-12-11T14:30, 7d, 12h)"},
             {{"history", "--format", "xml"}, "unknown format \"xml\"; the formats are text, csv and json"},
             {{"history", "abc"}, "\"abc\" is not a message number"}}) {
        QString out;
        EXPECT_EQ(runProgram(LNG_TOOL_PATH, args + QStringList {"--folder", dir.path()}, &out), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(out.contains(error)) << out.toStdString();
    }
    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"history", "--folder", dir.path()}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.isEmpty()) << "no history yet: " << out.toStdString();
}

// A ledger table this program does not know stops the save before anything is written: one
// message naming the table, and the edits stay unsaved.
TEST(Ledger, AForeignLedgerTableStopsTheSave)
{
    BenchFixture f;
    f.loadWith({{101, {{2, "File"}, {12, "Archivo"}}}});
    execSql(f.dbPath(), "CREATE TABLE ChangeSets (Id INTEGER, Who TEXT)");
    f.state.IsPasswordGiven = true;
    f.table().userSetText(1, 5, "Fichero");
    EXPECT_TRUE(f.bench->SaveTable());
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_TRUE(f.prompts.last().text.contains("the table ChangeSets beside Languages is not this program's change history"))
        << f.prompts.last().text.toStdString();
    EXPECT_TRUE(f.state.IsModified);
    EXPECT_EQ(readField(f.dbPath(), 101, f.state.EditedLanguageField), QString("File"));
}

// A migration carries the history with the messages, and the copy is a change set of its own.
TEST(Ledger, AMigrationCarriesTheHistory)
{
    BenchFixture f;
    f.loadWith({{101, {{2, "File"}}}, {102, {{2, "Edit"}}}});
    f.state.IsPasswordGiven = true;
    f.table().userSetText(1, 5, "Files");
    ASSERT_FALSE(f.bench->SaveTable());
    execSql(f.dbPath(), "UPDATE Languages SET German = 'Datei' WHERE Number = 101");
    const std::vector<LedgerChange> before = ledgerAt(f.dbPath());
    ASSERT_EQ(before.size(), 2u);

    QTemporaryDir other;
    const QString copy = other.filePath("AllLanguages.Lng");
    MigrationReport report;
    QString error;
    ASSERT_TRUE(migrateDatabase(f.dbPath(), copy, &report, &error, "Mover")) << error.toStdString();
    EXPECT_EQ(report.historyChanges, 2);
    const std::vector<LedgerChange> after = ledgerAt(copy);
    // The copy: one change for each text that came, newest first, then the history as it was.
    ASSERT_GE(after.size(), 2u + 3u); // at least File(s), Edit and Datei came
    const std::size_t copied = after.size() - before.size();
    for (std::size_t i = 0; i < copied; ++i) {
        EXPECT_EQ(after[i].via, ChangeVia::Migrate);
        EXPECT_EQ(after[i].author, "Mover");
        EXPECT_EQ(after[i].before, std::nullopt);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const LedgerChange &was = before[i];
        const LedgerChange &is = after[copied + i];
        EXPECT_EQ(is.number, was.number);
        EXPECT_EQ(is.field, was.field);
        EXPECT_EQ(is.before, was.before);
        EXPECT_EQ(is.after, was.after);
        EXPECT_EQ(is.author, was.author);
        EXPECT_EQ(is.via, was.via);
        EXPECT_EQ(is.time, was.time);
        EXPECT_EQ(is.set == 0, was.set == 0);
    }
}
