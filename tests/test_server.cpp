#include "Fixtures.h"
#include "TestServer.h"

#include "checks/IgnoredFindings.h"
#include "db/MessageDatabase.h"
#include "exchange/MessageFileBuilder.h"
#include "history/WorkReport.h"
#include "db/Migration.h"
#include "db/ServerAddress.h"
#include "server/ServerStore.h"
#include "settings/SettingsFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>

#include <algorithm>
#include <tuple>

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
const std::vector<Message> kMessages {
    {101, {{1, "Main menu"}, {2, "File"}, {3, "Fichier"}, {7, "Datei"}, {12, "Archivo"}}},
    {102, {{2, "Edit"}, {3, "Édition"}, {12, ""}}},
    {103, {{2, "Say \"hi\""}, {3, "Dis bonjour"}, {17, "Привет"}}},
    {104, {{2, "View"}}},
};

// A window's workbench on a folder whose AllLanguages.Lng is the SQLite file or points at the server.
struct Window {
    BenchFixture f;
    Window(const QString &language, std::int16_t field, const std::optional<QString> &server)
    {
        EXPECT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, field, "French", language}, nullptr));
        if (server)
            writeFile(f.dbPath(), server->toUtf8() + "\n");
        else
            createDatabase(f.dbPath(), kMessages);
        f.state.IsPasswordGiven = true;
    }
    bool load() { return f.bench->LoadTable(); }
    void type(int row, const QString &text) { f.table().userSetText(row, 5, text); }
    bool save() { return !f.bench->SaveTable(); }
};

// A server database holding what `file`, a window's SQLite database, holds.
struct FilledServer : ServerFixture {
    Window file {"Spanish", 12, std::nullopt};
    FilledServer()
    {
        MigrationReport report;
        QString error;
        EXPECT_TRUE(migrateDatabase(file.f.dbPath(), uri(), &report, &error)) << error.toStdString();
        EXPECT_EQ(report.messages, 4);
    }
};

std::map<std::int64_t, std::vector<std::optional<QString>>> everything(const QString &database)
{
    MessageDatabase db;
    QString error;
    EXPECT_TRUE(db.open(database, MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    std::vector<int> fields;
    for (int field = 1; field < MessageDatabase::FieldCount; ++field)
        fields.push_back(field);
    MessageDatabase::Records records;
    EXPECT_TRUE(db.readRecords(fields, &records, &error)) << error.toStdString();
    std::map<std::int64_t, std::vector<std::optional<QString>>> all;
    for (int r = 0; r < records.size(); ++r) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            all[static_cast<std::int64_t>(records.number(r))].push_back(records.field(r, static_cast<int>(i)));
    }
    return all;
}
} // namespace

// The same load, edits, save and build on a file and on the server give the same texts and
// byte-identical message files; migrate carries them both ways with equal checksums.
TEST(Server, LoadSaveAndBuildMatchTheFile)
{
    FilledServer server;
    Window &file = server.file;
    MigrationReport report;
    QString error;
    Window team("Spanish", 12, server.uri());
    for (Window *w : {&file, &team}) {
        ASSERT_TRUE(w->load()) << w->f.prompts.texts().join('|').toStdString();
        w->type(2, "Editar");
        w->type(3, "  Di \"hola\" ");
        ASSERT_TRUE(w->save()) << w->f.prompts.texts().join('|').toStdString();
        EXPECT_FALSE(w->f.state.IsModified);
        const BuildReport built = buildMessageFileIn(w->f.folder(), 12, "Spanish");
        ASSERT_TRUE(built.ok()) << built.error.toStdString();
    }
    EXPECT_EQ(everything(team.f.dbPath()), everything(file.f.dbPath()));
    EXPECT_EQ(team.f.table().CellText(3, 5), "Di 'hola'");
    EXPECT_EQ(readFile(team.f.folder() + "/TQResSpanish.dll"), readFile(file.f.folder() + "/TQResSpanish.dll"));

    // And back into a new file: the same checksum, the same texts.
    const QString back = file.f.folder() + "/back.Lng";
    MigrationReport returned;
    ASSERT_TRUE(migrateDatabase(server.uri(), back, &returned, &error)) << error.toStdString();
    EXPECT_EQ(everything(back), everything(file.f.dbPath()));
    MigrationReport again;
    ASSERT_TRUE(migrateDatabase(file.f.dbPath(), file.f.folder() + "/again.Lng", &again, &error));
    EXPECT_EQ(returned.checksum, again.checksum);

    // A server table that holds messages is never written into; no file is overwritten.
    EXPECT_FALSE(migrateDatabase(file.f.dbPath(), server.uri(), &report, &error));
    EXPECT_TRUE(error.endsWith("the table already holds 4 messages; migrate copies into an empty one")) << error.toStdString();
    EXPECT_FALSE(migrateDatabase(server.uri(), back, &report, &error));
    EXPECT_EQ(error, back + ": the file already exists; migrate writes a new one");
}

