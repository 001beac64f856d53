/*
 * Tests the recovery journal kept beside the database under the suffix -unsaved. Edits are
 * appended to it as records and synced in batches. Reading stops at the first torn or damaged
 * record, and the next load offers what was read for restoring. The journal is tested directly,
 * with a file that counts its calls, and through Workbench, whose recovery session holds a lock
 * file so that only the window holding it journals and saves. Forked children play a window that
 * is killed in the middle of work or that keeps the lock.
 */
#include "Fixtures.h"

#include "recovery/RecoveryJournal.h"
#include "workbench/RecoverySession.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// Each message has an empty comment and English n as its text, so the edited column starts filled.
std::vector<Message> messages(int count)
{
    std::vector<Message> list;
    for (int n = 101; n < 101 + count; ++n)
        list.push_back({n, {{1, ""}, {2, QStringLiteral("English %1").arg(n)}}});
    return list;
}

// File operations that are counted, and can be made to fail.
struct CountingFile : JournalFile {
    struct Log {
        QStringList calls;
        bool failWrites = false;
    };
    // The log is shared, so the test can still read the calls after the journal that owns this
    // file is gone.
    std::shared_ptr<Log> log;
    PosixJournalFile real;
    explicit CountingFile(std::shared_ptr<Log> l) : log(std::move(l)) {}
    bool open(const QString &path, bool *created, QString *error) override
    {
        const bool ok = real.open(path, created, error);
        // The real open sets created, so the log tells a new file from an existing one.
        log->calls << (*created ? "open new" : "open");
        return ok;
    }
    bool append(const QByteArray &bytes, QString *error) override
    {
        if (log->failWrites) {
            *error = "No space left on device";
            log->calls << "append failed";
            return false;
        }
        log->calls << "append";
        return real.append(bytes, error);
    }
    bool sync(QString *error) override
    {
        log->calls << "sync";
        return real.sync(error);
    }
    bool syncFolder(const QString &folder, QString *error) override
    {
        log->calls << "sync folder";
        return real.syncFolder(folder, error);
    }
    void close() override { real.close(); }
};
} // namespace

// A child types 200 edits and is killed at a random moment; the next run restores every edit
// older than a second at the kill, and the database is untouched. Twenty times.
TEST(Recovery, EditsSurviveAKillAtAnyMoment)
{
    // A fixed seed gives the same kill moments on every run.
    std::mt19937 random(20261210);
    for (int round = 0; round < 20; ++round) {
        BenchFixture f;
        f.state.IsPasswordGiven = true;
        createDatabase(f.dbPath(), messages(250));
        const QByteArray before = QCryptographicHash::hash(readFile(f.dbPath()), QCryptographicHash::Sha256);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child plays the editing window: it types one edit every 10 ms, sends a byte after
        // each one, then sleeps so it is still alive when the kill comes.
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            f.bench->LoadTable();
            for (int i = 0; i < 200; ++i) {
                f.table().userSetText(i + 1, 5, QStringLiteral("edit %1").arg(i));
                const char done = 1;
                if (write(fds[1], &done, 1) != 1)
                    _exit(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::seconds(5));
            _exit(0);
        }
        close(fds[1]);
        const auto start = std::chrono::steady_clock::now();
        // The kill falls between 0.3 and 3.3 s, so it can land before, during or after the roughly
        // 2 s of typing.
        const auto killAt = start + std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 3300)(random));
        std::vector<std::chrono::steady_clock::time_point> typed;
        // Non-blocking reads let the parent poll the pipe until the kill moment without stalling.
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (std::chrono::steady_clock::now() < killAt) {
            char byte;
            // Each stamp is taken when its byte is read, at or after its edit, so the count of old
            // edits below never exceeds the true one.
            while (read(fds[0], &byte, 1) == 1)
                typed.push_back(std::chrono::steady_clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(fds[0]);
        int old = 0; // edits older than a second at the kill
        // The stamps are in order, so the count stops at the first edit younger than a second.
        while (old < static_cast<int>(typed.size()) && killAt - typed[static_cast<std::size_t>(old)] > std::chrono::seconds(1))
            ++old;

        // The killed window never saved, so the database bytes are unchanged.
        EXPECT_EQ(QCryptographicHash::hash(readFile(f.dbPath()), QCryptographicHash::Sha256), before) << "round " << round;
        BenchFixture next;
        next.state.IsPasswordGiven = true;
        // The new fixture's own folder is removed; the second bench opens the first one's folder.
        next.dir.remove();
        auto bench = std::make_unique<Workbench>(next.state, next.prompts, next.clipboard, f.folder());
        next.prompts.answers = {Answer::Yes};
        // The journal is checked before the load that offers it.
        const bool journal = !RecoveryJournal::read(f.dbPath() + "-unsaved").empty();
        ASSERT_TRUE(bench->LoadTable());
        if (old > 0) {
            ASSERT_TRUE(journal) << "round " << round;
            EXPECT_TRUE(next.prompts.shown.front().text.contains("were found; the program did not close normally. Restore them?"));
        }
        for (int i = 0; i < old; ++i)
            ASSERT_EQ(bench->table().CellText(i + 1, 5), QStringLiteral("edit %1").arg(i)) << "round " << round << ", " << old << " old edits";
        if (old > 0) {
            // Restored edits count as unsaved.
            EXPECT_TRUE(next.state.IsModified);
        }
        bench.reset();
    }
}

