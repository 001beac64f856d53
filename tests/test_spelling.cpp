// Spelling: which words are looked at, real dictionaries through Enchant, the team's word list
// in the database, and the check `spelling` of lngtool.
#include "Fixtures.h"

#include "db/MessageDatabase.h"
#include "db/Migration.h"
#include "spelling/SpellableWords.h"
#include "spelling/Speller.h"
#include "spelling/SpellingCheck.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
QStringList wordsIn(const QString &text)
{
    QStringList out;
    for (const SpellableWord &word : spellableWords(text))
        out << word.word;
    return out;
}
} // namespace

// Placeholders, numbers, URLs, addresses, file names, markup, escapes and abbreviations are not
// prose; an accelerator's mark is not part of its word, but stays inside the word's span.
TEST(Spelling, OnlyProseWordsAreLookedAt)
{
    const struct {
        const char *text;
        QStringList words;
    } cases[] = {
        {"&File", {"File"}},
        {"Save &As...", {"Save", "As"}},
        {"%1 files in {0} of %s and %2$d, {name}", {"files", "in", "of", "and"}},
        {"See https://tesmora.example/help?x=1 or www.example.org now", {"See", "or", "now"}},
        {"Write to help@example.com", {"Write", "to"}},
        {"Open C:\\Programs\\setup.exe, \\\\server\\share or /usr/share/doc and/or ./run", {"Open", "or"}},
        {"AllLanguages.Lng is missing.", {"is", "missing"}},
        {"<b>Bold</b> &amp; plain\\nNext", {"Bold", "plain", "Next"}},
        {"OK, 3rd try with USB and 2 disks", {"try", "with", "and", "disks"}},
        {"file_name stays", {"stays"}},
        {"l'archivo d'Ana", {"l'archivo", "d'Ana"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wordsIn(QString::fromUtf8(c.text)), c.words) << c.text;
    const std::vector<SpellableWord> words = spellableWords("Open &File");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(std::pair(words[1].start, words[1].length), std::pair(qsizetype {5}, qsizetype {5})); // "&File"
}

// Debian's dictionaries find planted misspellings, in each language's own script, and offer
// the right word; a word accepted from the word list is spelt right; Japanese and Chinese
// have no dictionary and flag nothing.
TEST(Spelling, RealDictionariesFindPlantedMisspellings)
{
    const struct {
        const char *language;
        const char *text;
        QStringList wrong;
        const char *suggested; // among the suggestions for the first
    } cases[] = {
        {"Spanish", "Abrir el archvo %1 con &Guardar", {"archvo"}, "archivo"},
        {"French", "Ouvrir le fichiier {0} et &Enregistrer", {"fichiier"}, "fichier"},
        {"German", "Datei öffnen und &Speichern unter Dateii", {"Dateii"}, "Datei"},
        {"Finnish", "Avaa tiedosto ja tallenna tiedostoo", {"tiedostoo"}, "tiedosto"},
        {"Russian", "Открыть файл и сахранить", {"сахранить"}, "сохранить"},
        {"English", "Open the fiel and &Save it", {"fiel"}, "file"},
        {"Czech", "Otevřít soubor a uložitt", {"uložitt"}, "uložit"},
    };
    for (const auto &c : cases) {
        Speller speller(c.language);
        ASSERT_TRUE(speller.available()) << c.language << ": install " << Speller::packageOf(c.language).toStdString();
        EXPECT_FALSE(speller.dictionaryName().isEmpty());
        EXPECT_EQ(misspeltWords(speller, QString::fromUtf8(c.text)), c.wrong) << c.language;
        EXPECT_TRUE(speller.suggestions(c.wrong[0]).contains(QString::fromUtf8(c.suggested)))
            << c.language << ": " << speller.suggestions(c.wrong[0]).join(',').toStdString();
        speller.accept(c.wrong[0]);
        EXPECT_TRUE(misspeltWords(speller, QString::fromUtf8(c.text)).isEmpty()) << c.language;
    }
    EXPECT_EQ(Speller("Finnish").dictionaryName().section(' ', 0, 0), "voikko");
    for (const char *language : {"Japanese", "Chinese"}) {
        Speller none(language);
        EXPECT_FALSE(none.available());
        EXPECT_TRUE(none.isCorrect(u"xqzt"));
        EXPECT_TRUE(misspeltWords(none, "xqzt wrdo").isEmpty());
        EXPECT_EQ(Speller::packageOf(language), "");
    }
}

// The word list lives in the database, so the whole team shares it: lngtool check stops
// flagging a word once it is there, names a language it cannot check, and a migration takes
// the list along.
TEST(Spelling, TheCheckUsesTheSharedWordListAndNamesUncheckedLanguages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {{2, "Open %1"}, {12, "Abrir Tesmora %1"}, {9, "開く"}}},
                          {102, {{2, "Save the file"}, {12, "Guardar el archvo archvo y el fichro"}}},
                          {103, {{2, "Close"}, {12, "Cerrar"}}}});
    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "Japanese", "--checks", "spelling", "--folder", dir.path()}, &out), 0);
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    lines.sort(); // findings and counts come on two outputs
    EXPECT_EQ(lines, QStringList({"Japanese: 0 error(s), 0 warning(s) in 1 translated messages",
                                  "Japanese: not checked for spelling: no spelling dictionary exists for it",
                                  "Spanish\t101\tspelling\twarning\tTesmora", "Spanish\t102\tspelling\twarning\tarchvo, fichro",
                                  "Spanish: 0 error(s), 2 warning(s) in 3 translated messages"}))
        << out.toStdString();

    {
        MessageDatabase db;
        QString error;
        ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.begin(&error)
                    && db.addToWordList(12, {"Tesmora", "fichro"}, "Ana", &error) && db.addToWordList(12, {"Tesmora"}, "Kim", &error)
                    && db.commit(&error))
            << error.toStdString();
    }
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "--checks", "spelling", "--folder", dir.path()}, &out), 0);
    EXPECT_TRUE(out.contains("Spanish\t102\tspelling\twarning\tarchvo\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("1 warning(s)")) << out.toStdString();

    // Not run unless named: today's checks stay as they were; "all" adds it.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "--folder", dir.path()}, &out), 0);
    EXPECT_FALSE(out.contains("spelling")) << out.toStdString();
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "--checks", "all", "--folder", dir.path()}, &out), 0);
    EXPECT_TRUE(out.contains("Spanish\t102\tspelling\twarning\tarchvo")) << out.toStdString();
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "--checks", "speling", "--folder", dir.path()}, &out), 2);
    EXPECT_TRUE(out.contains("unknown check \"speling\"; the checks are: placeholders,")) << out.toStdString();

    MigrationReport report;
    QString error;
    ASSERT_TRUE(migrateDatabase(path, dir.filePath("to.Lng"), &report, &error)) << error.toStdString();
    EXPECT_EQ(report.words, 2);
    MessageDatabase copy;
    WordList words;
    ASSERT_TRUE(copy.open(dir.filePath("to.Lng"), MessageDatabase::Access::ReadOnly, &error) && words.read(copy, &error)) << error.toStdString();
    EXPECT_EQ(words.of(12), QStringList({"Tesmora", "fichro"}));
    EXPECT_TRUE(words.of(7).isEmpty());
}
