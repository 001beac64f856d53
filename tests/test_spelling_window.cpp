// Spelling in the window: misspelt words underlined in the message pane's editor, and the
// context menu's suggestions and "Add to the word list", which the whole team then shares.
#include "Fixtures.h"

#include "app/MainForm.h"
#include "settings/SettingsFile.h"
#include "windows/MessagePane.h"
#include "windows/PreferencesDialog.h"
#include "windows/SpellingUnderline.h"
#include "workbench/TableFindings.h"
#include "workbench/TableSpelling.h"

#include <QLabel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
const int kSpanish = 12;

// The spans of the editor's text drawn with the spelling underline.
std::vector<std::pair<int, int>> underlined(QPlainTextEdit *editor)
{
    std::vector<std::pair<int, int>> spans;
    for (const QTextLayout::FormatRange &range : editor->document()->firstBlock().layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            spans.emplace_back(range.start, range.length);
    }
    return spans;
}

QStringList texts(const QMenu &menu)
{
    QStringList out;
    for (QAction *action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return out;
}
} // namespace

TEST(SpellingWindow, ThePaneUnderlinesMisspeltWordsAndItsMenuMendsThem)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, kSpanish, "French", "Spanish"}, nullptr));
    MainForm form(*f.bench);
    f.loadWith({{101, {{2, "Open %1 file"}, {kSpanish, "Abrir el archvo %1 con &Guardar"}}}});
    form.show();
    f.table().setActiveCell(1, EditedColumn);
    form.messagePane()->refreshNow();
    QPlainTextEdit *editor = form.messagePane()->editor();
    ASSERT_EQ(editor->toPlainText(), "Abrir el archvo %1 con &Guardar");
    EXPECT_EQ(underlined(editor), (std::vector<std::pair<int, int>> {{9, 6}})); // "archvo" only

    // The menu at the word offers the dictionary's words first, then the word list.
    QMenu menu;
    menu.addAction("Select All");
    std::vector<std::pair<std::pair<qsizetype, qsizetype>, QString>> replaced;
    const auto replace = [&](qsizetype start, qsizetype length, const QString &word) { replaced.push_back({{start, length}, word}); };
    EXPECT_FALSE(addSpellingActions(&menu, *f.bench, kSpanish, editor->toPlainText(), 2, true, replace)); // on "Abrir"
    ASSERT_TRUE(addSpellingActions(&menu, *f.bench, kSpanish, editor->toPlainText(), 11, true, replace));
    const QStringList shown = texts(menu);
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.mid(shown.size() - 3), QStringList({"Add to the word list", "--", "Select All"}));
    ASSERT_TRUE(shown.contains("archivo")) << shown.join('|').toStdString();
    menu.actions().at(static_cast<int>(shown.indexOf("archivo")))->trigger();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0], std::make_pair(std::make_pair(qsizetype {9}, qsizetype {6}), QString("archivo")));

    // Added to the word list: in the database at once, and no longer underlined.
    menu.findChild<QAction *>("AddToWordList")->trigger();
    EXPECT_EQ(f.bench->lastStatus(), "\"archvo\" added to the word list of Spanish");
    EXPECT_TRUE(f.prompts.shown.empty()) << f.prompts.texts().join('|').toStdString();
    editor->setPlainText(editor->toPlainText()); // highlighted anew
    EXPECT_TRUE(underlined(editor).empty());
    MessageDatabase db;
    WordList words;
    QString error;
    ASSERT_TRUE(db.open(f.dbPath(), MessageDatabase::Access::ReadOnly, &error) && words.read(db, &error)) << error.toStdString();
    EXPECT_EQ(words.of(kSpanish), QStringList({"archvo"}));

    // Another translator's window reads the list with its next load.
    f.bench->spelling().forget();
    EXPECT_TRUE(f.bench->spelling().misspelt("el archvo", kSpanish).empty());
    EXPECT_EQ(f.bench->spelling().misspelt("el fichro", kSpanish).size(), 1u);
}

// A database that cannot be written keeps nothing and says so once, with the file and the
// cause; a language without a dictionary underlines nothing.
TEST(SpellingWindow, AWordListThatCannotBeWrittenIsSaidOnce)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 9, "French", "Japanese"}, nullptr));
    f.loadWith({{101, {{2, "Open"}, {9, "開く"}, {kSpanish, "archvo"}}}});
    EXPECT_TRUE(f.bench->spelling().misspelt("xqzt wrdo", 9).empty());
    EXPECT_EQ(f.bench->spelling().dictionaryName(9), "");
    EXPECT_FALSE(f.bench->spelling().dictionaryName(kSpanish).isEmpty());
    // The preferences say which dictionary each language has.
    PreferencesDialog preferences(*f.bench);
    const auto dictionary = [&](const char *language) {
        return preferences.findChild<QLabel *>(QStringLiteral("Dictionary") + language)->text().toStdString();
    };
    EXPECT_EQ(dictionary("Spanish"), "hunspell es_ES");
    EXPECT_EQ(dictionary("Finnish"), "voikko fi");
    EXPECT_EQ(dictionary("English"), "hunspell en_US");
    EXPECT_EQ(dictionary("Japanese"), "none exists for this language");

    execSql(f.dbPath(), "CREATE TABLE WordList (Field INTEGER, Word TEXT NOT NULL CHECK (length(Word) > 50))");
    f.bench->spelling().choose("archvo", kSpanish);
    f.bench->dispatcher().dispatch("ID_AddToWordList");
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_TRUE(f.prompts.texts().last().startsWith("\"archvo\" could not be added to the word list of " + f.dbPath() + ": "))
        << f.prompts.texts().last().toStdString();
    EXPECT_EQ(f.bench->spelling().misspelt("archvo", kSpanish).size(), 1u);
}

// F7's checks list each message's misspelt words as a warning, checked off the window's thread
// for the whole table and at once for an edited row; an ignored one stays ignored.
TEST(SpellingWindow, TheChecksPaneListsMisspeltWords)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, kSpanish, "French", "Spanish"}, nullptr));
    f.loadWith({{101, {{2, "Open"}, {kSpanish, "Abrir el archvo"}}},
                {102, {{2, "Close"}, {kSpanish, "Cerrar"}}},
                {103, {{2, "Save"}, {kSpanish, "Guardr y guardr"}}}});
    const auto spelling = [&] {
        QStringList out;
        for (const RowFinding &f : f.bench->findings().findings()) {
            if (f.finding.check == "spelling")
                out << QStringLiteral("%1: %2").arg(f.row).arg(f.finding.detail);
        }
        return out;
    };
    f.bench->dispatcher().dispatch("ID_CheckTranslations");
    QElapsedTimer waited;
    waited.start();
    while (spelling().isEmpty() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(spelling(), QStringList({"1: archvo", "3: Guardr, guardr"}));
    EXPECT_EQ(f.bench->findings().summary(), "0 errors, 2 warnings in 3 messages");
    EXPECT_EQ(f.bench->lastStatus(), "0 errors, 2 warnings in 3 messages"); // the late findings counted

    f.table().userSetText(1, EditedColumn, "Abrir el archivo");
    f.table().userSetText(2, EditedColumn, "Cerrrar");
    EXPECT_EQ(spelling(), QStringList({"2: Cerrrar", "3: Guardr, guardr"}));
    QString error;
    ASSERT_TRUE(f.bench->findings().ignore(f.bench->findings().findings().back(), &error)) << error.toStdString();
    f.bench->dispatcher().dispatch("ID_CheckTranslations");
    waited.restart();
    while (spelling().isEmpty() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(spelling(), QStringList({"2: Cerrrar"}));
}