TEST(Recovery, ATornJournalRestoresItsWholeRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal");
    // A journal is a header line followed by the encoded records.
    QByteArray bytes = "LNG-UNSAVED 1\n";
    // The old texts cover a value, a missing one (nullopt) and an empty QString; the first new
    // text holds a tab and a line feed.
    const std::vector<JournalRecord> records {{101, 7, 1000, QString("Datei"), "Datei\tneu\n"}, {102, 7, 2000, std::nullopt, "zwei"},
                                              {103, 7, 3000, QString(), "drei"}};
    for (const JournalRecord &r : records)
        bytes += RecoveryJournal::encode(r);
    // Cutting 5 or 20 bytes tears the last record, which is dropped while the whole ones are kept.
    for (const qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(20)}) {
        writeFile(path, bytes.left(bytes.size() - cut));
        const std::vector<JournalRecord> read = RecoveryJournal::read(path);
        ASSERT_EQ(read.size(), cut == 0 ? 3u : 2u) << cut;
        EXPECT_EQ(read[0], records[0]);
        EXPECT_EQ(read[1], records[1]);
    }
    QByteArray damaged = bytes;
    // One changed byte in record 2 fails its checksum; reading stops there, so record 3 is lost as
    // well.
    damaged[damaged.indexOf("zwei")] = 'Z';
    writeFile(path, damaged);
    EXPECT_EQ(RecoveryJournal::read(path).size(), 1u) << "a record whose checksum fails ends the journal";
}

// The journal's writes are synced: the file at each batch, the folder when the file is made;
// typing many edits quickly causes few syncs; a failing disk is said once.
TEST(Recovery, TheJournalSyncsInBatchesAndSaysOnceWhenItCannotWrite)
{
    QTemporaryDir dir;
    auto log = std::make_shared<CountingFile::Log>();
    {
        RecoveryJournal journal(dir.filePath("j"), std::make_unique<CountingFile>(log));
        // 500 quick edits before a single flush.
        for (int i = 0; i < 500; ++i)
            journal.add({101, 7, i, std::nullopt, QStringLiteral("edit %1").arg(i)});
        journal.flush();
        // They go out in two batches, each an append and a sync; the folder is synced once, right
        // after the file was created.
        EXPECT_EQ(log->calls, (QStringList {"open new", "append", "sync", "sync folder", "append", "sync"}));
        EXPECT_EQ(RecoveryJournal::read(dir.filePath("j")).size(), 500u);
    }
    log->calls.clear();
    log->failWrites = true;
    RecoveryJournal journal(dir.filePath("j"), std::make_unique<CountingFile>(log));
    QStringList said;
    // failed is the journal's report of a write error.
    QObject::connect(&journal, &RecoveryJournal::failed, [&](const QString &cause) { said << cause; });
    journal.add({101, 7, 1, std::nullopt, "a"});
    journal.flush();
    journal.add({101, 7, 2, std::nullopt, "b"});
    journal.flush();
    // QTRY_COMPARE waits because the report may arrive through the event loop; two failing flushes
    // give one report.
    QTRY_COMPARE(said, QStringList {"No space left on device"});
    // A last pass of the event loop lets any second, queued report arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(said.size(), 1);
}

