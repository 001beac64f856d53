/*
 * Finds glossary terms in English text, merges imported entries, and checks translations for
 * agreed words. termKey reduces each word to a key without letter case, '&', or a simple English
 * plural or possessive. setEntries indexes each entry under the key of its term's first word, and
 * termsIn matches a text's key sequence against those lists at every word. termsIn returns
 * pointers into m_entries, which hold only until the entries are set again; merge works on a copy
 * and leaves the glossary unchanged.
 */
#include "Glossary.h"

#include "core/Words.h"
#include "db/MessageDatabase.h"

#include <algorithm>
#include <map>

namespace lng {

namespace {
// Gives the term's words as termKey reduces them; a term with no words gives an empty list.
QStringList keysOf(const QString &text)
{
    QStringList keys;
    for (const WordSpan &word : wordsOf(text))
        keys << termKey(QStringView(text).mid(word.start, word.length));
    return keys;
}

// Unlike keysOf, only '&' and letter case are set aside; sameWordOrEnding handles endings instead,
// so translations are not reduced by English plural rules.
QStringList plainWords(const QString &text)
{
    QStringList words;
    for (const WordSpan &word : wordsOf(text))
        words << text.mid(word.start, word.length).remove(QLatin1Char('&')).toLower();
    return words;
}

// Example: "fichier" matches "fichiers" and "datei" matches "dateien", but "file" does not match
// "filename" (4 extra letters). "tab" has 3 letters and must be exact, so "tabs" fails.
bool sameWordOrEnding(const QString &word, const QString &termWord)
{
    if (termWord.size() <= 3)
        return word == termWord;
    return word.startsWith(termWord) && word.size() - termWord.size() <= 3;
}
} // namespace

QString termKey(QStringView word)
{
    QString key = word.toString().remove(QLatin1Char('&')).toLower();
    // The possessive is cut before the plural tests: "file's" becomes "file", and "class's"
    // becomes "class", which then keeps its "ss".
    if (key.endsWith(QLatin1String("'s")) || key.endsWith(QStringLiteral("\u2019s")))
        key.chop(2);
    const auto ends = [&](const char *ending) { return key.endsWith(QLatin1String(ending)); };
    // Examples: "Libraries" gives "library", "Boxes" gives "box", and "Files" gives "file".
    // "class", "status" and "analysis" keep their s. "ties" (4 letters) misses the "ies" rule and
    // becomes "tie", and 3-letter words such as "its" are never cut.
    if (key.size() > 4 && ends("ies"))
        key = key.chopped(3) + QLatin1Char('y');
    else if (key.size() > 4 && (ends("sses") || ends("xes") || ends("zes") || ends("ches") || ends("shes")))
        key.chop(2);
    else if (key.size() > 3 && ends("s") && !ends("ss") && !ends("us") && !ends("is"))
        key.chop(1);
    return key;
}

bool Glossary::read(const MessageDatabase &db, QString *error)
{
    std::vector<GlossaryEntry> entries;
    // On failure the current entries stay as they were.
    if (!db.readGlossary(&entries, error))
        return false;
    setEntries(std::move(entries));
    return true;
}

void Glossary::setEntries(std::vector<GlossaryEntry> entries)
{
    m_entries = std::move(entries);
    m_byFirstWord.clear();
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        QStringList keys = keysOf(m_entries[e].term);
        // An entry whose term has no words stays in m_entries but is never indexed, so termsIn
        // never finds it.
        if (keys.isEmpty())
            continue;
        m_byFirstWord[keys.front()].push_back({e, std::move(keys)});
    }
    // The longest terms first: "file name" before "file".
    for (auto &[key, terms] : m_byFirstWord)
        std::stable_sort(terms.begin(), terms.end(), [](const Term &a, const Term &b) { return a.keys.size() > b.keys.size(); });
}

