/*
 * Runs the command-line tool as a separate process against databases made in temporary folders,
 * and checks its exit status, standard output, standard error and the files it leaves. Most tests
 * share kMessages, a small set of numbered messages whose texts are given as (field, text) pairs,
 * and read results back with the project's own readers (XlsCodec, MessageDatabase, readField)
 * rather than trusting the tool's report. The expected statuses follow one pattern: 0 for success,
 * 1 when the data or a finding fails the run, 2 for a usage error. One test compares the tool's
 * build with the window's byte for byte, and a death test kills a save part way to check that
 * reading commands recover.
 */
#include "Fixtures.h"

#include "commands/BuildCommand.h"
#include "exchange/XlsFile.h"
#include "db/MessageDatabase.h"
#include "settings/SettingsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

#include <csignal>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// One finished run; status is -1 when the process timed out, could not be started or did not exit
// normally, so a crash never passes as an exit code of 0 or 1.
struct ToolRun {
    int status;
    QString out;
    QString err;
};

// The default program is the built tool, while a test may pass a copy placed elsewhere.
// waitForFinished also returns false when the process never started, so that case lands in the
// same -1 result with the timeout text.
ToolRun lngtool(const QStringList &args, const QString &program = QStringLiteral(LNG_TOOL_PATH))
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return {-1, {}, QStringLiteral("lngtool did not finish")};
    // exitCode() only means something after a normal exit; both streams are decoded as UTF-8 so
    // Cyrillic and accented texts compare as QString.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Shared data: by the stats below, field 2 holds English, 17 Russian and 8 Italian, so Russian
// counts 3 of 4 (105's "   " is blank) and Italian 1 of 4. Message 100 lies inside 100 to 10100
// for a build but outside 101 to 10099 for an export, which is why export warns about one message.
const std::vector<Message> kMessages {
    {100, {{2, "Hundred"}, {17, "Сто"}}},
    {101, {{1, "menu"}, {2, "File"}, {3, "Fichier"}, {7, "Datei"}, {8, "File"}, {17, "Файл"}}},
    {102, {{2, "Edit"}, {3, "Édition"}, {7, "bearbeiten"}, {17, "правка"}}}, // English comments Null
    {105, {{2, "  Close  "}, {3, "fermer"}, {7, "Schließen"}, {17, "   "}}},
};

// SHA-256 of the whole file, so any change to the database's bytes shows as a different hash.
QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}
} // namespace

// For each language, the window's path (LoadTable, then BuildMessageFile with that language set as
// the second one) and the tool's build of an identical fresh database must give the same bytes.
TEST(LngTool, BuildWritesTheSameBytesAsTheWindow)
{
    for (const char *language : {"Russian", "German", "English"}) {
        BenchFixture window;
        // fieldOf answers an optional that is dereferenced unchecked, so each name in the loop
        // must be one the catalogue knows.
        const std::int16_t field = *window.state.catalogue.fieldOf(language);
        ASSERT_TRUE(SettingsFile::write(window.bench->settingsPath(), {3, field, "French", language}, nullptr));
        createDatabase(window.dbPath(), kMessages);
        ASSERT_TRUE(window.bench->LoadTable());
        BuildMessageFile(*window.bench);
        const QByteArray expected = readFile(window.folder() + "/TQRes" + language + ".dll");
        // Without this, two builds that both wrote nothing would still compare equal.
        ASSERT_FALSE(expected.isEmpty());

        QTemporaryDir dir;
        // The tool gets its own database in another folder, so nothing the window's load does to
        // its file reaches the tool's input.
        createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
        const ToolRun run = lngtool({"build", "--folder", dir.path(), language});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, dir.path() + "/TQRes" + language + ".dll was built\n");
        EXPECT_EQ(readFile(dir.filePath(QString("TQRes%1.dll").arg(language))), expected) << language;
    }
}

