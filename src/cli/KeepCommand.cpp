// lngtool keep: translations stay as they are after a fix of their English.
#include "Command.h"
#include "LedgerArguments.h"
#include "Tool.h"
#include "db/MessageDatabase.h"
#include "review/ReviewStates.h"

namespace lng::cli {

namespace {

class KeepCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("keep"); }
    QString synopsis() const override { return QStringLiteral("keep NUMBER..."); }
    QString purpose() const override { return QStringLiteral("translations stand against their English as it is now"); }
    QString help() const override
    {
        return QStringLiteral(
            "usage: lngtool keep [--folder DIR] NUMBER... [--author NAME]\n"
            "\n"
            "For a fix of English that does not change what it says (a typo, letter case): every\n"
            "translation of the messages named is made against their English as it is now, so none of\n"
            "them needs review for that change. Marks set by people stay. The author: --author, else\n"
            "the account's full name or login.\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--author")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int KeepCommand::run(Tool &tool, const Arguments &args)
{
    // At least one number is needed; readNumbers rejects any that is not a positive whole number.
    if (args.positional.isEmpty())
        return tool.usage(QStringLiteral("name the messages"));
    std::vector<std::int64_t> numbers;
    if (!readNumbers(tool, args.positional, &numbers))
        return 2;
    MessageDatabase db;
    QString cause;
    bool made = false;
    std::vector<int> kept;
    const QString author = tool.author(args);
    // Everything happens in one transaction. Other writers are kept out, a change set marked as a
    // keep by the author is opened, and the bases are made sure to exist. keepTranslations then
    // fills kept with one count per number. Any failed step rolls back, so nothing is kept.
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadWrite, &cause) || !db.isWritable(&cause) || !db.begin(&cause)
        || !db.keepOthersFromWriting(&cause) || !db.beginChangeSet({author, ChangeVia::Keep}, &cause) || !db.ensureBases(author, &made, &cause)
        || !keepTranslations(db, numbers, author, &kept, &cause) || !db.commit(&cause)) {
        db.rollback();
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause + QStringLiteral("; nothing was kept"));
        return 1;
    }
    bool missing = false;
    // kept runs parallel to numbers. A negative count means there is no such message; any other
    // count is the number of translations that now stand against today's English.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (kept[i] < 0) {
            tool.print(QStringLiteral("%1: no such message\n").arg(numbers[i]));
            missing = true;
        } else {
            tool.print(QStringLiteral("%1: %2 translation(s) stand against its English as it is now\n").arg(numbers[i]).arg(kept[i]));
        }
    }
    // A missing number makes the exit code 1, although the changes for the other messages were
    // committed.
    return missing ? 1 : 0;
}
} // namespace

std::unique_ptr<Command> keepCommand()
{
    return std::make_unique<KeepCommand>();
}

} // namespace lng::cli
