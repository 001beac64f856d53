/*
 * Tests the editing loop in two layers. cellAfterMove is checked on bare Sheets for protection and
 * hidden rows. LoopFixture then builds a MainForm over a bench loaded with messages 101 "File",
 * 102 "Edit" and 103 "View" in sheet column 5. Against it the tests check typing, undo and redo,
 * saving, menus, searching, filtering, tooltips, the checks pane and closing. Sheet rows and
 * columns count from 1 while view indexes count from 0, so sheet cell (2, 5) is view row 1, column
 * 4. After each action, processEvents lets queued view and status updates settle before anything
 * is checked.
 */
#include "Fixtures.h"
#include "WindowHelpers.h"

#include "app/MainForm.h"
#include "grid/CellMoves.h"
#include "windows/SheetView.h"
#include "windows/FindingsPane.h"
#include "windows/FilterPane.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
struct LoopFixture {
    BenchFixture bench;
    std::unique_ptr<MainForm> form;

    // The catalogue and password flag are set before the form is built, the three messages are
    // loaded after it, and events are processed once it is shown so the view holds all rows before
    // a test starts.
    LoopFixture()
    {
        bench.state.catalogue.fill();
        bench.state.IsPasswordGiven = true; // the table edits English
        form = std::make_unique<MainForm>(*bench.bench);
        bench.loadWith({{101, {{2, "File"}}}, {102, {{2, "Edit"}}}, {103, {{2, "View"}}}});
        form->show();
        QCoreApplication::processEvents();
    }
    SheetView &view() { return *form->F1Book1(); }
    QAction *action(const QString &name) { return form->findChild<QAction *>(name); }
    // Moves the active cell in the sheet's 1-based terms; the view's current index follows only
    // after events are processed.
    void goTo(int row, int col)
    {
        bench.table().setActiveCell(row, col);
        QCoreApplication::processEvents();
    }
};
} // namespace

