// The product's glossary: where its terms stand in English, the check `terminology`, its files
// (TBX read by translate-toolkit, CSV) and lngtool glossary.
#include "Fixtures.h"

#include "checks/TerminologyCheck.h"
#include "core/SharedState.h"
#include "db/MessageDatabase.h"
#include "db/Migration.h"
#include "glossary/Glossary.h"
#include "glossary/GlossaryFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace lng {
// Lets GoogleTest print a GlossaryEntry in failure messages as id, term, each language number with
// its text, note and the two flags, the same field order the brace initialisers below use; it sits
// in namespace lng so argument-dependent lookup finds it.
void PrintTo(const GlossaryEntry &entry, std::ostream *out)
{
    *out << "{" << entry.id << ", " << entry.term.toStdString() << ", {";
    for (const auto &[field, text] : entry.translations)
        *out << field << ": " << text.toStdString() << "; ";
    *out << "}, " << entry.note.toStdString() << ", " << entry.doNotTranslate << ", " << entry.forbidden << "}";
}
} // namespace lng

namespace {
// Language numbers used throughout; 12 also appears below as a further language without a
// constant, and 2 holds the English in the databases.
constexpr int French = 3;
constexpr int German = 7;

// Returns a catalogue after fill(); the file reading and writing calls below are given it.
LanguageCatalogue filledCatalogue()
{
    LanguageCatalogue catalogue;
    catalogue.fill();
    return catalogue;
}

// Five entries, all with id 0. Two of them share the term "file", and the second of these marks
// the French "dossier" as forbidden. "Tesmora" has no translations and is flagged to stay as it
// is.
std::vector<GlossaryEntry> sampleEntries()
{
    return {
        {0, "file", {{French, "fichier"}, {German, "Datei"}}, "a document on disk", false, false},
        {0, "file name", {{French, "nom de fichier"}}, "", false, false},
        {0, "Tesmora", {}, "the product", true, false},
        {0, "file", {{French, "dossier"}}, "", false, true},
        {0, "query", {{French, "requête"}}, "", false, false},
    };
}

// Returns an empty string when the file cannot be opened, so a missing output shows up as a failed
// contains() check.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// Whole words, letter case, accelerator marks and plurals set aside; the longer term first.
TEST(Glossary, FindsTermsAsWholeWordsInTheirForms)
{
    Glossary glossary;
    glossary.setEntries(sampleEntries());
    // Terms are listed once per matching entry, so "file" appears twice for its two entries. The &
    // mark, plurals and the possessive still match. "File Name" yields the longer "file name"
    // before both "file" entries, and "Profile the filesystem" yields nothing because only whole
    // words count.
    const struct {
        const char *english;
        QStringList terms; // the entries' terms, in the order found
    } cases[] = {
        {"Open the file", {"file", "file"}},
        {"Open the &Files...", {"file", "file"}},
        {"The file's size", {"file", "file"}},
        {"Enter a File Name", {"file name", "file", "file"}},
        {"Two queries failed", {"query"}},
        {"Profile the filesystem", {}},
        {"Welcome to Tesmora", {"Tesmora"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        QStringList terms;
        for (const Glossary::Found &found : glossary.termsIn(c.english))
            terms << found.entry->term;
        EXPECT_EQ(terms, c.terms) << c.english;
    }
    // start and length index the English text: in "Enter a File Name" the first match starts at 8
    // and spans 9 characters, which is "File Name".
    const std::vector<Glossary::Found> found = glossary.termsIn("Enter a File Name");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(QString("Enter a File Name").mid(found[0].start, found[0].length), "File Name");
}

// Spelling leaves alone the words of a language's agreed translations and of the terms that
// stay as they are, never those of forbidden ones.
TEST(Glossary, GivesSpellingItsWords)
{
    Glossary glossary;
    glossary.setEntries(sampleEntries());
    // French gets the words of its agreed translations in entry order, with "nom de fichier" split
    // into words and the repeated "fichier" kept once. The do-not-translate "Tesmora" is included,
    // but the forbidden "dossier" is not. German has only "Datei" and "Tesmora".
    EXPECT_EQ(glossary.wordsOf(French), QStringList({"fichier", "nom", "de", "Tesmora", "requête"}));
    EXPECT_EQ(glossary.wordsOf(German), QStringList({"Datei", "Tesmora"}));
}

// The three cases of the check, and the translations that pass it.
TEST(Glossary, TerminologyCheckFindsMissingForbiddenAndChangedTerms)
{
    Glossary glossary;
    glossary.setEntries(sampleEntries());
    // Details come in the order the check reports them: for "Ouvrir le dossier" the forbidden word
    // comes before the missing agreed one. A text with both "fichier" and "dossier" reports only
    // the forbidden word. An accent added to "Tesmora" counts as a change, and an empty
    // translation is not judged.
    const struct {
        const char *english;
        const char *translation;
        QStringList details;
    } cases[] = {
        {"Open the file", "Ouvrir le fichier", {}},
        {"Open the files", "Ouvrir les fichiers", {}},
        {"Open the file", "Ouvrir le document", {"\"file\" is not translated as \"fichier\""}},
        {"Open the file", "Ouvrir le dossier", {"\"dossier\" must not be used for \"file\"", "\"file\" is not translated as \"fichier\""}},
        {"Open the file", "Ouvrir le fichier du dossier", {"\"dossier\" must not be used for \"file\""}},
        {"Welcome to Tesmora", "Bienvenue dans Tesmora", {}},
        {"Welcome to Tesmora", "Bienvenue dans Tesmorà", {"\"Tesmora\" must stay as it is"}},
        {"Enter a file name", "Entrez un nom de fichier", {}},
        {"Run a query", "", {}},
        {"Run a query", "Exécuter une requête", {}},
    };
    for (const auto &c : cases) {
        std::vector<Finding> findings;
        // Findings are appended to the empty vector; each one must name the check "terminology"
        // and be a warning.
        checkTerminology(glossary, French, {101, c.english, c.translation}, findings);
        QStringList details;
        for (const Finding &f : findings) {
            EXPECT_EQ(f.check, "terminology");
            EXPECT_EQ(f.severity, Severity::Warning);
            details << f.detail;
        }
        EXPECT_EQ(details, c.details) << c.english << " / " << c.translation;
    }
    // A language without an agreed translation of the term is not judged.
    std::vector<Finding> findings;
    // No entry has a translation of "file" for language 12, so nothing is reported even though the
    // agreed French word is absent.
    checkTerminology(glossary, 12, {101, "Open the file", "Abrir el documento"}, findings);
    EXPECT_TRUE(findings.empty());
}

// An import updates the term it has and adds the rest; a forbidden translation of its own is a
// term of its own.
TEST(Glossary, ImportMergesIntoWhatIsStored)
{
    Glossary glossary;
    std::vector<GlossaryEntry> stored = sampleEntries();
    // Ids 1 to 5 let the merge result show which stored entry it updated.
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i].id = static_cast<std::int64_t>(i) + 1;
    glossary.setEntries(stored);
    // Terms are matched without regard to letter case, so "File" updates stored entry 1. The new
    // forbidden "répertoire" and "save" are the two additions. The forbidden "dossier" that is
    // already stored and the unchanged "query" count as neither.
    const Glossary::Merged merged = glossary.merge({
        {0, "File", {{12, "archivo"}}, "", false, false},     // updates "file": Spanish added, the rest kept
        {0, "file", {{French, "dossier"}}, "", false, true},  // already there
        {0, "file", {{French, "répertoire"}}, "", false, true}, // another forbidden one
        {0, "save", {{French, "enregistrer"}}, "", false, false},
        {0, "query", {{French, "requête"}}, "", false, false}, // as it was
    });
    EXPECT_EQ(merged.added, 2);
    EXPECT_EQ(merged.updated, 1);
    // toWrite holds only what changed: the updated entry with its stored id first, then the
    // additions in import order.
    ASSERT_EQ(merged.toWrite.size(), 3u);
    EXPECT_EQ(merged.toWrite[0].id, 1);
    // The stored French and German translations and the note are kept; the import only adds
    // language 12 to them.
    EXPECT_EQ(merged.toWrite[0].translations, (std::map<int, QString> {{German, "Datei"}, {French, "fichier"}, {12, "archivo"}}));
    EXPECT_EQ(merged.toWrite[0].note, "a document on disk");
    EXPECT_EQ(merged.toWrite[1].translations.at(French), "répertoire");
    EXPECT_EQ(merged.toWrite[2].term, "save");
}

// Both formats give back what they were given; translate-toolkit reads the TBX as terms with
// their translations; bad files are refused with the file and the cause.
TEST(Glossary, FilesRoundTripAndTranslateToolkitReadsTheTbx)
{
    QTemporaryDir dir;
    const LanguageCatalogue catalogue = filledCatalogue();
    const std::vector<GlossaryEntry> entries = sampleEntries();
    // Each format must give back the sample entries exactly, including the repeated term, the
    // forbidden flag and an entry with no translations.
    for (const char *name : {"terms.tbx", "terms.csv"}) {
        const QString path = dir.filePath(name);
        QString error;
        ASSERT_TRUE(writeGlossaryFile(path, catalogue, entries, &error)) << error.toStdString();
        GlossaryFileContents read;
        ASSERT_TRUE(readGlossaryFile(path, catalogue, &read, &error)) << error.toStdString();
        EXPECT_EQ(read.entries, entries) << name;
        EXPECT_EQ(read.skippedEntries, 0);
    }

    // French only, so that the tool's one target language is French.
    const std::vector<GlossaryEntry> french {{0, "file", {{French, "fichier"}}, "a document on disk", false, false},
                                            {0, "save, all", {{French, "enregistrer, tout"}}, "", false, false}};
    QString error;
    // The commas inside "save, all" and its translation check that they survive as text through
    // the TBX, as the second msgid below shows.
    ASSERT_TRUE(writeGlossaryFile(dir.filePath("fr.tbx"), catalogue, french, &error));
    QString out;
    // tbx2po from translate-toolkit converts the TBX to a PO file; if it exits non-zero, its
    // output is printed with the failure.
    ASSERT_EQ(runProgram("tbx2po", {"--progress=none", "-i", dir.filePath("fr.tbx"), "-o", dir.filePath("fr.po")}, &out), 0) << out.toStdString();
    const QString po = readAll(dir.filePath("fr.po"));
    // The tool reads the note as the message context of the term.
    EXPECT_TRUE(po.contains("msgctxt \"a document on disk\"\nmsgid \"file\"\nmsgstr \"fichier\"")) << po.toStdString();
    EXPECT_TRUE(po.contains("msgid \"save, all\"\nmsgstr \"enregistrer, tout\"")) << po.toStdString();

    // Another program's TBX: a region in the language tag, ntig, a deprecated term, an entry
    // without English and a language we do not have.
    QFile other(dir.filePath("other.tbx"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // In this file en-US stands for English and fr-FR for French, and the term marked
    // deprecatedTerm-admn-sts is expected to come back as a forbidden translation. The catalogue
    // does not have tlh, and the second termEntry has no English.
    other.write(R"(<?xml version="1.0"?><martif type="TBX"><text><body>
<termEntry><langSet xml:lang="en-US"><ntig><termGrp><term>folder</term></termGrp></ntig></langSet>
<langSet xml:lang="fr-FR"><tig><term>dossier</term></tig><tig><term>répertoire</term>
<termNote type="administrativeStatus">deprecatedTerm-admn-sts</termNote></tig></langSet>
<langSet xml:lang="tlh"><tig><term>qach</term></tig></langSet></termEntry>
<termEntry><langSet xml:lang="fr"><tig><term>seul</term></tig></langSet></termEntry>
</body></text></martif>)");
    other.close();
    GlossaryFileContents read;
    ASSERT_TRUE(readGlossaryFile(other.fileName(), catalogue, &read, &error)) << error.toStdString();
    // Each French term becomes its own entry under the English "folder", and only the deprecated
    // one is forbidden. The entry with no English is skipped and counted, and tlh is dropped and
    // reported by name.
    EXPECT_EQ(read.entries, (std::vector<GlossaryEntry> {{0, "folder", {{French, "dossier"}}, "", false, false},
                                                         {0, "folder", {{French, "répertoire"}}, "", false, true}}));
    EXPECT_EQ(read.skippedEntries, 1);
    EXPECT_EQ(read.unknownLanguages, QStringList({"tlh"}));

    const struct {
        const char *name;
        QByteArray content;
        const char *cause;
    } bad[] = {
        {"broken.tbx", "<martif><text><body><termEntry>", "line 1: Premature end of document."},
        {"columns.csv", "English,Klingon\nfile,qach\n",
         "unknown column \"Klingon\"; the columns are English, Note, Do not translate, Forbidden and the catalogue's languages"},
        {"open.csv", "English,French\n\"file,fichier\n", "line 2: a quoted field is not closed"},
        {"none.csv", "Term,French\n", "the first line must name the columns, one of them \"English\""},
        {"terms.txt", "file", "not a glossary file; its name must end in .tbx or .csv"},
    };
    for (const auto &b : bad) {
        QFile file(dir.filePath(b.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(b.content);
        file.close();
        // read is reused from above; only the return value and the error text are checked, and the
        // error must be the path, a colon and the cause.
        EXPECT_FALSE(readGlossaryFile(file.fileName(), catalogue, &read, &error));
        EXPECT_EQ(error, file.fileName() + ": " + b.cause);
    }
}

// lngtool glossary import and export; check --checks terminology; spelling leaves the
// glossary's words alone; migrate carries the glossary.
TEST(Glossary, LngtoolImportsExportsAndChecksTerms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    // English sits under language 2. Message 101's French uses the forbidden "dossier" without
    // "fichier", and message 102 alters "Tesmora" in both French and language 12.
    createDatabase(path, {{101, {{2, "Open the file"}, {French, "Ouvrir le dossier"}, {12, "Abrir Tesmora"}}},
                          {102, {{2, "Welcome to Tesmora"}, {French, "Bienvenue dans Tesmorà"}, {12, "Bienvenido a Tesmorá"}}}});
    QFile csv(dir.filePath("terms.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // An empty cell leaves a flag off and "yes" sets it; "folder" has no translation yet still
    // counts, so four terms are added.
    csv.write("English,Note,Do not translate,Forbidden,French\nfile,,,,fichier\nTesmora,,yes,,\nfile,,,yes,dossier\nfolder,,,,\n");
    csv.close();
    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"glossary", "import", csv.fileName(), "--folder", dir.path(), "--author", "Ana"}, &out), 0);
    EXPECT_EQ(out, csv.fileName() + ": 4 term(s) added, 0 updated, 0 as they were\n");
    // Importing the same file again changes nothing: all four are reported as they were.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"glossary", "import", csv.fileName(), "--folder", dir.path()}, &out), 0);
    EXPECT_EQ(out, csv.fileName() + ": 0 term(s) added, 0 updated, 4 as they were\n");

    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "French", "--checks", "terminology", "--folder", dir.path()}, &out), 0);
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // Lines are sorted before comparing, so the order in which findings are printed does not
    // matter.
    lines.sort();
    EXPECT_EQ(lines, QStringList({"French\t101\tterminology\twarning\t\"dossier\" must not be used for \"file\"",
                                  "French\t101\tterminology\twarning\t\"file\" is not translated as \"fichier\"",
                                  "French\t102\tterminology\twarning\t\"Tesmora\" must stay as it is",
                                  "French: 0 error(s), 3 warning(s) in 2 translated messages"}))
        << out.toStdString();
    // "Tesmora" is a term that stays as it is: spelling takes it as a word of every language.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "--checks", "spelling", "--folder", dir.path()}, &out), 0);
    // Language 12 has no glossary translations, yet the altered "Tesmorá" in message 102 is
    // reported while message 101's "Tesmora" passes.
    EXPECT_TRUE(out.contains("Spanish\t102\tspelling\twarning\tTesmorá\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("\t101\t")) << out.toStdString();

    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"glossary", "export", dir.filePath("out.tbx"), "--folder", dir.path()}, &out), 0);
    EXPECT_EQ(out, "4 glossary term(s) written to " + dir.filePath("out.tbx") + "\n");
    // A target folder that does not exist gives exit code 1 and an error naming the path; an
    // import without a file gives exit code 2.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"glossary", "export", dir.filePath("nowhere/out.tbx"), "--folder", dir.path()}, &out), 1);
    EXPECT_TRUE(out.startsWith("lngtool: " + dir.filePath("nowhere/out.tbx") + ": ")) << out.toStdString();
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"glossary", "import", "--folder", dir.path()}, &out), 2);

    // Migration must carry all four terms, compared entry by entry after reading both databases
    // back read-only.
    MigrationReport report;
    QString error;
    ASSERT_TRUE(migrateDatabase(path, dir.filePath("to.Lng"), &report, &error)) << error.toStdString();
    EXPECT_EQ(report.glossaryTerms, 4);
    MessageDatabase from, to;
    std::vector<GlossaryEntry> before, after;
    ASSERT_TRUE(from.open(path, MessageDatabase::Access::ReadOnly, &error) && from.readGlossary(&before, &error)
                && to.open(dir.filePath("to.Lng"), MessageDatabase::Access::ReadOnly, &error) && to.readGlossary(&after, &error));
    EXPECT_EQ(after, before);
}
