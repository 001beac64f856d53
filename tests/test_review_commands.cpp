// The reviewer's commands in the window: each one undo step, kept by the next save; Keep
// Translations after a fix of English; Add Message.
#include "Fixtures.h"

#include "commands/CatExchange.h"
#include "review/ReviewStates.h"
#include "settings/SettingsFile.h"
#include "workbench/MessageHistory.h"
#include "workbench/TableReview.h"

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
const int kSpanish = 12;

struct ReviewFixture : BenchFixture {
    ReviewFixture()
    {
        EXPECT_TRUE(SettingsFile::write(bench->settingsPath(), {3, kSpanish, "French", "Spanish"}, nullptr));
        loadWith({{101, {{2, "Open the file"}, {7, "Datei öffnen"}, {kSpanish, "Abrir el archivo"}}},
                  {102, {{2, "Close"}, {7, "Schließen"}, {kSpanish, "Cerrar"}}},
                  {103, {{2, "Save"}}}});
        state.IsPasswordGiven = true;
        // The first save keeps the bases from then on.
        table().userSetText(3, EditedColumn, "Guardar");
        EXPECT_FALSE(bench->SaveTable()) << prompts.texts().join('|').toStdString();
    }
    std::string stateOf(int row) { return stateName(bench->review().stateOf(row)).toStdString(); }
    void on(int row, const char *command)
    {
        table().setActiveCell(row, EditedColumn);
        bench->dispatcher().dispatch(QString::fromLatin1(command));
    }
    ReviewMark storedMark(std::int64_t number) { return basesAt(dbPath()).at({kSpanish, number}).mark; }
};
} // namespace

// Mark for review, Mark reviewed and Confirm move a translation between the states; each is
// one undo step; an edit makes a reviewed text translated again; the save keeps the marks, and
// undoing after the save is saved again.
TEST(ReviewCommands, MarksMoveBetweenStatesUndoAndAreSaved)
{
    ReviewFixture f;
    ASSERT_EQ(f.stateOf(1), "translated");
    f.on(1, "ID_MarkForReview");
    EXPECT_EQ(f.stateOf(1), "needs review");
    EXPECT_EQ(f.bench->lastStatus(), "1 translation marked for review");
    EXPECT_TRUE(f.state.IsModified);
    f.on(1, "ID_MarkReviewed");
    EXPECT_EQ(f.stateOf(1), "reviewed");
    EXPECT_EQ(f.bench->history().stack().undoText(), "Mark reviewed");
    f.bench->history().undo();
    EXPECT_EQ(f.stateOf(1), "needs review");
    f.bench->history().undo();
    EXPECT_EQ(f.stateOf(1), "translated");
    EXPECT_FALSE(f.state.IsModified); // back where the save left it
    f.bench->history().redo();
    f.bench->history().redo();
    EXPECT_EQ(f.stateOf(1), "reviewed");

    // Nothing to mark in an untranslated row; the message pane's note stays as it is.
    f.on(4, "ID_MarkReviewed");
    EXPECT_EQ(f.bench->lastStatus(), "No translation here changes its state.");

    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    EXPECT_TRUE(f.bench->lastStatus().startsWith("Saved 0 changes and 1 review state at ")) << f.bench->lastStatus().toStdString();
    EXPECT_EQ(f.storedMark(101), ReviewMark::Reviewed);
    EXPECT_EQ(f.stateOf(1), "reviewed");
    ASSERT_TRUE(f.bench->LoadTable());
    EXPECT_EQ(f.stateOf(1), "reviewed");

    // Edited, a reviewed text is translated again; undoing the edit brings the mark back.
    f.table().userSetText(1, EditedColumn, "Abrir archivo");
    EXPECT_EQ(f.stateOf(1), "translated");
    f.bench->history().undo();
    EXPECT_EQ(f.stateOf(1), "reviewed");

    // Marked for review and saved, then undone and saved: the database follows both times.
    f.on(2, "ID_MarkForReview");
    ASSERT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(f.storedMark(102), ReviewMark::Review);
    f.bench->history().undo();
    EXPECT_EQ(f.stateOf(2), "translated");
    EXPECT_TRUE(f.state.IsModified);
    ASSERT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(f.storedMark(102), ReviewMark::None);

    // Confirm takes a translation whose English changed as it stands.
    execSql(f.dbPath(), "UPDATE Languages SET English = 'Close all' WHERE Number = 102");
    ASSERT_TRUE(f.bench->LoadTable());
    ASSERT_EQ(f.stateOf(2), "needs review");
    f.on(2, "ID_ConfirmTranslation");
    EXPECT_EQ(f.stateOf(2), "translated");
    EXPECT_EQ(f.bench->lastStatus(), "1 translation confirmed");
    ASSERT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(basesAt(f.dbPath()).at({kSpanish, 102}).basis, QString("Close all"));
}

