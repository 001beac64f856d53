#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lng {

// A moment as people write one for the change history, in seconds since 1970 (UTC): a date
// (2026-12-11), a date and time (2026-12-11T14:30 or 2026-12-11 14:30, seconds optional), read
// in UTC or in local time as `timeSpec` says, or a time ago (7d, 12h); nullopt for anything else.
std::optional<std::int64_t> momentOf(const QString &text, Qt::TimeSpec timeSpec);

} // namespace lng
