#include "TableReview.h"

#include "Workbench.h"
#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"

#include <cmath>

namespace lng {

TableReview::TableReview(Workbench &bench)
    : m_bench(bench)
{
}

void TableReview::apply(const std::vector<TranslationBasis> &written)
{
    for (const TranslationBasis &basis : written) {
        if (basis.field == m_bench.state().EditedLanguageField)
            m_bases.set(basis);
    }
}

const TranslationBasis *TableReview::storedBasis(int row, bool *edited) const
{
    *edited = false;
    Sheet &table = m_bench.table();
    if (table.CellTypeAt(row, PositionColumn) != CellType::Number)
        return nullptr;
    const double n = table.CellNumber(row, PositionColumn);
    if (!(n > 0) || n != std::floor(n))
        return nullptr;
    const auto number = static_cast<std::int64_t>(n);
    const int field = m_bench.state().EditedLanguageField;
    // A text that is not what the database held was edited here: the save makes it against
    // the English beside it.
    const std::optional<QString> *held = m_bench.storedSnapshot().value(number, field);
    const QString text = table.CellText(row, EditedColumn);
    if (!held || (held->value_or(QString()) != text && CleanText(held->value_or(QString())) != CleanText(text))) {
        *edited = true;
        return nullptr;
    }
    return m_bases.of(number, field);
}

ReviewState TableReview::stateOf(int row) const
{
    if (!m_bases.kept())
        return isUntranslated(m_bench.table().CellText(row, EditedColumn)) ? ReviewState::Untranslated : ReviewState::Translated;
    bool edited = false;
    const TranslationBasis *basis = storedBasis(row, &edited);
    Sheet &table = m_bench.table();
    return reviewStateOf(table.CellText(row, EditedColumn), table.CellText(row, EnglishColumn), basis);
}

std::optional<QString> TableReview::outdatedBasis(int row) const
{
    bool edited = false;
    const TranslationBasis *basis = storedBasis(row, &edited);
    if (!basis || stateOf(row) != ReviewState::NeedsReview)
        return std::nullopt;
    const QString english = m_bench.table().CellText(row, EnglishColumn);
    if (basis->basis.value_or(QString()) == english)
        return std::nullopt; // marked for review, not changed
    return basis->basis.value_or(QString());
}

TableReview::Counts TableReview::counts() const
{
    Counts counts;
    if (!m_bases.kept())
        return counts;
    Sheet &table = m_bench.table();
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) != CellType::Number)
            continue;
        const ReviewState state = stateOf(row);
        counts.needsReview += state == ReviewState::NeedsReview;
        counts.reviewed += state == ReviewState::Reviewed;
    }
    return counts;
}

std::vector<int> TableReview::rows(bool (*wanted)(ReviewState)) const
{
    std::vector<int> rows;
    Sheet &table = m_bench.table();
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) == CellType::Number && table.CellNumber(row, PositionColumn) > 0 && wanted(stateOf(row)))
            rows.push_back(row);
    }
    return rows;
}

} // namespace lng
