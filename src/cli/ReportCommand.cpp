// lngtool report: who changed how much, per language, over a time: what a team lead pays by.
#include "Command.h"
#include "LedgerArguments.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "core/Csv.h"
#include "db/MessageDatabase.h"
#include "history/WorkReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lng::cli {

namespace {

// Sums the change history per author and language between two moments and prints it as text, CSV
// or JSON.
class ReportCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("report"); }
    QString synopsis() const override { return QStringLiteral("report --since DATE [--until DATE]"); }
    QString purpose() const override { return QStringLiteral("who changed how many texts, per language, over a time"); }
    QString help() const override
    {
        return QStringLiteral(
            "usage: lngtool report [--folder DIR] --since DATE [--until DATE] [--format text|csv|json]\n"
            "\n"
            "Per author and language, from the change history: the messages whose text they changed\n"
            "from DATE on (until the second DATE, not included), how many of them were untranslated\n"
            "before, and the words of the texts as they left them. Dates: 2026-12-11, 2026-12-11T14:30,\n"
            "or 7d / 12h ago, in UTC. Migrations copy texts and are not counted.\n");
    }
    QStringList valueOptions() const override
    {
        return {QStringLiteral("--since"), QStringLiteral("--until"), QStringLiteral("--format")};
    }
    int run(Tool &tool, const Arguments &args) override;
};

int ReportCommand::run(Tool &tool, const Arguments &args)
{
    // Only options are taken; any positional argument is a usage error.
    if (!args.positional.isEmpty())
        return tool.usage(QStringLiteral("report takes no message numbers"));
    // --since is required; --until is optional.
    if (!args.values.count(QStringLiteral("--since")))
        return tool.usage(QStringLiteral("name the start with --since"));
    LedgerQuery query;
    // readMoment and readFormat get the tool and report their own problem, so this code returns 2
    // without a message of its own.
    if (!readMoment(tool, args, QStringLiteral("--since"), &query.since) || !readMoment(tool, args, QStringLiteral("--until"), &query.until))
        return 2;
    // An empty answer means the format was not accepted.
    const QString format = readFormat(tool, args);
    if (format.isEmpty())
        return 2;

    std::vector<Work> work;
    QString cause;
    // The history is read from databasePath(), so --database reports on the server.
    if (!reportWork(tool.databasePath(), query, &work, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // Maps each Work's field number to the language's name for output.
    const LanguageCatalogue names = catalogue();
    if (format == QLatin1String("json")) {
        // An indented JSON array of one object per row. The key "new" holds fresh, the count of
        // messages that were untranslated before.
        QJsonArray array;
        for (const Work &w : work) {
            QJsonObject row;
            row.insert(QStringLiteral("author"), w.author);
            row.insert(QStringLiteral("language"), names.nameOf(w.field));
            row.insert(QStringLiteral("messages"), w.messages);
            row.insert(QStringLiteral("new"), w.fresh);
            row.insert(QStringLiteral("words"), w.words);
            array.append(row);
        }
        tool.print(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return 0;
    }
    // The heading line is printed even when there are no rows. Author and language go through
    // csvField for quoting; the numbers need none.
    if (format == QLatin1String("csv")) {
        tool.print(QStringLiteral("author,language,messages,new,words\n"));
        for (const Work &w : work)
            tool.print(QStringLiteral("%1,%2,%3,%4,%5\n").arg(csvField(w.author), csvField(names.nameOf(w.field))).arg(w.messages).arg(w.fresh).arg(w.words));
        return 0;
    }
    // Only the text format says so in words; CSV and JSON print an empty table or array.
    if (work.empty()) {
        tool.print(QStringLiteral("No text was changed in that time.\n"));
        return 0;
    }
    // Tab-separated columns, with no quoting of names.
    tool.print(QStringLiteral("Author\tLanguage\tMessages\tNew\tWords\n"));
    for (const Work &w : work)
        tool.print(QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(w.author, names.nameOf(w.field)).arg(w.messages).arg(w.fresh).arg(w.words));
    return 0;
}
} // namespace

std::unique_ptr<Command> reportCommand()
{
    return std::make_unique<ReportCommand>();
}

} // namespace lng::cli
