// lngtool check-case: the letter-case checks of the window, as a report.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "checks/LetterCase.h"
#include "db/MessageDatabase.h"
#include "grid/Sheet.h"

namespace lng::cli {

namespace {

// The check-case command compares the letter case of one language's texts with a second language,
// French by default. It runs two passes, and its exit status is 1 on any mismatch.
class CheckCaseCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("check-case"); }
    QString synopsis() const override { return QStringLiteral("check-case LANGUAGE [--second L]"); }
    QString purpose() const override { return QStringLiteral("the two letter-case checks against the second language"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool check-case [--folder DIR] LANGUAGE [--second LANGUAGE]\n"
        "\n"
        "Compares the letter case of each message's text with the second language (default\n"
        "French): first letters, then whole strings, as the CheckCase tool does. Prints every\n"
        "mismatch and the two counts; exits with 1 when anything mismatches.\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--second")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int CheckCaseCommand::run(Tool &tool, const Arguments &args)
{
    if (args.positional.size() != 1)
        return tool.usage(QStringLiteral("name one language"));
    const QString edited = tool.languageName(args.positional.first());
    // --second is optional. Both names go through languageName, so each may be given in any form
    // that languageName accepts.
    const QString second = tool.languageName(args.values.count(QStringLiteral("--second")) ? args.values.at(QStringLiteral("--second"))
                                                                                   : QStringLiteral("French"));
    // Either name failing to resolve ends the command with 2 before the database is opened.
    if (edited.isEmpty() || second.isEmpty())
        return 2;
    const LanguageCatalogue names = catalogue();
    MessageDatabase db;
    MessageDatabase::Records records;
    QString cause;
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause)
        || !db.readRecords({*names.fieldOf(second), *names.fieldOf(edited)}, &records, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    int counts[2] = {0, 0};
    const CasePass passes[2] = {CasePass::FirstLetter, CasePass::WholeString};
    const QString passNames[2] = {QStringLiteral("first-letter"), QStringLiteral("whole-string")};
    // The passes run one after the other over every record, so all first-letter mismatches are
    // printed before any whole-string one, and one message may appear in both.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < records.size(); ++r) {
            const QString secondText = records.field(r, 0).value_or(QString());
            const QString editedText = records.field(r, 1).value_or(QString());
            if (!caseDiffers(passes[pass], secondText, editedText))
                continue;
            ++counts[pass];
            // Each output line is tab-separated: message number, pass name, the second language's
            // text, then the edited text.
            tool.print(QStringLiteral("%1\t%2\t%3\t%4\n").arg(Sheet::formatNumber(records.number(r)), passNames[pass], secondText, editedText));
        }
    }
    tool.print(QStringLiteral("%1 does not match for first letter case and %2 does not match for whole string case.\n")
              .arg(counts[0]).arg(counts[1]));
    // Exits with 1 if either count is above zero, for example 0 first-letter and 2 whole-string
    // mismatches.
    return counts[0] + counts[1] > 0 ? 1 : 0;
}
} // namespace

std::unique_ptr<Command> checkCaseCommand()
{
    return std::make_unique<CheckCaseCommand>();
}

} // namespace lng::cli
