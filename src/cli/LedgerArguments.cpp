/*
 * Parses the command-line values that the change-history commands share, and formats what they
 * show. Each reader reports a bad value through tool.usage and returns false or an empty text,
 * which leaves the exit code to the caller. knownAuthor and authorOf work on the ledger's changes.
 */
#include "LedgerArguments.h"

#include "ToolArguments.h"
#include "core/Moments.h"
#include "db/MessageDatabase.h"

#include <QDateTime>

namespace lng::cli {

bool readNumbers(Tool &tool, const QStringList &texts, std::vector<std::int64_t> *numbers)
{
    for (const QString &text : texts) {
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // Only positive whole numbers pass: "12" does, while "0", "-3" and "12a" do not. Numbers
        // read before a bad one stay in the vector.
        if (!ok || number <= 0) {
            tool.usage(QStringLiteral("\"%1\" is not a message number").arg(text));
            return false;
        }
        numbers->push_back(number);
    }
    return true;
}

bool readLanguage(Tool &tool, const Arguments &args, std::vector<int> *fields)
{
    // Without --language, fields is left as it was, so the query covers every field.
    if (!args.values.count(QStringLiteral("--language")))
        return true;
    const QString language = tool.languageName(args.value(QStringLiteral("--language")));
    if (language.isEmpty())
        return false;
    fields->push_back(*catalogue().fieldOf(language));
    return true;
}

bool readMoment(Tool &tool, const Arguments &args, const QString &option, std::optional<std::int64_t> *moment)
{
    if (!args.values.count(option))
        return true;
    *moment = momentOf(args.value(option), Qt::UTC);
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
    // One change is enough to show that the author exists.
    query.limit = 1;
    std::vector<LedgerChange> changes;
    if (!db.readLedger(query, &changes, error))
        return Known::Failed;
    return changes.empty() ? Known::No : Known::Yes;
}

QString shownMoment(std::int64_t seconds)
{
    // For example, 0 becomes 1970-01-01T00:00:00Z.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

QString authorOf(const LedgerChange &change)
{
    // A change whose set is 0 belongs to no change set, so no author is known for it.
    return change.set ? change.author : QStringLiteral("another program");
}

} // namespace lng::cli
