// Find and replace: what a search finds (text or regular expression, whole words, letter
// case, the filter's rows, the columns chosen, never a locked cell), the preview with its
// checkboxes, one undo step for what was applied, and the warning when a replacement broke a
// placeholder, an accelerator or a glossary term.
#include "Fixtures.h"

#include "settings/SettingsFile.h"
#include "tools/TextReplace.h"
#include "windows/ReplaceDialog.h"
#include "workbench/TableGlossary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
const int kGerman = 7;

// Rows 1..4 in German: "Datei öffnen", "Die Datei %1 speichern", "&Dateien", "Dateiname".
void loadSample(BenchFixture &f)
{
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, kGerman, "French", "German"}, nullptr));
    f.loadWith({{101, {{2, "Open file"}, {kGerman, "Datei öffnen"}}},
                {102, {{2, "Save the file %1"}, {kGerman, "Die Datei %1 speichern"}}},
                {103, {{2, "&Files"}, {kGerman, "&Dateien"}}},
                {104, {{2, "File name"}, {kGerman, "Dateiname"}, {1, "Datei in a comment"}}}});
}

QStringList afterTexts(const std::vector<Replacement> &found)
{
    QStringList out;
    for (const Replacement &r : found)
        out << QStringLiteral("%1:%2:%3").arg(r.row).arg(r.col).arg(r.after);
    return out;
}
} // namespace

TEST(Replace, FindsWhatTheOptionsAskAndNeverALockedCell)
{
    BenchFixture f;
    loadSample(f);
    const struct {
        ReplaceOptions options;
        QStringList after;
    } cases[] = {
        {{"Datei", "Akte", false, false, false, false, {EditedColumn}}, {"1:5:Akte öffnen", "2:5:Die Akte %1 speichern", "3:5:&Akteen", "4:5:Aktename"}},
        {{"datei", "Akte", false, false, true, false, {EditedColumn}}, {}},
        {{"Datei", "Akte", false, true, false, false, {EditedColumn}}, {"1:5:Akte öffnen", "2:5:Die Akte %1 speichern"}},
        {{"Datei(en)?\\b", "Akte$1", true, false, true, false, {EditedColumn}},
         {"1:5:Akte öffnen", "2:5:Die Akte %1 speichern", "3:5:&Akteen"}},
        {{"(\\w+) (\\w+)$", "\\2 \\1", true, false, false, false, {EditedColumn}}, {"1:5:öffnen Datei", "2:5:Die Datei %speichern 1"}},
        {{"x*", "y", true, false, false, false, {EditedColumn}}, {}}, // empty matches change nothing
        // Locked, the comment is never touched, whatever the columns asked.
        {{"Datei", "Akte", false, true, false, false, {CommentsColumn}}, {}},
    };
    for (const auto &c : cases) {
        std::vector<Replacement> found;
        QString error;
        ASSERT_TRUE(previewReplacements(f.table(), c.options, &found, &error)) << error.toStdString();
        EXPECT_EQ(afterTexts(found), c.after) << c.options.find.toStdString();
    }
    // The marks: where each match stood, and what it became.
    std::vector<Replacement> found;
    QString error;
    ASSERT_TRUE(previewReplacements(f.table(), {"Datei", "Akte", false, false, false, false, {EditedColumn}}, &found, &error));
    EXPECT_EQ(found[1].found.front().start, 4);
    EXPECT_EQ(found[1].replaced.front().length, 4);

    // The filter's rows only.
    f.table().SetRowHidden(1, true);
    ASSERT_TRUE(previewReplacements(f.table(), {"Datei", "Akte", false, true, false, true, {EditedColumn}}, &found, &error));
    EXPECT_EQ(afterTexts(found), QStringList({"2:5:Die Akte %1 speichern"}));

    EXPECT_FALSE(previewReplacements(f.table(), {"Datei(", "", true, false, false, false, {EditedColumn}}, &found, &error));
    EXPECT_EQ(error, "The regular expression is not valid at 6: missing closing parenthesis");
}

