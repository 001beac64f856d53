/*
 * Drives MainForm's message pane over messages 101 to 105, with Spanish (field 12) as the edited
 * language, French (field 3) as the second, and a small source listing that calls some of the
 * messages. PaneFixture writes the settings and the listing, builds the form, loads the table,
 * waits for the listing scan and moves to row 1. Every later move goes through goTo, so the pane
 * refreshes at once. The tests check what the pane shows, how typed text becomes one undoable
 * table edit, which source lines it lists as uses, and how suggestions are ranked.
 */
#include "Fixtures.h"

#include "app/MainForm.h"
#include "windows/ContextWindow.h"
#include "context/SourceScan.h"
#include "windows/SheetView.h"
#include "workbench/MessageFocus.h"
#include "windows/MessagePane.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// Message 101 is called twice, once as lowercase txl; 102 and 104 are called once each; 103 and
// 105 are never called.
const QByteArray kListing = "Caption = TXL(101) & TXL(104)\r\nDim x\r\nTip = txl(101)\r\nOther = TXL(102)\r\n";

struct PaneFixture {
    BenchFixture bench;
    std::unique_ptr<MainForm> form;

    PaneFixture()
    {
        EXPECT_TRUE(SettingsFile::write(bench.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
        // The listing is written before the form and the load, so the first scan already reads it.
        writeFile(bench.folder() + "/GhostSources.bin", kListing);
        form = std::make_unique<MainForm>(*bench.bench);
        // Row n holds message 100 + n.
        bench.loadWith({
            {101, {{1, "File menu"}, {2, "Open file"}, {3, "Ouvrir"}, {12, "Abrir archivo"}}},
            {102, {{2, "Open files"}}},
            {103, {{2, "Open file"}, {12, "Abrir el archivo"}}},
            {104, {{2, "Close"}}},
            {105, {{2, "Open files"}, {12, "Abrir los archivos"}}},
        });
        form->show();
        // The listing is read in the background; waiting here keeps the use list from being
        // checked before it is filled.
        bench.bench->focus().usage().waitUntilRead();
        goTo(1);
    }
    MessagePane &pane() { return *form->messagePane(); }
    Sheet &table() { return bench.table(); }
    // Processing events lets the pane react to the move; refreshNow then makes it show the new row
    // at once.
    void goTo(int row)
    {
        table().setActiveCell(row, EditedColumn);
        QCoreApplication::processEvents();
        pane().refreshNow();
    }
    // Lines are joined by real Return presses, so the editor gets its line breaks the way a user
    // would type them.
    void typeInPane(const QString &text)
    {
        pane().editor()->setFocus();
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(pane().editor(), Qt::Key_Return);
            QTest::keyClicks(pane().editor(), lines[i]);
        }
    }
    // The use list's shown texts, in list order.
    QStringList uses()
    {
        QStringList lines;
        for (int i = 0; i < pane().useList()->count(); ++i)
            lines << pane().useList()->item(i)->text();
        return lines;
    }
};
} // namespace

