#include "SpellableWords.h"

#include "core/Words.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace lng {

namespace {
// The parts of a text that are not prose, as [start, end) ranges in order.
std::vector<std::pair<qsizetype, qsizetype>> notProse(const QString &text)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    // Most texts hold none of the characters these need: no regular expression runs for them.
    const bool maybe = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('%') || c == QLatin1Char('{') || c == QLatin1Char('/') || c == QLatin1Char('\\')
               || c == QLatin1Char('@') || c == QLatin1Char('<') || c == QLatin1Char('.') || c == QLatin1Char(':')
               || c == QLatin1Char(';') || c == QLatin1Char('_');
    });
    if (!maybe)
        return ranges;
    thread_local const QRegularExpression parts(QStringLiteral(
        // placeholders: %1, printf conversions, {0} / {name}
        "%(?:\\d+\\$)?[-+ #0']*(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?(?:hh|h|ll|l|L|q|j|z|t|I64)?[diouxXeEfFgGaAcsSpn]|%[1-9]\\d?"
        "|\\{(?:\\d+|[A-Za-z_][A-Za-z0-9_]*)\\}"
        // markup and entities
        "|<[^<>]*>|&[A-Za-z]+;|&#\\d+;"
        // URLs, e-mail addresses, paths (C:\dir, \\server, /usr, ./x, dir/file) and file names
        "|\\b[A-Za-z][A-Za-z0-9+.-]*://[^\\s<>]+|\\bwww\\.[^\\s<>]+"
        "|[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+"
        "|\\b[A-Za-z]:\\\\[^\\s<>]*|\\\\\\\\[^\\s<>]+|(?<![\\w<])/[^\\s<>]+|\\b[\\w.-]+/[^\\s<>]*"
        "|\\b[\\w-]{2,}\\.[A-Za-z][A-Za-z0-9]{0,4}\\b(?!\\.)"
        "|\\b\\w*_\\w*\\b"));
    for (auto it = parts.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ranges.emplace_back(match.capturedStart(), match.capturedEnd());
    }
    return ranges;
}

bool isAbbreviation(const QString &word)
{
    int capitals = 0;
    for (QChar c : word) {
        if (c.isLower())
            return false;
        capitals += c.isUpper();
    }
    return capitals >= 2;
}
} // namespace

std::vector<SpellableWord> spellableWords(const QString &text)
{
    std::vector<SpellableWord> out;
    const auto skipped = notProse(text);
    auto range = skipped.begin();
    // An escape (\n, \t) stands between words: blanked, it ends the word before it and starts
    // none ("\nNext" is "Next").
    QString words = text;
    for (qsizetype i = words.indexOf(QLatin1Char('\\')); i >= 0 && i + 1 < words.size(); i = words.indexOf(QLatin1Char('\\'), i + 2)) {
        if (words[i + 1] == QLatin1Char('n') || words[i + 1] == QLatin1Char('t') || words[i + 1] == QLatin1Char('r'))
            words[i] = words[i + 1] = QLatin1Char(' ');
    }
    for (const WordSpan &span : wordsOf(words)) {
        const qsizetype end = span.start + span.length;
        while (range != skipped.end() && range->second <= span.start)
            ++range;
        if (range != skipped.end() && range->first < end)
            continue; // within a placeholder, a URL, a file name...
        QString word = text.mid(span.start, span.length);
        if (word.startsWith(QLatin1Char('%')) || word.startsWith(QLatin1Char('$')))
            continue;
        word.remove(QLatin1Char('&'));
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }) || isAbbreviation(word))
            continue;
        if (!std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        out.push_back({span.start, span.length, std::move(word)});
    }
    return out;
}

} // namespace lng
