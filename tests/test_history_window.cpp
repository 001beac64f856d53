// The saved history in the window: the message pane's History view with "Restore this
// version", the filters of changed messages, and the name the history gives the user's saves.
#include "Fixtures.h"

#include "app/MainForm.h"
#include "core/Author.h"
#include "settings/SettingsFile.h"
#include "windows/MessagePane.h"
#include "windows/PreferencesDialog.h"
#include "workbench/MessageHistory.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// The name in the preferences, for one test (the test program's own settings), left as it was.
struct AuthorGuard {
    Workbench &bench;
    explicit AuthorGuard(Workbench &b) : bench(b) {}
    ~AuthorGuard() { bench.setAuthor({}); }
};

struct HistoryFixture {
    BenchFixture f;
    std::unique_ptr<MainForm> form;

    HistoryFixture()
    {
        EXPECT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
        form = std::make_unique<MainForm>(*f.bench);
        f.loadWith({
            {101, {{2, "Open file"}, {12, "Abrir archivo"}}},
            {102, {{2, "Close"}, {12, "Cerrar"}}},
            {103, {{2, "Save"}}},
        });
        f.state.IsPasswordGiven = true;
        form->show();
    }
    MessagePane &pane() { return *form->messagePane(); }
    void save(int row, const QString &text)
    {
        f.table().userSetText(row, EditedColumn, text);
        ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    }
    void showHistoryOf(int row)
    {
        f.table().setActiveCell(row, EditedColumn);
        pane().sideTabs()->setCurrentIndex(1);
        pane().refreshNow();
    }
    QStringList shownRows()
    {
        QStringList rows;
        for (int row = 1; row <= 3; ++row) {
            if (!f.table().RowHidden(row))
                rows << f.table().CellText(row, PositionColumn);
        }
        return rows;
    }
};
} // namespace

// Each saved version, newest first, with its author and the words it brought marked; an older
// version goes back into the cell as one ordinary edit, undone in one step.
TEST(HistoryWindow, ThePaneListsVersionsAndRestoresOne)
{
    HistoryFixture h;
    AuthorGuard guard(*h.f.bench);
    h.f.bench->setAuthor("Kim Lee");
    h.save(1, "Abrir el archivo");
    h.save(1, "Abrir los archivos");
    h.showHistoryOf(1);

    const QStringList lines = h.pane().historyList()->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].contains("Kim Lee") && lines[0].endsWith("window")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Abrir los archivos"); // what the cell holds: nothing to restore
    EXPECT_EQ(lines[3], "Abrir el archivo");
    EXPECT_EQ(lines[4], "Restore this version");
    const QString html = h.pane().historyList()->toHtml();
    EXPECT_TRUE(html.contains(">los</span>") && html.contains(">archivos</span>")) << html.toStdString();

    h.pane().everyFieldBox()->setChecked(true);
    EXPECT_TRUE(h.pane().historyList()->toPlainText().split('\n').first().endsWith("Spanish"));

    h.f.bench->messageHistory().choose(1);
    h.f.bench->dispatcher().dispatch("ID_RestoreVersion");
    EXPECT_EQ(h.f.table().CellText(1, EditedColumn), "Abrir el archivo");
    EXPECT_TRUE(h.f.state.IsModified);
    h.f.bench->dispatcher().dispatch("ID_Undo");
    EXPECT_EQ(h.f.table().CellText(1, EditedColumn), "Abrir los archivos");

    // A message without saved changes says so.
    h.showHistoryOf(3);
    EXPECT_EQ(h.pane().historyList()->toPlainText(), "No saved change of this message.");
}

// "Changed by…" and "Changed since…" show the messages the history names; a name nobody has
// and a text that is no date are said as such, and the filter stays as it was.
TEST(HistoryWindow, FiltersShowTheMessagesChangedBySomeoneOrSinceAMoment)
{
    HistoryFixture h;
    AuthorGuard guard(*h.f.bench);
    h.f.bench->setAuthor("Kim Lee");
    h.save(1, "Abrir el archivo");
    // Another program changes 102 a minute later.
    execSql(h.f.dbPath(), "UPDATE Changes SET Time = Time - 60; UPDATE ChangeSets SET Time = Time - 60");
    execSql(h.f.dbPath(), "UPDATE Languages SET Spanish = 'Cerrar todo' WHERE Number = 102");

    h.f.prompts.inputs = {"Kim Lee"};
    h.f.bench->dispatcher().dispatch("ID_FilterChangedBy");
    EXPECT_EQ(h.shownRows(), QStringList({"101"}));
    EXPECT_EQ(h.f.prompts.last().text, "Show the messages changed by (a name as the history keeps it):");

    h.f.prompts.inputs = {"save"};
    h.f.bench->dispatcher().dispatch("ID_FilterChangedSince");
    EXPECT_EQ(h.shownRows(), QStringList({"102"}));
    h.f.prompts.inputs = {"1d"};
    h.f.bench->dispatcher().dispatch("ID_FilterChangedSince");
    EXPECT_EQ(h.shownRows(), QStringList({"101", "102"}));
    EXPECT_EQ(h.f.bench->rowFilter.mode, RowFilterMode::ChangedSince);

    h.f.prompts.clear();
    h.f.prompts.inputs = {"Nobody", "yesterday"};
    h.f.bench->dispatcher().dispatch("ID_FilterChangedBy");
    h.f.bench->dispatcher().dispatch("ID_FilterChangedSince");
    EXPECT_EQ(h.f.prompts.texts(), QStringList({"Show the messages changed by (a name as the history keeps it):",
                                                 "Nobody named \"Nobody\" has changed a text in the history.",
                                                 "Show the messages changed since a date (2026-12-11), a date and time "
                                                 "(2026-12-11 14:30), a time ago (7d, 12h), or \"save\" for your last save:",
                                                 "\"yesterday\" is not a date. Write 2026-12-11, 2026-12-11 14:30, 7d, 12h or save."}));
    EXPECT_EQ(h.shownRows(), QStringList({"101", "102"})); // as it was
}

// The name set in the preferences names the next save; emptied, the account's name does.
TEST(HistoryWindow, PreferencesNameTheUsersSaves)
{
    HistoryFixture h;
    AuthorGuard guard(*h.f.bench);
    {
        PreferencesDialog dialog(*h.f.bench);
        EXPECT_EQ(dialog.authorField()->text(), "");
        EXPECT_EQ(dialog.authorField()->placeholderText(), systemAuthor());
        dialog.authorField()->setText("  Ana Pérez ");
        dialog.accept();
    }
    EXPECT_EQ(h.f.bench->author(), "Ana Pérez");
    h.save(2, "Cerrar todo");
    h.showHistoryOf(2);
    EXPECT_TRUE(h.pane().historyList()->toPlainText().contains("Ana Pérez")) << h.pane().historyList()->toPlainText().toStdString();
    {
        PreferencesDialog dialog(*h.f.bench);
        EXPECT_EQ(dialog.authorField()->text(), "Ana Pérez");
        dialog.authorField()->clear();
        dialog.accept();
    }
    EXPECT_EQ(h.f.bench->author(), systemAuthor());
}
