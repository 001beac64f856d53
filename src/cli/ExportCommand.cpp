// lngtool export: the exchange workbook, or an XLIFF or PO file for translators' tools.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "cat/CatPlan.h"
#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "core/Texts.h"
#include "db/MessageDatabase.h"
#include "exchange/XlsFile.h"
#include "grid/Sheet.h"
#include "review/ReviewStates.h"

namespace lng::cli {

namespace {
// The translators' file of a language: every message with its English text, translation and comment.
int exportCat(Tool &tool, const QString &language, CatFormat format, const QString &output)
{
    // An empty code means languageCode does not know the language. English is refused as a target
    // because each entry already carries the English text as its source.
    const QString code = languageCode(language);
    if (code.isEmpty() || language == QLatin1String("English")) {
        tool.error(QStringLiteral("%1 is not a language to translate into").arg(language));
        return 1;
    }
    MessageDatabase db;
    MessageDatabase::Records records;
    QString cause;
    // The optional is dereferenced without a check, so the caller must pass a language the
    // catalogue has a field for; run only passes names that languageName returned non-empty.
    const int field = *catalogue().fieldOf(language);
    TranslationBases bases;
    // field(r, i) follows the order asked for here: index 0 is field 1, index 1 is field 2 (the
    // English, as entry.english shows), and index 2 is the language's field. The bases of that
    // field give the English each translation was made against.
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause)
        || !db.readRecords({1, 2, field}, &records, &cause) || !bases.read(db, {field}, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    CatFile file;
    file.targetLanguage = code;
    // Records whose numbers are held twice or are odd are reported through recordsNotUsed, but the
    // export goes on with the records the index holds.
    const MessageNumbers numbers = messageNumbers(records);
    for (const QString &line : texts::recordsNotUsed(numbers.heldTwice, numbers.odd))
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + line);
    for (const auto &[number, r] : numbers.index) {
        // An untranslated value is written as an empty translation rather than as the stored text.
        const QString &edited = records.field(r, 2).value_or(QString());
        CatEntry entry {number, records.field(r, 1).value_or(QString()), isUntranslated(edited) ? QString() : edited,
                        records.field(r, 0).value_or(QString())};
        const TranslationBasis *basis = bases.of(number, field);
        // The state comes from the stored translation, today's English and the basis. NeedsReview
        // becomes the fuzzy flag and Reviewed the reviewed flag; Translated sets neither.
        const ReviewState state = reviewStateOf(edited, records.field(r, 1), basis);
        entry.fuzzy = state == ReviewState::NeedsReview;
        entry.reviewed = state == ReviewState::Reviewed;
        // For a fuzzy entry whose basis English differs from today's, the older English goes out
        // as previousEnglish. basis is dereferenced here only when the entry is fuzzy.
        if (entry.fuzzy && basis->basis.value_or(QString()) != entry.english)
            entry.previousEnglish = basis->basis.value_or(QString());
        file.entries.push_back(std::move(entry));
    }
    // Without --output, the file goes into the tool's folder under the name suggested for the
    // language and format.
    const QString path = output.isEmpty() ? tool.pathInFolder(suggestedCatFileName(language, format)) : output;
    if (!writeCatFile(path, format, file, &cause)) {
        tool.error(QStringLiteral("cannot write to %1: %2").arg(path, cause));
        return 1;
    }
    // The count covers every entry written, untranslated ones included.
    tool.print(QStringLiteral("%1 was created (%2 messages)\n").arg(path).arg(file.entries.size()));
    return 0;
}

class ExportCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("export"); }
    QString synopsis() const override { return QStringLiteral("export LANGUAGE [--format F]"); }
    QString purpose() const override { return QStringLiteral("the exchange workbook (XLLanguages.XLS), or XLIFF or PO"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool export [--folder DIR] LANGUAGE [--format xls|xliff|po] [--output FILE]\n"
        "\n"
        "xls (the default): the exchange workbook with the message numbers and the language's\n"
        "texts, in the layout the ToExcel tool writes (default: XLLanguages.XLS in the folder).\n"
        "xliff, po: a file for translators' tools (XLIFF 1.2, gettext PO), one entry per message\n"
        "with its number, English text, translation and comment (default: Tesmora-<code>.xlf/.po).\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--output"), QStringLiteral("--format")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int ExportCommand::run(Tool &tool, const Arguments &args)
{
    // Exactly one language is allowed; any other count of positional arguments is a usage error.
    if (args.positional.size() != 1)
        return tool.usage(QStringLiteral("name one language"));
    const QString language = tool.languageName(args.positional.first());
    // languageName gave nothing for the argument, so the command ends with 2 and prints nothing of
    // its own.
    if (language.isEmpty())
        return 2;
    // xls is the default. xliff and po hand the rest to exportCat, and any other value is a usage
    // error.
    const QString format = args.value(QStringLiteral("--format"), QStringLiteral("xls"));
    const QString chosen = args.value(QStringLiteral("--output"));
    if (format == QLatin1String("xliff") || format == QLatin1String("po"))
        return exportCat(tool, language, format == QLatin1String("po") ? CatFormat::Po : CatFormat::Xliff, chosen);
    if (format != QLatin1String("xls"))
        return tool.usage(QStringLiteral("unknown format \"%1\"; the formats are xls, xliff and po").arg(format));
    MessageDatabase db;
    MessageDatabase::Records records;
    QString cause;
    // Only the language's own field is read, so field(r, 0) below is its text.
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause)
        || !db.readRecords({*catalogue().fieldOf(language)}, &records, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // The layout ToExcel writes: headings, then message n on row n - 99.
    Sheet sheet(2);
    sheet.SetCellText(1, 1, QStringLiteral("Position"));
    sheet.SetCellText(1, 2, QStringLiteral("Messages"));
    // leftOut counts the records that have no row in the workbook. tooLong collects the numbers of
    // texts longer than the workbook format takes. Both are reported as warnings after the file is
    // written.
    int leftOut = 0;
    QStringList tooLong;
    for (int r = 0; r < records.size(); ++r) {
        const double n = records.number(r);
        // A number outside the table's range, or one that is not whole, has no row, so it is
        // counted and skipped.
        if (!isTableMessageNumber(n)) {
            ++leftOut;
            continue;
        }
        // For example, message 101 goes to row 2, just below the headings on row 1, and message
        // 250 goes to row 151.
        const int row = rowOfMessage(static_cast<std::int64_t>(n)) + 1; // under the headings
        const QString text = records.field(r, 0).value_or(QString());
        sheet.SetCellNumber(row, 1, n);
        sheet.SetCellText(row, 2, text);
        // A text that is too long is still put in the sheet; only its number is kept for the
        // warning.
        if (text.size() > XlsCodec::MaxTextLength)
            tooLong << QString::number(n);
    }
    // An explicit --output wins; otherwise the exchange file name in the tool's folder is used.
    const QString output = args.values.count(QStringLiteral("--output")) ? args.values.at(QStringLiteral("--output"))
                                                                      : tool.pathInFolder(ExchangeFileName);
    if (!XlsCodec().write(output, sheet, &cause)) {
        tool.error(QStringLiteral("cannot write to %1: %2").arg(output, cause));
        return 1;
    }
    tool.print(output + QStringLiteral(" was created\n"));
    // Both warnings go out through tool.error, but the export still ends with 0 because the
    // workbook was written.
    if (leftOut)
        tool.error(QStringLiteral("warning: %1 message(s) numbered outside 101 to 10099, or not by a whole number, have no row "
                             "in the workbook").arg(leftOut));
    if (!tooLong.isEmpty())
        tool.error(QStringLiteral("warning: ") + XlsCodec::longTextWarning(tooLong));
    return 0;
}
} // namespace

// Each call makes a new ExportCommand, which the caller owns.
std::unique_ptr<Command> exportCommand()
{
    return std::make_unique<ExportCommand>();
}

} // namespace lng::cli