// Findings a translator chose to ignore are kept on the server as in a file, and migrate
// carries them both ways.
TEST(Server, IgnoredFindingsAreKeptOnTheServerAndGoWithAMigration)
{
    ServerFixture server;
    Window file("Spanish", 12, std::nullopt);
    QString error;
    ASSERT_TRUE(IgnoredFindings::add(file.f.dbPath(), 103, 12, "placeholders", "Say \"hi\"", &error)) << error.toStdString();
    MigrationReport report;
    ASSERT_TRUE(migrateDatabase(file.f.dbPath(), server.uri(), &report, &error)) << error.toStdString();
    EXPECT_EQ(report.ignoredFindings, 1);

    Window team("Spanish", 12, server.uri());
    ASSERT_TRUE(IgnoredFindings::add(team.f.dbPath(), 101, 7, "punctuation", "File", &error)) << error.toStdString();
    ASSERT_TRUE(IgnoredFindings::add(team.f.dbPath(), 101, 7, "punctuation", "File", &error)) << "kept once";
    const auto ignoredIn = [](const QString &database) {
        MessageDatabase db;
        QString cause;
        IgnoredFindings ignored;
        EXPECT_TRUE(db.open(database, MessageDatabase::Access::ReadOnly, &cause) && ignored.read(db, &cause)) << cause.toStdString();
        return std::make_pair(ignored.contains(103, 12, "placeholders", "Say \"hi\""), ignored.contains(101, 7, "punctuation", "File"));
    };
    EXPECT_EQ(ignoredIn(team.f.dbPath()), std::make_pair(true, true));

    const QString back = file.f.folder() + "/back.Lng";
    ASSERT_TRUE(migrateDatabase(server.uri(), back, &report, &error)) << error.toStdString();
    EXPECT_EQ(report.ignoredFindings, 2);
    EXPECT_EQ(ignoredIn(back), std::make_pair(true, true));
}

// Two translators on different languages save one after the other from the same load: both kept.
TEST(Server, TranslatorsOfDifferentLanguagesNeverOverwriteEachOther)
{
    FilledServer server;
    Window spanish("Spanish", 12, server.uri());
    Window german("German", 7, server.uri());
    ASSERT_TRUE(spanish.load());
    ASSERT_TRUE(german.load());
    spanish.type(4, "Ver");
    german.type(4, "Ansicht");
    ASSERT_TRUE(spanish.save());
    ASSERT_TRUE(german.save());
    const auto all = everything(server.uri());
    EXPECT_EQ(all.at(104)[11], QString("Ver"));
    EXPECT_EQ(all.at(104)[6], QString("Ansicht"));
}

// A record removed on the server since the load: an unlocked table adds it again with the
// row's texts, a locked one leaves it removed; the other changed rows are written either way.
TEST(Server, ARecordRemovedMeanwhileComesBackOnlyWhenUnlocked)
{
    for (const bool unlocked : {false, true}) {
        FilledServer server;
        Window team("Spanish", 12, server.uri());
        team.f.state.IsUnlocked = unlocked;
        ASSERT_TRUE(team.load());
        team.type(2, "Editar");
        team.type(4, "Ver");
        execute(server.uri(), "DELETE FROM \"Languages\" WHERE \"Number\" = 102");
        ASSERT_TRUE(team.save()) << team.f.prompts.texts().join('|').toStdString();
        EXPECT_TRUE(team.f.prompts.shown.empty()) << team.f.prompts.texts().join('|').toStdString();
        const auto all = everything(server.uri());
        EXPECT_EQ(all.at(104)[11], QString("Ver"));
        ASSERT_EQ(all.count(102), unlocked ? 1u : 0u);
        if (unlocked) {
            EXPECT_EQ(all.at(102)[1], QString("Edit"));
            EXPECT_EQ(all.at(102)[11], QString("Editar"));
        }
    }
}