TEST(Replace, ThePreviewAppliesTheCheckedChangesAsOneStepAndSaysWhatBroke)
{
    BenchFixture f;
    loadSample(f);
    std::vector<GlossaryEntry> terms {{0, "file", {{kGerman, "Datei"}}, "", false, false}};
    ASSERT_TRUE(f.bench->glossary().write(terms));
    ReplaceDialog dialog(*f.bench);
    // Locked: only the edited column, and its box cannot be unchecked.
    EXPECT_FALSE(dialog.columnBox(CommentsColumn)->isEnabled());
    EXPECT_TRUE(dialog.columnBox(EditedColumn)->isChecked());
    dialog.findField()->setText("Datei %1|Datei");
    dialog.replaceField()->setText("Akte %2");
    dialog.regexBox()->setChecked(true);
    dialog.rowsCombo()->setCurrentIndex(1);
    dialog.preview();
    QTreeWidget *list = dialog.previewList();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.summary()->text(), "4 change(s) in 4 message(s). Uncheck those to leave as they are.");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "102");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "German");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "Die Datei %1 speichern");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "Die Akte %2 speichern");
    EXPECT_EQ(list->topLevelItem(1)->data(3, Qt::UserRole + 1).toString(),
              "Die <span style=\"background-color:#c8e6c9\">Akte %2</span> speichern");

    // The last one unchecked stays as it is.
    list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    f.prompts.clear();
    EXPECT_EQ(dialog.replaceChecked(), 3);
    EXPECT_EQ(f.table().CellText(1, EditedColumn), "Akte %2 öffnen");
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Die Akte %2 speichern");
    EXPECT_EQ(f.table().CellText(3, EditedColumn), "&Akte %2en");
    EXPECT_EQ(f.table().CellText(4, EditedColumn), "Dateiname");
    EXPECT_TRUE(f.state.IsModified);
    EXPECT_EQ(f.bench->lastStatus(), "3 replacement(s) made; nothing is saved until you save");
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.last().text, "3 replacements broke a placeholder (messages 101, 102, 103)\n"
                                     "3 replacements broke a term (messages 101, 102, 103)\n"
                                     "Undo takes the replacements back.");
    // What is left is listed anew.
    EXPECT_EQ(list->topLevelItemCount(), 1);

    // One undo takes all three back.
    f.bench->dispatcher().dispatch("ID_Undo");
    EXPECT_EQ(f.table().CellText(1, EditedColumn), "Datei öffnen");
    EXPECT_EQ(f.table().CellText(2, EditedColumn), "Die Datei %1 speichern");
    EXPECT_EQ(f.table().CellText(3, EditedColumn), "&Dateien");

    // A cell changed since the preview is left alone.
    dialog.preview();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    f.table().userSetText(1, EditedColumn, "Öffnen");
    f.prompts.clear();
    EXPECT_EQ(dialog.replaceChecked(), 3);
    EXPECT_EQ(f.table().CellText(1, EditedColumn), "Öffnen");

    // Unlocked, the comment can be chosen too; a fix that breaks nothing says nothing.
    f.bench->dispatcher().dispatch("ID_Undo");
    f.state.IsPasswordGiven = true;
    f.prompts.inputs = {"PLX4MOTE"};
    f.bench->dispatcher().dispatch("ID_Unlock");
    ASSERT_TRUE(f.state.IsUnlocked) << f.prompts.texts().join('|').toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.columnBox(CommentsColumn)->isEnabled());
    dialog.columnBox(CommentsColumn)->setChecked(true);
    dialog.columnBox(EditedColumn)->setChecked(false);
    dialog.regexBox()->setChecked(false);
    dialog.findField()->setText("comment");
    dialog.replaceField()->setText("note");
    dialog.preview();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Comments");
    f.prompts.clear();
    EXPECT_EQ(dialog.replaceChecked(), 1);
    EXPECT_EQ(f.table().CellText(4, CommentsColumn), "Datei in a note");
    EXPECT_TRUE(f.prompts.shown.empty()) << f.prompts.texts().join('|').toStdString();
}
