/*
 * Checks table texts for spelling, one language per field. misspelt, suggestions and
 * dictionaryName all go through languageOf. languageOf builds a Language the first time a field
 * and its catalogue name are asked for, teaches it the team's word list and the glossary's terms,
 * and keeps it until forget. The word list is read once, through the workbench's read-only
 * connection, on the first question after a load. addToWordList writes the word in its own
 * database transaction, and only after the commit does it update the list in memory, the speller
 * and the cached answers.
 */
#include "TableSpelling.h"

#include "TableGlossary.h"
#include "Workbench.h"
#include "db/MessageDatabase.h"
#include "spelling/Speller.h"

namespace lng {

// One language's dictionary and what it answered: a text is checked again at each keystroke,
// its words mostly the same.
struct TableSpelling::Language {
    int field = 0;
    QString name;
    Speller speller;
    QHash<QString, bool> known;

    Language(int f, const QString &n) : field(f), name(n), speller(n) {}
    bool isCorrect(const QString &word)
    {
        // A cached answer, whether true or false, spares a call to the speller.
        const auto found = known.constFind(word);
        if (found != known.constEnd())
            return *found;
        const bool correct = speller.isCorrect(word);
        // Past 100,000 entries the whole cache is dropped to bound memory, and it fills again from
        // this word on.
        if (known.size() > 100'000)
            known.clear();
        known.insert(word, correct);
        return correct;
    }
};

TableSpelling::TableSpelling(Workbench &bench) : m_bench(bench) {}

TableSpelling::~TableSpelling() = default;

const WordList &TableSpelling::wordList()
{
    if (!m_wordsRead) {
        // Read through the window's reading connection, once a load: without it, no word is
        // accepted until the next load.
        QString error;
        MessageDatabase *db = m_bench.readingDatabase(&error);
        // A failed open or read leaves an empty list. m_wordsRead is still set, so nothing is
        // retried until forget.
        if (!db || !m_words.read(*db, &error))
            m_words = {};
        m_wordsRead = true;
    }
    return m_words;
}

TableSpelling::Language *TableSpelling::languageOf(int field)
{
    const QString name = m_bench.state().catalogue.nameOf(field);
    if (name.isEmpty())
        return nullptr;
    // Makes sure m_words has been read before a new Language is taught from it below.
    wordList();
    for (const std::unique_ptr<Language> &language : m_languages) {
        // Both field and name must match. If the catalogue renames a field's language, a new
        // Language is built, and the old one stays in the vector until forget.
        if (language->field == field && language->name == name)
            return language.get();
    }
    auto language = std::make_unique<Language>(field, name);
    m_words.teach(language->speller, field);
    // The glossary's terms are the product's words.
    for (const QString &word : m_bench.glossary().glossary().wordsOf(field))
        language->speller.accept(word);
    m_languages.push_back(std::move(language));
    return m_languages.back().get();
}

std::vector<SpellableWord> TableSpelling::misspelt(const QString &text, int field)
{
    std::vector<SpellableWord> wrong;
    Language *language = languageOf(field);
    // An empty answer covers both a field with no language name and a language with no dictionary.
    if (!language || !language->speller.available())
        return wrong;
    for (SpellableWord &word : spellableWords(text)) {
        if (!language->isCorrect(word.word))
            wrong.push_back(std::move(word));
    }
    return wrong;
}

QStringList TableSpelling::suggestions(const QString &word, int field)
{
    Language *language = languageOf(field);
    return language ? language->speller.suggestions(word) : QStringList();
}

QString TableSpelling::dictionaryName(int field)
{
    Language *language = languageOf(field);
    return language ? language->speller.dictionaryName() : QString();
}

bool TableSpelling::addToWordList(const QString &word, int field)
{
    // A separate connection is opened here, because the shared reading connection is opened
    // ReadOnly.
    MessageDatabase db;
    QString error;
    if (!m_bench.openDatabase(db, &error) || !db.isWritable(&error) || !db.begin(&error)
        || !db.addToWordList(field, {word}, m_bench.author(), &error) || !db.commit(&error)) {
        // Any failing step, from open to commit, ends here. The message carries the database path
        // and the error that step set.
        db.rollback();
        m_bench.prompts().message(QStringLiteral("\"%1\" could not be added to the word list of %2: %3")
                                      .arg(word, m_bench.databasePath(), error),
                                  Buttons::Ok, Icon::Exclamation, AppTitle);
        return false;
    }
    // Memory changes only after a successful commit, so a failure leaves the list as the database
    // has it.
    m_words.add(field, word);
    if (Language *language = languageOf(field)) {
        language->speller.accept(word);
        // Overwrites a cached false, so the word stops being flagged at the next check.
        language->known.insert(word, true);
    }
    m_bench.status(QStringLiteral("\"%1\" added to the word list of %2").arg(word, m_bench.state().catalogue.nameOf(field)));
    return true;
}

void TableSpelling::forget()
{
    // Dropping the languages also drops their answer caches. m_wordsRead set to false makes the
    // next question read the list again.
    m_languages.clear();
    m_words = {};
    m_wordsRead = false;
}

} // namespace lng
