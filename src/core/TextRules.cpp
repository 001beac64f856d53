/*
 * Decides whether a translation is blank, renders a text for quoting in messages, and cleans a
 * text before it is saved. One Unicode category test, isBlankCharacter, underlies both the blank
 * check and the choice of which characters shownText writes out as escapes. The UTF-8 variant
 * answers from the raw bytes when it can and decodes only when a non-ASCII byte appears.
 */
#include "TextRules.h"

#include <algorithm>

namespace lng {

namespace {
bool isBlankCharacter(char32_t ch)
{
    switch (QChar::category(ch)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

bool isInvisible(char32_t ch)
{
    // A plain space is blank but stays visible in shownText. Every other blank character is
    // escaped so it can be seen.
    return ch != U' ' && isBlankCharacter(ch);
}
} // namespace

bool isUntranslated(const QString &text)
{
    // An empty text returns true. A surrogate pair is combined and judged by the category of the
    // full code point. A lone surrogate is judged as it stands and is not blank.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!isBlankCharacter(ch))
            return false;
    }
    return true;
}

bool isUntranslatedUtf8(const char *data, qsizetype size)
{
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // Any byte from 0x21 to 0x7E is a printable ASCII character, so the text is translated
        // without decoding.
        if (byte > 0x20 && byte < 0x7F)
            return false;
        ascii = ascii && byte < 0x80;
    }
    // If every byte is below 0x80, it was a space, a control or DEL, all of them blank. Only a
    // non-ASCII byte forces decoding.
    return ascii || isUntranslated(QString::fromUtf8(data, size));
}

QString shownText(const QString &text, int limit)
{
    QString shown;
    shown.reserve(std::min<qsizetype>(text.size(), limit) + 8);
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The limit counts characters shown, an escape or a surrogate pair counting as one. With
        // limit 3, "abcd" gives "abc…", while "abc" gives "abc" with no ellipsis.
        if (count == limit)
            return shown + QChar(0x2026);
        const char16_t ch = text[i].unicode();
        ++count;
        if (!isInvisible(ch)) {
            shown += text[i];
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                shown += text[++i];
            continue;
        }
        switch (ch) {
        case u'\r': shown += QLatin1String("\\r"); break;
        case u'\n': shown += QLatin1String("\\n"); break;
        case u'\t': shown += QLatin1String("\\t"); break;
        default: shown += QLatin1String("\\u") + QString::number(ch, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        }
    }
    return shown;
}

QString CleanText(const QString &text)
{
    const auto needsCleaning = [](QChar ch) { return ch.unicode() < 32 || ch == QLatin1Char('"'); };
    if (std::none_of(text.begin(), text.end(), needsCleaning))
        return trimSpaces(text); // the common case: nothing copied unless there are outer spaces
    QString cleaned = text;
    // Control characters become spaces before trimming, so "\tHi\n" is saved as "Hi".
    for (QChar &ch : cleaned) {
        if (ch.unicode() < 32)
            ch = QLatin1Char(' ');
        else if (ch == QLatin1Char('"'))
            ch = QLatin1Char('\'');
    }
    return trimSpaces(cleaned);
}

} // namespace lng
