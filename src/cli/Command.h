#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace lng::cli {

class Tool;

// A command's arguments as parsed: options with values, flags, and the rest in order.
struct Arguments {
    std::map<QString, QString> values; // "--format" -> "po"
    QStringList flags;                 // "--all"
    QStringList positional;

    bool has(const QString &flag) const { return flags.contains(flag); }
    QString value(const QString &option, const QString &otherwise = {}) const
    {
        const auto found = values.find(option);
        return found != values.end() ? found->second : otherwise;
    }
};

// One lngtool command: its name, the line the general help gives it, its own help, the
// options it takes besides --folder, --database and --help, and what it does. It answers the
// exit status: 0 success, 1 failure, 2 wrong usage.
class Command {
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    virtual QString synopsis() const = 0; // "build LANGUAGE... | --all"
    virtual QString purpose() const = 0;  // "write TQRes<Language>.dll for each language"
    virtual QString help() const = 0;
    virtual QStringList valueOptions() const { return {}; }
    virtual QStringList flagOptions() const { return {}; }
    virtual int run(Tool &tool, const Arguments &args) = 0;
};

// The commands, in the order the general help lists them.
std::vector<std::unique_ptr<Command>> allCommands();

std::unique_ptr<Command> buildCommand();
std::unique_ptr<Command> statsCommand();
std::unique_ptr<Command> exportCommand();
std::unique_ptr<Command> importCommand();
std::unique_ptr<Command> checkCaseCommand();
std::unique_ptr<Command> contextCommand();
std::unique_ptr<Command> checkCommand();
std::unique_ptr<Command> createCommand();
std::unique_ptr<Command> migrateCommand();
std::unique_ptr<Command> historyCommand();
std::unique_ptr<Command> reportCommand();
std::unique_ptr<Command> revertCommand();
std::unique_ptr<Command> keepCommand();
std::unique_ptr<Command> glossaryCommand();

} // namespace lng::cli
