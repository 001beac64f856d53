#include "Words.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace lng {

namespace {
bool holdsLetterOrDigit(QStringView part)
{
    return std::any_of(part.begin(), part.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Calls `visit` with each word of the text, in order.
template<typename Visit>
void forEachWord(const QString &text, Visit visit)
{
    // "&" is punctuation to Unicode; a menu text's accelerator mark must not split its word.
    QString joined = text;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && text[i + 1].isLetterOrNumber())
            joined[i] = text[i + 1];
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, joined);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (holdsLetterOrDigit(QStringView(joined).mid(start, end - start))) {
            // "%1", "$name": a mark that leads a word belongs to it.
            qsizetype from = start;
            if (from > 0 && (text[from - 1] == QLatin1Char('%') || text[from - 1] == QLatin1Char('$')))
                --from;
            visit(WordSpan {from, end - from});
        }
        start = end;
    }
}
} // namespace

std::vector<WordSpan> wordsOf(const QString &text)
{
    std::vector<WordSpan> words;
    forEachWord(text, [&](const WordSpan &word) { words.push_back(word); });
    return words;
}

qsizetype countWords(const QString &text)
{
    qsizetype count = 0;
    forEachWord(text, [&](const WordSpan &) { ++count; });
    return count;
}

std::vector<WordSpan> changedWords(const QString &before, const QString &after)
{
    const std::vector<WordSpan> old = wordsOf(before);
    const std::vector<WordSpan> now = wordsOf(after);
    const auto word = [](const QString &text, const WordSpan &span) { return QStringView(text).mid(span.start, span.length); };
    // Longest common subsequence of the two word lists; texts are short, a table will do, and
    // a text too long for one is all marked.
    const std::size_t n = old.size(), m = now.size();
    if (n * m > 4'000'000)
        return now;
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = word(before, old[i]) == word(after, now[j]) ? common[i + 1][j + 1] + 1
                                                                       : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<WordSpan> changed;
    std::size_t i = 0, j = 0;
    while (j < m) {
        if (i < n && word(before, old[i]) == word(after, now[j])) {
            ++i;
            ++j;
        } else if (i < n && common[i + 1][j] >= common[i][j + 1]) {
            ++i;
        } else {
            changed.push_back(now[j++]);
        }
    }
    return changed;
}

} // namespace lng