// A connection cut during a save: nothing is written, the window says so, the edits stay.
TEST(Server, AConnectionCutDuringASaveIsRolledBackAndReported)
{
    FilledServer server;
    Window team("Spanish", 12, server.uri());
    ASSERT_TRUE(team.load());
    team.type(1, "Fichero");
    team.type(4, "Ver");
    team.f.bench->setSaveRowObserver([&](int row) {
        if (row == 2)
            execute(testServer() + " dbname=postgres",
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + server.name + "'");
    });
    EXPECT_FALSE(team.save());
    EXPECT_TRUE(team.f.state.IsModified);
    EXPECT_EQ(team.f.table().CellText(4, 5), "Ver");
    ASSERT_FALSE(team.f.prompts.shown.empty());
    const QString said = team.f.prompts.last().text;
    EXPECT_TRUE(said.contains(team.f.dbPath())) << said.toStdString();
    EXPECT_TRUE(said.contains("terminat") || said.contains("connection")) << said.toStdString();
    const auto all = everything(server.uri());
    EXPECT_EQ(all.at(101)[11], QString("Archivo")) << "rolled back";
    EXPECT_EQ(all.at(104)[11], std::nullopt);
}

// A wrong password, a server that is not there or one that never answers: a clear message, at
// once or after the connect timeout, never later, and no password in it.
TEST(Server, AWrongPasswordOrAMissingServerSaysSoWithoutThePassword)
{
    ServerFixture server;
    QString created;
    ASSERT_TRUE(MessageDatabase::create(server.uri(), &created)) << created.toStdString();
    struct Case {
        QString pointer;
        QString says;
    };
    // A server that takes the connection and never answers: libpq gives up after the timeout.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closeSilent {silent};
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const QString silentPort = QString::number(ntohs(address.sin_port));
    const std::vector<Case> cases {
        {server.uri() + " password=not-the-password", "password authentication failed"},
        {"postgresql://lng:hunter2@127.0.0.1:1/" + server.name, "Connection refused"},
        {"postgresql://lng:hunter2@127.0.0.1:" + silentPort + "/" + server.name, "timeout expired"},
    };
    for (const Case &c : cases) {
        BenchFixture f;
        writeFile(f.dbPath(), c.pointer.toUtf8() + "\n");
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(f.bench->LoadTable());
        EXPECT_LT(timer.elapsed(), ServerStore::ConnectSeconds * 1000 + 2000);
        ASSERT_FALSE(f.prompts.shown.empty());
        const QString said = f.prompts.last().text;
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_TRUE(said.contains(f.dbPath())) << said.toStdString();
        EXPECT_FALSE(said.contains("not-the-password") || said.contains("hunter2")) << said.toStdString();
    }

    // lngtool takes the server with --database, and names it without the password.
    QProcess tool;
    tool.start(LNG_TOOL_PATH, {"stats", "--database", "postgresql://lng:hunter2@127.0.0.1:1/x"});
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitCode(), 1);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(err.startsWith("lngtool: postgresql://127.0.0.1:1/x: ")) << err.toStdString();
    EXPECT_FALSE(err.contains("hunter2"));
}