// A save empties the journal; No at the close prompt discards it; a second window on the same
// database is told and cannot save; with nothing unsaved no journal is left.
TEST(Recovery, SavesAnswersAndASecondWindow)
{
    BenchFixture f;
    f.state.IsPasswordGiven = true;
    f.loadWith(messages(5));
    const QString journal = f.dbPath() + "-unsaved";
    f.table().userSetText(1, 5, "one");
    // flush pushes the pending record to disk before it is read back.
    f.bench->recovery().journal()->flush();
    EXPECT_EQ(RecoveryJournal::read(journal).size(), 1u);
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_FALSE(QFileInfo::exists(journal)) << "the save emptied it";

    f.table().userSetText(2, 5, "two");
    f.bench->recovery().journal()->flush();
    SharedState otherState;
    FakePrompts otherPrompts;
    FakeClipboard otherClipboard;
    // A second Workbench on the same folder finds the database already in use.
    Workbench other(otherState, otherPrompts, otherClipboard, f.folder());
    ASSERT_TRUE(other.LoadTable());
    ASSERT_EQ(otherPrompts.texts().size(), 1);
    EXPECT_TRUE(otherPrompts.texts().front().startsWith("The database " + f.dbPath() + " is already open for editing in another window"));
    otherPrompts.clear();
    otherState.IsModified = true;
    // Its save is refused with a note, and SaveTable gives true.
    EXPECT_TRUE(other.SaveTable());
    EXPECT_TRUE(otherPrompts.texts().front().contains("another window has it open for editing"));
    // The journal still holds only the first window's record of two.
    EXPECT_EQ(RecoveryJournal::read(journal).size(), 1u) << "the other window writes no journal";

    f.prompts.answers = {Answer::No};
    EXPECT_TRUE(f.bench->closePrompt(true));
    EXPECT_FALSE(QFileInfo::exists(journal)) << "No discards it";
}

// Edits of a window that did not close normally are offered at the next load; what changed
// in the database meanwhile is listed, and No discards the journal.
TEST(Recovery, TheOfferListsWhatChangedInTheDatabaseMeanwhile)
{
    BenchFixture f;
    f.state.IsPasswordGiven = true;
    createDatabase(f.dbPath(), messages(5));
    auto first = std::make_unique<Workbench>(f.state, f.prompts, f.clipboard, f.folder());
    ASSERT_TRUE(first->LoadTable());
    first->table().userSetText(1, 5, "one");
    first->table().userSetText(2, 5, "two");
    first.reset(); // closed without a question, as by a logout: the journal stays
    // Message 101's English changes in the database after the journal was written.
    execSql(f.dbPath(), "UPDATE Languages SET English = 'changed' WHERE Number = 101");

    // The No run comes first, and the Yes run then shows that No left nothing to offer.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SharedState state;
        FakePrompts prompts;
        FakeClipboard clipboard;
        Workbench next(state, prompts, clipboard, f.folder());
        prompts.answers = {answer};
        ASSERT_TRUE(next.LoadTable());
        if (answer == Answer::No) {
            ASSERT_EQ(prompts.shown.size(), 1u);
            const QString text = prompts.shown.front().text;
            EXPECT_TRUE(text.startsWith("2 unsaved changes from ")) << text.toStdString();
            EXPECT_TRUE(text.contains("message 101: the database now holds \"changed\", the journal \"one\"")) << text.toStdString();
            EXPECT_EQ(prompts.shown.front().icon, Icon::Question);
            EXPECT_FALSE(QFileInfo::exists(f.dbPath() + "-unsaved")) << "No discards it";
            // Declining keeps the database's text in the cell.
            EXPECT_EQ(next.table().CellText(1, 5), "changed");
        } else {
            EXPECT_TRUE(prompts.shown.empty()) << "nothing left to offer";
        }
    }
}

// Records the table cannot take (a number outside the table, a locked column) are named in the
// offer and kept in the journal, through a save and a normal close, until the user gives them
// up; the restorable ones are restored and the locked English cell keeps the database's text.
TEST(Recovery, RecordsTheTableCannotShowAreNamedAndKept)
{
    BenchFixture f;
    f.state.catalogue.fill();
    createDatabase(f.dbPath(), messages(3));
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
    const QString path = f.dbPath() + "-unsaved";
    {
        // The journal is written directly. Message 101 in Spanish fits the table, 50 is outside
        // it, and 102 targets English, a locked column here.
        RecoveryJournal journal(path);
        journal.add({101, 12, 1000, QString(), "uno"});
        journal.add({50, 12, 1001, QString(), "fuera"});
        journal.add({102, 2, 1002, QString("English 102"), "English typed while unlocked"});
        journal.flush();
    }
    f.prompts.answers = {Answer::Yes};
    ASSERT_TRUE(f.bench->LoadTable());
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    const QString offer = f.prompts.shown.front().text;
    // Only the restorable record is counted in the offer; the other two are named in it.
    EXPECT_TRUE(offer.startsWith("1 unsaved change from ")) << offer.toStdString();
    EXPECT_TRUE(offer.contains(" was found; the program did not close normally. Restore it?")) << offer.toStdString();
    EXPECT_TRUE(offer.contains("message 50, Spanish: \"fuera\"")) << offer.toStdString();
    EXPECT_TRUE(offer.contains("message 102, English: \"English typed while unlocked\"")) << offer.toStdString();
    EXPECT_EQ(f.table().CellText(1, 5), "uno");
    EXPECT_EQ(f.table().CellText(2, 3), "English 102") << "a locked column shows the database's text";

    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(readField(f.dbPath(), 101, 12), QString("uno"));
    // The save stores uno and keeps the two records it could not write.
    EXPECT_EQ(RecoveryJournal::read(path).size(), 2u) << "the save keeps what it could not write";
    EXPECT_TRUE(f.bench->closePrompt(true));
    f.bench.reset();
    EXPECT_EQ(RecoveryJournal::read(path).size(), 2u) << "a normal close keeps them too";

    SharedState state;
    FakePrompts prompts;
    FakeClipboard clipboard;
    Workbench next(state, prompts, clipboard, f.folder());
    prompts.answers = {Answer::No};
    ASSERT_TRUE(next.LoadTable());
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The next load offers only the records the table cannot show, and No removes the journal.
    EXPECT_TRUE(prompts.shown.front().text.startsWith("The recovery file holds 2 unsaved changes that this table cannot show."))
        << prompts.shown.front().text.toStdString();
    EXPECT_TRUE(prompts.shown.front().text.endsWith("Keep them there?"));
    EXPECT_FALSE(QFileInfo::exists(path)) << "No gives them up";
}

