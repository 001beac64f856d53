// The window fits and remembers: at the first size every pane shows its main content whole and
// the table's columns share the width the panes leave (on a short screen, as at twice the
// scale on 1920×1080, the message pane goes beside the table, which keeps fifteen rows); what
// the user made of the layout comes back at the next start, inside the screen.
#include "Fixtures.h"

#include "app/MainForm.h"
#include "app/WindowLayout.h"
#include "commands/AllCommands.h"
#include "windows/FindingsPane.h"
#include "windows/MessagePane.h"
#include "windows/SheetView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
struct Window {
    BenchFixture f;
    int cleared = (QSettings().remove("window"), 0); // no layout of an earlier window
    MainForm form {*f.bench};
};

void showAndSettle(MainForm &form)
{
    form.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
} // namespace

TEST(FirstSize, EveryPaneShowsItsContentWhole)
{
    Window w;
    w.f.loadWith({{101, {{2, "Open %1"}, {3, "Ouvrir"}}}, {102, {{2, "Close"}, {3, "Close"}}}});
    showAndSettle(w.form);
    SheetView *grid = w.form.F1Book1();
    const QFontMetrics headings(grid->horizontalHeader()->font());
    // Headings whole, and the columns within the width the panes leave where they can be.
    int right = 0;
    for (int col = 0; col < 5; ++col) {
        const QString heading = w.f.table().ColumnHeading(col + 1);
        EXPECT_GE(grid->columnWidth(col), headings.horizontalAdvance(heading)) << heading.toStdString();
        right = std::max(right, grid->columnViewportPosition(col) + grid->columnWidth(col));
    }
    const bool atMinimum = grid->columnWidth(1) <= std::max(headings.horizontalAdvance("Comments") + 16, grid->pixelsForWidth(12 * 256)) + 1;
    if (!atMinimum) {
        EXPECT_LE(right, grid->viewport()->width() + grid->verticalScrollBar()->sizeHint().width()) << "the edited column in view";
    }
    // Fifteen rows at least.
    EXPECT_GE(grid->viewport()->height() / grid->rowHeight(1), 15) << grid->viewport()->height();
    // The message pane's editor: shown, three lines high, twenty characters wide.
    QPlainTextEdit *editor = w.form.messagePane()->editor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->visibleRegion().isEmpty());
    EXPECT_GE(editor->height(), editor->fontMetrics().height() * 3);
    EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance('0') * 20);

    // The checks pane, once it shows, shows every column and some of the detail.
    w.form.findChild<QAction *>("ID_CheckTranslations")->trigger();
    showAndSettle(w.form);
    QTreeWidget *list = w.form.findingsPane()->list();
    ASSERT_TRUE(list->isVisible());
    for (int col = 0; col < 3; ++col) {
        EXPECT_LE(list->header()->sectionViewportPosition(col) + list->header()->sectionSize(col), list->viewport()->width())
            << list->headerItem()->text(col).toStdString();
        EXPECT_GE(list->header()->sectionSize(col), list->fontMetrics().horizontalAdvance(list->headerItem()->text(col)));
    }
    EXPECT_GE(list->viewport()->width() - list->header()->sectionViewportPosition(3), list->fontMetrics().horizontalAdvance('0') * 8);
    // The table's columns gave the pane its room and still share what is left.
    for (int col = 0; col < 5; ++col)
        EXPECT_GE(grid->columnWidth(col), headings.horizontalAdvance(w.f.table().ColumnHeading(col + 1)));
}

TEST(WindowLayout, ARestartRestoresTheLayoutInsideTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QRect kept;
    {
        Window w;
        showAndSettle(w.form);
        w.form.resize(available.width() * 3 / 4, available.height() * 3 / 4);
        w.form.F1Book1()->setColumnWidth(2, 333); // a drag of the user's
        w.form.findChild<QAction *>("ID_CheckTranslations")->trigger();
        showAndSettle(w.form);
        kept = w.form.geometry();
        w.form.layout().save();
    }
    {
        BenchFixture f;
        MainForm again(*f.bench);
        showAndSettle(again);
        EXPECT_EQ(again.size(), kept.size());
        EXPECT_EQ(again.F1Book1()->columnWidth(2), 333);
        EXPECT_TRUE(again.findingsPane()->isVisible());
        // Columns the user sized stay as they are when a pane takes room.
        again.findingsPane()->hide();
        showAndSettle(again);
        EXPECT_EQ(again.F1Book1()->columnWidth(2), 333);
    }
    // A layout left on a larger screen comes back inside this one.
    {
        Window w;
        showAndSettle(w.form);
        w.form.setGeometry(available.right() - 100, available.top() + 50, available.width() * 2, available.height() * 2);
        w.form.layout().save();
    }
    BenchFixture f;
    MainForm placed(*f.bench);
    showAndSettle(placed);
    EXPECT_TRUE(available.contains(placed.frameGeometry().topLeft()));
    EXPECT_LE(placed.width(), available.width());
    EXPECT_LE(placed.height(), available.height());
    QSettings().remove("window");

    // The rule itself.
    const QRect screen(0, 0, 1000, 800);
    EXPECT_EQ(clampedToScreen(QRect(100, 100, 400, 300), screen), QRect(100, 100, 400, 300));
    EXPECT_EQ(clampedToScreen(QRect(900, 700, 400, 300), screen), QRect(600, 500, 400, 300));
    EXPECT_EQ(clampedToScreen(QRect(-50, -20, 2000, 300), screen), QRect(0, 0, 1000, 300));
}
