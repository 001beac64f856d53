// Translations whose English changed, as the window shows them: the row header, the message
// pane's note, the status bar, the filter and Ctrl+Enter; an edit makes one translated again.
#include "Fixtures.h"

#include "app/MainForm.h"
#include "settings/SettingsFile.h"
#include "windows/MessagePane.h"
#include "windows/SheetModel.h"
#include "windows/SheetView.h"
#include "workbench/TableReview.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

TEST(ReviewWindow, ATranslationWhoseEnglishChangedIsShownAndFoundUntilEdited)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
    MainForm form(*f.bench);
    f.loadWith({{101, {{2, "Open the file"}, {12, "Abrir el archivo"}}}, {102, {{2, "Close"}, {12, "Cerrar"}}}, {103, {{2, "Save"}, {12, "Guardar"}}}});
    f.state.IsPasswordGiven = true;
    form.show();
    // The first save keeps the bases; then another program rewrites the English of 102.
    f.table().userSetText(3, EditedColumn, "Guardar todo");
    ASSERT_FALSE(f.bench->SaveTable());
    execSql(f.dbPath(), "UPDATE Languages SET English = 'Close the window' WHERE Number = 102");
    ASSERT_TRUE(f.bench->LoadTable());
    f.bench->dispatcher().dispatch("ID_FilterAll"); // lets the window show the state

    EXPECT_EQ(stateName(f.bench->review().stateOf(2)), "needs review");
    EXPECT_EQ(stateName(f.bench->review().stateOf(1)), "translated");
    SheetModel *model = form.F1Book1()->sheetModel();
    EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::ToolTipRole).toString(),
              "The translation needs review: its English changed since it was made, or it was marked so");
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());
    EXPECT_TRUE(form.findChild<QLabel *>("ProgressLabel")->text().endsWith(", 1 need review, 0 reviewed"))
        << form.findChild<QLabel *>("ProgressLabel")->text().toStdString();

    // Ctrl+Enter finds it; the pane says what changed in the English.
    f.table().setActiveCell(1, EditedColumn);
    f.bench->dispatcher().dispatch("ID_NextUntranslated");
    EXPECT_EQ(f.table().ActiveRow(), 2);
    form.messagePane()->refreshNow();
    QLabel *note = form.messagePane()->reviewNote();
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains("Was: Close<br>Now: Close <span style=\"background-color:#c8e6c9\">the</span> "
                                      "<span style=\"background-color:#c8e6c9\">window</span>"))
        << note->text().toStdString();

    f.bench->dispatcher().dispatch("ID_FilterNeedsReview");
    EXPECT_EQ(f.bench->rowFilter.rows, std::vector<int>({2}));

    // Edited, it is translated against today's English, in the window and after the save.
    f.table().userSetText(2, EditedColumn, "Cerrar la ventana");
    EXPECT_EQ(stateName(f.bench->review().stateOf(2)), "translated");
    ASSERT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(stateName(f.bench->review().stateOf(2)), "translated");
    f.bench->dispatcher().dispatch("ID_FilterNeedsReview");
    EXPECT_TRUE(f.bench->rowFilter.rows.empty());
}

// The pane's All languages view lists the message in every language with its state, so the
// maintainer sees which translations still carry the old English; its Keep Translations keeps
// them all, as the command does, and the save writes that.
TEST(ReviewWindow, AllLanguagesShowsEveryTranslationsStateAndKeepsThem)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
    MainForm form(*f.bench);
    f.loadWith({{101, {{2, "Open the flie"}, {3, "Ouvrir le fichier"}, {7, "Datei öffnen"}, {12, "Abrir el archivo"}}}});
    f.state.IsPasswordGiven = true;
    form.show();
    f.table().userSetText(1, EditedColumn, "Abrir archivo");
    ASSERT_FALSE(f.bench->SaveTable()); // the bases are kept from here
    execSql(f.dbPath(), "UPDATE Languages SET English = 'Open the file' WHERE Number = 101");
    ASSERT_TRUE(f.bench->LoadTable());

    MessagePane *pane = form.messagePane();
    f.table().setActiveCell(1, EditedColumn);
    pane->sideTabs()->setCurrentIndex(2);
    pane->refreshNow();
    const QString shown = pane->allLanguagesList()->toPlainText();
    EXPECT_TRUE(shown.contains("English\nOpen the file")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("French\nOuvrir le fichier\nneeds review")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("German\nDatei öffnen\nneeds review")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Spanish\nAbrir archivo\nneeds review")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Italian\nno text\nuntranslated")) << shown.toStdString();

    pane->findChild<QPushButton *>("KeepTranslationsButton")->click();
    const QString kept = pane->allLanguagesList()->toPlainText();
    EXPECT_TRUE(kept.contains("French\nOuvrir le fichier\ntranslated")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("Spanish\nAbrir archivo\ntranslated")) << kept.toStdString();
    ASSERT_FALSE(f.bench->SaveTable());
    pane->refreshNow();
    EXPECT_TRUE(pane->allLanguagesList()->toPlainText().contains("German\nDatei öffnen\ntranslated"));
}
