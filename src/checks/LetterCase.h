#pragma once

#include <QString>

namespace lng {

// The letter-case rule of one pass: whether the edited text's case differs from the reference
// the second-language text gives (upper when it has no lower-case letters, lower when it has
// no upper-case ones, none when it mixes both). The first-letter pass compares the first
// characters, the whole-string pass the whole texts; empty or all-space edited texts pass.
enum class CasePass { FirstLetter, WholeString };
bool caseDiffers(CasePass pass, const QString &second, const QString &edited);
// The text a pass compares: the first character (a space for an empty text), or all of it.
QString casePassText(CasePass pass, const QString &text);


// The case a second-language text asks for: upper when it has no lower-case letters (texts
// without letters too), lower when it has no upper-case ones, none when it mixes both.
enum class CaseReference { Upper, Lower, None };
CaseReference caseReferenceOf(const QString &second);
// Whether a text's case differs from the reference (never for None).
bool caseDiffersFrom(CaseReference reference, const QString &text);

} // namespace lng
