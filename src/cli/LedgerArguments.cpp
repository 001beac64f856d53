#include "LedgerArguments.h"

#include "db/MessageDatabase.h"

#include <QDateTime>
#include <QRegularExpression>

namespace lng::cli {

std::optional<std::int64_t> momentOf(const QString &text)
{
    static const QRegularExpression ago(QStringLiteral("^(\\d{1,6})([dh])$"));
    if (const QRegularExpressionMatch m = ago.match(text); m.hasMatch()) {
        const qint64 count = m.captured(1).toLongLong();
        return QDateTime::currentSecsSinceEpoch() - count * (m.captured(2) == QLatin1String("d") ? 86400 : 3600);
    }
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
        QDateTime moment = QDateTime::fromString(text, format);
        if (moment.isValid()) {
            moment.setTimeSpec(Qt::UTC);
            return moment.toSecsSinceEpoch();
        }
    }
    return std::nullopt;
}

bool readMoment(Tool &tool, const Arguments &args, const QString &option, std::optional<std::int64_t> *moment)
{
    if (!args.values.count(option))
        return true;
    *moment = momentOf(args.value(option));
    if (*moment)
        return true;
    tool.usage(QStringLiteral("\"%1\" is not a date (2026-12-11, 2026-12-11T14:30, 7d, 12h)").arg(args.value(option)));
    return false;
}

QString readFormat(Tool &tool, const Arguments &args)
{
    const QString format = args.value(QStringLiteral("--format"), QStringLiteral("text"));
    if (QStringList {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")}.contains(format))
        return format;
    tool.usage(QStringLiteral("unknown format \"%1\"; the formats are text, csv and json").arg(format));
    return {};
}

Known knownAuthor(const MessageDatabase &db, const QString &author, QString *error)
{
    LedgerQuery query;
    query.author = author;
    query.limit = 1;
    std::vector<LedgerChange> changes;
    if (!db.readLedger(query, &changes, error))
        return Known::Failed;
    return changes.empty() ? Known::No : Known::Yes;
}

QString shownMoment(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

QString authorOf(const LedgerChange &change)
{
    return change.set ? change.author : QStringLiteral("another program");
}

QString csvField(QString text)
{
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace lng::cli
