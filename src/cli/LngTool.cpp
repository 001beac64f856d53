/*
 * Runs one lngtool command line. Options placed before the command are gathered, the command is
 * picked by its first word, and the rest is parsed with QCommandLineParser into an Arguments
 * record. That record goes to the command's run together with a Tool, which carries the output
 * streams, the folder, the server and the help text. The help is set twice: first the general
 * text, then the command's own once it is found. So a usage error, which prints the error, then
 * that help, and gives 2, always shows the text that fits how far parsing got.
 */
#include "LngTool.h"

#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "core/Author.h"
#include "core/Version.h"
#include "db/MessageDatabase.h"
#include "db/ServerAddress.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace lng {

using namespace cli;

namespace {

// Builds the general usage text with one row per command, in the order allCommands gives them: two
// spaces, the synopsis padded to 35 columns, then the purpose.
QString generalHelp(const std::vector<std::unique_ptr<Command>> &commands)
{
    QString help = QStringLiteral("usage: lngtool COMMAND [--folder DIR] [ARGUMENTS]\n"
                                  "\n"
                                  "The Tesmora message database from the command line.\n"
                                  "\n"
                                  "commands:\n");
    for (const auto &command : commands) {
        // A synopsis too long for its column has its purpose on the next line.
        const QString synopsis = command->synopsis().size() < 35 ? command->synopsis() : command->synopsis() + QStringLiteral("\n") + QString(37, QLatin1Char(' '));
        // A negative field width left-aligns the synopsis and pads on the right.
        help += QStringLiteral("  %1%2\n").arg(synopsis, -35).arg(command->purpose());
    }
    help += QStringLiteral("\n"
                           "options:\n"
                           "  --folder DIR   the folder holding AllLanguages.Lng and the other files (default: .)\n"
                           "  --database URI the PostgreSQL server to use instead (a libpq connection string)\n"
                           "  --help         help for a command, e.g. lngtool build --help\n"
                           "  --version      the version\n");
    return help;
}

// Option names without their dashes, as the parser knows them; addOptions strips the "--".
const QString kFolder = QStringLiteral("folder");
const QString kDatabase = QStringLiteral("database");
const QString kHelp = QStringLiteral("help");

// The options every command takes, and the command's own, for the parser.
void addOptions(QCommandLineParser &parser, const QStringList &values, const QStringList &flags)
{
    // Reads a single-dash word such as "-folder" as the long option "--folder", not as a run of
    // one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString &name : values)
        parser.addOption(QCommandLineOption(name.mid(2), QString(), QStringLiteral("value")));
    for (const QString &name : flags)
        parser.addOption(QCommandLineOption(name.mid(2)));
}

// Wording for an option given without its value: two options get their own sentence, any other
// gets "--x needs a value".
QString missingValue(const QString &option)
{
    if (option == QLatin1String("--folder"))
        return QStringLiteral("--folder needs a folder");
    if (option == QLatin1String("--database"))
        return QStringLiteral("--database needs a connection string");
    return option + QStringLiteral(" needs a value");
}

// The parser's complaint in the words lngtool has always used.
QString problemOf(const QCommandLineParser &parser)
{
    // Takes the first single-quoted name in the parser's error text. Compiled once, because it is
    // static.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QString text = parser.errorText();
    const QRegularExpressionMatch match = quoted.match(text);
    QString option = match.captured(1);
    // The quoted name is given two dashes unless it already starts with a dash, so the messages
    // name options the way the user typed them.
    if (!option.startsWith(QLatin1Char('-')))
        option.prepend(QStringLiteral("--"));
    if (text.startsWith(QLatin1String("Unknown option")))
        return QStringLiteral("unknown option ") + option;
    if (text.startsWith(QLatin1String("Missing value")))
        return missingValue(option);
    if (text.startsWith(QLatin1String("Unexpected value")))
        return option + QStringLiteral(" takes no value");
    // Any other complaint, or wording that matches none of these prefixes, is passed on unchanged.
    return text;
}

} // namespace

