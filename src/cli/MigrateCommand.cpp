// lngtool migrate: the database to a server, or back into a file.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "db/Migration.h"
#include "db/ServerAddress.h"

#include <QLocale>

namespace lng::cli {

namespace {

// Copies the whole database between the folder's file and a PostgreSQL server, in either
// direction.
class MigrateCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("migrate"); }
    QString synopsis() const override { return QStringLiteral("migrate --to URI | --from URI FILE"); }
    QString purpose() const override { return QStringLiteral("copy the database to a PostgreSQL server, or back"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool migrate [--folder DIR] --to URI\n"
        "       lngtool migrate --from URI FILE\n"
        "\n"
        "--to copies the folder's AllLanguages.Lng into an empty database on a PostgreSQL server\n"
        "(the table is made when missing); --from copies a server's messages into a new file.\n"
        "One transaction, committed only when both sides hold the same number of messages with\n"
        "the same checksum of all texts. URI is a libpq connection string: postgresql://host/db,\n"
        "or service=NAME for pg_service.conf; passwords come from ~/.pgpass or the service file.\n"
        "The history of changes goes with the messages; the copy itself is a change set of its\n"
        "author: --author NAME, else the account's full name or login.\n");
    }
    // --author names the change set the copy becomes. The command has no flags.
    QStringList valueOptions() const override { return {QStringLiteral("--to"), QStringLiteral("--from"), QStringLiteral("--author")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int MigrateCommand::run(Tool &tool, const Arguments &args)
{
    const bool to = args.values.count(QStringLiteral("--to")) != 0;
    const bool from = args.values.count(QStringLiteral("--from")) != 0;
    // Exactly one of --to and --from must be given: both or neither make to == from. --to takes no
    // positional argument; --from takes exactly one, the new file.
    if (to == from || (to && !args.positional.isEmpty()) || (from && args.positional.size() != 1))
        return tool.usage(QStringLiteral("give --to URI, or --from URI and the new file"));
    // at() cannot throw here, since the option's presence was checked above.
    const QString server = to ? args.values.at(QStringLiteral("--to")) : args.values.at(QStringLiteral("--from"));
    if (!isConnectionString(server))
        return tool.usage(QStringLiteral("\"%1\" is not a connection string (postgresql://host/db, service=NAME)").arg(shownServer(server)));
    // With --to, the source comes from databasePath(), so a --database server given to the tool
    // becomes the source instead of the folder's file.
    const QString source = to ? tool.databasePath() : server;
    const QString target = to ? server : args.positional.first();
    MigrationReport report;
    QString cause;
    // On failure, migrateDatabase states the cause and the status is 1. On success it fills the
    // report with the counts printed below.
    if (!migrateDatabase(source, target, &report, &cause, tool.author(args))) {
        tool.error(cause);
        return 1;
    }
    // The message count uses English grouping, so 12345 prints as "12,345". The server side is
    // always shown through shownServer.
    tool.print(QStringLiteral("%1 messages copied from %2 to %3; both hold the checksum %4\n")
              .arg(QLocale(QLocale::English).toString(report.messages), to ? source : shownServer(server),
                   to ? shownServer(server) : target, report.checksum));
    // Each extra line appears only when that part of the database held something to copy.
    if (report.historyChanges > 0)
        tool.print(QStringLiteral("%1 change(s) of the history copied with them\n").arg(report.historyChanges));
    if (report.bases > 0)
        tool.print(QStringLiteral("%1 translation basis(es) (the English each was made against) copied with them\n").arg(report.bases));
    if (report.words > 0)
        tool.print(QStringLiteral("%1 word(s) of the word list for spelling copied with them\n").arg(report.words));
    if (report.glossaryTerms > 0)
        tool.print(QStringLiteral("%1 glossary term(s) copied with them\n").arg(report.glossaryTerms));
    if (report.ignoredFindings > 0)
        tool.print(QStringLiteral("%1 ignored finding(s) copied with them\n").arg(report.ignoredFindings));
    return 0;
}
} // namespace

std::unique_ptr<Command> migrateCommand()
{
    return std::make_unique<MigrateCommand>();
}

} // namespace lng::cli