// Connection strings libpq cannot read, or whose server cannot be reached, holding a password
// in URI or keyword form: no message of the window or of any lngtool command repeats it.
TEST(Server, NoConnectionErrorShowsAPassword)
{
    const QStringList connections {
        "postgresql://lng:s3cr3t%zz@127.0.0.1/t1",
        "postgresql://lng:s3cr3t@127.0.0.1:1/t1?bogus=s3cr3t",
        "host=127.0.0.1 password='s3cr3t port=1",
        "host=127.0.0.1 password=s3cr3t bogus=1",
        "host=127.0.0.1 port=1 password=s3cr3t dbname=t1",
        "postgresql://lng:s3cr3t@127.0.0.1:1/t1",
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("x.po");
    writeFile(file, "msgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Archivo\"\n");
    for (const QString &connection : connections) {
        BenchFixture f;
        writeFile(f.dbPath(), connection.toUtf8() + "\n");
        EXPECT_FALSE(f.bench->LoadTable());
        ASSERT_FALSE(f.prompts.shown.empty()) << connection.toStdString();
        EXPECT_FALSE(f.prompts.last().text.contains("s3cr3t")) << f.prompts.last().text.toStdString();
        const QList<QStringList> commands {
            {"stats", "--database", connection},
            {"export", "Spanish", "--format", "po", "--output", dir.filePath("out.po"), "--database", connection},
            {"import", "Spanish", file, "--database", connection},
            {"create", "--database", connection},
            {"migrate", "--to", connection, "--folder", f.folder()},
        };
        for (const QStringList &command : commands) {
            QString out;
            EXPECT_NE(runProgram(LNG_TOOL_PATH, command, &out), 0) << command.join(' ').toStdString();
            EXPECT_FALSE(out.contains("s3cr3t")) << command.join(' ').toStdString() << ": " << out.toStdString();
            EXPECT_FALSE(out.trimmed().isEmpty()) << command.join(' ').toStdString();
        }
    }
}

// A table whose index lets a number stand twice, with numbers that name no message: on a file
// and on a server alike, stats counts each message once, the export writes it once, and an
// import or a save writes neither of the records that share a number; each names what it left.
TEST(Server, RecordsSharingANumberAreNamedAndNeverWritten)
{
    ServerFixture server;
    QTemporaryDir dir;
    const QString file = dir.filePath("AllLanguages.Lng");
    const QString insert = "INSERT INTO \"Languages\" (\"Number\", \"English\", \"Spanish\") VALUES "
                           "(101, 'File', ''), (103, 'View', 'Ver'), (103, 'View', 'Ver otra'), (-5, 'x', 'y'), (104.5, 'z', 'w')";
    QString error;
    ASSERT_TRUE(MessageDatabase::create(file, &error)) << error.toStdString();
    execSql(file, "DROP INDEX MainIndex; CREATE INDEX MainIndex ON Languages (Number); " + insert);
    ASSERT_TRUE(MessageDatabase::create(server.uri(), &error)) << error.toStdString();
    execute(server.uri(), "DROP INDEX \"MainIndex\"; CREATE INDEX \"MainIndex\" ON \"Languages\" (\"Number\"); " + insert);
    const QString po = dir.filePath("in.po");
    writeFile(po, "msgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Archivo\"\n\nmsgctxt \"103\"\nmsgid \"View\"\nmsgstr \"Vista\"\n");
    for (const QString &database : {file, server.uri()}) {
        const auto spanish103 = [&] {
            QStringList texts;
            MessageDatabase db;
            MessageDatabase::Records records;
            QString cause;
            EXPECT_TRUE(db.open(database, MessageDatabase::Access::ReadOnly, &cause) && db.readRecords({12}, &records, &cause));
            for (int r = 0; r < records.size(); ++r) {
                if (records.number(r) == 103)
                    texts << records.field(r, 0).value_or("Null");
            }
            texts.sort();
            return texts;
        };
        const QString name = database == file ? "file" : "server";
        QString out;
        ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"stats", "--csv", "--database", database}, &out), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("\nSpanish,2,1,1,50.0,0,0,no\n")) << name.toStdString() << ": " << out.toStdString();
        EXPECT_TRUE(out.contains("1 message number(s) are held by more than one record of the database (103)")) << out.toStdString();
        EXPECT_TRUE(out.contains("2 record(s) are numbered with no message number (")) << out.toStdString();
        ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"export", "Spanish", "--format", "po", "--output", dir.filePath("out.po"), "--database", database}, &out), 0);
        EXPECT_TRUE(out.contains("(1 messages)")) << out.toStdString();
        EXPECT_FALSE(readFile(dir.filePath("out.po")).contains("msgctxt \"103\""));
        EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", po, "--database", database}, &out), 1);
        EXPECT_TRUE(out.contains("message 103 (line 5): more than one record of the database holds this number")) << out.toStdString();
        EXPECT_EQ(spanish103(), (QStringList {"Ver", "Ver otra"})) << name.toStdString();

        BenchFixture f;
        ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
        writeFile(f.dbPath(), database == file ? readFile(file) : server.uri().toUtf8() + "\n");
        ASSERT_TRUE(f.bench->LoadTable());
        EXPECT_TRUE(f.prompts.texts().join('|').contains("held by more than one record of the database (103)")) << f.prompts.texts().join('|').toStdString();
        f.prompts.clear();
        f.table().userSetText(3, 5, "Vista");
        EXPECT_FALSE(f.bench->SaveTable());
        EXPECT_TRUE(f.prompts.last().text.contains("(message 103 held by more than one record of the database)")) << f.prompts.last().text.toStdString();
        EXPECT_TRUE(f.state.IsModified);
        if (database != file) {
            EXPECT_EQ(spanish103(), (QStringList {"Ver", "Ver otra"}));
        }
    }
}