// The pane follows the active row; what is typed in it is the user's edit of the edited cell,
// one undo step, committed when the editor loses the focus.
TEST(MessagePane, FollowsTheRowAndItsEditsReachTheCellAndUndo)
{
    PaneFixture f;
    MessagePane &pane = f.pane();
    EXPECT_EQ(pane.numberLabel()->text(), "101");
    EXPECT_EQ(pane.commentLabel()->text(), "File menu");
    EXPECT_EQ(pane.englishLabel()->text(), "Open file");
    EXPECT_EQ(pane.secondLabel()->text(), "Ouvrir");
    EXPECT_EQ(pane.editor()->toPlainText(), "Abrir archivo");
    EXPECT_FALSE(pane.editor()->isReadOnly());

    f.goTo(2);
    EXPECT_EQ(pane.numberLabel()->text(), "102");
    EXPECT_EQ(pane.editor()->toPlainText(), "");
    // The count taken before typing lets the check below prove that the whole text became one
    // step.
    const int steps = f.bench.bench->history().stack().count();
    f.typeInPane("Abrir\narchivos");
    // The typed text stays in the editor until the focus leaves it.
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "") << "not before the edit is committed";
    // Moving the focus to the table commits the edit.
    f.form->F1Book1()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Abrir\narchivos");
    EXPECT_TRUE(f.bench.state.IsModified);
    EXPECT_EQ(f.bench.bench->history().stack().count(), steps + 1) << "one step for the whole text";

    f.bench.bench->dispatcher().dispatch("ID_Undo");
    QCoreApplication::processEvents();
    // refreshNow makes the pane read the undone cell now rather than waiting for its next update.
    f.pane().refreshNow();
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "");
    EXPECT_EQ(pane.editor()->toPlainText(), "") << "the pane shows what the undo put back";

    // The read-only texts can be selected and copied (Ctrl+C copies the selection there, not the table's).
    QApplication::setActiveWindow(f.form.get());
    pane.englishLabel()->setFocus();
    pane.englishLabel()->setSelection(0, 4);
    QTest::keyClick(pane.englishLabel(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Open");
    // bench.clipboard stays empty, so the table's own copy command did not run.
    EXPECT_EQ(f.bench.clipboard.content, "") << "not the table's copy";
}

// A text being typed in the pane is never lost to a command: the toolbar's Save, Ctrl+Enter.
TEST(MessagePane, CommandsCommitTheTextBeingTyped)
{
    PaneFixture f;
    f.goTo(2);
    f.typeInPane("Abrir archivos");
    // Ctrl+Enter commits and moves on; row 3 already has Spanish, so the next untranslated message
    // is on row 4.
    QTest::keyClick(f.pane().editor(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Abrir archivos");
    EXPECT_EQ(f.table().ActiveRow(), 4) << "on to the next untranslated message";

    f.pane().refreshNow();
    f.typeInPane("Cerrar");
    f.form->toolAction("ID_Save")->trigger(); // a toolbar click leaves the focus where it is
    QCoreApplication::processEvents();
    // Both texts reach the database: the one committed by the toolbar Save and the one committed
    // earlier.
    EXPECT_EQ(readField(f.bench.dbPath(), 104, 12), QString("Cerrar"));
    EXPECT_EQ(readField(f.bench.dbPath(), 102, 12), QString("Abrir archivos"));
    EXPECT_FALSE(f.bench.state.IsModified);
}

// Ctrl+Z and Ctrl+Y in the pane's editor are the table's undo and redo: after Ctrl+Enter moved
// on, Ctrl+Z takes the committed text back and the pane shows that message again; a text being
// typed is committed as its own step first, so nothing typed goes to another message.
TEST(MessagePane, UndoInTheEditorIsTheTablesUndo)
{
    PaneFixture f;
    f.goTo(2);
    f.typeInPane("Abrir archivos");
    QTest::keyClick(f.pane().editor(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.table().ActiveRow(), 4);
    f.pane().refreshNow();

    // The undone step belongs to row 2, so the active row jumps back there.
    QTest::keyClick(f.pane().editor(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "");
    EXPECT_EQ(f.table().ActiveRow(), 2) << "the pane shows the message the undone step belongs to";
    EXPECT_EQ(f.pane().editor()->toPlainText(), "");

    QTest::keyClick(f.pane().editor(), Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Abrir archivos");
    EXPECT_EQ(f.pane().editor()->toPlainText(), "Abrir archivos");

    f.goTo(4);
    f.typeInPane("Cerrar");
    // The uncommitted Cerrar is first committed as a step of its own, and only that step is
    // undone.
    QTest::keyClick(f.pane().editor(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.table().CellText(4, EditedColumn), "");
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Abrir archivos") << "only the typed text's step is undone";
    EXPECT_EQ(f.table().ActiveRow(), 4);
    f.typeInPane("Cerrar");
    f.pane().commitEditing();
    EXPECT_EQ(f.table().CellText(4, EditedColumn), "Cerrar");
    // Row 5 keeps its own text, so nothing typed in the pane went to the next row.
    EXPECT_EQ(f.table().CellText(5, EditedColumn), "Abrir los archivos");
}

TEST(MessagePane, LockedCellsStayReadOnlyAndTheCleaningNoteWarns)
{
    PaneFixture f;
    // Protecting only row 3's edited cell locks that cell; the other rows stay editable.
    f.table().SelectRange(3, EditedColumn, 3, EditedColumn);
    f.table().SetSelectionProtection(true, false);
    f.goTo(3);
    EXPECT_TRUE(f.pane().editor()->isReadOnly());
    f.typeInPane("x");
    f.form->F1Book1()->setFocus();
    QCoreApplication::processEvents();
    // The typed x is dropped when the focus moves; the cell keeps its stored text.
    EXPECT_EQ(f.table().CellText(3, EditedColumn), "Abrir el archivo");

    f.goTo(2);
    EXPECT_FALSE(f.pane().editor()->isReadOnly());
    EXPECT_EQ(f.pane().cleaningNote()->text(), "");
    // The double quotes and the trailing space each bring in one part of the note, which tells
    // what the save will change.
    f.typeInPane("Di \"hola\" ");
    EXPECT_EQ(f.pane().cleaningNote()->text(),
              "When saved: double quotes become apostrophes, spaces at the start and end are removed.");
}

// The lines that use the message are the context window's lines, resolved the same way.
TEST(MessagePane, UsesAreTheContextWindowsLines)
{
    PaneFixture f;
    const auto windowLines = [&] {
        ContextWindow window(*f.bench.bench);
        window.scan();
        QStringList lines;
        Sheet &found = window.foundLines();
        // The found-lines sheet starts at row 3. Each row filled with ContextLineFill is followed
        // by its source line, and those lines are what the pane lists.
        for (int row = 3; row <= found.LastUsedRow(); ++row) {
            if (found.CellFill(row, 1) == ContextLineFill)
                lines << found.CellText(row + 1, 1);
        }
        return lines;
    };
    EXPECT_EQ(f.uses(), windowLines());
    EXPECT_EQ(f.uses().size(), 2);
    // Each TXL call in the line is replaced by its Spanish text; 104 has none, so its call shows
    // as empty quotes.
    EXPECT_TRUE(f.uses().front().startsWith("Caption = \"Abrir archivo\" & \"\""));
    EXPECT_EQ(f.pane().useNote()->text(), "2 line(s) call this message.");
    f.goTo(3);
    EXPECT_EQ(f.uses(), windowLines());
    EXPECT_EQ(f.pane().useNote()->text(), "No line of the sources calls this message.");

    // A listing that changes on disk is read again by itself; one that goes away is a note in
    // the pane, not a message box.
    f.goTo(1);
    // The listing is watched on disk: a new line calling 101 appears in the pane without any call
    // from the test.
    writeFile(f.bench.folder() + "/GhostSources.bin", "New = TXL(101)\r\n" + kListing);
    QTRY_COMPARE_WITH_TIMEOUT(f.uses().size(), 3, 10000);
    EXPECT_EQ(f.uses(), windowLines());
    QFile::remove(f.bench.folder() + "/GhostSources.bin");
    QTRY_VERIFY_WITH_TIMEOUT(f.uses().isEmpty(), 10000);
    EXPECT_EQ(f.pane().useNote()->text(), "No source listing: " + f.bench.folder() + "/GhostSources.bin is missing.");
    // The missing listing raised no prompt.
    EXPECT_TRUE(f.bench.prompts.shown.empty());
}

// Suggestions: the same English first, then alike texts; Ctrl+1 puts the first into the cell.
TEST(MessagePane, SuggestionsRankExactBeforeFuzzyAndCtrl1UsesTheFirst)
{
    PaneFixture f;
    f.goTo(2);
    // Row 2 is message 102, English Open files. Message 105 has the same English and ranks at 100
    // %, and the Open file messages follow as alike texts.
    const QString shown = f.pane().suggestionList()->toPlainText();
    const qsizetype exact = shown.indexOf("100 %");
    const qsizetype fuzzy = shown.indexOf("90 %");
    EXPECT_GE(exact, 0) << shown.toStdString();
    EXPECT_GT(fuzzy, exact) << shown.toStdString();
    EXPECT_TRUE(shown.contains("#105")) << shown.toStdString();
    // The word that differs from the row's English is shown bold and grey.
    EXPECT_TRUE(f.pane().suggestionList()->toHtml().contains("font-weight:700; color:#666666;\">file</span>"))
        << "the differing word is marked: " << f.pane().suggestionList()->toHtml().toStdString();

    const int steps = f.bench.bench->history().stack().count();
    f.form->F1Book1()->setFocus();
    // Ctrl+1 in the table takes the first suggestion, 105's Spanish, as one undo step.
    QTest::keyClick(f.form->F1Book1(), Qt::Key_1, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Abrir los archivos");
    EXPECT_EQ(f.bench.bench->history().stack().count(), steps + 1);
    f.pane().refreshNow();
    EXPECT_EQ(f.pane().editor()->toPlainText(), "Abrir los archivos");
}