// A maintainer changes English: the save says how many translations, in every language, now
// need review; Keep Translations, for a typo fix, keeps every language's translation.
TEST(ReviewCommands, AChangeOfEnglishIsCountedAndKeepTranslationsKeepsEveryLanguage)
{
    ReviewFixture f;
    f.prompts.inputs = {"PLX4MOTE"};
    f.bench->dispatcher().dispatch("ID_Unlock");
    ASSERT_TRUE(f.state.IsUnlocked);
    f.table().userSetText(1, EnglishColumn, "Open a file");
    f.table().userSetText(2, EnglishColumn, "Close it");
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    EXPECT_TRUE(f.bench->lastStatus().endsWith("; English of 2 messages changed: 4 translations need review"))
        << f.bench->lastStatus().toStdString();
    EXPECT_EQ(f.stateOf(1), "needs review");

    // A typo fix, kept for the selected rows: no translation needs review after the save.
    f.table().userSetText(1, EnglishColumn, "Open the file");
    f.table().userSetText(2, EnglishColumn, "Close");
    f.table().SetSelectionText("A1:E2");
    f.table().setActiveCell(1, EnglishColumn);
    f.table().SetSelectionText("A1:E2");
    f.bench->dispatcher().dispatch("ID_KeepTranslations");
    EXPECT_EQ(f.bench->lastStatus(), "The translations of 2 messages stand against their English; saved with the next save");
    EXPECT_EQ(f.stateOf(1), "translated");
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    EXPECT_FALSE(f.bench->lastStatus().contains("English of")) << f.bench->lastStatus().toStdString();
    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(f.dbPath(), MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    int needReview = -1;
    ASSERT_TRUE(countNeedingReview(db, {101, 102}, &needReview, &error)) << error.toStdString();
    EXPECT_EQ(needReview, 0);
    EXPECT_EQ(basesAt(f.dbPath()).at({7, 101}).basis, QString("Open the file"));
}

// Add Message numbers the first empty row after the last message and puts the cursor in its
// English cell; locked, it says so.
TEST(ReviewCommands, AddMessageTakesTheNextFreeNumber)
{
    ReviewFixture f;
    f.bench->dispatcher().dispatch("ID_AddMessage");
    EXPECT_EQ(f.prompts.texts().last(), "Must unlock to call this function !");
    f.prompts.inputs = {"PLX4MOTE"};
    f.bench->dispatcher().dispatch("ID_Unlock");
    f.bench->dispatcher().dispatch("ID_AddMessage");
    EXPECT_EQ(f.table().CellNumber(4, PositionColumn), 104);
    EXPECT_EQ(f.table().ActiveRow(), 4);
    EXPECT_EQ(f.table().ActiveColumn(), EnglishColumn);
    EXPECT_EQ(f.bench->lastStatus(), "Message 104 added: write its English text.");
    f.table().userSetText(4, EnglishColumn, "Print");
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    ASSERT_TRUE(f.bench->LoadTable());
    EXPECT_EQ(f.table().CellText(4, EnglishColumn), "Print");
    f.bench->history().undo(); // nothing to undo after a load
    f.bench->dispatcher().dispatch("ID_AddMessage");
    EXPECT_EQ(f.table().CellNumber(5, PositionColumn), 105);
    f.bench->history().undo();
    EXPECT_EQ(f.table().CellTypeAt(5, PositionColumn), CellType::Empty);
}

// An import confirms each translation its file has for today's English, changed or not, with
// the texts in one undo step (reviewed with --reviewed or the window's checkbox); a fuzzy entry
// is not applied and confirms nothing.
TEST(ReviewCommands, ImportsConfirmWhatTheFileHasForTodaysEnglish)
{
    ReviewFixture f;
    f.on(2, "ID_MarkForReview");
    ASSERT_FALSE(f.bench->SaveTable());
    execSql(f.dbPath(), "UPDATE Languages SET English = 'Open a file' WHERE Number = 101");
    ASSERT_TRUE(f.bench->LoadTable());
    ASSERT_EQ(f.stateOf(1), "needs review");
    ASSERT_EQ(f.stateOf(2), "needs review");
    const QString po = f.folder() + "/Tesmora-es.po";
    writeFile(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nLanguage: es\\n\"\n\n"
                  "msgctxt \"101\"\nmsgid \"Open a file\"\nmsgstr \"Abrir el archivo\"\n\n"
                  "msgctxt \"102\"\nmsgid \"Close\"\nmsgstr \"Cerrar\"\n\n"
                  "#, fuzzy\nmsgctxt \"103\"\nmsgid \"Save\"\nmsgstr \"Guardar todo\"\n");

    importTranslation(*f.bench, po);
    EXPECT_EQ(f.stateOf(1), "translated");
    EXPECT_EQ(f.stateOf(2), "translated");
    EXPECT_EQ(f.table().CellText(3, EditedColumn), "Guardar");
    f.bench->history().undo();
    EXPECT_EQ(f.stateOf(1), "needs review");
    EXPECT_EQ(f.stateOf(2), "needs review");
    f.bench->history().redo();
    ASSERT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(basesAt(f.dbPath()).at({kSpanish, 101}).basis, QString("Open a file"));
    EXPECT_EQ(f.storedMark(102), ReviewMark::None);

    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", po, "--reviewed", "--author", "Kim", "--folder", f.folder()}, &out), 1)
        << out.toStdString(); // the fuzzy entry is not applied
    EXPECT_TRUE(out.startsWith("0 translations updated, 2 unchanged, 1 not applied")) << out.toStdString();
    EXPECT_EQ(f.storedMark(101), ReviewMark::Reviewed);
    EXPECT_EQ(f.storedMark(102), ReviewMark::Reviewed);
    EXPECT_EQ(basesAt(f.dbPath()).at({kSpanish, 101}).author, "Kim");
    EXPECT_EQ(f.storedMark(103), ReviewMark::None);
    // The history has each change of state, as a save of the window's would.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"history", "--author", "Kim", "--folder", f.folder()}, &out), 0);
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.section('\t', 1, 5);
    EXPECT_EQ(lines, QStringList({"102\tSpanish state\ttranslated -> reviewed\tKim\timport",
                                  "101\tSpanish state\ttranslated -> reviewed\tKim\timport"}))
        << out.toStdString();
}

// What the review commands set and no save kept comes back after a window that did not close
// normally, without a question when there are no edits of texts, and the next save keeps it.
TEST(ReviewCommands, MarksComeBackAfterAWindowThatDidNotCloseNormally)
{
    ReviewFixture f;
    f.on(1, "ID_MarkReviewed");
    f.on(2, "ID_KeepTranslations");
    const QString path = f.dbPath();
    f.bench.reset(); // closed without a question, as by a logout: the journal stays

    SharedState state;
    FakePrompts prompts;
    FakeClipboard clipboard;
    Workbench next(state, prompts, clipboard, f.folder());
    ASSERT_TRUE(next.LoadTable());
    EXPECT_TRUE(prompts.shown.empty()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(stateName(next.review().stateOf(1)), "reviewed");
    EXPECT_EQ(next.review().keptMessages().count(102), 1u);
    EXPECT_TRUE(state.IsModified);
    state.IsPasswordGiven = true;
    ASSERT_FALSE(next.SaveTable()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(basesAt(path).at({kSpanish, 101}).mark, ReviewMark::Reviewed);
    EXPECT_FALSE(QFileInfo::exists(path + "-unsaved")) << "the save kept everything";
}

// The history keeps what the commands set as changes of state, in the save's change set, and
// the message pane shows them among the versions; the texts' own history and the report's
// counts do not see them.
TEST(ReviewCommands, TheHistoryKeepsTheStatesTheCommandsSet)
{
    ReviewFixture f;
    f.on(1, "ID_MarkReviewed");
    f.on(2, "ID_MarkForReview");
    f.on(2, "ID_ConfirmTranslation"); // back where it was: no change of state
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();

    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(f.dbPath(), MessageDatabase::Access::ReadOnly, &error)) << error.toStdString();
    LedgerQuery states;
    states.reviewStates = true;
    states.fields = {kSpanish};
    states.numbers = {101, 102};
    std::vector<LedgerChange> changes;
    ASSERT_TRUE(db.readLedger(states, &changes, &error)) << error.toStdString();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(std::tuple(changes[0].number, changes[0].field, changes[0].before, changes[0].after, changes[0].author, changes[0].via),
              std::tuple(101.0, kSpanish + MessageTableLayout::ReviewStatesFrom, std::optional<QString>("translated"),
                         std::optional<QString>("reviewed"), f.bench->author(), ChangeVia::Window));
    states.reviewStates = false;
    ASSERT_TRUE(db.readLedger(states, &changes, &error)) << error.toStdString();
    EXPECT_TRUE(changes.empty());

    std::vector<MessageHistory::Version> versions;
    ASSERT_TRUE(f.bench->messageHistory().versionsOf(1, false, &versions, &error)) << error.toStdString();
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(versions[0].state, std::make_pair(QString("translated"), QString("reviewed")));
    EXPECT_EQ(versions[0].language, "Spanish");
    EXPECT_FALSE(versions[0].restorable);

    // Kept after another program changed English: every language's change of state is there.
    execSql(f.dbPath(), "UPDATE Languages SET English = 'Open a file' WHERE Number = 101");
    ASSERT_TRUE(f.bench->LoadTable());
    f.on(1, "ID_KeepTranslations");
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    states.reviewStates = true;
    states.fields = {};
    states.limit = 2;
    ASSERT_TRUE(db.readLedger(states, &changes, &error)) << error.toStdString();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(std::tuple(changes[0].field, changes[0].before, changes[0].after),
              std::tuple(7 + MessageTableLayout::ReviewStatesFrom, std::optional<QString>("needs review"), std::optional<QString>("translated")));
    EXPECT_EQ(std::tuple(changes[1].field, changes[1].before, changes[1].after),
              std::tuple(kSpanish + MessageTableLayout::ReviewStatesFrom, std::optional<QString>("needs review"), std::optional<QString>("reviewed")));
}
