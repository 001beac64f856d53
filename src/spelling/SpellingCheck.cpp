/*
 * Keeps the team's accepted words per field as the database returns them, teaches them to a
 * Speller, and lists the unknown words of a text using the spellableWords filter.
 */
#include "SpellingCheck.h"

#include "SpellableWords.h"
#include "Speller.h"
#include "db/MessageDatabase.h"

namespace lng {

bool WordList::read(const MessageDatabase &db, QString *error)
{
    m_words.clear();
    // Clearing first means a second read replaces the lists rather than adding to them.
    return db.readWordList([this](int field, const QString &word) { m_words[field] << word; }, error);
}

const QStringList &WordList::of(int field) const
{
    // A static empty list lets an unknown field be returned by reference.
    static const QStringList none;
    const auto found = m_words.find(field);
    return found == m_words.end() ? none : found->second;
}

void WordList::teach(Speller &speller, int field) const
{
    for (const QString &word : of(field))
        speller.accept(word);
}

void WordList::add(int field, const QString &word)
{
    // The contains check keeps each word once per field, at the cost of a linear scan.
    if (!m_words[field].contains(word))
        m_words[field] << word;
}

QStringList misspeltWords(const Speller &speller, const QString &text)
{
    QStringList out;
    for (const SpellableWord &word : spellableWords(text)) {
        // Checking out first means a repeated word costs no second dictionary lookup.
        if (!out.contains(word.word) && !speller.isCorrect(word.word))
            out << word.word;
    }
    return out;
}

} // namespace lng
