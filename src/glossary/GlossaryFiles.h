#pragma once

#include "db/MessageStore.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lng {

struct LanguageCatalogue;

// What a glossary file held: its entries, and how many it had that could not be taken (an
// entry without an English term, a language the catalogue lacks).
struct GlossaryFileContents {
    std::vector<GlossaryEntry> entries;
    int skippedEntries = 0;
    QStringList unknownLanguages;
};

// Glossary files: TBX (TBX-Basic, as translate-toolkit and Lokalize read it) and CSV (a column
// "English", then "Note", "Do not translate", "Forbidden" and one per language, by its
// catalogue name), told apart by the name's ending. Errors name the file and the cause.
bool readGlossaryFile(const QString &path, const LanguageCatalogue &catalogue, GlossaryFileContents *contents, QString *error);
bool writeGlossaryFile(const QString &path, const LanguageCatalogue &catalogue, const std::vector<GlossaryEntry> &entries,
                       QString *error);

} // namespace lng