// While an import runs on a server, other writers wait for its end: what it read is what it
// writes over, so two imports at once never lose each other's texts unseen.
TEST(Server, AnImportKeepsOtherWritersWaiting)
{
    FilledServer server;
    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(server.uri(), MessageDatabase::Access::ReadWrite, &error)) << error.toStdString();
    ASSERT_TRUE(db.begin(&error) && db.keepOthersFromWriting(&error)) << error.toStdString();
    PGconn *other = PQconnectdb((server.uri() + " options='-c lock_timeout=300'").toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PGresult *read = PQexec(other, "SELECT count(*) FROM \"Languages\"");
    EXPECT_EQ(PQresultStatus(read), PGRES_TUPLES_OK) << "readers go on";
    PQclear(read);
    PGresult *write = PQexec(other, "UPDATE \"Languages\" SET \"Spanish\" = 'x' WHERE \"Number\" = 104");
    EXPECT_EQ(PQresultStatus(write), PGRES_FATAL_ERROR);
    EXPECT_TRUE(QString(PQerrorMessage(other)).contains("lock timeout")) << PQerrorMessage(other);
    PQclear(write);
    PQfinish(other);
    db.rollback();
}

// lngtool export and import work on the server as on the file: a dry run writes nothing, the
// import writes the changed field in one transaction, and what cannot be applied is listed.
TEST(Server, LngtoolExportsAndImportsTranslationFiles)
{
    FilledServer server;
    const auto tool = [&](const QStringList &args, QString *out) {
        return runProgram(LNG_TOOL_PATH, args + QStringList {"--database", server.uri()}, out);
    };
    const QString po = server.file.f.folder() + "/Tesmora-es.po";
    QString out;
    ASSERT_EQ(tool({"export", "Spanish", "--format", "po", "--output", po}, &out), 0) << out.toStdString();
    QString text = QString::fromUtf8(readFile(po));
    ASSERT_TRUE(text.contains("msgctxt \"102\"\nmsgid \"Edit\"\nmsgstr \"\"")) << text.toStdString();
    text.replace("msgctxt \"102\"\nmsgid \"Edit\"\nmsgstr \"\"", "msgctxt \"102\"\nmsgid \"Edit\"\nmsgstr \"Editar \\\"ya\\\"\"");
    text.replace("msgid \"View\"", "msgid \"Views\"");
    writeFile(po, text.toUtf8());

    EXPECT_EQ(tool({"import", "Spanish", po, "--dry-run"}, &out), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith("1 translation updated, 2 unchanged, 1 not applied (see list) (dry run: nothing written)\n")) << out.toStdString();
    EXPECT_EQ(everything(server.uri()).at(102)[11], QString());

    EXPECT_EQ(tool({"import", "Spanish", po}, &out), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("message 104")) << out.toStdString();
    const auto all = everything(server.uri());
    EXPECT_EQ(all.at(102)[11], QString("Editar 'ya'"));
    EXPECT_EQ(all.at(104)[11], std::nullopt);
    EXPECT_EQ(all.at(101)[11], QString("Archivo"));
}

