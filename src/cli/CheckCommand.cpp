// lngtool check: the translation checks from the command line, for release pipelines.
#include "LngTool.h"
#include "ToolArguments.h"

#include "checks/CheckRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace lng {

using namespace cli;

namespace {
QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

QString asText(const std::vector<LanguageFindings> &results)
{
    QString out;
    for (const LanguageFindings &language : results) {
        for (const Finding &f : language.findings)
            out += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(language.language).arg(f.number).arg(f.check, severityName(f.severity), f.detail);
    }
    return out;
}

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
        std::vector<Outcome> outcomes(static_cast<std::size_t>(checks.size()));
        int failed = 0;
        for (qsizetype c = 0; c < checks.size(); ++c) {
            Outcome &outcome = outcomes[static_cast<std::size_t>(c)];
            for (const Finding &f : language.findings) {
                if (f.check != checks[c])
                    continue;
                const QString line = QStringLiteral("message %1 (%2): %3").arg(f.number).arg(severityName(f.severity), f.detail);
                (f.severity == Severity::Error || strict ? outcome.failing : outcome.other) << line;
            }
            failed += !outcome.failing.isEmpty();
        }
        xml.writeStartElement(QStringLiteral("testsuite"));
        xml.writeAttribute(QStringLiteral("name"), language.language);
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
} // namespace

int LngTool::check(const QStringList &args)
{
    const QString command = QStringLiteral("check");
    const Parsed p = parse(args, {QStringLiteral("--checks"), QStringLiteral("--format")}, {QStringLiteral("--all"), QStringLiteral("--strict")});
    if (!p.problem.isEmpty())
        return usage(p.problem, command);
    const bool all = p.flags.contains(QStringLiteral("--all"));
    if (all == !p.positional.isEmpty())
        return usage(QStringLiteral("name the languages to check, or give --all"), command);
    const QString format = p.values.count(QStringLiteral("--format")) ? p.values.at(QStringLiteral("--format")) : QStringLiteral("text");
    if (!QStringList {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("junit")}.contains(format))
        return usage(QStringLiteral("unknown format \"%1\"; the formats are text, json and junit").arg(format), command);
    QStringList checks;
    if (p.values.count(QStringLiteral("--checks"))) {
        checks = p.values.at(QStringLiteral("--checks")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &id : checks) {
            if (!checkIds().contains(id))
                return usage(QStringLiteral("unknown check \"%1\"; the checks are: %2").arg(id, checkIds().join(QStringLiteral(", "))), command);
        }
    }
    QStringList names = all ? allLanguages() : p.positional;
    if (all) // English is what the others are checked against
        names.removeAll(QStringLiteral("English"));
    QStringList languages;
    if (!languageNames(names, &languages))
        return 2;
    const LanguageCatalogue catalogue = cli::catalogue();
    std::vector<std::pair<int, QString>> fields;
    for (const QString &language : languages)
        fields.emplace_back(*catalogue.fieldOf(language), language);

    std::vector<LanguageFindings> results;
    QString cause;
    if (!checkDatabase(databasePath(), fields, checks, &results, &cause)) {
        error(shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    const bool strict = p.flags.contains(QStringLiteral("--strict"));
    if (format == QLatin1String("junit"))
        print(asJunit(results, checks.isEmpty() ? checkIds() : checks, strict));
    else
        print(format == QLatin1String("json") ? asJson(results) : asText(results));
    int errors = 0;
    int warnings = 0;
    for (const LanguageFindings &language : results) {
        errors += language.errors();
        warnings += static_cast<int>(language.findings.size()) - language.errors();
        std::fputs(QStringLiteral("%1: %2 error(s), %3 warning(s) in %4 translated messages\n")
                       .arg(language.language).arg(language.errors()).arg(static_cast<int>(language.findings.size()) - language.errors())
                       .arg(language.messages).toUtf8().constData(),
                   m_err);
    }
    return errors > 0 || (strict && warnings > 0) ? 1 : 0;
}

} // namespace lng
