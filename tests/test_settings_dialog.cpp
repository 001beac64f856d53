/*
 * Tests the settings dialog widget: its size, list layout, button captions, tab order and
 * preselection, then what Ok and Cancel do to the state and the settings file, and finally opening
 * it from the main form's tool action. Two local helpers read a list's entries and select the n-th
 * row with a given text, failing the test if there is none. The last test drives the dialog from a
 * zero-delay timer because the modal dialog blocks inside trigger().
 */
#include "Fixtures.h"

#include "core/Geometry.h"
#include "app/MainForm.h"
#include "windows/SettingsDialog.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
QStringList entries(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

// occurrence counts down on each matching text, so occurrence 1 selects the second entry with that
// name.
void choose(QListWidget *list, const QString &name, int occurrence = 0)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == name && occurrence-- == 0) {
            list->setCurrentRow(row);
            return;
        }
    }
    // Reached only when fewer rows match than requested.
    FAIL() << "no entry " << name.toStdString();
}
} // namespace

TEST(SettingsDialog, LayoutListsAndPreselection)
{
    BenchFixture f;
    // List1 preselects the second language and List2 the edited one.
    f.state.SecondLanguageName = "German";
    f.state.EditedLanguageName = "Russian";
    SettingsDialog dialog(*f.bench);
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    // The expected size is converted from twip values through twipsToPixels.
    EXPECT_EQ(dialog.size(), QSize(twipsToPixels(4995), twipsToPixels(2595)));
    EXPECT_EQ(dialog.List2()->geometry(), QRect(168, 16, 161, 121));
    EXPECT_EQ(dialog.Command1(0)->text(), "&Ok");
    EXPECT_EQ(dialog.Command1(1)->text(), "&Cancel");
    const QStringList names = entries(dialog.List1());
    EXPECT_EQ(names.first(), "[Comments]");
    EXPECT_EQ(names.count("Italian"), 2);
    EXPECT_EQ(names.size(), 19);
    // Both lists hold the same 19 names in the same order.
    EXPECT_EQ(entries(dialog.List2()), names);
    EXPECT_EQ(dialog.List1()->currentItem()->text(), "German");
    EXPECT_EQ(dialog.List2()->currentItem()->text(), "Russian");
    // Tab order: List1, List2, Ok, Cancel.
    const auto nextTabStop = [](QWidget *w) {
        // Skips focus-chain widgets that do not take Tab focus, such as labels.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextTabStop(dialog.List1()), dialog.List2());
    EXPECT_EQ(nextTabStop(dialog.List2()), dialog.Command1(0));
    EXPECT_EQ(nextTabStop(dialog.Command1(0)), dialog.Command1(1));
}

TEST(SettingsDialog, BeforeAnyLoadTheFirstEntriesAreSelected)
{
    BenchFixture f;
    SettingsDialog dialog(*f.bench);
    // With empty names in the state, both lists fall back to row 0.
    EXPECT_EQ(dialog.List1()->currentRow(), 0);
    EXPECT_EQ(dialog.List2()->currentRow(), 0);
}

TEST(SettingsDialog, OkWritesTheChoiceAndCancelChangesNothing)
{
    BenchFixture f;
    {
        SettingsDialog dialog(*f.bench);
        choose(dialog.List1(), "Italian", 1); // the second "Italian" entry is still field 8
        choose(dialog.List2(), "Spanish");
        // Cancel closes as Rejected and writes nothing to the state.
        dialog.Command1(1)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(f.state.SettingsResult.isEmpty());
        EXPECT_TRUE(f.state.EditedLanguageName.isEmpty());
    }
    SettingsDialog dialog(*f.bench);
    choose(dialog.List1(), "Italian", 1);
    choose(dialog.List2(), "Spanish");
    dialog.Command1(0)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.state.SettingsResult, "Ok");
    // The second "Italian" row still maps to field 8, and Spanish maps to 12.
    EXPECT_EQ(readFile(f.bench->settingsPath()), QByteArray(" 8 \r\n 12 \r\nItalian\r\nSpanish\r\n"));
}

TEST(SettingsDialog, AWrongPasswordClosesTheDialogAsCancelled)
{
    BenchFixture f;
    SettingsDialog dialog(*f.bench);
    choose(dialog.List2(), "English");
    f.prompts.inputs = {"nope"};
    dialog.Command1(0)->click();
    // A refused password closes the dialog as rejected instead of leaving it open, and
    // SettingsResult stays empty.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(f.state.SettingsResult.isEmpty());
    EXPECT_EQ(f.prompts.texts(), (QStringList {"Enter password to edit English texts:", "Wrong password!"}));
}

TEST(SettingsDialog, TheToolOpensItModallyAndReloads)
{
    BenchFixture f;
    // Row 101 gets a Spanish text in field 12, which the reload must show.
    createDatabase(f.dbPath(), {{101, {{2, "File"}, {3, "Fichier"}, {12, "Archivo"}}}});
    MainForm form(*f.bench);
    ASSERT_TRUE(f.bench->LoadTable());
    f.table().SetCellText(300, 5, "typed");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        // Any other modal widget is closed so the test does not hang waiting on it.
        if (!dialog) {
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen = true;
        EXPECT_TRUE(dialog->isModal());
        choose(dialog->List2(), "Spanish");
        dialog->Command1(0)->click();
    });
    form.toolAction("ID_Settings")->trigger();
    EXPECT_TRUE(seen);
    // After Ok the reload shows the Spanish text in column 5 and clears the text typed into a row
    // without a record.
    EXPECT_EQ(f.table().CellText(1, 5), "Archivo");
    EXPECT_EQ(f.table().CellText(300, 5), QString());
    EXPECT_EQ(f.table().ColumnHeading(5), "Spanish");
}