// Enter moves down (Shift+Enter up); Tab moves to the next cell the user may type into.
TEST(CellMoves, EnterAndTabFollowTheLock)
{
    // Five columns and three rows; only column 5 of rows 1-3 is unlocked before protection is
    // turned on, so that is the only place typing may go.
    Sheet sheet(5);
    sheet.SetRowLimit(3);
    sheet.SelectRange(1, 5, 3, 5);
    sheet.SetSelectionProtection(false, false);
    sheet.SetSheetProtected(true);
    struct Case {
        int row, col;
        CellMove move;
        std::pair<int, int> to;
    };
    // For example, Down from (3, 5) stays put at the row limit, and Next from (1, 1) skips locked
    // columns 2-4 to land on (1, 5).
    const Case cases[] = {
        {1, 5, CellMove::Down, {2, 5}},     {3, 5, CellMove::Down, {3, 5}},     {2, 5, CellMove::Up, {1, 5}},
        {1, 5, CellMove::Next, {2, 5}},     {2, 5, CellMove::Previous, {1, 5}}, {3, 5, CellMove::Next, {3, 5}},
        {1, 1, CellMove::Next, {1, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellAfterMove(sheet, c.row, c.col, c.move), c.to) << c.row << "," << c.col << " move " << int(c.move);
    sheet.SetSheetProtected(false);
    // Without protection every cell is open, so Next from the last column wraps to column 1 of the
    // next row.
    EXPECT_EQ(cellAfterMove(sheet, 1, 5, CellMove::Next), std::make_pair(2, 1));
}

// Moves go only to rows the view shows: a row a filter hides is never typed into unseen.
TEST(CellMoves, MovesPassOverHiddenRows)
{
    Sheet sheet(5);
    sheet.SetRowLimit(6);
    // Rows 2, 3 and 5 of six are hidden, leaving 1, 4 and 6 to move between.
    for (int row : {2, 3, 5})
        sheet.SetRowHidden(row, true);
    struct Case {
        int row, col;
        CellMove move;
        std::pair<int, int> to;
    };
    // Next from (1, 5) wraps past hidden rows 2 and 3 to (4, 1); Down from row 6 has no shown row
    // left and stays.
    const Case cases[] = {
        {1, 5, CellMove::Down, {4, 5}},     {4, 5, CellMove::Up, {1, 5}},   {4, 5, CellMove::Down, {6, 5}},
        {6, 5, CellMove::Down, {6, 5}},     {1, 5, CellMove::Next, {4, 1}}, {4, 1, CellMove::Previous, {1, 5}},
        {6, 1, CellMove::Previous, {4, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellAfterMove(sheet, c.row, c.col, c.move), c.to) << c.row << "," << c.col << " move " << int(c.move);
}

// Under a filter, Enter goes to the next row shown, and typing never reaches a hidden row,
// even where the active cell stood when the filter hid it.
TEST(EditingLoop, UnderAFilterTypingStaysInShownRows)
{
    LoopFixture f;
    // Blanking messages 101 and 103 makes them untranslated, so the untranslated filter keeps rows
    // 1 and 3 and hides 102.
    f.bench.table().SetCellText(1, 5, QString());
    f.bench.table().SetCellText(3, 5, QString());
    f.goTo(2, 5);
    f.form->findChild<QAction *>("ID_FilterUntranslatedAction")->trigger();
    QCoreApplication::processEvents();
    // The active cell stood on row 2, which the filter hides, so it is moved to row 3.
    EXPECT_EQ(f.bench.table().ActiveRow(), 3) << "the active cell leaves the row the filter hid";
    f.goTo(1, 5);
    ASSERT_TRUE(typeIntoActiveCell(f.view(), "Datei"));
    EXPECT_EQ(f.bench.table().ActiveRow(), 3) << "Enter passes over message 102";
    ASSERT_TRUE(typeIntoActiveCell(f.view(), "Ansicht"));
    EXPECT_EQ(f.bench.table().CellText(2, 5), "Edit");
    EXPECT_EQ(f.bench.table().CellText(3, 5), "Ansicht");

    f.bench.table().setActiveCell(2, 5); // wherever a command may leave it
    QCoreApplication::processEvents();
    // typeIntoActiveCell reports false because the active cell is on a hidden row, and the text
    // stays "Edit".
    EXPECT_FALSE(typeIntoActiveCell(f.view(), "Hidden"));
    EXPECT_EQ(f.bench.table().CellText(2, 5), "Edit");
}

TEST(EditingLoop, TypingMovesDownAndCtrlZTakesItBack)
{
    LoopFixture f;
    f.goTo(1, 5);
    ASSERT_TRUE(typeIntoActiveCell(f.view(), "Datei"));
    EXPECT_EQ(f.bench.table().CellText(1, 5), "Datei");
    // View row 1 is sheet row 2: Enter committed and moved down one.
    EXPECT_EQ(f.view().currentIndex().row(), 1) << "Enter moves to the next row";
    EXPECT_TRUE(f.form->isWindowModified());
    // The undo action's text names the message whose cell was typed into.
    EXPECT_EQ(f.action("ID_Undo")->text(), "Undo typing in message 101");

    QTest::keyClick(&f.view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.bench.table().CellText(1, 5), "File");
    // Undoing back to the saved state clears both the bench's modified flag and the window's.
    EXPECT_FALSE(f.bench.state.IsModified);
    EXPECT_FALSE(f.form->isWindowModified());
    QTest::keyClick(&f.view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.bench.table().CellText(1, 5), "Datei");
    // Ctrl+Y has already emptied the redo stack, so Ctrl+Shift+Z finds nothing left to redo.
    QTest::keyClick(&f.view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.bench.table().CellText(1, 5), "Datei") << "nothing left to redo";
    EXPECT_EQ(f.action("ID_Redo")->isEnabled(), false);
}

TEST(EditingLoop, TabSkipsLockedCellsAndCtrlSSaves)
{
    LoopFixture f;
    f.goTo(1, 5);
    f.view().setFocus();
    // With English edited, only column 5 is open, so Tab from (1, 5) goes to the next row's column
    // 5, view (1, 4).
    QTest::keyClick(&f.view(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.view().currentIndex().row(), 1);
    EXPECT_EQ(f.view().currentIndex().column(), 4);

    ASSERT_TRUE(typeIntoActiveCell(f.view(), "Bearbeiten"));
    // Ctrl+S writes the table to the database file; readField then reads message 102 from disk.
    QTest::keyClick(&f.view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(f.bench.state.IsModified);
    EXPECT_EQ(readField(f.bench.dbPath(), 102, 2), QString("Bearbeiten"));
    EXPECT_FALSE(f.form->isWindowModified());
}

// The menus carry every tool as the same action, and the shortcuts they show work.
TEST(EditingLoop, MenusCarryEveryTool)
{
    LoopFixture f;
    QStringList inMenus;
    // Only the first level under each menu-bar entry is collected, as a flat list of object names.
    for (QAction *menu : f.form->menuBar()->actions()) {
        for (QAction *entry : menu->menu()->actions()) {
            if (!entry->isSeparator())
                inMenus << entry->objectName();
        }
    }
    for (const char *id : {"ID_Load", "ID_Settings", "ID_BuildDLL", "ID_Copy", "ID_Paste", "ID_Search", "ID_Unlock",
                           "ID_Context", "ID_ToExcel", "ID_FromExcel", "ID_Rows", "ID_FindBlank", "ID_CheckCase",
                           "ID_Undo", "ID_Redo", "MenuSave"})
        EXPECT_TRUE(inMenus.contains(id)) << id;
    // The search tool carries both shortcuts, in this order.
    EXPECT_EQ(f.form->toolAction("ID_Search")->shortcuts(),
              (QList<QKeySequence> {QKeySequence(Qt::SHIFT | Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}));
}

// Ctrl+Enter commits and goes to the next untranslated message; F3 finds again.
TEST(EditingLoop, CtrlEnterGoesToTheNextUntranslatedMessageAndF3FindsAgain)
{
    LoopFixture f;
    // The lock flag is cleared so the status bar's lock label has a state to show.
    f.bench.state.IsUnlocked = false;
    for (int row = 1; row <= 3; ++row)
        f.bench.table().SetCellText(row, 5, QString());
    f.bench.bench->progress().recount(); // the fixture's own writes, not the user's
    f.goTo(1, 5);
    f.view().setFocus();
    // The first key press opens the cell editor with "D"; the rest is typed into the editor
    // itself.
    QTest::keyClick(&f.view(), 'D');
    QLineEdit *editor = f.view().findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "atei");
    // Ctrl+Return commits and jumps to the next untranslated message, which is sheet row 2 (view
    // row 1).
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.bench.table().CellText(1, 5), "Datei");
    EXPECT_EQ(f.view().currentIndex().row(), 1);
    // One of three messages is filled: 1 / 3 gives 33.3 %.
    EXPECT_EQ(f.form->findChild<QLabel *>("ProgressLabel")->text(), "English: 1 of 3 messages translated (33.3 %)");
    EXPECT_EQ(f.form->findChild<QLabel *>("UnsavedLabel")->text(), "1 unsaved change");
    EXPECT_EQ(f.form->findChild<QLabel *>("LockLabel")->text(), "Locked");

    FindOptions options;
    options.text = "Datei";
    // lastSearch is set directly, so F3 repeats it without the search dialog; "Datei" is found at
    // (1, 5).
    f.bench.bench->lastSearch = options;
    QTest::keyClick(&f.view(), Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.bench.table().ActiveRow(), 1);
    EXPECT_EQ(f.bench.table().ActiveColumn(), 5);
    options.text = "nowhere";
    f.bench.bench->lastSearch = options;
    QTest::keyClick(&f.view(), Qt::Key_F3);
    // A search that matches nothing ends in a "No such data" prompt.
    EXPECT_EQ(f.bench.prompts.texts().last(), "No such data");
}

// The filter pane narrows the rows as the user types, and the view hides what it leaves out;
// a row the user fills stays in view until the filter is chosen again.
TEST(EditingLoop, TheFilterPaneHidesRowsInTheView)
{
    LoopFixture f;
    FilterPane *pane = f.form->filterPane();
    ASSERT_NE(pane, nullptr);
    // Typing switches the mode to "Containing…"; only "View" holds "vi" (case apart), so view row
    // 2 stays and row 0 is hidden.
    QTest::keyClicks(pane->textField(), "vi");
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->modeBox()->currentText(), QString::fromUtf8("Containing…"));
    EXPECT_TRUE(f.view().isRowHidden(0));
    EXPECT_FALSE(f.view().isRowHidden(2));

    f.form->findChild<QAction *>("ID_FilterUntranslatedAction")->trigger();
    QCoreApplication::processEvents();
    // Choosing the untranslated filter also sets the mode box, to index 2.
    EXPECT_EQ(pane->modeBox()->currentIndex(), 2);
    EXPECT_TRUE(f.view().isRowHidden(0)) << "every demo row is translated";
    f.bench.table().SetCellText(2, 5, QString());
    // The filter is applied only when chosen, so after blanking message 102 it has to be chosen
    // again to show that row.
    f.form->findChild<QAction *>("ID_FilterUntranslatedAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.view().isRowHidden(1));
    f.goTo(2, 5);
    ASSERT_TRUE(typeIntoActiveCell(f.view(), "Bearbeiten"));
    EXPECT_FALSE(f.view().isRowHidden(1)) << "the filled row stays until the filter is chosen again";
    f.form->findChild<QAction *>("ID_FilterAllAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.view().isRowHidden(0));
}

// A text cut off at the cell's edge shows whole as a tooltip; one that fits shows none.
TEST(EditingLoop, ACutOffTextShowsWholeAsATooltip)
{
    LoopFixture f;
    // Repeated four times so the text is wider than any column.
    const QString longText = QString("A long translation that no column is wide enough to show ").repeated(4);
    f.bench.table().SetCellText(1, 5, longText);
    QCoreApplication::processEvents();
    // Sends the tooltip help event that hovering at the cell's centre would send; hiding any
    // earlier tip first keeps one call's tip out of the next. Model column 4 is sheet column 5.
    const auto tipAt = [&](int row) {
        QToolTip::hideText();
        const QRect cell = f.view().visualRect(f.view().model()->index(row, 4));
        QHelpEvent help(QEvent::ToolTip, cell.center(), f.view().viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(f.view().viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(1), QString()) << "\"Edit\" fits";
    EXPECT_EQ(tipAt(0), longText);
}

// F7 runs the checks into the results pane; activating a line puts the active cell on the
// row's edited cell; the filter shows the messages with findings.
TEST(EditingLoop, TheChecksPaneListsFindingsAndJumpsToThem)
{
    LoopFixture f;
    // The trailing full stop is the only change, and the checks report it as a single punctuation
    // warning for message 103.
    f.bench.table().SetCellText(3, 5, "View.");
    f.view().setFocus();
    QTest::keyClick(&f.view(), Qt::Key_F7);
    QCoreApplication::processEvents();
    FindingsPane *pane = f.form->findingsPane();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->summary()->text(), "0 errors, 1 warning in 3 messages");
    ASSERT_EQ(pane->list()->topLevelItemCount(), 1);
    QTreeWidgetItem *item = pane->list()->topLevelItem(0);
    EXPECT_EQ(item->text(0), "103");
    EXPECT_EQ(item->text(1), "punctuation");
    // The vertical header decoration marks model row 2 (message 103) and no row without findings.
    EXPECT_TRUE(f.view().model()->headerData(2, Qt::Vertical, Qt::DecorationRole).isValid()) << "row 3 is marked";
    EXPECT_FALSE(f.view().model()->headerData(1, Qt::Vertical, Qt::DecorationRole).isValid());
    // Emitting itemActivated stands for a double-click or Enter on the line.
    emit pane->list()->itemActivated(item, 0);
    EXPECT_EQ(f.bench.table().ActiveRow(), 3);
    EXPECT_EQ(f.bench.table().ActiveColumn(), 5);

    f.form->findChild<QAction *>("ID_FilterFindingsAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.view().isRowHidden(0));
    EXPECT_FALSE(f.view().isRowHidden(2));

    // Ignore acts on the selected line; afterwards F7 must not bring the finding back.
    pane->list()->setCurrentItem(pane->list()->topLevelItem(0));
    QTest::mouseClick(pane->ignoreButton(), Qt::LeftButton);
    EXPECT_EQ(pane->list()->topLevelItemCount(), 0);
    EXPECT_EQ(pane->summary()->text(), "0 errors, 0 warnings in 3 messages");
    QTest::keyClick(&f.view(), Qt::Key_F7);
    EXPECT_EQ(pane->list()->topLevelItemCount(), 0) << "ignored for good";
}

// File > Close (Ctrl+Q) asks the save question as the window's close button does, and a text
// still being typed counts: it is committed first, then the question decides. A close that
// saved, or had nothing to save, leaves no journal behind.
TEST(EditingLoop, EveryCloseAsksAndCommitsTheTextBeingTyped)
{
    LoopFixture f;
    QAction *close = f.action("CloseWindow");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->shortcuts().isEmpty());
    f.goTo(1, 5);
    ASSERT_TRUE(typeIntoActiveCell(f.view(), "Datei"));
    // Cancel stops the close: the window stays open and the typed text is kept.
    f.bench.prompts.answers = {Answer::Cancel};
    close->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.bench.prompts.shown.size(), 1u);
    EXPECT_EQ(f.bench.prompts.shown.back().text, "Do you want to save changes first?");
    EXPECT_TRUE(f.form->isVisible());

    f.goTo(2, 5);
    f.view().setFocus();
    QTest::keyClick(&f.view(), Qt::Key_B);
    auto *editor = f.view().findChild<QLineEdit *>();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClicks(editor, "earbeiten"); // no Enter
    // Yes saves before closing. The half-typed "earbeiten" follows an unshifted B key, so it is
    // stored as "bearbeiten".
    f.bench.prompts.answers = {Answer::Yes};
    close->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.bench.prompts.shown.size(), 2u);
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_EQ(readField(f.bench.dbPath(), 101, 2), QString("Datei"));
    EXPECT_EQ(readField(f.bench.dbPath(), 102, 2), QString("bearbeiten"));
    // Flushing the journal first means any pending journal write has finished before the file's
    // absence is checked.
    f.bench.bench->recovery().journal()->flush();
    EXPECT_FALSE(QFileInfo::exists(f.bench.dbPath() + "-unsaved")) << "a normal close leaves no journal";
}
