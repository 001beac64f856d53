#pragma once

#include "spelling/SpellableWords.h"
#include "spelling/SpellingCheck.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lng {

class Speller;
class Workbench;

// Spelling as the window shows it while the user types: the edited language's dictionary (or
// English's, for English texts), with the team's word list read at each load, and adding a
// word to that list in the database at once.
class TableSpelling {
public:
    explicit TableSpelling(Workbench &bench);
    ~TableSpelling();

    // The misspelt words of a text of the language of `field` (the edited language's or
    // English's), in order; none when that language has no dictionary.
    std::vector<SpellableWord> misspelt(const QString &text, int field);
    QStringList suggestions(const QString &word, int field);
    // The team's word list, read with the first question after a load.
    const WordList &wordList();
    // Whether the field's language has a dictionary, and which: "hunspell es_ES".
    QString dictionaryName(int field);

    // Keeps the word in the team's word list (the database's, at once: it is not a text of the
    // table and needs no save). A failure is said once, with the database and the cause.
    bool addToWordList(const QString &word, int field);
    // The word a context menu chose for ID_AddToWordList, and its field.
    void choose(const QString &word, int field)
    {
        m_chosen = word;
        m_chosenField = field;
    }
    bool addChosenToWordList() { return !m_chosen.isEmpty() && addToWordList(m_chosen, m_chosenField); }

    // After a load: the word list may have changed, the language too.
    void forget();

private:
    struct Language;
    Language *languageOf(int field);

    Workbench &m_bench;
    std::vector<std::unique_ptr<Language>> m_languages;
    WordList m_words;
    bool m_wordsRead = false;
    QString m_chosen;
    int m_chosenField = 0;
};

} // namespace lng
