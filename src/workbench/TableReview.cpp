/*
 * Tracks the review state of the edited language's translations. It combines the bases a load read
 * and saves updated with what review commands set since, held as pending bases and kept messages
 * by message number. change() fills both maps at once and returns a Step, which undo and redo
 * replay through apply(). Each replay marks the table modified and tells the observer every
 * message touched. A pending basis counts only while the cell still shows the text it was set for.
 * Otherwise the stored basis counts if the cell still matches the snapshot, and an edited cell
 * counts as translated against its English.
 */
#include "TableReview.h"

#include "MessageRows.h"
#include "Workbench.h"
#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"

#include <cmath>
#include <set>

namespace lng {


// One review command: the pending bases and kept messages it changed, before and after.
class TableReview::Step final : public SideChange {
public:
    struct Pending {
        std::int64_t number;
        std::optional<PendingBasis> before, after;
    };
    struct Kept {
        std::int64_t number;
        std::optional<QString> before, after;
    };
    Step(TableReview &review, std::vector<Pending> pending, std::vector<Kept> kept, std::vector<int> rows)
        : m_review(review)
        , m_pending(std::move(pending))
        , m_kept(std::move(kept))
        , m_rows(std::move(rows))
    {
    }

    // Forward sets each message to its after value, backward to its before; a nullopt removes the
    // entry, so undoing a first command leaves the maps as they were.
    void apply(bool forward) override
    {
        for (const Pending &p : m_pending)
            put(m_review.m_pending, p.number, forward ? p.after : p.before);
        for (const Kept &k : m_kept)
            put(m_review.m_kept, k.number, forward ? k.after : k.before);
        m_review.m_bench.state().IsModified = true;
        m_review.notify(m_pending, m_kept);
    }
    std::vector<int> rows() const override { return m_rows; }

private:
    template <typename Map, typename Value>
    static void put(Map &map, std::int64_t number, const std::optional<Value> &value)
    {
        if (value)
            map[number] = *value;
        else
            map.erase(number);
    }

