/*
 * Tests the Find dialog of the main form. A fixture fills three rows of the table, and the Search
 * tool action opens the dialog. Each test then drives the dialog through its widgets and checks
 * three things: the active cell, the shared state's last search text and the prompts recorded by
 * the bench fixture. A hit moves the active cell and hides the dialog, while a miss shows one
 * prompt and keeps it open. Escape puts back the cell that was active when the dialog opened, and
 * a search by rows can be ended from a timer while it is still running.
 */
#include "Fixtures.h"

#include "app/MainForm.h"
#include "windows/FindDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// Members are initialised in declaration order, so the bench fixture f exists before the form is
// built on it.
struct FindFixture {
    BenchFixture f;
    MainForm form {*f.bench};

    FindFixture()
    {
        Sheet &t = f.table();
        // Column 1 holds message numbers and column 5 the searched texts; only rows 1 and 2
        // contain "file", which the hit test relies on.
        t.SetCellNumber(1, 1, 101), t.SetCellText(1, 5, "Open file");
        t.SetCellNumber(2, 1, 102), t.SetCellText(2, 5, "Save file");
        t.SetCellNumber(3, 1, 103), t.SetCellText(3, 5, "Close");
    }

    // Opens the dialog through the same tool action a user triggers and sets the C locale on it,
    // so its locale does not vary with the machine running the tests.
    FindDlg *open()
    {
        form.toolAction("ID_Search")->trigger();
        FindDlg *dialog = form.findDialog();
        dialog->setLocale(QLocale::c());
        return dialog;
    }
};
} // namespace

TEST(FindDlg, OpensWithTheLastSearchTextAndDefaultOptions)
{
    FindFixture x;
    // Set before opening, since the dialog is expected to show this text in its field when it
    // opens.
    x.f.state.LastSearchText = "file";
    FindDlg *dialog = x.open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Find");
    EXPECT_EQ(dialog->FindText()->text(), "file");
    EXPECT_EQ(dialog->SearchCombo()->currentText(), "By columns");
    EXPECT_EQ(dialog->LookCombo()->currentText(), "Texts");
    EXPECT_FALSE(dialog->MatchCase()->isChecked());
    EXPECT_FALSE(dialog->EntireCell()->isChecked());
    EXPECT_EQ(dialog->FindButton()->text(), "&Next");
    EXPECT_TRUE(dialog->FindButton()->isDefault());
    // The Stop button and the status label stay hidden until a search runs; isVisibleTo tests
    // against the dialog, so the answer holds even when nothing is on screen.
    EXPECT_FALSE(dialog->Command1()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->Label1()->isVisibleTo(dialog));

    // The Search command only brings the open dialog forward.
    x.f.table().setActiveCell(3, 5);
    x.form.toolAction("ID_Search")->trigger();
    EXPECT_EQ(x.form.findDialog(), dialog);
}

TEST(FindDlg, AHitMovesTheActiveCellAndClosesTheDialog)
{
    FindFixture x;
    // The search starts from row 1, which itself holds "Open file", yet the hit is row 2; the
    // upper-case "FILE" also shows that the default options ignore case.
    x.f.table().setActiveCell(1, 5);
    // A QPointer, because the dialog may be deleted once a hit closes it; it then reads as null
    // instead of dangling.
    QPointer<FindDlg> dialog = x.open();
    dialog->FindText()->setText("FILE");
    QTest::keyClick(dialog->FindText(), Qt::Key_Return); // Enter searches
    EXPECT_EQ(x.f.table().ActiveRow(), 2);
    EXPECT_EQ(x.f.table().ActiveColumn(), 5);
    EXPECT_EQ(x.f.state.LastSearchText, "FILE");
    // Events are processed so that a close posted to the event loop has happened before visibility
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());

    // Reopening shows the text last searched for, and the options as at first.
    FindDlg *again = x.open();
    EXPECT_EQ(again->FindText()->text(), "FILE");
    EXPECT_EQ(again->SearchCombo()->currentText(), "By columns");
}

TEST(FindDlg, NoMatchSaysSoAndStaysOpen)
{
    FindFixture x;
    x.f.table().setActiveCell(1, 5);
    FindDlg *dialog = x.open();
    dialog->FindText()->setText("nowhere");
    dialog->FindButton()->click();
    ASSERT_EQ(x.f.prompts.shown.size(), 1u);
    EXPECT_EQ(x.f.prompts.last().text, "No such data");
    EXPECT_EQ(x.f.prompts.last().icon, Icon::None);
    EXPECT_EQ(x.f.prompts.last().buttons, Buttons::Ok);
    EXPECT_EQ(x.f.prompts.last().caption, std::nullopt); // the application's title
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->FindButton()->isVisibleTo(dialog));
    // A miss leaves the active cell where it was.
    EXPECT_EQ(x.f.table().ActiveRow(), 1);
}

TEST(FindDlg, CloseRestoresTheActiveCellFromWhenItOpened)
{
    FindFixture x;
    x.f.table().setActiveCell(2, 5);
    FindDlg *dialog = x.open();
    x.f.table().setActiveCell(3, 1); // the user moves on in the table meanwhile
    // Escape closes the dialog, and closing restores row 2, column 5, not the row 3, column 1 set
    // meanwhile.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(x.f.table().ActiveRow(), 2);
    EXPECT_EQ(x.f.table().ActiveColumn(), 5);
}

TEST(FindDlg, StopAndClosingTheWindowEndARunningSearch)
{
    for (bool closeWindow : {false, true}) {
        FindFixture x;
        // Almost three thousand rows of non-matching text keep the search running long enough for
        // the zero-delay timer to fire during it.
        for (int row = 4; row <= 3000; ++row)
            x.f.table().SetCellText(row, 2, "text");
        x.f.table().setActiveCell(1, 1);
        QPointer<FindDlg> dialog = x.open();
        dialog->FindText()->setText("nowhere");
        dialog->SearchCombo()->setCurrentIndex(0); // by rows: one yield per row
        bool sawSearching = false;
        // The timer is given the dialog as its context, so the lambda is not called if the dialog
        // is gone; it runs while the search yields to the event loop between rows.
        QTimer::singleShot(0, dialog, [&] {
            sawSearching = dialog->Label1()->isVisibleTo(dialog) && dialog->Label1()->text() == "Searching...";
            if (closeWindow)
                dialog->close();
            else
                dialog->Command1()->click();
        });
        dialog->FindButton()->click();
        EXPECT_TRUE(sawSearching);
        EXPECT_TRUE(x.f.prompts.shown.empty()) << "stopped searches say nothing";
        // The active cell stays at row 1, column 1, where the stopped search began.
        EXPECT_EQ(x.f.table().ActiveRow(), 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    }
}
