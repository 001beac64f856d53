// The glossary in the window: the message pane lists the terms of the English text with their
// translations, Alt+1 … Alt+9 insert them, a selection of English is added to the glossary,
// the Glossary window edits, searches and deletes terms, and the checks pane flags them.
#include "Fixtures.h"

#include "app/MainForm.h"
#include "db/MessageDatabase.h"
#include "settings/SettingsFile.h"
#include "windows/GlossaryWindow.h"
#include "windows/MessagePane.h"
#include "workbench/TableFindings.h"
#include "workbench/TableGlossary.h"
#include "workbench/TableSpelling.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
const int kFrench = 3;

void storeGlossary(const QString &path, std::vector<GlossaryEntry> entries)
{
    MessageDatabase db;
    QString error;
    ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.begin(&error) && db.writeGlossary(&entries, "Ana", &error)
                && db.commit(&error))
        << error.toStdString();
}

std::vector<GlossaryEntry> storedGlossary(const QString &path)
{
    MessageDatabase db;
    std::vector<GlossaryEntry> entries;
    QString error;
    EXPECT_TRUE(db.open(path, MessageDatabase::Access::ReadOnly, &error) && db.readGlossary(&entries, &error)) << error.toStdString();
    return entries;
}
} // namespace

TEST(GlossaryWindow, ThePaneListsTermsAndInsertsThem)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {12, kFrench, "Spanish", "French"}, nullptr));
    MainForm form(*f.bench);
    f.loadWith({{101, {{2, "Save the files to Tesmora"}, {kFrench, "Enregistrer"}}}, {102, {{2, "Close"}, {kFrench, "Fermer"}}}});
    storeGlossary(f.bench->databasePath(), {{0, "file", {{kFrench, "fichier"}}, "on disk", false, false},
                                            {0, "Tesmora", {}, "", true, false},
                                            {0, "file", {{kFrench, "dossier"}}, "", false, true},
                                            {0, "save", {{12, "guardar"}}, "", false, false}});
    f.bench->glossary().forget();
    form.show();
    f.table().setActiveCell(1, EditedColumn);
    form.messagePane()->refreshNow();
    const QString terms = form.messagePane()->termsLabel()->text();
    EXPECT_EQ(terms,
              "Save \u2192 <span style=\"color:#666\">no French</span><br>"
              "<a href=\"#2\">Alt+2</a> files \u2192 <b>fichier</b> <span style=\"color:#666\">(on disk)</span><br>"
              "files \u2192 <s>dossier</s> <span style=\"color:#a00\">forbidden</span><br>"
              "<a href=\"#4\">Alt+4</a> Tesmora \u2192 <b>Tesmora</b> <span style=\"color:#666\">stays as it is</span>")
        << terms.toStdString();

    // Spelling takes the glossary's words as the product's: its agreed translations and the
    // terms that stay as they are, not a forbidden translation.
    std::vector<QString> wrong;
    for (const SpellableWord &word : f.bench->spelling().misspelt("Bienvenue dans Tesmora, fichier Tesmorra", kFrench))
        wrong.push_back(word.word);
    EXPECT_EQ(wrong, std::vector<QString> {"Tesmorra"});

    // Into the cell (the pane's editor has no focus): at the end, after a space.
    f.bench->dispatcher().dispatch("ID_InsertTerm2");
    EXPECT_EQ(f.table().CellText(1, EditedColumn), "Enregistrer fichier");
    f.bench->dispatcher().dispatch("ID_Undo");
    EXPECT_EQ(f.table().CellText(1, EditedColumn), "Enregistrer");
    // Nothing to insert: said, and the text stays.
    for (const char *command : {"ID_InsertTerm1", "ID_InsertTerm3", "ID_InsertTerm9"})
        f.bench->dispatcher().dispatch(command);
    EXPECT_EQ(f.table().CellText(1, EditedColumn), "Enregistrer");
    EXPECT_EQ(f.bench->lastStatus(), "\"dossier\" is a forbidden translation of \"files\"");
    // Into the pane's editor at its cursor while it has the focus.
    QPlainTextEdit *editor = form.messagePane()->editor();
    form.activateWindow();
    editor->setFocus();
    if (editor->hasFocus()) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(0);
        editor->setTextCursor(cursor);
        f.bench->dispatcher().dispatch("ID_InsertTerm4");
        EXPECT_EQ(editor->toPlainText(), "TesmoraEnregistrer");
    }
    EXPECT_TRUE(f.prompts.shown.empty()) << f.prompts.texts().join('|').toStdString();

    // A selection of English added with its French: in the database at once, and listed.
    f.table().setActiveCell(2, EditedColumn);
    form.messagePane()->refreshNow();
    EXPECT_EQ(form.messagePane()->termsLabel()->text(), "<span style=\"color:#666\">No glossary term in this text.</span>");
    f.prompts.inputs.push_back("Fermer");
    f.bench->glossary().choose("&Close");
    f.bench->dispatcher().dispatch("ID_AddToGlossary");
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.last().text, "The French translation of \"Close\":");
    EXPECT_EQ(f.bench->lastStatus(), "\"Close\" is \"Fermer\" in French in the glossary");
    form.messagePane()->refreshNow();
    EXPECT_EQ(form.messagePane()->termsLabel()->text(), "<a href=\"#1\">Alt+1</a> Close \u2192 <b>Fermer</b>");
    const std::vector<GlossaryEntry> stored = storedGlossary(f.bench->databasePath());
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.back().term, "Close");
    EXPECT_EQ(stored.back().translations, (std::map<int, QString> {{kFrench, "Fermer"}}));
    // Cancelled: nothing is added.
    f.prompts.inputs.push_back("");
    f.bench->dispatcher().dispatch("ID_AddToGlossary");
    EXPECT_EQ(storedGlossary(f.bench->databasePath()).size(), 5u);
}