TEST(LngTool, BuildAllWritesEveryLanguageOnce)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
    const ToolRun run = lngtool({"build", "--all", "--folder", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // 17 builds and 17 files: each language once, and the comments field is not among them.
    EXPECT_EQ(run.out.count("was built"), 17);
    const QStringList files = QDir(dir.path()).entryList({"TQRes*.dll"});
    EXPECT_EQ(files.size(), 17);
    EXPECT_FALSE(files.contains("TQRes[Comments].dll")) << "--all means the languages";
    // The Italian file carries field 8's "File" as a line of its own between CRLF endings.
    EXPECT_TRUE(readFile(dir.filePath("TQResItalian.dll")).contains("\r\nFile\r\n")); // field 8
    // The comments are left out of --all yet can still be built when named.
    EXPECT_EQ(lngtool({"build", "[Comments]", "--folder", dir.path()}).status, 0) << "the comments are reached by name";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("TQRes[Comments].dll")));
}

TEST(LngTool, WarningsGoToStandardError)
{
    QTemporaryDir dir;
    // Message 100 holds characters outside code page 1251 and message 99 lies below 100; both are
    // reported as warnings on standard error while the build still ends with status 0.
    createDatabase(dir.filePath("AllLanguages.Lng"), {{100, {{17, "Файл ファイル"}}}, {99, {{17, "x"}}}});
    const ToolRun run = lngtool({"build", "Russian", "--folder", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains("1 message(s) hold characters that code page 1251 cannot hold")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("1 message(s) numbered outside 100 to 10100")) << run.err.toStdString();
}

TEST(LngTool, ErrorsNameTheCauseAndExitNonZero)
{
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int status;
        QString err; // contained in standard error
    };
    // Usage mistakes (no command, unknown command, language or option, a missing option value, a
    // bad number) expect 2; a missing database file or folder expects 1.
    const std::vector<Case> cases {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"build", "Klingon", "--folder", dir.path()}, 2, "unknown language \"Klingon\"; the languages are: English, Danish"},
        {{"build", "--folder", dir.path()}, 2, "name the languages to build, or give --all"},
        {{"build", "German", "--folder", dir.path()}, 1, dir.path() + "/AllLanguages.Lng: the file does not exist"},
        {{"stats", "--folder", dir.filePath("nowhere")}, 1, dir.filePath("nowhere") + ": no such folder"},
        {{"stats", "--bogus", "--folder", dir.path()}, 2, "unknown option --bogus"},
        {{"context", "abc", "--folder", dir.path()}, 2, "\"abc\" is not a message number"},
        {{"export", "German", "--output"}, 2, "--output needs a value"},
    };
    for (const Case &c : cases) {
        const ToolRun run = lngtool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        // Every failing case must leave standard output empty, so an error never mixes into output
        // a script reads.
        EXPECT_TRUE(run.out.isEmpty());
    }
    // A file that exists but holds plain text must fail as data (status 1) with "not a database",
    // not as usage.
    writeFile(dir.filePath("AllLanguages.Lng"), "text, not a database");
    const ToolRun damaged = lngtool({"stats", "--folder", dir.path()});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.err.contains("not a database")) << damaged.err.toStdString();
}

// Each reading command is run in turn and the hash is compared after every one; the modification
// time and the absence of a journal are checked once at the end.
TEST(LngTool, ReadingCommandsNeverWriteTheDatabase)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("AllLanguages.Lng");
    createDatabase(db, kMessages); // holds Null English and comments, which a load would fill
    // A source file is present so that context 101 has something to read and exercises its normal
    // path.
    writeFile(dir.filePath("GhostSources.bin"), "x = TXL(101)\r\n");
    const QByteArray before = hashOf(db);
    const QDateTime modified = QFileInfo(db).lastModified();
    for (const QStringList &args : std::vector<QStringList> {{"stats"}, {"stats", "--csv"}, {"build", "--all"},
                                                             {"export", "German"}, {"check-case", "German"}, {"context", "101"}}) {
        const ToolRun run = lngtool(args + QStringList {"--folder", dir.path()});
        // At most 1, because check-case German finds mismatches in kMessages and ends with 1 by
        // design.
        EXPECT_LE(run.status, 1) << args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(hashOf(db), before) << args.join(' ').toStdString();
    }
    EXPECT_EQ(QFileInfo(db).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
}

