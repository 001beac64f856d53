// The change history as the window and lngtool write it: each way a change comes is named, with
// its author, and a save or import that fails leaves no ledger row behind.
#include "Fixtures.h"

#include "core/Author.h"
#include "db/MessageDatabase.h"
#include "db/Migration.h"
#include "history/WorkReport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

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
    // The save changed the English of 101: its Spanish goes out needing review and stays out.
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", po, "--author", "Kim Lee", "--folder", f.folder()}, &out), 1)
        << out.toStdString();
    EXPECT_TRUE(out.startsWith("1 translation updated, 0 unchanged, 1 not applied")) << out.toStdString();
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
    QString out;
    for (const auto &[args, error] : std::vector<std::pair<QStringList, QString>> {
             {{"history", "--since", "yesterday"}, "\"yesterday\" is not a date (2026-12-11, 2026-12-11T14:30, 7d, 12h)"},
             {{"history", "--format", "xml"}, "unknown format \"xml\"; the formats are text, csv and json"},
             {{"history", "abc"}, "\"abc\" is not a message number"},
             {{"history", "--author", "Nobody"}, "nobody named \"Nobody\" has changed a text in the history"},
             {{"report"}, "name the start with --since"},
             {{"report", "--since", "7d", "--until", "2026-13-01"}, "\"2026-13-01\" is not a date"},
             {{"report", "--since", "7d", "--format", "html"}, "unknown format \"html\""},
             {{"revert"}, "name the changes: --set ID, or --author NAME --since DATE"},
             {{"revert", "--set", "x1"}, "\"x1\" is not a change set id"},
             {{"revert", "--set", "99"}, "there is no change set 99 in the history"},
             {{"revert", "--author", "Kim"}, "name the start of that author's changes with --since"},
             {{"revert", "--author", "Kim", "--since", "1d"}, "nobody named \"Kim\" has changed a text in the history"},
             {{"revert", "--set", "1", "--since", "1d"}, "--set names the changes; --since goes with --author"}}) {
        QString out;
        EXPECT_EQ(runProgram(LNG_TOOL_PATH, args + QStringList {"--folder", dir.path()}, &out), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(out.contains(error)) << out.toStdString();
    }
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

namespace {
struct Edit {
    qint64 number;
    int field;
    QString text;
};

// One change set written as lngtool writes one; answers its id.
std::int64_t writeAs(const QString &path, const QString &author, const std::vector<Edit> &edits)
{
    MessageDatabase db;
    QString error;
    const bool ok = db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.prepareLedger(&error) && db.begin(&error)
                    && db.beginChangeSet({author, ChangeVia::Import}, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    const std::int64_t set = db.changeSetId();
    for (const Edit &edit : edits)
        EXPECT_TRUE(db.updateRecord(edit.number, {{edit.field, edit.text}}, &error)) << error.toStdString();
    EXPECT_TRUE(db.commit(&error)) << error.toStdString();
    return set;
}
} // namespace

// A bad import taken back: texts go back as they were before it, as a change set of their own,
// but a text someone changed afterwards (with our programs or another) stays and is listed.
TEST(Ledger, RevertPutsBackASetButNotTextsChangedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {{2, "File"}, {12, "Archivo"}}}, {102, {{2, "Edit"}, {12, "Editar"}}},
                          {103, {{2, "View"}, {12, "Vista"}}}, {104, {{2, "Help"}}}});
    const std::int64_t bad = writeAs(path, "Kim", {{101, 12, "XXX"}, {102, 12, "XXX"}, {103, 12, "XXX"}, {104, 12, "XXX"}});
    writeAs(path, "Lee", {{102, 12, "Edita"}});
    execSql(path, "UPDATE Languages SET Spanish = 'Ver' WHERE Number = 103");

    const QStringList revert {"revert", "--set", QString::number(bad), "--folder", dir.path()};
    const QString expected = "101 Spanish: \"XXX\" -> \"Archivo\"\n"
                             "104 Spanish: \"XXX\" -> \"\"\n"
                             "left 102 Spanish: changed again afterwards by Lee at %1 (now \"Edita\")\n"
                             "left 103 Spanish: changed again afterwards by another program at %2 (now \"Ver\")\n"
                             "%3 2 of 4 texts; 2 left as they are.\n";
    const std::vector<LedgerChange> was = ledgerAt(path);
    const auto moment = [](std::int64_t t) { return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate); };
    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, revert + QStringList {"--dry-run"}, &out), 1);
    EXPECT_EQ(out, expected.arg(moment(was[1].time), moment(was[0].time), "Would put back"));
    EXPECT_EQ(readField(path, 101, 12), QString("XXX"));

    EXPECT_EQ(runProgram(LNG_TOOL_PATH, revert + QStringList {"--author", "Ana"}, &out), 1);
    EXPECT_EQ(out, expected.arg(moment(was[1].time), moment(was[0].time), "Put back"));
    for (const auto &[number, text] : std::vector<std::pair<qint64, QString>> {{101, "Archivo"}, {102, "Edita"}, {103, "Ver"}, {104, ""}})
        EXPECT_EQ(readField(path, number, 12), text) << number;
    const std::vector<LedgerChange> now = ledgerAt(path);
    ASSERT_EQ(now.size(), was.size() + 2);
    EXPECT_EQ(now[0].via, ChangeVia::Revert);
    EXPECT_EQ(now[0].author, "Ana");
    EXPECT_EQ(now[0].set, now[1].set);

    // Taken back once, the set has nothing left to put back; only the two stay listed.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, revert, &out), 1);
    EXPECT_TRUE(out.endsWith("Put back 0 of 4 texts; 2 left as they are.\n")) << out.toStdString();
}

