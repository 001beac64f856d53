#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace lng {

// A language's spelling dictionary, through Enchant (Hunspell's dictionaries, Voikko's for
// Finnish). One object serves one thread at a time: each thread that checks makes its own.
class Speller {
public:
    // The dictionary of a language of the catalogue ("Spanish"); one that none is installed for
    // (or that has none, as Japanese and Chinese) gives an object that is not available().
    explicit Speller(const QString &language);
    ~Speller();
    Speller(const Speller &) = delete;
    Speller &operator=(const Speller &) = delete;

    bool available() const;
    const QString &language() const;
    // Which dictionary is used: "hunspell es_ES", "voikko fi"; empty when none.
    QString dictionaryName() const;
    // The Debian package that brings the language's dictionary, for a message that it is
    // missing ("hunspell-es"); empty for a language that has none.
    static QString packageOf(const QString &language);
    // What spelling has for a language without loading its dictionary, as the Preferences show
    // it: "hunspell es_ES", "none installed (hunspell-da)", "none exists for this language".
    static QString describe(const QString &language);

    // Whether the word is spelt right; a word without a dictionary always is.
    bool isCorrect(QStringView word) const;
    QStringList suggestions(QStringView word) const;
    // Accepts the word from now on, for this object only (the shared word list is kept in
    // the database).
    void accept(QStringView word);

private:
    struct Enchant;
    std::unique_ptr<Enchant> m_enchant;
};

} // namespace lng