TEST(LngTool, StatsPerLanguage)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
    const ToolRun csv = lngtool({"stats", "--csv", "--folder", dir.path()});
    EXPECT_EQ(csv.status, 0);
    const QStringList lines = csv.out.split('\n');
    // Worked row: Russian has 4 messages, 3 translated, 1 blank, 3/4 = 75.0 percent, and is not
    // ready; English is ready at 4 of 4.
    EXPECT_EQ(lines[0], "language,messages,translated,blank,percent,needs_review,reviewed,ready");
    EXPECT_EQ(lines[1], "English,4,4,0,100.0,0,0,yes");
    EXPECT_EQ(lines[2], "Danish,4,0,4,0.0,0,0,no");
    EXPECT_TRUE(csv.out.contains("\nRussian,4,3,1,75.0,0,0,no\n")); // "   " is not a translation
    EXPECT_TRUE(csv.out.contains("\nItalian,4,1,3,25.0,0,0,no\n"));
    EXPECT_EQ(csv.out.count("Italian"), 1);
    // Slovak closes the list and [Comments] never appears, so the comments field is not counted as
    // a language.
    EXPECT_TRUE(csv.out.endsWith("Slovak,4,0,4,0.0,0,0,no\n")) << "the comments are no language";
    EXPECT_FALSE(csv.out.contains("[Comments]"));

    // --folder before the command shows that options may come ahead of it.
    const ToolRun table = lngtool({"--folder", dir.path(), "stats"});
    EXPECT_TRUE(table.out.startsWith("Language      Messages  Translated     Blank  Percent  Review  Reviewed  Ready\n"))
        << table.out.toStdString();
    EXPECT_TRUE(table.out.contains("\nRussian              4           3         1     75.0       0         0     no\n")) << table.out.toStdString();
}

TEST(LngTool, CheckCaseListsMismatchesAndFailsOnThem)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
    const ToolRun run = lngtool({"check-case", "German", "--folder", dir.path()});
    EXPECT_EQ(run.status, 1);
    // The third column holds the field 3 texts of kMessages, so without --second German is
    // compared against them. 102 "Édition" against "bearbeiten" differs in first-letter case only;
    // 105 "fermer" against "Schließen" differs in first letter and in whole-string case; 101
    // "Fichier" against "Datei" matches both.
    EXPECT_EQ(run.out, QString::fromUtf8("102\tfirst-letter\tÉdition\tbearbeiten\n"
                                         "105\tfirst-letter\tfermer\tSchließen\n"
                                         "105\twhole-string\tfermer\tSchließen\n"
                                         "2 does not match for first letter case and 1 does not match for whole string case.\n"));
    // The language name is taken regardless of case, and German compared with itself gives no
    // mismatch and status 0.
    const ToolRun clean = lngtool({"check-case", "German", "--second", "german", "--folder", dir.path()});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "0 does not match for first letter case and 0 does not match for whole string case.\n");
}

