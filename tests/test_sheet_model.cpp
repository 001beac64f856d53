/*
 * Tests SheetModel, the item model over a Sheet, and SheetView, the table widget on top of it. The
 * model maps the sheet's 1-based rows and columns to 0-based indexes and reports the sheet's row
 * limit as its row count. Writes made by the program are gathered into one dataChanged, emitted on
 * the next event-loop turn. The view tests check that typing and Delete respect the sheet's
 * protection and emit CellEdited, that the sheet's active cell and top row reach the view, and
 * that a click reaches the sheet.
 */
#include "Fixtures.h"
#include "WindowHelpers.h"

#include "windows/SheetModel.h"
#include "windows/SheetView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace lng;

TEST(SheetModel, PassesTheModelTesterThroughLoadsAndLimitChanges)
{
    Sheet sheet(5);
    SheetModel model(sheet);
    // Fatal mode aborts on any model consistency violation during the changes that follow.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A new Sheet starts with a row limit of 9999.
    EXPECT_EQ(model.rowCount(), 9999);
    EXPECT_EQ(model.columnCount(), 5);
    sheet.SetCellNumber(1, 1, 101);
    sheet.SetCellText(1, 5, "File");
    // Lowering the row limit shrinks rowCount, and the tester checks that the matching row notices
    // are sent.
    sheet.SetRowLimit(712);
    EXPECT_EQ(model.rowCount(), 712);
    sheet.SetRowLimit(9999);
    sheet.SetColumnHeading(4, "French");
    // The heading change reaches headerData only after the events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "French");
}

TEST(SheetModel, ShowsNumbersFillsAndProtection)
{
    Sheet sheet(5);
    SheetModel model(sheet);
    sheet.SetCellNumber(3, 1, 103);
    sheet.SetCellText(3, 5, "Speichern");
    sheet.SelectRange(3, 5, 3, 5);
    // The fill value reaches the model's BackgroundRole as the colour checked below.
    sheet.FillSelection(1, 10774777, 0);
    // Only the selected cell (3,5) is unlocked, so with protection on it stays editable while the
    // number cell does not.
    sheet.SetSelectionProtection(false, false);
    sheet.SetSheetProtected(true);
    const QModelIndex number = model.index(2, 0);
    const QModelIndex text = model.index(2, 4);
    EXPECT_EQ(model.data(number).toString(), "103");
    EXPECT_EQ(model.data(number, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(model.data(text, Qt::BackgroundRole).value<QColor>(), QColor(249, 104, 164));
    EXPECT_EQ(model.data(text, Qt::AccessibleTextRole).toString(), "Speichern");
    EXPECT_TRUE(model.flags(text) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(number) & Qt::ItemIsEditable);
    sheet.SetSheetProtected(false);
    EXPECT_TRUE(model.flags(number) & Qt::ItemIsEditable);
}

TEST(SheetModel, ProgramWritesArriveAsOneChangeNotice)
{
    Sheet sheet(5);
    SheetModel model(sheet);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Writes all 49995 cells, which must still produce a single notice.
    for (int row = 1; row <= 9999; ++row) {
        for (int col = 1; col <= 5; ++col)
            sheet.SetCellText(row, col, "x");
    }
    EXPECT_EQ(changed.count(), 0); // nothing while the command runs
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    // One notice spanning index (0,0) to (9998,4) covers every write.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(9998, 4));
}

TEST(SheetView, TypingIntoACellIsTheUsersEdit)
{
    Sheet sheet(5);
    // Column 5 is unlocked for all rows before the sheet is protected.
    sheet.SelectRange(1, 5, 9999, 5);
    sheet.SetSelectionProtection(false, false);
    sheet.SetSheetProtected(true);
    SheetView view(sheet);
    view.resize(800, 400);
    view.show();
    QSignalSpy edited(&sheet, &Sheet::CellEdited);
    // setActiveCell takes 1-based coordinates.
    sheet.setActiveCell(2, 5);
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::typeIntoActiveCell(view, "Hallo"));
    EXPECT_EQ(sheet.CellText(2, 5), QString("Hallo"));
    EXPECT_EQ(edited.count(), 1);

    sheet.setActiveCell(2, 3); // locked: typing opens no editor
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::typeIntoActiveCell(view, "x"));
    EXPECT_EQ(sheet.CellText(2, 3), QString());

    sheet.setActiveCell(2, 5);
    QCoreApplication::processEvents();
    // Delete clears the cell and counts as a second user edit.
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(sheet.CellText(2, 5), QString());
    EXPECT_EQ(edited.count(), 2);
}

TEST(SheetView, FollowsTheSheetsActiveCellAndScrolling)
{
    Sheet sheet(5);
    SheetView view(sheet);
    view.resize(800, 400);
    view.show();
    sheet.setActiveCell(250, 4);
    sheet.SetTopVisibleRow(240);
    QCoreApplication::processEvents(); // the view follows once per event-loop turn
    EXPECT_EQ(view.currentIndex(), view.model()->index(249, 3));
    // Top visible row 240 becomes view row 239 at the top.
    EXPECT_EQ(view.rowAt(0), 239);
    view.setCurrentIndex(view.model()->index(9, 1)); // the user clicks a cell
    // View index (9,1) comes back to the sheet as row 10, column 2.
    EXPECT_EQ(sheet.ActiveRow(), 10);
    EXPECT_EQ(sheet.ActiveColumn(), 2);
    // visibleRows reflects the height of the shown view.
    EXPECT_GT(sheet.visibleRows(), 5);
}
