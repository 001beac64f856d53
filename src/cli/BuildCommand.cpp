// lngtool build: the message files, as the BuildDLL tool writes them.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "db/MessageDatabase.h"
#include "exchange/MessageFileBuilder.h"
#include "review/ReviewStates.h"

namespace lng::cli {

namespace {

// The build command takes either language names or --all, never both and never neither. It writes
// one line per language built, with the review note and the warnings after it, and exits with 1 if
// any language failed and 0 otherwise.
class BuildCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("build"); }
    QString synopsis() const override { return QStringLiteral("build LANGUAGE... | --all"); }
    QString purpose() const override { return QStringLiteral("write TQRes<Language>.dll for each language"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool build [--folder DIR] LANGUAGE... | --all\n"
        "\n"
        "Writes TQRes<Language>.dll for each language from the message database, exactly as the\n"
        "BuildDLL tool does: a 30-line header, message n on line n - 69, the language's Windows\n"
        "code page. --all builds every language of the catalogue (\"Italian\" once); the\n"
        "comments are built only when named: lngtool build \"[Comments]\".\n");
    }
    QStringList flagOptions() const override { return {QStringLiteral("--all")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int BuildCommand::run(Tool &tool, const Arguments &args)
{
    const bool all = args.has(QStringLiteral("--all"));
    // This is true when both are given or neither is. For example, "--all German" gives true ==
    // true, and no arguments at all gives false == false; either way the usage text is shown.
    if (all == !args.positional.isEmpty())
        return tool.usage(QStringLiteral("name the languages to build, or give --all"));
    QStringList languages;
    // A name that cannot be resolved ends the command with 2, the wrong-usage status from
    // Command's contract, and nothing is built.
    if (!tool.languageNames(all ? allLanguages() : args.positional, &languages))
        return 2;
    const LanguageCatalogue names = catalogue();
    std::vector<std::pair<int, QString>> builds;
    for (const QString &language : languages)
        builds.emplace_back(*names.fieldOf(language), language);
    // One pass over the database serves every language.
    const std::vector<BuildReport> reports = buildMessageFilesIn(tool.folder(), builds, tool.server());
    // Every translation is built; those whose English changed since are named in the report.
    std::vector<int> fields;
    // The fields keep the order of builds, so needsReview[i] below lines up with reports[i] and
    // languages[i].
    for (const auto &[field, name] : builds)
        fields.push_back(field);
    ReviewCounts review;
    MessageDatabase db;
    QString cause;
    // If the database cannot be opened or the states cannot be counted, the cause is dropped.
    // Filling needsReview with zeros keeps needsReview[i] in range for every report and prints no
    // review note.
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause) || !countReviewStates(db, fields, &review, &cause))
        review.needsReview.assign(fields.size(), 0); // the build stands; only the note is missing
    int status = 0;
    // The loop pairs reports[i] with languages[i], so it relies on one report per entry of builds,
    // in the same order.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const BuildReport &report = reports[i];
        const QString &language = languages[static_cast<qsizetype>(i)];
        if (!report.ok()) {
            // A report that has no path yet is named by its language instead.
            tool.error(QStringLiteral("cannot build %1: %2").arg(report.path.isEmpty() ? language : report.path, report.error));
            status = 1;
            // A failed language sets the status to 1, but the remaining languages are still
            // reported.
            continue;
        }
        tool.print(report.path + QStringLiteral(" was built\n"));
        if (const int outdated = review.needsReview[i]; outdated > 0)
            tool.print(QStringLiteral("%1: %2 translations need review\n").arg(language).arg(outdated));
        // Warnings go to the error stream but leave the status unchanged.
        for (const QString &warning : buildWarnings(report))
            tool.error(QStringLiteral("warning: %1: %2").arg(report.path, warning));
    }
    return status;
}
} // namespace

std::unique_ptr<Command> buildCommand()
{
    return std::make_unique<BuildCommand>();
}

} // namespace lng::cli
