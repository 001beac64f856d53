/*
 * Gives the message table's standard field names, tests whether a stored number is an exact whole
 * number, and turns ledger ways (ChangeVia) and review marks into names and back. Each
 * name-to-value lookup loops over the values and compares against the value-to-name function, so
 * both directions share one spelling.
 */
#include "MessageStore.h"

#include <cmath>

namespace lng {

namespace {
// Indexed by field ordinal, so the order must match the layout: 0 the number, 1 comments, 2
// English, then one language each.
const char *const kFieldNames[MessageTableLayout::FieldCount] = {
    "Number",   "Comments",  "English",    "French",  "Danish",  "Dutch",   "Finnish",
    "German",   "Italian",   "Japanese",   "Norwegian", "Portuguese", "Spanish", "Swedish",
    "Catalan",  "Chinese",   "Italian2",   "Russian", "Czech",   "Slovak",
};
} // namespace

const char *MessageTableLayout::standardFieldName(int ordinal)
{
    // An ordinal outside 0..FieldCount-1 gives an empty text.
    return ordinal >= 0 && ordinal < FieldCount ? kFieldNames[ordinal] : "";
}

std::optional<std::int64_t> wholeNumber(double n)
{
    constexpr double kExact = 9007199254740992.0; // 2^53: every whole number up to it is exact
    // Also catches NaN, since every comparison with NaN is false. 101.0 gives 101; 101.5 and 1e20
    // give nullopt.
    if (!(n >= -kExact && n <= kExact) || n != std::floor(n))
        return std::nullopt;
    return static_cast<std::int64_t>(n);
}

QString viaName(ChangeVia via)
{
    switch (via) {
    case ChangeVia::Window:
        return QStringLiteral("window");
    case ChangeVia::Import:
        return QStringLiteral("import");
    case ChangeVia::Migrate:
        return QStringLiteral("migrate");
    case ChangeVia::Revert:
        return QStringLiteral("revert");
    case ChangeVia::Keep:
        return QStringLiteral("keep");
    case ChangeVia::Other:
        break;
    }
    // Other, and any value the switch does not list, comes out as "other".
    return QStringLiteral("other");
}

QString markName(ReviewMark mark)
{
    switch (mark) {
    case ReviewMark::Review:
        return QStringLiteral("review");
    case ReviewMark::Reviewed:
        return QStringLiteral("reviewed");
    case ReviewMark::None:
        break;
    }
    return {};
}

ReviewMark markOf(const QString &name)
{
    // Only Review and Reviewed are tried, so any other name, the empty one included, gives None.
    for (ReviewMark mark : {ReviewMark::Review, ReviewMark::Reviewed}) {
        if (markName(mark) == name)
            return mark;
    }
    return ReviewMark::None;
}

ChangeVia viaOf(const QString &name)
{
    // Other is not tried, so "other" and any unknown name both come out as Other.
    for (ChangeVia via : {ChangeVia::Window, ChangeVia::Import, ChangeVia::Migrate, ChangeVia::Revert, ChangeVia::Keep}) {
        if (viaName(via) == name)
            return via;
    }
    return ChangeVia::Other;
}

QString StoredNumber::shown() const
{
    switch (kind) {
    case Kind::Integer:
        return QString::number(integer);
    case Kind::Real:
        // With 17 significant digits the double reads back as the same value; 1e20 shows as 1e+20.
        return QString::number(value, 'g', 17);
    case Kind::Text:
        // Only the first 40 characters of the text, in single quotes.
        return QLatin1Char('\'') + QString::fromUtf8(text, textSize).left(40) + QLatin1Char('\'');
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Binary:
        break;
    }
    return QStringLiteral("binary data");
}

} // namespace lng
