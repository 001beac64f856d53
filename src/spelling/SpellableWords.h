#pragma once

#include <QString>

#include <vector>

namespace lng {

// A word of a text that spelling looks at: where it stands (its accelerator mark included)
// and the word as the dictionary reads it (without the mark: "&File" is "File").
struct SpellableWord {
    qsizetype start = 0;
    qsizetype length = 0;
    QString word;
};

// The words of a message text worth a dictionary's time: not placeholders (%1, %s, {0}),
// numbers or words holding a digit, URLs, e-mail addresses, file names and paths, markup,
// escapes (\n), or abbreviations in capitals (OK, URL).
std::vector<SpellableWord> spellableWords(const QString &text);

} // namespace lng
