#include "LetterCase.h"

#include "core/TextRules.h"

namespace lng {

namespace {
// The first character of a text with one space appended: its first character (both halves of
// a surrogate pair), or a space when it is empty.
QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    const qsizetype length = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return text.left(length);
}
} // namespace

CaseReference caseReferenceOf(const QString &second)
{
    if (second.toUpper() == second)
        return CaseReference::Upper; // also texts without letters, and the empty text
    if (second.toLower() == second)
        return CaseReference::Lower;
    return CaseReference::None;
}

bool caseDiffersFrom(CaseReference reference, const QString &text)
{
    switch (reference) {
    case CaseReference::Upper:
        return text.toUpper() != text;
    case CaseReference::Lower:
        return text.toLower() != text;
    case CaseReference::None:
        break;
    }
    return false;
}

QString casePassText(CasePass pass, const QString &text)
{
    return pass == CasePass::FirstLetter ? firstCharacter(text) : text;
}

bool caseDiffers(CasePass pass, const QString &second, const QString &edited)
{
    const QString compared = casePassText(pass, edited);
    return !trimSpaces(compared).isEmpty() && caseDiffersFrom(caseReferenceOf(casePassText(pass, second)), compared);
}

} // namespace lng