// The same field changed by two translators: the second save asks once, for all of them, and
// each answer does what it says; a field only the other changed comes into the table.
TEST(Server, TheSameFieldChangedByBothIsSettledByTheUser)
{
    struct Case {
        Answer answer;
        std::optional<QString> stored;  // field 12 of message 104 on the server afterwards
        QString shown;                  // the cell afterwards
        bool saved;
    };
    const Case cases[] {
        {Answer::Yes, QString("Ver"), "Ver", true},
        {Answer::No, QString("Vista"), "Vista", true},
        {Answer::Cancel, QString("Vista"), "Ver", false},
    };
    for (const Case &c : cases) {
        FilledServer server;
        Window mine("Spanish", 12, server.uri());
        Window theirs("Spanish", 12, server.uri());
        ASSERT_TRUE(mine.load());
        ASSERT_TRUE(theirs.load());
        theirs.type(4, "Vista");
        theirs.type(1, "Fichero");
        ASSERT_TRUE(theirs.save());
        mine.type(4, "Ver");
        mine.type(2, "Editar");
        mine.f.prompts.answers.push_back(c.answer);
        EXPECT_EQ(mine.save(), c.saved);
        ASSERT_EQ(mine.f.prompts.shown.size(), 1u);
        EXPECT_EQ(mine.f.prompts.last().buttons, Buttons::KeepMineTheirsCancel);
        EXPECT_EQ(mine.f.prompts.last().text,
                  "Since you loaded the table, others saved changes to 1 text(s) you changed too:\n\n"
                  "104 Spanish: theirs \"Vista\", yours \"Ver\"\n\n"
                  "Keep mine saves your texts over theirs; Keep theirs takes their texts into the table; Cancel saves nothing.");
        const auto all = everything(server.uri());
        EXPECT_EQ(all.at(104)[11], c.stored);
        EXPECT_EQ(all.at(102)[11], QString(c.saved ? "Editar" : ""));
        EXPECT_EQ(mine.f.table().CellText(4, 5), c.shown);
        EXPECT_EQ(mine.f.table().CellText(1, 5), c.saved ? "Fichero" : "Archivo") << "theirs alone comes in after a save";
        EXPECT_EQ(mine.f.bench->lastStatus().contains("; 1 text(s) others saved since your load were taken into the table"), c.saved)
            << mine.f.bench->lastStatus().toStdString();
        EXPECT_EQ(mine.f.state.IsModified, !c.saved);
    }
}

// A save reads back only the records written since it last compared them, and yet finds every
// text others saved: one saved while this save ran (into a record this save then wrote) is
// found by the next save, and one changed after that is found too.
TEST(Server, EveryTextOthersSaveIsFoundThoughOnlyWrittenRecordsAreReadBack)
{
    FilledServer server;
    Window team("Spanish", 12, server.uri());
    ASSERT_TRUE(team.load());
    team.type(2, "Editar");
    team.f.bench->setSaveRowObserver([&](int row) {
        if (row == 1) // the save has compared, but not yet written
            execute(server.uri(), "UPDATE \"Languages\" SET \"English\" = 'Edit it' WHERE \"Number\" = 102");
    });
    ASSERT_TRUE(team.save()) << team.f.prompts.texts().join('|').toStdString();
    team.f.bench->setSaveRowObserver({});
    EXPECT_EQ(team.f.table().CellText(2, 3), "Edit");
    EXPECT_EQ(everything(server.uri()).at(102)[1], QString("Edit it")) << "theirs kept beside mine";

    team.type(3, "Di hola");
    ASSERT_TRUE(team.save()) << team.f.prompts.texts().join('|').toStdString();
    EXPECT_EQ(team.f.table().CellText(2, 3), "Edit it") << "found by the next save";

    execute(server.uri(), "UPDATE \"Languages\" SET \"Spanish\" = 'Vista' WHERE \"Number\" = 104");
    execute(server.uri(), "UPDATE \"Languages\" SET \"French\" = 'Le fichier' WHERE \"Number\" = 101");
    team.type(4, "Ver");
    team.f.prompts.answers.push_back(Answer::No);
    ASSERT_TRUE(team.save());
    ASSERT_EQ(team.f.prompts.shown.size(), 1u);
    EXPECT_TRUE(team.f.prompts.last().text.contains("104 Spanish: theirs \"Vista\", yours \"Ver\"")) << team.f.prompts.last().text.toStdString();
    EXPECT_EQ(team.f.table().CellText(4, 5), "Vista");
    EXPECT_EQ(team.f.table().CellText(1, 4), "Le fichier");
    EXPECT_FALSE(team.f.state.IsModified);
}

