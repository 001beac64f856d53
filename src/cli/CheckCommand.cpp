// lngtool check: the translation checks from the command line, for release pipelines.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "checks/CheckRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace lng::cli {

namespace {
// Any severity other than Error is shown as "warning".
QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

// Writes one tab-separated line per finding, with languages in the order of results and findings
// in their stored order. A finding of message 512 in German gives "German\t512\t" followed by the
// check, the severity and the detail.
QString asText(const std::vector<LanguageFindings> &results)
{
    QString out;
    for (const LanguageFindings &language : results) {
        for (const Finding &f : language.findings)
            out += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(language.language).arg(f.number).arg(f.check, severityName(f.severity), f.detail);
    }
    return out;
}

// Builds one flat array of objects across all languages. The message number is cast to qint64 so
// that QJsonObject can hold it.
QString asJson(const std::vector<LanguageFindings> &results)
{
    QJsonArray findings;
    for (const LanguageFindings &language : results) {
        for (const Finding &f : language.findings) {
            findings.append(QJsonObject {{QStringLiteral("language"), language.language},
                                         {QStringLiteral("message"), static_cast<qint64>(f.number)},
                                         {QStringLiteral("check"), f.check},
                                         {QStringLiteral("severity"), severityName(f.severity)},
                                         {QStringLiteral("detail"), f.detail}});
        }
    }
    return QString::fromUtf8(QJsonDocument(findings).toJson(QJsonDocument::Indented));
}

// One test suite per language, one test case per check: it fails when the check found an error
// (any finding with `strict`), with the findings as the failure's text; warnings that do not
// fail it are its output. A CI server so shows each check of each language, passed or not.
QString asJunit(const std::vector<LanguageFindings> &results, const QStringList &checks, bool strict)
{
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("lngtool check"));
    for (const LanguageFindings &language : results) {
        struct Outcome {
            QStringList failing;
            QStringList other;
        };
        // There is one outcome per id in checks, so a finding whose check is not in the list lands
        // in no test case.
        std::vector<Outcome> outcomes(static_cast<std::size_t>(checks.size()));
        int failed = 0;
        // Each check scans all of the language's findings. For example, with strict off, one error
        // and two warnings of the same check give a failure that lists one line and a system-out
        // of two lines.
        for (qsizetype c = 0; c < checks.size(); ++c) {
            Outcome &outcome = outcomes[static_cast<std::size_t>(c)];
            for (const Finding &f : language.findings) {
                if (f.check != checks[c])
                    continue;
                const QString line = QStringLiteral("message %1 (%2): %3").arg(f.number).arg(severityName(f.severity), f.detail);
                (f.severity == Severity::Error || strict ? outcome.failing : outcome.other) << line;
            }
            // failed counts the checks with at least one failing line, not the number of findings.
            failed += !outcome.failing.isEmpty();
        }
        xml.writeStartElement(QStringLiteral("testsuite"));
        xml.writeAttribute(QStringLiteral("name"), language.language);
        // tests is the number of check ids, so a check with no findings still appears as a passed
        // test case.
        xml.writeAttribute(QStringLiteral("tests"), QString::number(checks.size()));
        xml.writeAttribute(QStringLiteral("failures"), QString::number(failed));
        for (qsizetype c = 0; c < checks.size(); ++c) {
            const Outcome &outcome = outcomes[static_cast<std::size_t>(c)];
            xml.writeStartElement(QStringLiteral("testcase"));
            xml.writeAttribute(QStringLiteral("classname"), language.language);
            xml.writeAttribute(QStringLiteral("name"), checks[c]);
            if (!outcome.failing.isEmpty()) {
                xml.writeStartElement(QStringLiteral("failure"));
                xml.writeAttribute(QStringLiteral("message"), QStringLiteral("%1 finding(s)").arg(outcome.failing.size()));
                xml.writeCharacters(outcome.failing.join(QLatin1Char('\n')));
                xml.writeEndElement();
            }
            // system-out holds only the findings that did not make the case fail; with strict on,
            // it is never written.
            if (!outcome.other.isEmpty())
                xml.writeTextElement(QStringLiteral("system-out"), outcome.other.join(QLatin1Char('\n')));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// The check command runs the translation checks over the named languages, or over every language
// but English. It prints the findings in the chosen format and exits with 1 on an error, or with
// --strict on any finding.
class CheckCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("check"); }
    QString synopsis() const override { return QStringLiteral("check LANGUAGE... | --all"); }
    QString purpose() const override { return QStringLiteral("the translation checks, for release pipelines"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool check [--folder DIR] LANGUAGE... | --all [--checks ID,ID] [--format text|json|junit] [--strict]\n"
        "\n"
        "Runs the translation checks on the database's texts: placeholders, accelerator and\n"
        "codepage (errors); punctuation, numbers, spaces, brackets, unchanged, inconsistent,\n"
        "length and outdated (warnings); with --checks, the ones named, among them spelling (a warning\n"
        "per message, naming its misspelt words; the team's word list and the glossary's words count\n"
        "as spelt right) and terminology (the glossary's terms and their agreed translations), or all.\n"
        "Every finding goes to standard output (text: one line each, tab-separated:\n"
        "language, message, check, severity, detail; json: an array; junit: a JUnit XML report),\n"
        "the counts to standard error. Findings ignored in the window stay ignored. Exits with 1\n"
        "when there is an error (with --strict, any finding), 0 otherwise.\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--checks"), QStringLiteral("--format")}; }
    QStringList flagOptions() const override { return {QStringLiteral("--all"), QStringLiteral("--strict")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int CheckCommand::run(Tool &tool, const Arguments &args)
{
    const bool all = args.has(QStringLiteral("--all"));
    // Exactly one of language names or --all must be given; both or neither leads to the usage
    // text.
    if (all == !args.positional.isEmpty())
        return tool.usage(QStringLiteral("name the languages to check, or give --all"));
    const QString format = args.value(QStringLiteral("--format"), QStringLiteral("text"));
    if (!QStringList {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("junit")}.contains(format))
        return tool.usage(QStringLiteral("unknown format \"%1\"; the formats are text, json and junit").arg(format));
    QStringList checks;
    if (args.values.count(QStringLiteral("--checks"))) {
        // Empty parts are dropped, so "placeholders,,numbers" names two checks. "all" anywhere
        // replaces the whole list with allCheckIds(), and any unknown id ends the command with 2.
        checks = args.values.at(QStringLiteral("--checks")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (checks.contains(QStringLiteral("all")))
            checks = allCheckIds();
        for (const QString &id : checks) {
            if (!allCheckIds().contains(id))
                return tool.usage(QStringLiteral("unknown check \"%1\"; the checks are: %2, or all")
                                      .arg(id, allCheckIds().join(QStringLiteral(", "))));
        }
    }
    QStringList names = all ? allLanguages() : args.positional;
    if (all) // English is what the others are checked against
        names.removeAll(QStringLiteral("English"));
    QStringList languages;
    if (!tool.languageNames(names, &languages))
        return 2;
    const LanguageCatalogue catalogue = cli::catalogue();
    std::vector<std::pair<int, QString>> fields;
    for (const QString &language : languages)
        fields.emplace_back(*catalogue.fieldOf(language), language);

    std::vector<LanguageFindings> results;
    QString cause;
    // A database or check failure ends the command with 1 before anything is printed.
    if (!checkDatabase(tool.databasePath(), fields, checks, &results, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    const bool strict = args.has(QStringLiteral("--strict"));
    if (format == QLatin1String("junit"))
        tool.print(asJunit(results, checks.isEmpty() ? checkIds() : checks, strict));
    else
        tool.print(format == QLatin1String("json") ? asJson(results) : asText(results));
    // Every finding that is not an error counts as a warning.
    int errors = 0;
    int warnings = 0;
    for (const LanguageFindings &language : results) {
        errors += language.errors();
        warnings += static_cast<int>(language.findings.size()) - language.errors();
        tool.note(QStringLiteral("%1: %2 error(s), %3 warning(s) in %4 translated messages\n")
                      .arg(language.language).arg(language.errors()).arg(static_cast<int>(language.findings.size()) - language.errors())
                      .arg(language.messages));
        if (!language.unchecked.isEmpty())
            tool.note(QStringLiteral("%1: not checked for spelling: %2\n").arg(language.language, language.unchecked));
    }
    // For example, 0 errors and 3 warnings give 0, or 1 with --strict; any error gives 1.
    return errors > 0 || (strict && warnings > 0) ? 1 : 0;
}
} // namespace

std::unique_ptr<Command> checkCommand()
{
    return std::make_unique<CheckCommand>();
}

} // namespace lng::cli
