// lngtool revert: puts texts back as they were before some changes of the history.
#include "Command.h"
#include "LedgerArguments.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "core/Author.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"
#include "grid/Sheet.h"

#include <map>
#include <set>

namespace lng::cli {

namespace {

// One text the changes touched: the change that first touched it and the one that last did.
struct Touched {
    // Pointers into the changes vector of run; they stay valid only while that vector is alive and
    // unchanged.
    const LedgerChange *oldest = nullptr;
    const LedgerChange *newest = nullptr;
};

using TextKey = std::pair<double, int>; // message, field

// Undoes a change set, or an author's changes since a moment, as one new change set. Texts changed
// again since then are left as they are.
class RevertCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("revert"); }
    QString synopsis() const override { return QStringLiteral("revert --set ID | --author NAME"); }
    QString purpose() const override { return QStringLiteral("put texts back as they were before some changes"); }
    QString help() const override
    {
        return QStringLiteral(
            "usage: lngtool revert [--folder DIR] --set ID [--language L] [--dry-run] [--author NAME]\n"
            "       lngtool revert [--folder DIR] --author NAME --since DATE [--language L] [--dry-run]\n"
            "\n"
            "Puts back the texts as they were before the changes of one change set (see lngtool\n"
            "history), or before every change one author made from DATE on (2026-12-11,\n"
            "2026-12-11T14:30, or 7d / 12h ago, in UTC), in one language or all. The texts go back as\n"
            "one new change set, named by --author with --set, else by the account's full name or\n"
            "login; a text that was Null comes back empty. A text changed again afterwards by another\n"
            "change stays as it is and is listed, and the exit status is then 1. --dry-run lists what\n"
            "would happen and writes nothing.\n");
    }
    QStringList valueOptions() const override
    {
        return {QStringLiteral("--set"), QStringLiteral("--author"), QStringLiteral("--since"), QStringLiteral("--language")};
    }
    QStringList flagOptions() const override { return {QStringLiteral("--dry-run")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int RevertCommand::run(Tool &tool, const Arguments &args)
{
    if (!args.positional.isEmpty())
        return tool.usage(QStringLiteral("revert takes no message numbers; name a change set or an author"));
    // --set takes precedence. With it, --author names who makes the revert; without it, --author
    // names whose changes are undone.
    const bool bySet = args.values.count(QStringLiteral("--set")) > 0;
    const bool byAuthor = !bySet && args.values.count(QStringLiteral("--author")) > 0;
    LedgerQuery query;
    if (bySet) {
        bool ok = false;
        // The whole value must parse as a number greater than zero: "0" and "abc" are usage
        // errors.
        const qlonglong set = args.value(QStringLiteral("--set")).toLongLong(&ok);
        if (!ok || set <= 0)
            return tool.usage(QStringLiteral("\"%1\" is not a change set id").arg(args.value(QStringLiteral("--set"))));
        if (args.values.count(QStringLiteral("--since")))
            return tool.usage(QStringLiteral("--set names the changes; --since goes with --author"));
        query.set = set;
    } else if (byAuthor) {
        if (!args.values.count(QStringLiteral("--since")))
            return tool.usage(QStringLiteral("name the start of that author's changes with --since"));
        query.author = args.value(QStringLiteral("--author"));
    } else {
        return tool.usage(QStringLiteral("name the changes: --set ID, or --author NAME --since DATE"));
    }
    // The time and language filters are read into the same query for either mode. These readers
    // report their own problem, so this returns 2 directly.
    if (!readMoment(tool, args, QStringLiteral("--since"), &query.since) || !readLanguage(tool, args, &query.fields))
        return 2;
    const LanguageCatalogue names = catalogue();
    const bool dryRun = args.has(QStringLiteral("--dry-run"));

    MessageDatabase db;
    QString cause;
    // Reports whatever cause the failing call left and gives status 1. cause is captured by
    // reference, so the latest text is used.
    const auto failed = [&] {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    };
    std::vector<LedgerChange> changes;
    // A dry run opens read-only and never starts a transaction. Otherwise the ledger is prepared
    // and other writers are kept out before it is read, so the read and the updates below see the
    // same state.
    if (!db.open(tool.databasePath(), dryRun ? MessageDatabase::Access::ReadOnly : MessageDatabase::Access::ReadWrite, &cause)
        || (!dryRun && (!db.isWritable(&cause) || !db.prepareLedger(&cause) || !db.begin(&cause) || !db.keepOthersFromWriting(&cause)))
        || !db.readLedger(query, &changes, &cause))
        return failed();
    if (changes.empty()) {
        // Nothing to do, or nothing by that name at all: the latter is a mistake in the call.
        LedgerQuery any;
        // Same set or author, without the time and language filters, and one row at most: enough
        // to tell whether the name exists at all.
        any.set = query.set;
        any.author = query.author;
        any.limit = 1;
        std::vector<LedgerChange> found;
        if (!db.readLedger(any, &found, &cause))
            return failed();
        if (found.empty())
            return tool.usage(bySet ? QStringLiteral("there is no change set %1 in the history").arg(*query.set)
                                    : QStringLiteral("nobody named \"%1\" has changed a text in the history").arg(*query.author));
        tool.print(QStringLiteral("Nothing to put back: those changes touched no text of that language or time.\n"));
        return 0;
    }

    // The texts touched, each with its first and last change among these.
    std::map<TextKey, Touched> touched;
    std::set<std::int64_t> ours;
    std::vector<std::int64_t> numbers;
    for (const LedgerChange &change : changes) { // newest first
        // Since changes come newest first, the first change seen for a text is its newest, and
        // each later one overwrites oldest until it holds the first.
        Touched &t = touched[{change.number, change.field}];
        if (!t.newest) {
            t.newest = &change;
            // One entry per touched text, so a message with several languages touched appears more
            // than once.
            numbers.push_back(static_cast<std::int64_t>(change.number));
        }
        t.oldest = &change;
        ours.insert(change.id);
    }
    // Any later change of the same text by others, and the texts as they are now.
    LedgerQuery later;
    // Only the message numbers are filtered, so this reads every change of those messages, by
    // anyone, at any time.
    later.numbers = numbers;
    std::vector<LedgerChange> since;
    if (!db.readLedger(later, &since, &cause))
        return failed();
    std::map<TextKey, const LedgerChange *> changedAfter;
    for (const LedgerChange &change : since) {
        const auto t = touched.find({change.number, change.field});
        // Only a change with a higher id than our newest, and not one of ours, counts. Since
        // changes come newest first, the first one kept is the newest. Example: ours at id 10,
        // others at 14 and 12 keeps 14.
        if (t != touched.end() && change.id > t->second.newest->id && !ours.count(change.id) && !changedAfter.count(t->first))
            changedAfter[t->first] = &change; // the newest such change
    }

    // An absent text is shown as Null; any other text is quoted.
    const auto quoted = [](const std::optional<QString> &text) { return text ? QLatin1Char('"') + shownText(*text) + QLatin1Char('"') : QStringLiteral("Null"); };
    // With --author naming whose changes go, the revert is the account's own.
    const QString author = bySet ? tool.author(args) : systemAuthor();
    // One change set covers every update below, inside the transaction begun at open.
    if (!dryRun && !db.beginChangeSet({author, ChangeVia::Revert}, &cause))
        return failed();
    int putBack = 0;
    QStringList left;
    for (const auto &[key, t] : touched) {
        const QString where = QStringLiteral("%1 %2").arg(Sheet::formatNumber(key.first), names.nameOf(key.second));
        std::vector<std::optional<QString>> now;
        bool exists = false;
        // Reads just this field's current text. exists is false when the message was removed.
        if (!db.readRecord(static_cast<std::int64_t>(key.first), {key.second}, &now, &exists, &cause))
            return failed();
        if (!exists) {
            left << QStringLiteral("%1: the message is no longer in the table").arg(where);
            continue;
        }
        // The text as it was before the oldest change. A Null text comes back as an empty string.
        const QString target = t.oldest->before.value_or(QString());
        if (now[0] && *now[0] == target)
            continue; // already back, by an earlier revert or by hand
        if (const auto later = changedAfter.find(key); later != changedAfter.end()) {
            left << QStringLiteral("%1: changed again afterwards by %2 at %3 (now %4)")
                        .arg(where, authorOf(*later->second), shownMoment(later->second->time), quoted(later->second->after));
            continue;
        }
        // The current text differs from what our newest change wrote, and no ledger entry explains
        // it. Null and empty count as equal here.
        if (now[0].value_or(QString()) != t.newest->after.value_or(QString())) {
            left << QStringLiteral("%1: changed again afterwards outside the history (now %2)").arg(where, quoted(now[0]));
            continue;
        }
        // A dry run skips the write but still prints the line and counts it.
        if (!dryRun && !db.updateRecord(static_cast<std::int64_t>(key.first), {{key.second, target}}, &cause))
            return failed();
        tool.print(QStringLiteral("%1: %2 -> %3\n").arg(where, quoted(now[0]), quoted(target)));
        ++putBack;
    }
    // All updates become visible together on commit; on a failed commit the status is 1.
    if (!dryRun && !db.commit(&cause))
        return failed();
    // Texts left alone are listed after the commit, and the exit status then becomes 1.
    for (const QString &line : left)
        tool.print(QStringLiteral("left %1\n").arg(line));
    const QString verb = dryRun ? QStringLiteral("Would put back") : QStringLiteral("Put back");
    tool.print(QStringLiteral("%1 %2 of %3 texts; %4 left as they are.\n").arg(verb).arg(putBack).arg(touched.size()).arg(left.size()));
    return left.isEmpty() ? 0 : 1;
}
} // namespace

std::unique_ptr<Command> revertCommand()
{
    return std::make_unique<RevertCommand>();
}

} // namespace lng::cli
