// lngtool import: an XLIFF or PO file's translations into the database.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "cat/CatPlan.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"
#include "review/ReviewStates.h"

#include <QDateTime>

namespace lng::cli {

namespace {

class ImportCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("import"); }
    QString synopsis() const override { return QStringLiteral("import LANGUAGE FILE [--dry-run] [--reviewed]"); }
    QString purpose() const override { return QStringLiteral("an XLIFF or PO file's translations, by message number"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool import [--folder DIR] LANGUAGE FILE [--dry-run] [--reviewed] [--author NAME]\n"
        "\n"
        "Applies an XLIFF or PO file to the database in one transaction, matched by message\n"
        "number: changed translations only, cleaned as a save cleans them. Entries for unknown\n"
        "messages, with a changed English text, fuzzy or untranslated ones are not applied and\n"
        "listed; a file in another language is refused. --dry-run writes nothing. Exits with 1\n"
        "when something was not applied or refused. The change history names the import's\n"
        "author: --author, else the account's full name or login. Every translation the file\n"
        "has for today's English, changed or not, is confirmed: translated, or reviewed with\n"
        "--reviewed.\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--author")}; }
    QStringList flagOptions() const override { return {QStringLiteral("--dry-run"), QStringLiteral("--reviewed")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int ImportCommand::run(Tool &tool, const Arguments &args)
{
    const QString command = QStringLiteral("import");
    // Two positional arguments are needed: the language and the file.
    if (args.positional.size() != 2)
        return tool.usage(QStringLiteral("name a language and a file"));
    const QString language = tool.languageName(args.positional[0]);
    if (language.isEmpty())
        return 2;
    const QString path = args.positional[1];
    CatFormat format;
    // The format comes from the ending of the file name alone, before the file is opened.
    if (!catFormatOf(path, &format))
        return tool.usage(QStringLiteral("%1: the name must end in .xlf, .xliff or .po").arg(path));
    CatFile file;
    QString cause;
    // The file is read before the database is opened, so an unreadable file leaves the database
    // untouched.
    if (!readCatFile(path, format, &file, &cause)) {
        tool.error(QStringLiteral("cannot read %1: %2").arg(path, cause));
        return 1;
    }
    // The optional is dereferenced without a check; languageName above returned a non-empty name.
    const int field = *catalogue().fieldOf(language);
    MessageDatabase db;
    MessageDatabase::Records records;
    // A dry run opens the database read-only and skips every writing step below: the ledger, the
    // transaction, the lock, the change set and the bases.
    const bool dryRun = args.has(QStringLiteral("--dry-run"));
    bool basesMade = false;
    // The ledger is prepared and the transaction begun before other writers are kept out. The
    // change set then names the author and marks the source as an import, and ensureBases runs
    // before the records are read. Because readRecords is given {2, field}, field(r, 0) is the
    // English and field(r, 1) is the language's text.
    if (!db.open(tool.databasePath(), dryRun ? MessageDatabase::Access::ReadOnly : MessageDatabase::Access::ReadWrite, &cause)
        || (!dryRun && !db.isWritable(&cause)) || (!dryRun && !db.prepareLedger(&cause)) || (!dryRun && !db.begin(&cause)) || (!dryRun && !db.keepOthersFromWriting(&cause))
        || (!dryRun && !db.beginChangeSet({tool.author(args), ChangeVia::Import}, &cause))
        || (!dryRun && !db.ensureBases(tool.author(args), &basesMade, &cause)) || !db.readRecords({2, field}, &records, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // current holds what the plan compares against: for each number, the English and the
    // language's text as they are now.
    std::map<std::int64_t, CurrentText> current;
    const MessageNumbers numbers = messageNumbers(records);
    for (const auto &[number, r] : numbers.index)
        current.emplace(number, CurrentText {records.field(r, 0).value_or(QString()), records.field(r, 1).value_or(QString())});
    // Numbers held by several records get an empty entry with its third member set to true.
    // emplace leaves alone any entry already made from the index.
    for (std::int64_t number : numbers.heldTwice)
        current.emplace(number, CurrentText {QString(), QString(), true});
    // The plan sorts the file's entries into updates, confirmations of unchanged translations and
    // entries not applied, and can give a reason to refuse the whole file.
    const CatPlan plan = planCatImport(file, language, current);
    // A refused file writes nothing and ends with 1.
    if (!plan.refused.isEmpty()) {
        tool.error(QStringLiteral("%1 is refused: %2").arg(path, plan.refused));
        return 1;
    }
    if (!dryRun) {
        // One transaction with the save's rules: only the changed field, cleaned.
        std::vector<MessageDatabase::RecordUpdate> updates;
        updates.reserve(plan.updates.size());
        // Each translation brought in, or confirmed, was made against the English the database holds.
        std::vector<TranslationBasis> bases;
        // The same moment is stamped on every basis this import writes.
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        // With --reviewed, each confirmed translation is marked reviewed; otherwise it gets no
        // mark.
        const ReviewMark mark = args.has(QStringLiteral("--reviewed")) ? ReviewMark::Reviewed : ReviewMark::None;
        // The history keeps each change of state, as the window's save does: a text written
        // comes from translated (as an edit), one confirmed from the state it was in.
        TranslationBases was;
        // The old bases are needed only for the state before of the confirmed translations, and
        // only for translation fields. The read is limited to the numbers in plan.confirmed.
        if (field >= MessageTableLayout::FirstTranslationField && !plan.confirmed.empty() && !was.read(db, {field}, &cause, plan.confirmed)) {
            db.rollback();
            tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause + QStringLiteral("; nothing was imported"));
            return 1;
        }
        std::vector<LedgerChange> states;
        // confirm records that a translation now stands against today's English, and notes a state
        // change only when the state after differs from the one before. Fields below
        // FirstTranslationField get no basis.
        const auto confirm = [&](std::int64_t number, const QString &text, ReviewState before) {
            if (field < MessageTableLayout::FirstTranslationField)
                return;
            // The basis is pushed first so that reviewStateOf can judge the state after against
            // it.
            bases.push_back({number, field, current.at(number).english, mark, tool.author(args), now});
            const ReviewState after = reviewStateOf(text, current.at(number).english, &bases.back());
            if (after != before)
                states.push_back(stateChange(number, field, before, after));
        };
        for (const CatPlan::Update &update : plan.updates) {
            const QString text = CleanText(update.text);
            updates.push_back({update.number, {{field, text}}});
            // An update whose cleaned text counts as untranslated is still written but gets no
            // basis, since there is no translation to confirm.
            if (!isUntranslated(text))
                confirm(update.number, text, ReviewState::Translated);
        }
        // Unchanged translations are confirmed too. Their state before comes from the basis read
        // above.
        for (std::int64_t number : plan.confirmed) {
            const CurrentText &now = current.at(number);
            confirm(number, now.text, reviewStateOf(now.text, now.english, was.of(number, field)));
        }
        std::vector<bool> found;
        // Records, bases and state changes are written in that order inside the one transaction,
        // and any failure rolls all of it back.
        if (!db.updateRecords(updates, &found, &cause) || !db.writeBases(bases, &cause) || !db.addToChangeSet(states, &cause) || !db.commit(&cause)) {
            db.rollback();
            tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause + QStringLiteral("; nothing was imported"));
            return 1;
        }
    }
    // The summary and the details are printed in a dry run as well, so a dry run shows what an
    // import would do.
    tool.print(plan.summary() + (dryRun ? QStringLiteral(" (dry run: nothing written)\n") : QStringLiteral("\n")));
    for (const QString &line : plan.details())
        tool.print(line + QLatin1Char('\n'));
    // The exit code is 1 when any entry was not applied, even though the rest was committed.
    return plan.notApplied.empty() ? 0 : 1;
}
} // namespace

std::unique_ptr<Command> importCommand()
{
    return std::make_unique<ImportCommand>();
}

} // namespace lng::cli