std::vector<Glossary::Found> Glossary::termsIn(const QString &english) const
{
    std::vector<Found> found;
    if (m_byFirstWord.empty())
        return found;
    const std::vector<WordSpan> words = lng::wordsOf(english);
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(words.size()));
    for (const WordSpan &word : words)
        keys << termKey(QStringView(english).mid(word.start, word.length));
    for (qsizetype w = 0; w < keys.size(); ++w) {
        const auto candidates = m_byFirstWord.find(keys[w]);
        if (candidates == m_byFirstWord.end())
            continue;
        for (const Term &term : candidates->second) {
            // The term must fit in the remaining words and equal them key by key. Every match is
            // kept, so "file name" and "file" both come back at one start, and "name" is found
            // again at its own word.
            if (w + term.keys.size() > keys.size() || !std::equal(term.keys.begin(), term.keys.end(), keys.begin() + w))
                continue;
            const WordSpan &last = words[static_cast<std::size_t>(w + term.keys.size() - 1)];
            const qsizetype start = words[static_cast<std::size_t>(w)].start;
            // The span runs from the first word's start to the last word's end, including whatever
            // lies between the words.
            found.push_back({&m_entries[term.entry], start, last.start + last.length - start});
        }
    }
    return found;
}

QStringList Glossary::wordsOf(int field) const
{
    QStringList words;
    for (const GlossaryEntry &entry : m_entries) {
        QString text;
        // A do-not-translate term counts for every field, even when forbidden. Otherwise a
        // forbidden entry adds nothing.
        if (entry.doNotTranslate)
            text = entry.term;
        else if (const auto translation = entry.translations.find(field); translation != entry.translations.end() && !entry.forbidden)
            text = translation->second;
        for (const WordSpan &word : lng::wordsOf(text)) {
            // Letter case is kept, so one word written in two cases is listed twice.
            const QString w = text.mid(word.start, word.length).remove(QLatin1Char('&'));
            if (!words.contains(w))
                words << w;
        }
    }
    return words;
}

Glossary::Merged Glossary::merge(const std::vector<GlossaryEntry> &imported) const
{
    Merged merged;
    std::vector<GlossaryEntry> result = m_entries;
    std::vector<bool> changed(result.size(), false);
    // The entries of a term, agreed or forbidden; what an import adds is found by the next.
    std::map<std::pair<QString, bool>, std::vector<std::size_t>> byTerm;
    for (std::size_t e = 0; e < result.size(); ++e)
        byTerm[{result[e].term.toLower(), result[e].forbidden}].push_back(e);
    for (const GlossaryEntry &entry : imported) {
        // Lower-casing lets "File" and "file" meet, and the flag keeps agreed and forbidden
        // entries in separate lists.
        std::vector<std::size_t> &same = byTerm[{entry.term.toLower(), entry.forbidden}];
        // A term has one agreed entry, which an import updates; forbidden translations add up,
        // each set of them an entry of its own.
        const auto match = std::find_if(same.begin(), same.end(),
                                        [&](std::size_t e) { return !entry.forbidden || result[e].translations == entry.translations; });
        if (match == same.end()) {
            same.push_back(result.size());
            result.push_back(entry);
            // An id of 0 keeps this entry out of the updated count when a later import in the same
            // batch changes it.
            result.back().id = 0;
            changed.push_back(true);
            ++merged.added;
            continue;
        }
        GlossaryEntry &stored = result[*match];
        GlossaryEntry updated = stored;
        // Imported translations replace only their own fields. An empty note keeps the stored one,
        // while doNotTranslate always takes the imported value.
        for (const auto &[field, text] : entry.translations)
            updated.translations[field] = text;
        if (!entry.note.isEmpty())
            updated.note = entry.note;
        updated.doNotTranslate = entry.doNotTranslate;
        if (updated == stored)
            continue;
        // A stored entry is counted once, the first time it changes: two imports changing it give
        // updated = 1. Entries added in this batch count only under added.
        merged.updated += stored.id != 0 && !changed[*match];
        stored = std::move(updated);
        changed[*match] = true;
    }
    for (std::size_t e = 0; e < result.size(); ++e) {
        // toWrite holds the changed stored entries in stored order, followed by the added ones in
        // import order.
        if (changed[e])
            merged.toWrite.push_back(std::move(result[e]));
    }
    return merged;
}

bool holdsTranslation(const QString &translation, const QString &term)
{
    const QStringList wanted = plainWords(term);
    // A term with no words is held by any translation.
    if (wanted.isEmpty())
        return true;
    const QStringList words = plainWords(translation);
    // Each window of wanted.size() words is compared; term "Datei öffnen" is held by "Dateien
    // öffnen" at w = 0.
    for (qsizetype w = 0; w + wanted.size() <= words.size(); ++w) {
        bool all = true;
        for (qsizetype t = 0; t < wanted.size() && all; ++t)
            all = sameWordOrEnding(words[w + t], wanted[t]);
        if (all)
            return true;
    }
    return false;
}

} // namespace lng
