// lngtool stats: how much of each language is translated.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "core/Texts.h"
#include "checks/CheckRun.h"
#include "db/MessageDatabase.h"
#include "review/ReviewStates.h"

#include <algorithm>

namespace lng::cli {

namespace {

// Prints the translation state of every language: message counts, review states, and whether the
// language can ship.
class StatsCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("stats"); }
    QString synopsis() const override { return QStringLiteral("stats [--csv]"); }
    QString purpose() const override { return QStringLiteral("messages, translated, blank and percentage per language"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool stats [--folder DIR] [--csv]\n"
        "\n"
        "One line per language: messages, translated (a text with a visible character), blank, the\n"
        "percentage translated, the translations that need review (their English changed since, or\n"
        "marked so) and those reviewed, and whether the language is ready to ship: every message\n"
        "translated, none needing review, and no error found by the translation checks.\n"
        "--csv writes comma-separated values with a heading line.\n");
    }
    QStringList flagOptions() const override { return {QStringLiteral("--csv")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int StatsCommand::run(Tool &tool, const Arguments &args)
{
    if (!args.positional.isEmpty())
        return tool.usage(QStringLiteral("stats takes no arguments"));
    MessageDatabase db;
    QString cause;
    // One field per language, in the same order as languages. fieldOf is dereferenced unchecked,
    // so every listed language must have a field.
    const QStringList languages = allLanguages();
    const LanguageCatalogue names = catalogue();
    std::vector<int> fields;
    for (const QString &language : languages)
        fields.push_back(*names.fieldOf(language));
    int messages = 0;
    std::vector<int> translatedCounts;
    MessageDatabase::CountNotes notes;
    ReviewCounts review;
    // countTranslated and countReviewStates fill vectors aligned with fields. Any failure stops
    // with status 1.
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause)
        || !db.countTranslated(fields, &messages, &translatedCounts, &cause, &notes) || !countReviewStates(db, fields, &review, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // Records the count could not use are reported on the error stream, but the status stays 0.
    for (const QString &line : texts::recordsNotUsed(notes.heldTwice, notes.odd))
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + line);
    // The checks' errors of each translated language, for whether it is ready.
    std::vector<std::pair<int, QString>> checked;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only translation fields that are fully translated are checked. Any other language cannot
        // be ready anyway, so it skips the checks' cost.
        if (fields[i] >= MessageTableLayout::FirstTranslationField && translatedCounts[i] == messages)
            checked.emplace_back(fields[i], languages[static_cast<int>(i)]);
    }
    std::vector<LanguageFindings> findings;
    // checkDatabase runs only when at least one language qualifies.
    if (!checked.empty() && !checkDatabase(tool.databasePath(), checked, {}, &findings, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // Ready means fully translated, nothing needing review, and no check errors. A language with
    // no findings entry, such as one below FirstTranslationField, is judged on the counts alone.
    const auto ready = [&](std::size_t i) {
        if (translatedCounts[i] != messages || review.needsReview[i] != 0)
            return false;
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const LanguageFindings &f) { return f.field == fields[i]; });
        return found == findings.end() || found->errors() == 0;
    };
    const bool csv = args.has(QStringLiteral("--csv"));
    // The heading's widths match the rows below: the language left-aligned in 12 columns, the
    // numbers right-aligned.
    tool.print(csv ? QStringLiteral("language,messages,translated,blank,percent,needs_review,reviewed,ready\n")
              : QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n").arg(QStringLiteral("Language"), -12).arg(QStringLiteral("Messages"), 9)
                    .arg(QStringLiteral("Translated"), 11).arg(QStringLiteral("Blank"), 9).arg(QStringLiteral("Percent"), 8)
                    .arg(QStringLiteral("Review"), 7).arg(QStringLiteral("Reviewed"), 9).arg(QStringLiteral("Ready"), 6));
    for (int i = 0; i < static_cast<int>(languages.size()); ++i) {
        const int translated = translatedCounts[static_cast<std::size_t>(i)];
        // One decimal, so 2 of 3 gives "66.7". With zero messages it shows 0.0 instead of dividing
        // by zero.
        const QString percent = QString::number(messages ? 100.0 * translated / messages : 0.0, 'f', 1);
        const auto at = static_cast<std::size_t>(i);
        const QString shipping = ready(at) ? QStringLiteral("yes") : QStringLiteral("no");
        // Blank is messages minus translated. CSV rows carry the same values without padding.
        if (csv)
            tool.print(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8\n").arg(languages[i]).arg(messages).arg(translated).arg(messages - translated)
                           .arg(percent).arg(review.needsReview[at]).arg(review.reviewed[at]).arg(shipping));
        else
            tool.print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n").arg(languages[i], -12).arg(messages, 9).arg(translated, 11)
                      .arg(messages - translated, 9).arg(percent, 8).arg(review.needsReview[at], 7).arg(review.reviewed[at], 9).arg(shipping, 6));
    }
    return 0;
}
} // namespace

std::unique_ptr<Command> statsCommand()
{
    return std::make_unique<StatsCommand>();
}

} // namespace lng::cli