// The report counts per author and language the messages changed, the newly translated, and
// the words of the texts as the author left them; one message edited twice counts once.
TEST(Ledger, ReportCountsMessagesNewTextsAndWords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {{2, "File"}}}, {102, {{2, "Edit"}, {12, "Editar"}}}});
    writeAs(path, "Kim", {{101, 12, "Archivo nuevo"}, {102, 12, "Editar todo"}});
    writeAs(path, "Kim", {{101, 12, "Archivo nuevo ya"}});
    writeAs(path, "Lee", {{101, 7, "&Datei"}});
    QString out;
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"report", "--since", "1d", "--format", "json", "--folder", dir.path()}, &out), 0) << out.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).array(),
              QJsonArray({QJsonObject {{"author", "Kim"}, {"language", "Spanish"}, {"messages", 2}, {"new", 1}, {"words", 5}},
                          QJsonObject {{"author", "Lee"}, {"language", "German"}, {"messages", 1}, {"new", 1}, {"words", 1}}}))
        << out.toStdString();
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"report", "--since", "1d", "--format", "csv", "--folder", dir.path()}, &out), 0);
    EXPECT_EQ(out, "author,language,messages,new,words\n\"Kim\",\"Spanish\",2,1,5\n\"Lee\",\"German\",1,1,1\n");
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"report", "--since", "2020-01-01", "--until", "2020-02-01", "--folder", dir.path()}, &out), 0);
    EXPECT_EQ(out, "No text was changed in that time.\n");
}

// A long history is read in parts on threads of their own: an author's work on a message that
// spans parts counts once, untranslated or not as before the author's first change, with the
// words of the text the last change left; the parts' sum is the whole's.
TEST(Ledger, AReportReadInPartsCountsAsTheWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {{2, "One"}}}, {102, {{2, "Old"}, {12, "Viejo"}}}, {103, {{2, "Three"}, {12, ""}}},
                          {104, {{2, "Four"}, {12, "Cuatro"}}}});
    writeAs(path, "Kim", {{101, 12, "Uno dos"}, {102, 12, "Nuevo texto"}});
    writeAs(path, "Lee", {{101, 12, "Uno dos tres"}});
    writeAs(path, "Kim", {{101, 12, "Uno"}, {103, 12, "Tres cuatro"}});
    execSql(path, "UPDATE Languages SET Spanish = 'Otro' WHERE Number = 102");
    writeAs(path, "Kim", {{104, 12, ""}});

    using Counts = std::tuple<int, qint64, qint64, qint64>; // field, messages, new, words
    const auto report = [&](std::int64_t changesPerPart, int parts) {
        std::vector<Work> work;
        QString cause;
        EXPECT_TRUE(reportWork(path, {}, &work, &cause, changesPerPart, parts)) << cause.toStdString();
        std::map<QString, Counts> byAuthor;
        for (const Work &w : work)
            byAuthor[w.author] = {w.field, w.messages, w.fresh, w.words};
        return byAuthor;
    };
    const std::map<QString, Counts> expected {{"Kim", {12, 4, 2, 5}}, {"Lee", {12, 1, 0, 3}}, {"another program", {12, 1, 0, 1}}};
    EXPECT_EQ(report(1'000'000, 0), expected);
    for (int parts : {2, 3, 7})
        EXPECT_EQ(report(1, parts), expected) << parts << " parts";

    std::vector<Work> none;
    QString cause;
    EXPECT_FALSE(reportWork(dir.filePath("Missing.Lng"), {}, &none, &cause));
    EXPECT_EQ(cause, "the file does not exist");
}
