#pragma once

#include "db/MessageStore.h"

#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace lng {

class MessageDatabase;

// A word as the glossary compares them: letter case, an accelerator mark and an English
// plural or possessive ending set aside ("&Files" and "file's" are "file").
QString termKey(QStringView word);

// The product's glossary as the programs use it: its entries, and where its terms stand in a
// text.
class Glossary {
public:
    bool read(const MessageDatabase &db, QString *error);
    void setEntries(std::vector<GlossaryEntry> entries);
    const std::vector<GlossaryEntry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    // An entry whose English term stands in a text, and where (the words it spans).
    struct Found {
        const GlossaryEntry *entry = nullptr;
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // Every entry whose term stands in the English text as whole words (letter case and simple
    // plurals set aside), in the order they stand, the longest term first where two start at
    // the same word.
    std::vector<Found> termsIn(const QString &english) const;

    // The words of the field's agreed translations and of the terms that stay as they are:
    // what spelling accepts.
    QStringList wordsOf(int field) const;

    // What an import brings, merged into the entries stored: an entry of the same term (and
    // the same forbidden flag) takes the imported translations, note and flags; any other is
    // new. Only the entries that change are returned, for writing.
    struct Merged {
        std::vector<GlossaryEntry> toWrite;
        int added = 0;
        int updated = 0;
    };
    Merged merge(const std::vector<GlossaryEntry> &imported) const;

private:
    struct Term {
        std::size_t entry;
        QStringList keys; // the term's words, as termKey() gives them
    };
    std::vector<GlossaryEntry> m_entries;
    std::unordered_map<QString, std::vector<Term>> m_byFirstWord;
};

// Whether a translation holds an agreed translation's words in a row: letter case aside, each
// word of the term may take an ending of up to three letters ("fichier" in "fichiers",
// "Datei" in "Dateien"); a word of three letters or fewer must stand as it is.
bool holdsTranslation(const QString &translation, const QString &term);

} // namespace lng
