#pragma once

#include <QString>

namespace lng {

// Removes leading and trailing space characters (U+0020) and nothing else.
inline QString trimSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return start == 0 && end == text.size() ? text : text.mid(start, end - start);
}

// Whether a translation counts as missing: it holds no character other than white space and
// format characters (spaces of any width, control characters, zero-width and direction marks,
// line and paragraph separators). Every count, skip, export and import asks this.
bool isUntranslated(const QString &text);
// The same for a text stored as UTF-8 (printable ASCII answers at once, without decoding).
bool isUntranslatedUtf8(const char *data, qsizetype size);

// A text as a message quotes it: at most `limit` characters (then "…"), and the characters one
// cannot see written out (\r, \n, \t, \u00A0 …), so two texts that look alike read apart.
QString shownText(const QString &text, int limit = 80);

// The text a save stores for a cell: control characters become spaces, double quotes become
// apostrophes, and leading and trailing spaces go.
QString CleanText(const QString &text);

} // namespace lng
