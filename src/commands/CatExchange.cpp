/*
 * Exchanges the edited language with translation files in XLIFF or PO form. Both directions key
 * table rows by the message number in the position column, through messageRows. Export turns each
 * numbered row into an entry with its English, translation, comment and review state. Import reads
 * the file and lets planCatImport weigh it against each message's current English and edited text.
 * It then applies the updates and the review action as one recorded change and reports a summary.
 */
#include "CatExchange.h"

#include "cat/CatPlan.h"
#include "core/TextRules.h"
#include "core/Texts.h"
#include "workbench/TableReview.h"
#include "workbench/Workbench.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace lng {

namespace {
// Maps each positive message number to its row across rows 1..TableRows. Rows without a number are
// skipped, and for a repeated number emplace keeps the first row.
std::map<std::int64_t, int> messageRows(const Sheet &table)
{
    std::map<std::int64_t, int> rows;
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) == CellType::Number && table.CellNumber(row, PositionColumn) > 0)
            rows.emplace(static_cast<std::int64_t>(table.CellNumber(row, PositionColumn)), row);
    }
    return rows;
}
} // namespace

void exportForTranslation(Workbench &bench, const QString &path)
{
    const SharedState &state = bench.state();
    CatFormat format;
    if (!catFormatOf(path, &format)) {
        bench.critical(texts::CannotWriteTo + path + QStringLiteral("\n\nthe name must end in .xlf, .xliff or .po"));
        return;
    }
    CatFile file;
    file.targetLanguage = languageCode(state.EditedLanguageName);
    // An empty code means there is nothing to translate into. English is refused even when it has
    // a code.
    if (file.targetLanguage.isEmpty() || state.EditedLanguageName == QLatin1String("English")) {
        bench.critical(texts::CannotWriteTo + path + QStringLiteral("\n\n%1 is not a language to translate into").arg(state.EditedLanguageName));
        return;
    }
    const Sheet &table = bench.table();
    // The map yields entries in message-number order, not in table-row order.
    for (const auto &[number, row] : messageRows(table)) {
        // A translation that holds nothing visible goes out untranslated, as every count here sees it.
        const QString &edited = table.CellText(row, EditedColumn);
        CatEntry entry {number, table.CellText(row, EnglishColumn), isUntranslated(edited) ? QString() : edited,
                        table.CellText(row, CommentsColumn)};
        // NeedsReview goes out as fuzzy and Reviewed as reviewed. outdatedBasis supplies the
        // English that the translation was made against.
        const ReviewState review = bench.review().stateOf(row);
        entry.fuzzy = review == ReviewState::NeedsReview;
        entry.reviewed = review == ReviewState::Reviewed;
        entry.previousEnglish = bench.review().outdatedBasis(row);
        file.entries.push_back(std::move(entry));
    }
    QString error;
    if (!writeCatFile(path, format, file, &error)) {
        bench.critical(texts::CannotWriteTo + path + QStringLiteral("\n\n") + error);
        return;
    }
    // The count uses English digit grouping, for example 1,234.
    bench.information(QStringLiteral("%1 messages were written to %2.").arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(file.entries.size())), path));
}

void importTranslation(Workbench &bench, const QString &path, bool reviewed)
{
    CatFormat format;
    CatFile file;
    QString error;
    // An unknown extension sets the error without reading the file, so both failures are reported
    // by the single check below.
    if (!catFormatOf(path, &format))
        error = QStringLiteral("the name must end in .xlf, .xliff or .po");
    else
        readCatFile(path, format, &file, &error);
    if (!error.isEmpty()) {
        bench.critical(texts::CannotRead + path + QStringLiteral("\n\n") + error);
        return;
    }
    Sheet &table = bench.table();
    const std::map<std::int64_t, int> rows = messageRows(table);
    std::map<std::int64_t, CurrentText> current;
    for (const auto &[number, row] : rows)
        current.emplace(number, CurrentText {table.CellText(row, EnglishColumn), table.CellText(row, EditedColumn)});
    // A non-empty refused text stops the import before any cell or review state changes.
    const CatPlan plan = planCatImport(file, bench.state().EditedLanguageName, current);
    if (!plan.refused.isEmpty()) {
        bench.critical(texts::CannotRead + path + QStringLiteral("\n\n") + plan.refused);
        return;
    }
    // Every translation the file has for today's English is confirmed, or marked reviewed,
    // with the texts in one step.
    std::vector<int> confirmed;
    // Rows whose text changes and rows the plan confirms as already right both receive the review
    // action.
    for (const CatPlan::Update &update : plan.updates)
        confirmed.push_back(rows.at(update.number));
    for (std::int64_t number : plan.confirmed)
        confirmed.push_back(rows.at(number));
    // The label, the row span and the edited column describe the step. The first lambda writes the
    // texts and the second applies the review action, so one undo reverts both. The lambdas
    // capture by reference and run within this call.
    bench.history().recordChange(
        QStringLiteral("import of ") + QFileInfo(path).fileName(), TableRows, {EditedColumn},
        [&] {
            for (const CatPlan::Update &update : plan.updates)
                table.SetCellText(rows.at(update.number), EditedColumn, update.text);
            return true;
        },
        [&] { return bench.review().change(reviewed ? ReviewAction::MarkReviewed : ReviewAction::Confirm, confirmed); });
    QString text = plan.summary();
    if (!plan.updates.empty()) {
        QStringList changed;
        // At most eleven numbers are gathered and handed to firstFew for the "Changed" line.
        for (std::size_t i = 0; i < plan.updates.size() && i < 11; ++i)
            changed << QString::number(plan.updates[i].number);
        text += QStringLiteral("\nChanged: message %1.").arg(texts::firstFew(changed));
    }
    const QStringList details = plan.details();
    // Only the first 20 details are listed, followed by a line of "..." when there are more.
    if (!details.isEmpty())
        text += QStringLiteral("\n\n") + details.mid(0, 20).join(QLatin1Char('\n')) + (details.size() > 20 ? QStringLiteral("\n...") : QString());
    bench.information(text);
}

} // namespace lng