    TableReview &m_review;
    std::vector<Pending> m_pending;
    std::vector<Kept> m_kept;
    std::vector<int> m_rows;
};

TableReview::TableReview(Workbench &bench)
    : m_bench(bench)
{
}

void TableReview::take(TranslationBases bases)
{
    m_bases = std::move(bases);
    m_pending.clear();
    m_kept.clear();
}

void TableReview::pendingSaved()
{
    m_pending.clear();
    m_kept.clear();
}

// A pending basis is tied to the text it was set for: once the cell is edited to anything else, it
// no longer counts for the row.
const PendingBasis *TableReview::pendingOf(int row) const
{
    Sheet &table = m_bench.table();
    const std::optional<std::int64_t> number = messageAt(table, row);
    if (!number)
        return nullptr;
    const auto found = m_pending.find(*number);
    return found != m_pending.end() && found->second.text == table.CellText(row, EditedColumn) ? &found->second : nullptr;
}

bool TableReview::hasPending(int row) const
{
    const std::optional<std::int64_t> number = messageAt(m_bench.table(), row);
    // Kept messages count whatever the cell shows, since keeping is not tied to a text.
    return pendingOf(row) || (number && m_kept.count(*number));
}

TranslationBasis TableReview::effectiveBasis(int row) const
{
    Sheet &table = m_bench.table();
    const QString english = CleanText(table.CellText(row, EnglishColumn));
    // A pending basis wins over the stored one; it carries only the English and the mark.
    if (const PendingBasis *pending = pendingOf(row))
        return {0, 0, pending->basis, pending->mark, {}, 0};
    bool edited = false;
    if (const TranslationBasis *stored = storedBasis(row, &edited))
        return *stored;
    return {0, 0, english, ReviewMark::None, {}, 0}; // edited here, or nothing kept: translated
}

int TableReview::act(ReviewAction action, const std::vector<int> &rows)
{
    // Indexed by the action's value, so the order must follow ReviewAction's.
    static const char *const labels[] = {"Confirm translation", "Mark for review", "Mark reviewed", "Keep Translations"};
    int changed = 0;
    // Nothing is recorded in the history when no row changed, since change answers nullptr then.
    if (std::shared_ptr<SideChange> step = change(action, rows, &changed))
        m_bench.history().recordSide(QString::fromLatin1(labels[static_cast<int>(action)]), std::move(step));
    return changed;
}

std::shared_ptr<SideChange> TableReview::change(ReviewAction action, const std::vector<int> &rows, int *changed)
{
    Sheet &table = m_bench.table();
    std::vector<Step::Pending> pending;
    std::vector<Step::Kept> kept;
    std::vector<int> changedRows;
    for (int row : rows) {
        const std::optional<std::int64_t> number = messageAt(table, row);
        if (!number)
            continue;
        const QString english = CleanText(table.CellText(row, EnglishColumn));
        bool rowChanged = false;
        // Keep Translations records the English only for a message not already kept, and does so
        // even when the translation is blank.
        if (action == ReviewAction::KeepTranslations && m_kept.count(*number) == 0) {
            kept.push_back({*number, std::nullopt, english});
            m_kept[*number] = english;
            rowChanged = true;
        }
        const QString text = table.CellText(row, EditedColumn);
        // Untranslated texts get no pending basis from any action.
        if (!isUntranslated(text)) {
            const TranslationBasis now = effectiveBasis(row);
            PendingBasis next {text, english, ReviewMark::None};
            // Confirm rebases on the current English with no mark; Mark for review keeps the old
            // basis and sets Review; Mark reviewed rebases with Reviewed; Keep Translations
            // rebases and keeps the mark. For a translation made against "Open" beside "Open
            // file", Confirm gives basis "Open file", Mark for review keeps "Open".
            switch (action) {
            case ReviewAction::Confirm:
                break;
            case ReviewAction::MarkForReview:
                next.basis = now.basis;
                next.mark = ReviewMark::Review;
                break;
            case ReviewAction::MarkReviewed:
                next.mark = ReviewMark::Reviewed;
                break;
            case ReviewAction::KeepTranslations:
                next.mark = now.mark;
                break;
            }
            // A result equal to the current basis and mark changes nothing, e.g. confirming an
            // unmarked translation already made against this English.
            if (next.basis != now.basis || next.mark != now.mark) {
                // Undone, even after a save, the translation stands where it stood.
                pending.push_back({*number, PendingBasis {text, now.basis, now.mark}, next});
                // The maps change now, so the returned step stands already applied; its before
                // values are what undo restores.
                m_pending[*number] = next;
                rowChanged = true;
            }
        }
        if (rowChanged)
            changedRows.push_back(row);
    }
    if (changed)
        *changed = static_cast<int>(changedRows.size());
    if (changedRows.empty())
        return nullptr;
    m_bench.state().IsModified = true;
    notify(pending, kept);
    return std::make_shared<Step>(*this, std::move(pending), std::move(kept), std::move(changedRows));
}

void TableReview::restoreKept(std::int64_t number, const std::optional<QString> &english)
{
    if (english)
        m_kept[number] = *english;
    else
        m_kept.erase(number);
}

template <typename Pending, typename Kept>
void TableReview::notify(const Pending &pending, const Kept &kept) const
{
    if (!m_observer)
        return;
    // A set, so each message is told once, in ascending order, even when it is in both lists.
    std::set<std::int64_t> numbers;
    for (const auto &p : pending)
        numbers.insert(p.number);
    for (const auto &k : kept)
        numbers.insert(k.number);
    for (std::int64_t number : numbers)
        m_observer(number);
}

void TableReview::apply(const std::vector<TranslationBasis> &written)
{
    for (const TranslationBasis &basis : written) {
        // Bases written for other fields are ignored; only the edited language's are tracked.
        if (basis.field == m_bench.state().EditedLanguageField)
            m_bases.set(basis);
    }
}

const TranslationBasis *TableReview::storedBasis(int row, bool *edited) const
{
    *edited = false;
    Sheet &table = m_bench.table();
    const std::optional<std::int64_t> found = messageAt(table, row);
    if (!found)
        return nullptr;
    const std::int64_t number = *found;
    const int field = m_bench.state().EditedLanguageField;
    // A text that is not what the database held was edited here: the save makes it against
    // the English beside it.
    const std::optional<QString> *held = m_bench.storedSnapshot().value(number, field);
    const QString text = table.CellText(row, EditedColumn);
    // Edited means the cell matches the snapshot value neither as is nor cleaned; a message the
    // snapshot lacks counts as edited too, and a Null compares as an empty text.
    if (!held || (held->value_or(QString()) != text && CleanText(held->value_or(QString())) != CleanText(text))) {
        *edited = true;
        return nullptr;
    }
    return m_bases.of(number, field);
}

ReviewState TableReview::stateOf(int row) const
{
    if (const PendingBasis *pending = pendingOf(row)) {
        const TranslationBasis basis {0, 0, pending->basis, pending->mark, {}, 0};
        Sheet &table = m_bench.table();
        return reviewStateOf(table.CellText(row, EditedColumn), CleanText(table.CellText(row, EnglishColumn)), &basis);
    }
    return savedStateOf(row);
}

ReviewState TableReview::savedStateOf(int row) const
{
    // Without kept bases only blankness decides the state.
    if (!m_bases.kept())
        return isUntranslated(m_bench.table().CellText(row, EditedColumn)) ? ReviewState::Untranslated : ReviewState::Translated;
    bool edited = false;
    const TranslationBasis *basis = storedBasis(row, &edited);
    Sheet &table = m_bench.table();
    return reviewStateOf(table.CellText(row, EditedColumn), table.CellText(row, EnglishColumn), basis);
}

std::optional<QString> TableReview::outdatedBasis(int row) const
{
    if (stateOf(row) != ReviewState::NeedsReview)
        return std::nullopt;
    bool edited = false;
    // Only a row with a pending or stored basis can name an outdated English; an edited row has
    // none.
    if (!pendingOf(row) && !storedBasis(row, &edited))
        return std::nullopt;
    const std::optional<QString> basis = effectiveBasis(row).basis;
    const QString english = m_bench.table().CellText(row, EnglishColumn);
    // A basis equal to the English, raw or cleaned, means the row was only marked, not outdated.
    if (basis.value_or(QString()) == english || basis.value_or(QString()) == CleanText(english))
        return std::nullopt; // marked for review, not changed
    return basis.value_or(QString());
}

TableReview::Counts TableReview::counts() const
{
    Counts counts;
    // Without kept bases nothing can need review or be reviewed, so both counts stay zero.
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
        // Only rows with a positive number in the position column are message rows.
        if (table.CellTypeAt(row, PositionColumn) == CellType::Number && table.CellNumber(row, PositionColumn) > 0 && wanted(stateOf(row)))
            rows.push_back(row);
    }
    return rows;
}

} // namespace lng
