#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace lng {

class MessageDatabase;
class Speller;

// The words the team accepted as spelt right, per field (language), as the database keeps them.
class WordList {
public:
    bool read(const MessageDatabase &db, QString *error);
    const QStringList &of(int field) const;
    // Makes the speller accept the field's words.
    void teach(Speller &speller, int field) const;
    void add(int field, const QString &word);

private:
    std::map<int, QStringList> m_words;
};

// The words of a text the speller does not know, each once, in the order they come.
QStringList misspeltWords(const Speller &speller, const QString &text);

} // namespace lng