TEST(GlossaryWindow, TheWindowEditsSearchesAndDeletesTerms)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {12, kFrench, "Spanish", "French"}, nullptr));
    f.loadWith({{101, {{2, "Open the file"}, {kFrench, "Ouvrir le document"}}}});
    storeGlossary(f.bench->databasePath(), {{0, "file", {{kFrench, "fichier"}, {12, "archivo"}}, "", false, false},
                                            {0, "folder", {{kFrench, "dossier"}}, "", false, false}});
    f.bench->glossary().forget();
    GlossaryWindow window(*f.bench);
    QTableWidget *table = window.table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(GlossaryWindow::Translation)->text(), "French");
    EXPECT_EQ(table->item(0, GlossaryWindow::Translation)->text(), "fichier");

    // An edit is written at once; the other languages' translations stay.
    table->item(0, GlossaryWindow::Translation)->setText("fichier informatique");
    table->item(0, GlossaryWindow::Note)->setText("on disk");
    std::vector<GlossaryEntry> stored = storedGlossary(f.bench->databasePath());
    EXPECT_EQ(stored[0].translations, (std::map<int, QString> {{kFrench, "fichier informatique"}, {12, "archivo"}}));
    EXPECT_EQ(stored[0].note, "on disk");

    // A new term is written once it has its English.
    window.addTerm();
    ASSERT_EQ(table->rowCount(), 3);
    table->item(2, GlossaryWindow::Translation)->setText("Tesmora");
    EXPECT_EQ(storedGlossary(f.bench->databasePath()).size(), 2u);
    table->item(2, GlossaryWindow::English)->setText("Tesmora");
    table->item(2, GlossaryWindow::DoNotTranslate)->setCheckState(Qt::Checked);
    stored = storedGlossary(f.bench->databasePath());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].term, "Tesmora");
    EXPECT_TRUE(stored[2].doNotTranslate);

    window.search("DOSS");
    EXPECT_TRUE(table->isRowHidden(0));
    EXPECT_FALSE(table->isRowHidden(1));
    EXPECT_TRUE(table->isRowHidden(2));
    window.search("");

    // Deleting asks first; No keeps the term.
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.prompts.answers.push_back(Answer::No);
    window.deleteSelected();
    EXPECT_EQ(f.prompts.last().text, "Delete 1 term(s) from the glossary? The team shares it: the terms are gone for everyone.");
    EXPECT_EQ(storedGlossary(f.bench->databasePath()).size(), 3u);
    f.prompts.answers.push_back(Answer::Yes);
    window.deleteSelected();
    stored = storedGlossary(f.bench->databasePath());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].term, "Tesmora");
    EXPECT_EQ(table->rowCount(), 2);

    // The checks pane flags a term translated otherwise.
    f.bench->findings().runAll();
    f.bench->findings().awaitSpelling();
    bool flagged = false;
    for (const auto &finding : f.bench->findings().findings())
        flagged |= finding.finding.check == "terminology" && finding.finding.detail == "\"file\" is not translated as \"fichier informatique\"";
    EXPECT_TRUE(flagged);

    // An export, and an import of a file that cannot be read: said once, with the file.
    ASSERT_TRUE(window.exportFile(f.dir.filePath("terms.csv")));
    EXPECT_EQ(f.bench->lastStatus(), "2 glossary term(s) written to " + f.dir.filePath("terms.csv"));
    f.prompts.clear();
    EXPECT_FALSE(window.importFile(f.dir.filePath("missing.tbx")));
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.last().text, "The glossary was not imported: " + f.dir.filePath("missing.tbx") + ": No such file or directory");
}