int LngTool::run(const QStringList &arguments)
{
    Tool tool(m_out, m_err);
    const std::vector<std::unique_ptr<Command>> commands = allCommands();
    const QString general = generalHelp(commands);
    tool.setHelp(general);

    // --folder and --database may come before the command: they go with its arguments.
    QStringList beforeCommand;
    qsizetype first = 0;
    // Gathers leading --folder/--database pairs. For "--folder x stats --csv", beforeCommand
    // becomes [--folder, x] and first becomes 2. A lone trailing "--folder" has no value after it,
    // so it stays and is then reported as an unknown command.
    while (first + 1 < arguments.size()
           && (arguments[first] == QLatin1String("--folder") || arguments[first] == QLatin1String("--database"))) {
        beforeCommand << arguments[first] << arguments[first + 1];
        first += 2;
    }
    // Nothing is left after the option pairs, or the list was empty.
    if (first >= arguments.size())
        return tool.usage(QStringLiteral("no command given"));
    const QString name = arguments[first];
    if (name == QLatin1String("--version")) {
        tool.print(QStringLiteral("lngtool ") + QLatin1String(ProgramVersion) + QLatin1Char('\n'));
        return 0;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("help")) {
        tool.print(general);
        return 0;
    }
    // Exact, case-sensitive match on the command name. The first match wins.
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const auto &c) { return c->name() == name; });
    if (found == commands.end())
        return tool.usage(QStringLiteral("unknown command \"%1\"").arg(name));
    Command &command = **found;
    // From here on, usage errors print this command's help instead of the general one.
    tool.setHelp(command.help());

    QCommandLineParser parser;
    // Every command also takes --folder and --database as value options, besides its own.
    const QStringList values = command.valueOptions() + QStringList {QStringLiteral("--folder"), QStringLiteral("--database")};
    addOptions(parser, values, command.flagOptions() + QStringList {QStringLiteral("--help")});
    // Options given before the command are appended after its own arguments. If --folder appears
    // in both places, parser.value returns the last value, so the one before the command wins.
    const QStringList rest = arguments.mid(first + 1) + beforeCommand;
    // Checked before any parsing, so --help prints the help even when the rest of the line has
    // errors.
    if (rest.contains(QStringLiteral("--help"))) {
        tool.print(command.help());
        return 0;
    }
    // An option's value is never another of the command's options: "--second --folder DIR" lacks
    // the second language, and does not name a language "--folder".
    const QStringList known = values + command.flagOptions();
    // For example, "revert --set --dry-run" ends here with "--set needs a value" rather than
    // taking "--dry-run" as the id. A value option in the last place also lacks its value. Only
    // exact option words are checked.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (values.contains(rest[i]) && (i + 1 == rest.size() || known.contains(rest[i + 1])))
            return tool.usage(missingValue(rest[i]));
    }
    // The parser treats the first entry as the program name, so one is put in front.
    if (!parser.parse(QStringList {QStringLiteral("lngtool")} + rest))
        return tool.usage(problemOf(parser));
    if (parser.isSet(kFolder)) {
        tool.setFolder(parser.value(kFolder));
        // The folder is checked once here, so commands may assume it exists as a directory. The
        // server string is not checked here.
        if (!QFileInfo(tool.folder()).isDir()) {
            tool.error(QStringLiteral("%1: no such folder").arg(tool.folder()));
            return 1;
        }
    }
    if (parser.isSet(kDatabase))
        tool.setServer(parser.value(kDatabase));

    Arguments args;
    // Arguments is keyed by the dashed names ("--to"); the parser by the bare ones, hence mid(2).
    // --folder, --database and --help go to the Tool, not into Arguments.
    for (const QString &option : command.valueOptions()) {
        if (parser.isSet(option.mid(2)))
            args.values[option] = parser.value(option.mid(2));
    }
    for (const QString &flag : command.flagOptions()) {
        if (parser.isSet(flag.mid(2)))
            args.flags << flag;
    }
    args.positional = parser.positionalArguments();
    return command.run(tool, args);
}

namespace cli {

// The order here is the order of the rows in the general help and of the name search in run.
std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(buildCommand());
    commands.push_back(statsCommand());
    commands.push_back(exportCommand());
    commands.push_back(importCommand());
    commands.push_back(checkCaseCommand());
    commands.push_back(contextCommand());
    commands.push_back(checkCommand());
    commands.push_back(createCommand());
    commands.push_back(migrateCommand());
    commands.push_back(historyCommand());
    commands.push_back(reportCommand());
    commands.push_back(revertCommand());
    commands.push_back(keepCommand());
    commands.push_back(glossaryCommand());
    return commands;
}

void Tool::print(const QString &text)
{
    // Writes the text as UTF-8 to the output stream as it is; no newline is added.
    std::fputs(text.toUtf8().constData(), m_out);
}

void Tool::error(const QString &text)
{
    // Error lines go to the error stream with the program prefix and a newline.
    note(QStringLiteral("lngtool: ") + text + QLatin1Char('\n'));
}

void Tool::note(const QString &text)
{
    std::fputs(text.toUtf8().constData(), m_err);
}

// Prints the problem, then the help set last, and returns 2, the status for wrong usage.
int Tool::usage(const QString &problem)
{
    error(problem);
    note(m_help);
    return 2;
}

QString Tool::author(const Arguments &args) const
{
    // A blank --author, after trimming, falls back to systemAuthor().
    const QString given = args.value(QStringLiteral("--author")).trimmed();
    return given.isEmpty() ? systemAuthor() : given;
}

QString Tool::databasePath() const
{
    // Without a --database server, this is the database file in the folder; with one, it is the
    // connection string itself.
    return m_database.isEmpty() ? pathInFolder(MessageDatabase::FileName) : m_database;
}

QString Tool::shownDatabase() const
{
    // A server is shown through shownServer, never as the raw string given.
    return m_database.isEmpty() ? databasePath() : shownServer(m_database);
}

// An exact match comes first, then a case-insensitive one, which answers the stored spelling:
// "german" gives "German" if that is the name. An unknown name prints the list of languages and
// answers an empty string.
QString Tool::languageName(const QString &name)
{
    const QStringList names = distinctNames();
    if (names.contains(name))
        return name;
    for (const QString &known : names) {
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    }
    error(QStringLiteral("unknown language \"%1\"; the languages are: %2").arg(name, names.join(QStringLiteral(", "))));
    return {};
}

// Stops at the first unknown name and returns false; names added before it stay in *languages.
// Duplicates are kept once, in first order: ["german", "German"] gives ["German"].
bool Tool::languageNames(const QStringList &names, QStringList *languages)
{
    for (const QString &name : names) {
        const QString language = languageName(name);
        if (language.isEmpty())
            return false;
        if (!languages->contains(language))
            *languages << language;
    }
    return true;
}

} // namespace cli
} // namespace lng