TEST(LngTool, ContextListsLinesWithTheirCallsResolved)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
    SettingsFile::write(dir.filePath("KdsSettings.ini"), {3, 17, "French", "Russian"}, nullptr);
    // Three source lines: two call TXL(101) (one in lower case), and "b = 1" calls nothing and is
    // not listed.
    writeFile(dir.filePath("GhostSources.bin"), "a = TXL(101) & TXL(102)\r\nb = 1\r\ntxl(101)\r\n");
    const ToolRun run = lngtool({"context", "101", "--folder", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QString tail(10, ' ');
    // The settings name field 17, so calls resolve to the Russian texts; each resolved call leaves
    // ten trailing spaces, hence two tails on the line with two calls.
    EXPECT_EQ(run.out, "2 MESSAGE(S) FOUND\n\na = TXL(101) & TXL(102)\na = \"Файл\" & \"правка\"" + tail + tail +
                           "\n\ntxl(101)\n\"Файл\"" + tail + "\n");
    // --language overrides the language the settings name.
    const ToolRun german = lngtool({"context", "101", "--language", "German", "--folder", dir.path()});
    EXPECT_TRUE(german.out.contains("a = \"Datei\" & \"bearbeiten\""));

    QFile::remove(dir.filePath("GhostSources.bin"));
    const ToolRun missing = lngtool({"context", "101", "--folder", dir.path()});
    EXPECT_EQ(missing.status, 1);
    // Without the source file the command fails with 1 and names the full path it looked for.
    EXPECT_TRUE(missing.err.contains("cannot find " + dir.path() + "/GhostSources.bin"));
}

TEST(LngTool, ExportWritesTheExchangeLayout)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
    const ToolRun run = lngtool({"export", "Russian", "--folder", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Message 100 is left out with a warning, yet the export still ends with 0.
    EXPECT_TRUE(run.err.contains("1 message(s) numbered outside 101 to 10099"));
    Sheet read(2);
    QString error;
    ASSERT_TRUE(XlsCodec().read(dir.filePath("XLLanguages.XLS"), read, &error)) << error.toStdString();
    EXPECT_EQ(read.CellText(1, 1), "Position");
    EXPECT_EQ(read.CellText(1, 2), "Messages");
    // Row 1 is the header and message n lands on row n - 99: 101 on row 2, 105 on row 6, and row
    // 4, for the absent 103, stays empty.
    EXPECT_EQ(read.CellNumber(2, 1), 101.0);
    EXPECT_EQ(read.CellText(2, 2), QString::fromUtf8("Файл"));
    EXPECT_EQ(read.CellNumber(6, 1), 105.0);
    EXPECT_EQ(read.CellTypeAt(4, 1), CellType::Empty); // no message 103

    const QString elsewhere = dir.filePath("out/ru.xls");
    QDir(dir.path()).mkdir("out");
    // A lower-case language name works, and --output sends the workbook to another path in an
    // existing folder.
    EXPECT_EQ(lngtool({"export", "russian", "--output", elsewhere, "--folder", dir.path()}).status, 0);
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

TEST(LngTool, CreateMakesAnEmptyDatabaseWithItsHistoryAndRefusesToOverwrite)
{
    QTemporaryDir dir;
    const ToolRun run = lngtool({"create", "--folder", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QString db = dir.filePath("AllLanguages.Lng");
    MessageDatabase opened;
    QString error;
    EXPECT_TRUE(opened.open(db, MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    // The history comes with it, so the first text any program writes is recorded.
    execSql(db, "INSERT INTO Languages (Number, English) VALUES (101, 'File')");
    std::vector<LedgerChange> changes;
    EXPECT_TRUE(opened.readLedger({}, &changes, &error)) << error.toStdString();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].after, QString("File"));
    const QByteArray before = readFile(db);
    // A second create must fail with 1 and leave the existing file's bytes untouched.
    const ToolRun again = lngtool({"create", "--folder", dir.path()});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("already exists"));
    EXPECT_EQ(readFile(db), before);
    // A path given as an argument makes a database of that name instead of AllLanguages.Lng in
    // --folder.
    EXPECT_EQ(lngtool({"create", dir.filePath("Other.Lng")}).status, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Other.Lng")));
}

TEST(LngTool, HelpAndVersion)
{
    EXPECT_EQ(lngtool({"--version"}).out, "lngtool 1.4.0\n");
    // Each listed command answers --help with status 0 and a usage line that starts with its own
    // name.
    for (const char *command : {"build", "stats", "export", "check-case", "context", "create"}) {
        const ToolRun help = lngtool({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith(QString("usage: lngtool %1").arg(command))) << command;
    }
    EXPECT_TRUE(lngtool({"--help"}).out.contains("check-case LANGUAGE"));
}

// Export: a fractional number never takes the row of the whole one, and texts a cell cannot
// hold whole are named.
TEST(LngTool, ExportLeavesOutOddNumbersAndNamesTextsTooLongForACell)
{
    QTemporaryDir dir;
    // 40000 characters is more than a cell takes: the read-back text is cut to MaxTextLength and
    // message 102 is named in a warning.
    createDatabase(dir.filePath("AllLanguages.Lng"), {{101, {{17, "Файл"}}}, {102, {{17, QString(40000, 'x')}}}});
    // Plain SQL inserts the fractional number 101.5, which the export must leave out rather than
    // put on row 2 beside 101.
    execSql(dir.filePath("AllLanguages.Lng"), "INSERT INTO Languages (Number, Russian) VALUES (101.5, 'half')");
    const ToolRun run = lngtool({"export", "Russian", "--folder", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("1 message(s) numbered outside 101 to 10099, or not by a whole number")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("warning: " + XlsCodec::longTextWarning({"102"}))) << run.err.toStdString();
    Sheet read(2);
    QString error;
    ASSERT_TRUE(XlsCodec().read(dir.filePath("XLLanguages.XLS"), read, &error)) << error.toStdString();
    EXPECT_EQ(read.CellText(2, 2), QString::fromUtf8("Файл"));
    EXPECT_EQ(read.CellText(3, 2).size(), XlsCodec::MaxTextLength);
}

// A save killed before its commit leaves a journal that only a writer can roll back: reading
// commands do that, and then read what the database held before the save.
TEST(LngToolDeathTest, ReadingCommandsRecoverFromASaveCutOff)
{
    // The fast style forks the child straight away, so the fixture built in the parent is the one
    // the child uses.
    GTEST_FLAG_SET(death_test_style, "fast");
    BenchFixture f;
    std::vector<Message> messages;
    // 500 messages numbered 101 to 600, each with its own English text, so an unsaved change would
    // be visible in any of them.
    for (int n = 101; n <= 600; ++n)
        messages.push_back({n, {{2, QStringLiteral("English %1").arg(n)}}});
    createDatabase(f.dbPath(), messages);
    // The child edits 500 rows and saves; the observer kills it at row 400, so the save stops with
    // rows written but not committed.
    EXPECT_EXIT(
        {
            f.bench->LoadTable();
            for (int row = 1; row <= 500; ++row)
                f.table().SetCellText(row, 5, QStringLiteral("saved %1").arg(row));
            f.state.IsPasswordGiven = true;
            f.bench->setSaveRowObserver([](int row) {
                if (row == 400)
                    std::raise(SIGKILL);
            });
            f.bench->SaveTable();
            std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    // A non-empty journal proves the cut-off left a save to roll back, or the later checks would
    // prove nothing.
    ASSERT_GT(QFileInfo(f.dbPath() + "-journal").size(), 0) << "the killed save left no journal";
    const ToolRun run = lngtool({"stats", "--csv", "--folder", f.folder()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // After the tool's read, all 500 English texts are still there and message 150 reads as before
    // the save, not as a saved edit.
    EXPECT_TRUE(run.out.contains("English,500,500,0")) << run.out.toStdString();
    EXPECT_EQ(readField(f.dbPath(), 150, 2), QString("English 150"));
}

TEST(LngTool, CheckReportsFindingsInEachFormatAndFailsOnErrors)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"),
                   {{101, {{2, "Delete %1?"}, {7, "%1 löschen."}, {17, "Удалить %1?"}}}, {102, {{2, "Open"}, {7, "Öffnen"}, {17, "Открыть"}}},
                    {103, {{2, "Save"}, {7, "Speichern"}, {17, "Save"}}}});
    const QString folder = dir.path();

    // Two warnings and no error give status 0: German 101 ends with "." where English ends with
    // "?", and Russian 103 is the English text unchanged.
    ToolRun run = lngtool({"check", "German", "Russian", "--folder", folder});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "German\t101\tpunctuation\twarning\tEnglish ends with \"?\", the translation with \".\"\n"
                       "Russian\t103\tunchanged\twarning\tthe same as the English text\n");
    EXPECT_TRUE(run.err.contains("German: 0 error(s), 1 warning(s) in 3 translated messages")) << run.err.toStdString();
    // --strict turns the German warning into a failure, status 1.
    EXPECT_EQ(lngtool({"check", "German", "--strict", "--folder", folder}).status, 1);
    // Limited to placeholders and numbers, German has no finding and standard output is empty.
    EXPECT_EQ(lngtool({"check", "German", "--checks", "placeholders,numbers", "--folder", folder}).out, "");

    // The German text of 101 now ends with "?" but drops %1, which is an error, so a run over
    // every language ends with 1 and two findings.
    execSql(dir.filePath("AllLanguages.Lng"), "UPDATE Languages SET German = 'löschen?' WHERE Number = 101");
    run = lngtool({"check", "--all", "--format", "json", "--folder", folder});
    EXPECT_EQ(run.status, 1) << "a lost %1 is an error";
    const QJsonArray findings = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(findings.size(), 2) << run.out.toStdString();
    EXPECT_EQ(findings[0].toObject()["language"].toString(), "German");
    EXPECT_EQ(findings[0].toObject()["message"].toInt(), 101);
    EXPECT_EQ(findings[0].toObject()["check"].toString(), "placeholders");
    EXPECT_EQ(findings[0].toObject()["severity"].toString(), "error");
    EXPECT_EQ(findings[0].toObject()["detail"].toString(), "missing %1");

    // JUnit: one suite per language, one case per check; warnings fail a case only with --strict.
    const auto junit = [&](const QStringList &extra) {
        const ToolRun report = lngtool(QStringList {"check", "German", "Russian", "--format", "junit", "--folder", folder} + extra);
        QXmlStreamReader xml(report.out);
        QStringList cases;
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("testsuite"))
                text = xml.attributes().value("name").toString() + " " + xml.attributes().value("tests").toString() + "/"
                       + xml.attributes().value("failures").toString() + ":";
            else if (xml.isStartElement() && xml.name() == QLatin1String("testcase"))
                text += " " + xml.attributes().value("name").toString();
            else if (xml.isStartElement() && xml.name() == QLatin1String("failure"))
                text += " FAILED [" + xml.readElementText() + "]";
            else if (xml.isStartElement() && xml.name() == QLatin1String("system-out"))
                text += " [" + xml.readElementText() + "]";
            else if (xml.isEndElement() && xml.name() == QLatin1String("testsuite"))
                cases << text;
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return cases;
    };
    const QStringList plain = junit({"--checks", "placeholders,unchanged"});
    // German counts 2 cases with 1 failure, the lost %1; Russian's unchanged warning is only
    // reported as output, 0 failures.
    EXPECT_EQ(plain, (QStringList {"German 2/1: placeholders FAILED [message 101 (error): missing %1] unchanged",
                                   "Russian 2/0: placeholders unchanged [message 103 (warning): the same as the English text]"}));
    const QStringList strict = junit({"--checks", "placeholders,unchanged", "--strict"});
    // With --strict the same warning fails its case, and Russian's count becomes 2/1.
    EXPECT_EQ(strict[1], "Russian 2/1: placeholders unchanged FAILED [message 103 (warning): the same as the English text]");
    // With no --checks, both named languages still give exactly one suite each.
    EXPECT_EQ(junit({}).size(), 2);

    // An unknown format and an unknown check name are usage errors, status 2.
    EXPECT_EQ(lngtool({"check", "German", "--format", "yaml", "--folder", folder}).status, 2);
    EXPECT_EQ(lngtool({"check", "German", "--checks", "grammar", "--folder", folder}).status, 2);
}

// The modules come only when a command needs them: a program without them still does all
// else, and a command that needs one says which is missing and where it was looked for.
TEST(LngTool, AMissingModuleIsNamedOnlyByTheCommandsThatNeedIt)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"), kMessages);
    // A copy of the tool alone in the temporary folder, where lngcompound.so is looked for and not
    // found.
    const QString alone = dir.filePath("lngtool");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LNG_TOOL_PATH), alone));
    // QFile::copy does not make the copy runnable here, so the owner is given execute permission.
    QFile::setPermissions(alone, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const ToolRun stats = lngtool({"stats", "--folder", dir.path()}, alone);
    EXPECT_EQ(stats.status, 0) << stats.err.toStdString();
    const ToolRun workbook = lngtool({"export", "German", "--folder", dir.path()}, alone);
    EXPECT_EQ(workbook.status, 1);
    EXPECT_TRUE(workbook.err.contains("cannot write to " + dir.filePath("XLLanguages.XLS") + ": workbooks cannot be read or written "
                                      "here: the module lngcompound is not installed (looked for " + dir.filePath("lngcompound.so")))
        << workbook.err.toStdString();
    // The export fails before writing, so no workbook is left behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("XLLanguages.XLS")));
    // A database address instead of a folder needs the other module, and its absence is named too,
    // with status 1.
    const ToolRun server = lngtool({"stats", "--database", "postgresql://localhost/none"}, alone);
    EXPECT_EQ(server.status, 1);
    EXPECT_TRUE(server.err.contains("no server can be reached: the module lngserver is not installed")) << server.err.toStdString();
}
