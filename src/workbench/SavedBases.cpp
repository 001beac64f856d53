#include "SavedBases.h"

#include "MessageRows.h"
#include "TableReview.h"
#include "Workbench.h"
#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"
#include "review/ReviewStates.h"

#include <QDateTime>

#include <cmath>
#include <set>
#include <unordered_map>

namespace lng {

std::vector<TranslationBasis> basesOfEdits(Workbench &bench, const std::vector<std::pair<std::int64_t, int>> &written)
{
    std::vector<TranslationBasis> bases;
    if (written.empty())
        return bases;
    // The English of each message as the table shows it (the first row of a number), stored
    // as a save stores it.
    Sheet &table = bench.table();
    std::unordered_map<std::int64_t, int> rows;
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) != CellType::Number)
            continue;
        const double n = table.CellNumber(row, PositionColumn);
        if (n > 0 && n == std::floor(n))
            rows.emplace(static_cast<std::int64_t>(n), row);
    }
    const QString author = bench.author();
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    for (const auto &[number, field] : written) {
        const auto row = rows.find(number);
        if (field < MessageTableLayout::FirstTranslationField || row == rows.end())
            continue;
        bases.push_back({number, field, CleanText(table.CellText(row->second, EnglishColumn)), ReviewMark::None, author, now});
    }
    return bases;
}

bool SavedReview::write(Workbench &bench, MessageDatabase &db, const std::vector<std::pair<std::int64_t, int>> &written, QString *error)
{
    // A translation the user wrote was made against the English the table shows beside it.
    m_written = basesOfEdits(bench, written);
    // Each confirmed or marked translation of the edited language is kept as the command set
    // it; then Keep Translations makes every language stand against the English now written
    // (a kept message's own language already does: its command set that basis), its marks kept.
    const TableReview &review = bench.review();
    std::vector<std::int64_t> kept;
    for (const auto &[number, english] : review.keptMessages())
        kept.push_back(number);
    if (!db.writeBases(m_written, error))
        return false;
    Sheet &table = bench.table();
    const int edited = bench.state().EditedLanguageField;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::vector<TranslationBasis> marked;
    std::vector<LedgerChange> states;
    std::set<std::int64_t> seen; // a number's first row counts, as for its texts
    for (int row = 1; row <= TableRows && !review.pending().empty(); ++row) {
        const std::optional<std::int64_t> number = messageAt(table, row);
        if (!number || !seen.insert(*number).second)
            continue;
        const auto pending = review.pending().find(*number);
        if (pending == review.pending().end() || pending->second.text != table.CellText(row, EditedColumn))
            continue;
        marked.push_back({*number, edited, pending->second.basis, pending->second.mark, bench.author(), now});
        const ReviewState before = review.savedStateOf(row), after = review.stateOf(row);
        if (before != after)
            states.push_back(stateChange(*number, edited, before, after));
    }
    std::vector<int> keptCounts;
    if (!db.writeBases(marked, error) || !db.addToChangeSet(states, error) || !keepTranslations(db, kept, bench.author(), &keptCounts, error))
        return false;
    m_written.insert(m_written.end(), marked.begin(), marked.end());
    m_statesSaved = static_cast<int>(marked.size() + kept.size());
    // The translations, in every language, that a change of English left needing review.
    m_englishChanged.clear();
    for (const auto &[number, field] : written) {
        if (field == MessageTableLayout::EnglishField && review.keptMessages().count(number) == 0)
            m_englishChanged.push_back(number);
    }
    return countNeedingReview(db, m_englishChanged, &m_needReview, error);
}

void SavedReview::committed(Workbench &bench, const MessageDatabase &db, bool basesMade) const
{
    // A save that made the bases gave every translation one: they are read as a load reads them.
    TranslationBases all;
    QString error;
    if (basesMade && all.read(db, {bench.state().EditedLanguageField}, &error)) {
        bench.review().take(std::move(all));
        return;
    }
    bench.review().apply(m_written);
    bench.review().pendingSaved();
}

} // namespace lng
