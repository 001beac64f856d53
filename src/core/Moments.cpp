/*
 * Parses the moments people type for the change history into seconds since 1970, trying the
 * relative form first and then each date format in turn.
 */
#include "Moments.h"

#include <QDateTime>
#include <QRegularExpression>

namespace lng {

std::optional<std::int64_t> momentOf(const QString &text, Qt::TimeSpec timeSpec)
{
    const QString written = text.trimmed();
    static const QRegularExpression ago(QStringLiteral("^(\\d{1,6})([dh])$"));
    if (const QRegularExpressionMatch m = ago.match(written); m.hasMatch()) {
        const qint64 count = m.captured(1).toLongLong();
        // "7d" gives now less 7 × 86400 = 604800 seconds; at most six digits are read.
        return QDateTime::currentSecsSinceEpoch() - count * (m.captured(2) == QLatin1String("d") ? 86400 : 3600);
    }
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-ddTHH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"}) {
        QDateTime moment = QDateTime::fromString(written, QLatin1String(format));
        if (moment.isValid()) {
            // The parsed fields are read as UTC or local time, as asked; a date alone means its
            // midnight.
            moment.setTimeSpec(timeSpec);
            return moment.toSecsSinceEpoch();
        }
    }
    return std::nullopt;
}

} // namespace lng
