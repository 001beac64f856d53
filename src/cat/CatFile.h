#pragma once

#include <QIODevice>
#include <QString>

#include <optional>

#include <cstdint>
#include <vector>

namespace lng {

// One message as the translators' tools see it.
struct CatEntry {
    std::int64_t number = 0;
    QString english;
    QString target;
    QString comment;
    bool fuzzy = false; // PO: marked fuzzy
    // Why the file marks the translation unfinished (XLIFF: a state such as
    // "needs-review-translation", or translate="no"); empty for a finished one.
    QString unfinished {};
    int line = 0; // where the entry starts in the file
    // Why the entry cannot be taken as it stands (inline codes a plain text cannot keep,
    // plural forms); empty when it can.
    QString unusable {};
    // Written only: the translation was reviewed, or its English changed since it was made
    // (then `fuzzy` is set too, with the English it was made for when that differs).
    bool reviewed = false;
    std::optional<QString> previousEnglish {};
};

// A file for translators' tools: the language it is in and its messages.
struct CatFile {
    QString targetLanguage; // a language code: "es", "zh-CN"
    std::vector<CatEntry> entries;
};

enum class CatFormat { Xliff, Po };

// The formats' files are refused above this size.
inline constexpr qint64 LargestCatFile = 100 * 1024 * 1024;
// XML elements nested deeper than this are refused (no text of ours needs more than a few).
inline constexpr int DeepestXmlNesting = 64;

// A text as our XLIFF carries it: the characters XML 1.0 cannot hold at all become spaces
// (as a save would make them). What an import compares a file's English with.
QString xliffText(const QString &text);

// The language code of a catalogue language (XLIFF's target-language), empty for none.
QString languageCode(const QString &language);
// The format a file name's extension names (.xlf, .xliff, .po); false for another.
bool catFormatOf(const QString &fileName, CatFormat *format);

// XLIFF 1.2, written and read with Qt's XML stream classes (no external entities resolved).
// Written to a device that is open for writing, or to a file it replaces in one step.
bool writeXliff(QIODevice &device, const CatFile &file, QString *error);
bool writeXliff(const QString &path, const CatFile &file, QString *error);
bool readXliff(const QString &path, CatFile *file, QString *error);
// gettext PO, written and read with GNU gettext's own PO library.
bool writePo(QIODevice &device, const CatFile &file, QString *error);
bool writePo(const QString &path, const CatFile &file, QString *error);
bool readPo(const QString &path, CatFile *file, QString *error);

bool writeCatFile(QIODevice &device, CatFormat format, const CatFile &file, QString *error);
bool writeCatFile(const QString &path, CatFormat format, const CatFile &file, QString *error);
bool readCatFile(const QString &path, CatFormat format, CatFile *file, QString *error);

} // namespace lng
