/*
 * Fills the language catalogue from a fixed table and answers lookups between language names and
 * field ordinals, and picks the password prompt for the languages that are guarded. fill must run
 * before any lookup, because until then every slot is empty and every lookup misses. The edit and
 * record prompt functions share one set of guarded names and differ only in which prompt they
 * return.
 */
#include "SharedState.h"

#include <QStringList>

namespace lng {

namespace {
// One row of the fixed table: a display name and the field ordinal it stands for.
struct CatalogueEntry {
    const char *name;
    std::int16_t field;
};

// The table order is the slot order, so names() lists the languages in this order. The ordinals do
// not follow it: "French" takes field 3 but sits fifth, and "[Comments]" is field 1 in the last
// slot.
constexpr CatalogueEntry kCatalogue[] = {
    {"English", 2},    {"Danish", 4},     {"Dutch", 5},    {"Finnish", 6},     {"French", 3},
    {"German", 7},     {"Italian", 8},    {"Japanese", 9}, {"Norwegian", 10},  {"Portuguese", 11},
    {"Spanish", 12},   {"Swedish", 13},   {"Catalan", 14}, {"Chinese", 15},    {"Italian", 16},
    {"Russian", 17},   {"Czech", 18},     {"Slovak", 19},  {"[Comments]", 1},
};
// fill copies exactly this many rows into the 31-slot arrays, so the table must not grow past
// SlotCount.
static_assert(std::size(kCatalogue) == 19);
} // namespace

void LanguageCatalogue::fill()
{
    // Slots 0 to 18 get a name and ordinal. Slots 19 to 30 keep an empty name and the zero ordinal
    // from value-initialisation.
    for (std::size_t slot = 0; slot < std::size(kCatalogue); ++slot) {
        LanguageNames[slot] = QString::fromLatin1(kCatalogue[slot].name);
        LanguageFieldIndex[slot] = kCatalogue[slot].field;
    }
}

std::optional<std::int16_t> LanguageCatalogue::fieldOf(const QString &name) const
{
    // Without this check an empty name would equal the first unfilled slot (slot 19) and return
    // its ordinal 0 as if it were a language.
    if (name.isEmpty())
        return std::nullopt; // empty slots name no language
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (LanguageNames[slot] == name)
            return LanguageFieldIndex[slot];
    }
    return std::nullopt;
}

QString LanguageCatalogue::nameOf(int field) const
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (LanguageFieldIndex[slot] == field && !LanguageNames[slot].isEmpty())
            return LanguageNames[slot];
    }
    return {};
}

QStringList LanguageCatalogue::names() const
{
    QStringList result;
    for (const QString &name : LanguageNames) {
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

bool isPasswordCorrect(const QString &entry)
{
    // The comparison is exact and case-sensitive, with no trimming: an entry with a trailing space
    // is refused.
    return entry == QLatin1String(EditLockPassword);
}

const PasswordPrompt *editPromptFor(const QString &languageName)
{
    // Matching is case-sensitive on the catalogue's spelling. Only these three names return a
    // prompt; every other language, or an empty name, gets nullptr.
    if (languageName == QLatin1String("[Comments]"))
        return &passwordPrompts::EditComments;
    if (languageName == QLatin1String("French"))
        return &passwordPrompts::EditFrench;
    if (languageName == QLatin1String("English"))
        return &passwordPrompts::EditEnglish;
    return nullptr;
}

const PasswordPrompt *recordPromptFor(const QString &languageName)
{
    // The same three names as editPromptFor, mapped to the recording prompts instead.
    if (languageName == QLatin1String("[Comments]"))
        return &passwordPrompts::RecordComments;
    if (languageName == QLatin1String("French"))
        return &passwordPrompts::RecordFrench;
    if (languageName == QLatin1String("English"))
        return &passwordPrompts::RecordEnglish;
    return nullptr;
}

} // namespace lng
