/*
 * Builds, for one table row, the lines of a per-language view: English first, taken from the
 * table, then a line for each translation field of the message's record in the reading database,
 * each with a review state. Translation bases are read on the first successful call and kept in
 * m_bases, with m_read recording that. When a read fails, the reading database is dropped so the
 * next call makes a new one. The edited language's line comes from the table and the review, not
 * from the database.
 */
#include "AllLanguages.h"

#include "MessageRows.h"
#include "TableReview.h"
#include "Workbench.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"

namespace lng {

AllLanguages::AllLanguages(Workbench &bench)
    : m_bench(bench)
{
}

bool AllLanguages::linesOf(int row, std::vector<Line> *lines, QString *error)
{
    // Cleared first, so a false return, or a row without a message, leaves the list empty.
    lines->clear();
    Sheet &table = m_bench.table();
    const std::optional<std::int64_t> number = messageAt(table, row);
    // A row without a message is not an error: true with no lines.
    if (!number)
        return true;
    MessageDatabase *db = m_bench.readingDatabase(error);
    if (!db)
        return false;
    std::vector<int> fields;
    for (int field = MessageTableLayout::FirstTranslationField; field < MessageTableLayout::FieldCount; ++field)
        fields.push_back(field);
    std::vector<std::optional<QString>> values;
    bool found = false;
    // Bases are read only until a read succeeds; when that read fails, readRecord is skipped.
    if ((!m_read && !m_bases.read(*db, fields, error)) || !db->readRecord(*number, fields, &values, &found, error)) {
        m_bench.forgetReadingDatabase(); // made anew next time
        return false;
    }
    m_read = true;
    const SharedState &state = m_bench.state();
    const QString english = table.CellText(row, EnglishColumn);
    lines->push_back({MessageTableLayout::EnglishField, state.catalogue.nameOf(MessageTableLayout::EnglishField), english, std::nullopt});
    const TableReview &review = m_bench.review();
    const bool kept = review.keptMessages().count(*number) > 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int field = fields[i];
        // When the record was not found, every language's text is empty (nullopt).
        Line line {field, state.catalogue.nameOf(field), found ? values[i] : std::nullopt, std::nullopt};
        // Fields whose catalogue name is empty get no line.
        if (line.language.isEmpty())
            continue;
        // The edited language's text and state come from the table's edited column and the review.
        if (field == state.EditedLanguageField) {
            line.text = table.CellText(row, EditedColumn);
            line.state = review.stateOf(row);
        } else if (!m_bases.kept()) {
            // Without kept bases, the state follows from the text alone.
            line.state = isUntranslated(line.text.value_or(QString())) ? ReviewState::Untranslated : ReviewState::Translated;
        } else {
            // Keep Translations, not saved yet, makes every language stand against this English.
            const TranslationBasis *basis = m_bases.of(*number, field);
            TranslationBasis keptBasis;
            // For a kept message, a copy of the basis, or an empty one, gets the cleaned English
            // as its basis.
            if (kept) {
                keptBasis = basis ? *basis : TranslationBasis {};
                keptBasis.basis = CleanText(english);
                basis = &keptBasis;
            }
            line.state = reviewStateOf(line.text.value_or(QString()), CleanText(english), basis);
        }
        lines->push_back(std::move(line));
    }
    return true;
}

} // namespace lng