// Versions seen in one table say nothing of another: once the table is made anew (here its
// storage, as a restore would), a save compares every record again, even where the new table's
// transaction numbers meet ones the snapshot had seen.
TEST(Server, VersionsOfATableMadeAnewAreNotTrusted)
{
    FilledServer server;
    Window team("Spanish", 12, server.uri());
    ASSERT_TRUE(team.load());
    PGconn *link = PQconnectdb(server.uri().toUtf8().constData());
    PGresult *now = PQexec(link, "SELECT txid_current() % 4294967296");
    const std::uint32_t next = static_cast<std::uint32_t>(std::strtoull(PQgetvalue(now, 0, 0), nullptr, 10));
    PQclear(now);
    PQfinish(link);
    for (std::uint32_t xid = next; xid < next + 50; ++xid)
        team.f.bench->storedSnapshot().versions().seen.insert(xid);
    execute(server.uri(), "VACUUM FULL \"Languages\"");
    execute(server.uri(), "UPDATE \"Languages\" SET \"Spanish\" = 'Vista' WHERE \"Number\" = 104");
    team.type(4, "Ver");
    team.f.prompts.answers.push_back(Answer::Cancel);
    EXPECT_FALSE(team.save());
    ASSERT_EQ(team.f.prompts.shown.size(), 1u) << "their text was compared";
    EXPECT_EQ(team.f.prompts.last().buttons, Buttons::KeepMineTheirsCancel);
    EXPECT_EQ(everything(server.uri()).at(104)[11], QString("Vista"));
}

