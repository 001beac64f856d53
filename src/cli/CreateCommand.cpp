// lngtool create: a new, empty message database.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "db/MessageDatabase.h"
#include "db/ServerAddress.h"

#include <QFile>
#include <QFileInfo>

namespace lng::cli {

namespace {

// The create command makes a new database at a path, or at the default database path, refusing any
// existing file. It then prepares the change history, so the database's first write is recorded.
class CreateCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("create"); }
    QString synopsis() const override { return QStringLiteral("create [FILE]"); }
    QString purpose() const override { return QStringLiteral("a new, empty message database"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool create [--folder DIR] [FILE] | --database URI\n"
        "\n"
        "Creates a new, empty message database (default: AllLanguages.Lng in the folder), or the\n"
        "table and its index on a PostgreSQL server. Refuses to overwrite an existing file or table.\n");
    }
    int run(Tool &tool, const Arguments &args) override;
};

int CreateCommand::run(Tool &tool, const Arguments &args)
{
    if (args.positional.size() > 1)
        return tool.usage(QStringLiteral("name at most one file"));
    const QString path = args.positional.isEmpty() ? tool.databasePath() : args.positional.first();
    // A path is treated as a server only when it looks like a connection string and no file of
    // that name exists, so an existing file with such a name is handled as a file.
    const bool server = isConnectionString(path) && !QFileInfo::exists(path);
    const QString shown = server ? shownServer(path) : path;
    QString cause;
    // An existing file is refused before anything is written, so the removal below only takes away
    // what a failed create left behind.
    if (!server && QFileInfo::exists(path)) {
        tool.error(QStringLiteral("%1 already exists; nothing was created").arg(path));
        return 1;
    }
    if (!MessageDatabase::create(path, &cause)) {
        if (!server)
            QFile::remove(path);
        tool.error(shown + QStringLiteral(": ") + cause);
        return 1;
    }
    // The history starts with the database: the first write, by whatever program, is recorded.
    MessageDatabase db;
    if (!db.open(path, MessageDatabase::Access::ReadWrite, &cause) || !db.prepareLedger(&cause)) {
        // If the history cannot be prepared, the new table is left in place and the command exits
        // with 1.
        tool.error(shown + QStringLiteral(": the table was created, but not its change history: ") + cause);
        return 1;
    }
    tool.print(shown + QStringLiteral(" was created\n"));
    return 0;
}
} // namespace

std::unique_ptr<Command> createCommand()
{
    return std::make_unique<CreateCommand>();
}

} // namespace lng::cli
