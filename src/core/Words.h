#pragma once

#include <QString>

#include <vector>

namespace lng {

// A word of a text: where it starts and how many UTF-16 units it spans.
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The words of a text as Unicode's word boundaries divide it: runs holding a letter or a
// digit, so spaces, punctuation and placeholder marks are not words ("%1" is one, "&File"
// is one: the accelerator's mark ends no word).
std::vector<WordSpan> wordsOf(const QString &text);
qsizetype countWords(const QString &text);

// The words of `after` that are not in `before` at the same place of the sequence of words
// (the longest common run of words stays unmarked): what an edit changed.
std::vector<WordSpan> changedWords(const QString &before, const QString &after);

} // namespace lng