// Two translators of different languages, each in a program of their own, pressing Save at
// the same moment: both saves succeed and neither loses a text.
TEST(Server, TwoProgramsSavingAtTheSameMomentKeepBoth)
{
    FilledServer server;
    QTemporaryDir meeting;
    const QString go = meeting.filePath("go");
    const auto translator = [&](std::int16_t field, const char *language, const char *text) {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        bool saved = false;
        {
            Window w(language, field, server.uri());
            if (w.load()) {
                for (int row = 1; row <= 4; ++row)
                    w.type(row, QString::fromUtf8(text) + QString::number(row));
                while (!QFileInfo::exists(go))
                    ::usleep(1000);
                saved = w.save();
            }
        }
        ::_exit(saved ? 0 : 1);
    };
    const pid_t spanish = translator(12, "Spanish", "es ");
    const pid_t german = translator(7, "German", "de ");
    ASSERT_GT(spanish, 0);
    ASSERT_GT(german, 0);
    ::usleep(300000); // both loaded and waiting, as far as a test can tell
    writeFile(go, "");
    for (const pid_t child : {spanish, german}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const auto all = everything(server.uri());
    for (std::int64_t number = 101; number <= 104; ++number) {
        EXPECT_EQ(all.at(number)[11], "es " + QString::number(number - 100));
        EXPECT_EQ(all.at(number)[6], "de " + QString::number(number - 100));
    }
}

// A pointer file may name a service of pg_service.conf instead of the server itself.
TEST(Server, APointerFileMayNameAService)
{
    FilledServer server;
    QTemporaryDir services;
    const QString file = services.filePath("pg_service.conf");
    QString entry = "[tesmora]\n";
    for (const QString &setting : (testServer() + " dbname=" + server.name).split(' ', Qt::SkipEmptyParts))
        entry += setting + "\n";
    writeFile(file, entry.toUtf8());
    qputenv("PGSERVICEFILE", QFile::encodeName(file));
    BenchFixture f;
    writeFile(f.dbPath(), "service=tesmora\n");
    EXPECT_TRUE(f.bench->LoadTable()) << f.prompts.texts().join('|').toStdString();
    EXPECT_EQ(f.table().CellText(1, 3), "File");
    qunsetenv("PGSERVICEFILE");
}

// No password from libpq's own sources: the window asks for it once, as a password entry.
TEST(Server, AskedForThePasswordWhenLibpqHasNone)
{
    ServerFixture server;
    QString created;
    ASSERT_TRUE(MessageDatabase::create(server.uri(), &created)) << created.toStdString();
    execute(server.uri(), "INSERT INTO \"Languages\" (\"Number\", \"English\") VALUES (101, 'File')");
    const QByteArray password = qgetenv("PGPASSWORD");
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("PGPASSWORD", value); }
    } restore {password};
    qunsetenv("PGPASSWORD");
    // A connection string of its own: no kept connection or typed password belongs to it yet.
    const QString pointer = server.uri() + " application_name=asked";
    const auto loadWith = [&](const QStringList &typed) {
        auto f = std::make_unique<BenchFixture>();
        writeFile(f->dbPath(), pointer.toUtf8() + "\n");
        for (const QString &entry : typed)
            f->prompts.inputs.push_back(entry);
        const bool loaded = f->bench->LoadTable();
        return std::make_pair(loaded, std::move(f));
    };
    const auto [refused, wrong] = loadWith({"not-it"});
    EXPECT_FALSE(refused);
    ASSERT_EQ(wrong->prompts.shown.size(), 2u);
    EXPECT_EQ(wrong->prompts.shown[0].text, "Password for " + shownServer(pointer) + ":");
    EXPECT_TRUE(wrong->prompts.last().text.contains("password authentication failed")) << wrong->prompts.last().text.toStdString();
    EXPECT_FALSE(wrong->prompts.last().text.contains("not-it"));

    const auto [loaded, right] = loadWith({QString::fromUtf8(password)});
    EXPECT_TRUE(loaded);
    EXPECT_EQ(right->table().CellText(1, 3), "File");
    const auto [again, quiet] = loadWith({});
    EXPECT_TRUE(again) << "asked once per program run";
    EXPECT_TRUE(quiet->prompts.shown.empty());
}

// A report reads a team's history in parts, each on a connection of its own, and counts what a
// report of the file it was migrated from counts: the migration itself is no one's work.
TEST(Server, AReportReadInPartsCountsWhatTheFileDid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, kMessages);
    const auto write = [&](const QString &author, std::int64_t number, int field, const QString &text) {
        MessageDatabase db;
        QString error;
        ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.prepareLedger(&error) && db.begin(&error)
                    && db.beginChangeSet({author, ChangeVia::Window}, &error) && db.updateRecord(number, {{field, text}}, &error)
                    && db.commit(&error))
            << error.toStdString();
    };
    write("Kim", 101, 12, "Archivo nuevo");
    write("Lee", 101, 12, "Fichero");
    write("Kim", 101, 12, "Archivo");
    write("Kim", 104, 12, "Vista general");
    write("Lee", 102, 7, "Bearbeiten");
    ServerFixture server;
    MigrationReport report;
    QString error;
    ASSERT_TRUE(migrateDatabase(path, server.uri(), &report, &error)) << error.toStdString();

    using Row = std::tuple<QString, int, qint64, qint64, qint64>; // author, field, messages, new, words
    const auto rows = [](const QString &database, int parts) {
        std::vector<Work> work;
        QString cause;
        EXPECT_TRUE(reportWork(database, {}, &work, &cause, 1, parts)) << cause.toStdString();
        std::vector<Row> out;
        for (const Work &w : work)
            out.emplace_back(w.author, w.field, w.messages, w.fresh, w.words);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<Row> fromFile = rows(path, 1);
    EXPECT_EQ(fromFile, (std::vector<Row> {{"Kim", 12, 2, 1, 3}, {"Lee", 7, 1, 1, 1}, {"Lee", 12, 1, 0, 1}}));
    for (int parts : {1, 3})
        EXPECT_EQ(rows(server.uri(), parts), fromFile) << parts << " parts";
}
