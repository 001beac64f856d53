// lngtool export --format xliff|po and lngtool import: files for translators' tools.
#include "LngTool.h"

#include "ToolArguments.h"
#include "core/Texts.h"
#include "core/TextRules.h"
#include "core/TableLayout.h"
#include "cat/CatPlan.h"
#include "db/MessageDatabase.h"

namespace lng {

using namespace cli;

// The export refuses any name without a language code, and English, which is the language
// translated from. It reads fields 1, 2 and the language's field for every message and writes one
// entry per message number.
int LngTool::exportCat(const QString &language, CatFormat format, const QString &output)
{
    const QString code = languageCode(language);
    if (code.isEmpty() || language == QLatin1String("English")) {
        error(QStringLiteral("%1 is not a language to translate into").arg(language));
        return 1;
    }
    MessageDatabase db;
    MessageDatabase::Records records;
    QString cause;
    if (!db.open(databasePath(), MessageDatabase::Access::ReadOnly, &cause)
        || !db.readRecords({1, 2, *catalogue().fieldOf(language)}, &records, &cause)) {
        error(shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    CatFile file;
    file.targetLanguage = code;
    const MessageNumbers numbers = messageNumbers(records);
    // Records held twice and odd records are reported, but the export goes on with the messages in
    // numbers.index.
    for (const QString &line : texts::recordsNotUsed(numbers.heldTwice, numbers.odd))
        error(shownDatabase() + QStringLiteral(": ") + line);
    for (const auto &[number, r] : numbers.index) {
        const QString &edited = records.field(r, 2).value_or(QString());
        // An untranslated text is exported as an empty translation, not as its placeholder
        // content.
        file.entries.push_back({number, records.field(r, 1).value_or(QString()), isUntranslated(edited) ? QString() : edited,
                                records.field(r, 0).value_or(QString())});
    }
    // With no output given, the file goes in the working folder under the suggested name for the
    // language and format.
    const QString path = output.isEmpty() ? m_folder + QLatin1Char('/') + suggestedCatFileName(language, format) : output;
    if (!writeCatFile(path, format, file, &cause)) {
        error(QStringLiteral("cannot write to %1: %2").arg(path, cause));
        return 1;
    }
    print(QStringLiteral("%1 was created (%2 messages)\n").arg(path).arg(file.entries.size()));
    return 0;
}

// The import parses the arguments, resolves the language, picks the format from the file's
// extension and reads the file. It then opens the database and plans the changes against the
// current texts. Only without --dry-run does it write, all in one transaction.
int LngTool::importCat(const QStringList &args)
{
    const QString command = QStringLiteral("import");
    const Parsed p = parse(args, {}, {QStringLiteral("--dry-run")});
    if (!p.problem.isEmpty() || p.positional.size() != 2)
        return usage(p.problem.isEmpty() ? QStringLiteral("name a language and a file") : p.problem, command);
    const QString language = languageName(p.positional[0]);
    if (language.isEmpty())
        return 2;
    const QString path = p.positional[1];
    CatFormat format;
    if (!catFormatOf(path, &format))
        return usage(QStringLiteral("%1: the name must end in .xlf, .xliff or .po").arg(path), command);
    CatFile file;
    QString cause;
    if (!readCatFile(path, format, &file, &cause)) {
        error(QStringLiteral("cannot read %1: %2").arg(path, cause));
        return 1;
    }
    const int field = *catalogue().fieldOf(language);
    MessageDatabase db;
    MessageDatabase::Records records;
    const bool dryRun = p.flags.contains(QStringLiteral("--dry-run"));
    // With --dry-run, the database is opened read-only and the isWritable, begin and
    // keepOthersFromWriting steps are skipped. Otherwise the lock is taken before readRecords, so
    // the plan is built from texts read under it.
    if (!db.open(databasePath(), dryRun ? MessageDatabase::Access::ReadOnly : MessageDatabase::Access::ReadWrite, &cause)
        || (!dryRun && !db.isWritable(&cause)) || (!dryRun && !db.begin(&cause)) || (!dryRun && !db.keepOthersFromWriting(&cause)) || !db.readRecords({2, field}, &records, &cause)) {
        error(shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    std::map<std::int64_t, CurrentText> current;
    const MessageNumbers numbers = messageNumbers(records);
    // current maps each number to its field-2 text and its language text, in that order.
    for (const auto &[number, r] : numbers.index)
        current.emplace(number, CurrentText {records.field(r, 0).value_or(QString()), records.field(r, 1).value_or(QString())});
    // A number held twice gets empty texts and the flag set. emplace leaves any existing entry for
    // that number untouched.
    for (std::int64_t number : numbers.heldTwice)
        current.emplace(number, CurrentText {QString(), QString(), true});
    const CatPlan plan = planCatImport(file, language, current);
    // A refused file ends the import before anything is written.
    if (!plan.refused.isEmpty()) {
        error(QStringLiteral("%1 is refused: %2").arg(path, plan.refused));
        return 1;
    }
    if (!dryRun) {
        // One transaction with the save's rules: only the changed field, cleaned.
        std::vector<MessageDatabase::RecordUpdate> updates;
        updates.reserve(plan.updates.size());
        for (const CatPlan::Update &update : plan.updates)
            updates.push_back({update.number, {{field, CleanText(update.text)}}});
        std::vector<bool> found;
        // If either the updates or the commit fails, everything is rolled back, so the import
        // writes all of its changes or none.
        if (!db.updateRecords(updates, &found, &cause) || !db.commit(&cause)) {
            db.rollback();
            error(shownDatabase() + QStringLiteral(": ") + cause + QStringLiteral("; nothing was imported"));
            return 1;
        }
    }
    print(plan.summary() + (dryRun ? QStringLiteral(" (dry run: nothing written)\n") : QStringLiteral("\n")));
    for (const QString &line : plan.details())
        print(line + QLatin1Char('\n'));
    // The status is 1 when the plan left updates unapplied, even though the others were written;
    // this holds in a dry run too.
    return plan.notApplied.empty() ? 0 : 1;
}

} // namespace lng
