// Words as the report counts them and the history marks them.
#include "core/Words.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lng;

namespace {
// Turns each span back into the stretch of text it covers, so a case can compare what was found
// with a plain list of strings. A span's start and length must index into the text passed here,
// and an empty span list gives an empty list.
QStringList listed(const QString &text, const std::vector<WordSpan> &spans)
{
    QStringList words;
    for (const WordSpan &span : spans)
        words << text.mid(span.start, span.length);
    return words;
}
} // namespace

TEST(Words, AreRunsOfLettersOrDigitsWithTheirMarks)
{
    // Each case pairs a text with the words it should yield. Texts of only spaces or punctuation
    // yield none, and in "Save && close" the doubled ampersand counts as no word at all.
    for (const auto &[text, words] : std::vector<std::pair<QString, QStringList>> {
             {"", {}},
             {"  ...  ", {}},
             {"Open the file", {"Open", "the", "file"}},
             {"&File", {"&File"}},               // the accelerator's mark stays in its word
             {"Save && close", {"Save", "close"}}, // a doubled mark is an ampersand
             {"Copied %1 of %2 files.", {"Copied", "%1", "of", "%2", "files"}},
             {"Don't stop", {"Don't", "stop"}},
             {"Größe: 12,5 MB", {"Größe", "12,5", "MB"}},
             {"l'été", {"l'été"}}}) {
        EXPECT_EQ(listed(text, wordsOf(text)), words) << text.toStdString();
        // countWords must give the same number as the spans wordsOf finds, so the count and the
        // marked words agree.
        EXPECT_EQ(countWords(text), words.size());
    }
}

TEST(Words, ChangedAreThoseOutsideTheLongestCommonRun)
{
    // Changed words are read from the after text only, so a text emptied out has none. In "Save
    // the file now" to "Now save the file", the longest common run is "the file", which leaves
    // "Now" and "save" changed.
    for (const auto &[before, after, changed] : std::vector<std::tuple<QString, QString, QStringList>> {
             {"Open the file", "Open the file", {}},
             {"Open the file", "Open a file", {"a"}},
             {"", "Open a file", {"Open", "a", "file"}},
             {"Open a file", "", {}},
             {"Save the file now", "Now save the file", {"Now", "save"}},
             {"Copied %1 files", "Copied %2 files", {"%2"}}}) {
        EXPECT_EQ(listed(after, changedWords(before, after)), changed) << before.toStdString() << " -> " << after.toStdString();
    }
}