// Closing with nothing unsaved leaves no journal, even of edits undone back to the stored texts.
TEST(Recovery, ANormalCloseLeavesNoJournal)
{
    BenchFixture f;
    f.state.IsPasswordGiven = true;
    f.loadWith(messages(3));
    const QString path = f.dbPath() + "-unsaved";
    f.table().userSetText(1, 5, "one");
    // The undo brings the cell back to its stored text, but the journal file already exists.
    f.bench->history().undo();
    f.bench->recovery().journal()->flush();
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_FALSE(f.state.IsModified);
    EXPECT_TRUE(f.bench->closePrompt(true));
    EXPECT_TRUE(f.prompts.shown.empty());
    // Closing with nothing modified asks nothing and deletes the file.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A second window cannot save while the first holds the database; once the first is gone
// (killed), the second takes the lock over at its next save or look, journals its unsaved
// edits from then on, and saves.
TEST(Recovery, ASecondWindowTakesOverWhenTheFirstIsGone)
{
    BenchFixture f;
    f.state.IsPasswordGiven = true;
    createDatabase(f.dbPath(), messages(3));
    const QString journal = f.dbPath() + "-unsaved";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    if (first == 0) { // the first window: holds the lock until it is killed
        QLockFile lock(journal + ".lock");
        lock.setStaleLockTime(0);
        // tryLock(0) does not wait; the byte tells the parent whether the lock was taken.
        const char held = lock.tryLock(0) ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        // pause keeps the child alive, and holding the lock, until SIGKILL.
        for (;;)
            ::pause();
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(held, 'y');

    // The load succeeds but warns about the other window.
    ASSERT_TRUE(f.bench->LoadTable());
    ASSERT_EQ(f.prompts.texts().size(), 1);
    EXPECT_TRUE(f.prompts.texts().front().contains("is already open for editing in another window")) << f.prompts.texts().front().toStdString();
    f.prompts.clear();
    f.table().userSetText(1, 5, "uno");
    EXPECT_TRUE(f.bench->SaveTable());
    EXPECT_TRUE(f.prompts.last().text.contains("another window has it open for editing"));
    // retakeLock fails while the lock holder is alive.
    EXPECT_FALSE(f.bench->recovery().retakeLock()) << "the first window is still there";

    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    f.prompts.clear();
    // Once the holder is killed its lock can be taken over, and the journal then receives the edit
    // made earlier.
    ASSERT_TRUE(f.bench->recovery().retakeLock());
    f.bench->recovery().journal()->flush();
    const std::vector<JournalRecord> records = RecoveryJournal::read(journal);
    ASSERT_EQ(records.size(), 1u) << "the unsaved edit is journaled from now on";
    EXPECT_EQ(records[0].text, "uno");
    f.table().userSetText(2, 5, "dos");
    // With the lock held, the save goes through without a prompt and stores both edits in English.
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_TRUE(f.prompts.shown.empty()) << f.prompts.texts().join('|').toStdString();
    EXPECT_EQ(readField(f.dbPath(), 101, 2), QString("uno"));
    EXPECT_EQ(readField(f.dbPath(), 102, 2), QString("dos"));
    EXPECT_FALSE(QFileInfo::exists(journal)) << "the save emptied the journal";
}
