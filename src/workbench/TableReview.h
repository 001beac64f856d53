#pragma once

#include "review/ReviewStates.h"
#include "undo/TableHistory.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lng {

class Workbench;

// The review commands of the window.
enum class ReviewAction { Confirm, MarkForReview, MarkReviewed, KeepTranslations };

// What the next save keeps for the edited language's translation of a message: the English it
// stands against and its mark, while the translation is still `text` (editing it afterwards
// makes it translated against the English beside it, as any edit does).
struct PendingBasis {
    QString text;
    std::optional<QString> basis;
    ReviewMark mark = ReviewMark::None;
    bool operator==(const PendingBasis &) const = default;
};

// The review states of the edited language's translations as the table shows them: against
// the bases the database keeps (read with each load, kept with each save), and for a text edited since,
// translated against the English beside it, as the next save will keep it.
class TableReview {
public:
    explicit TableReview(Workbench &bench);

    // The bases of the edited language as a load read them (none: every translation counts
    // as translated), and those a save kept since.
    void take(TranslationBases bases);
    void apply(const std::vector<TranslationBasis> &written);

    // Confirms, marks or keeps the translations of the messages in `rows` as one undo step,
    // kept by the next save; answers how many rows it changed. Untranslated texts are left
    // alone, except that Keep Translations still keeps the message's other languages.
    int act(ReviewAction action, const std::vector<int> &rows);
    // The same without a step of its own, for a command that records it with its cells
    // (nullptr when nothing changed).
    std::shared_ptr<SideChange> change(ReviewAction action, const std::vector<int> &rows, int *changed = nullptr);
    // What the commands set since the last load or save, by message number.
    const std::map<std::int64_t, PendingBasis> &pending() const { return m_pending; }
    // The messages whose translations in every language Keep Translations makes stand against
    // the English the save writes.
    const std::map<std::int64_t, QString> &keptMessages() const { return m_kept; }
    // A save kept them.
    void pendingSaved();
    // From the recovery journal, without a step of Undo.
    void restorePending(std::int64_t number, const PendingBasis &pending) { m_pending[number] = pending; }
    void restoreKept(std::int64_t number, const std::optional<QString> &english);
    // Told the message whose pending basis or keeping a command or its undo changed.
    void setObserver(std::function<void(std::int64_t number)> observer) { m_observer = std::move(observer); }
    // Whether the row's translation has something of the commands' for the save.
    bool hasPending(int row) const;

    ReviewState stateOf(int row) const;
    // The state as the last load or save left it, before what the commands set since.
    ReviewState savedStateOf(int row) const;
    // The English the row's translation was made against, when it needs review for a change of
    // English.
    std::optional<QString> outdatedBasis(int row) const;

    struct Counts {
        int needsReview = 0;
        int reviewed = 0;
    };
    Counts counts() const;
    // The message rows whose state `wanted` accepts, ascending.
    std::vector<int> rows(bool (*wanted)(ReviewState)) const;

private:
    class Step;
    const TranslationBasis *storedBasis(int row, bool *edited) const;
    // The row's translation stands against this, with this mark, as the table shows it now.
    TranslationBasis effectiveBasis(int row) const;
    const PendingBasis *pendingOf(int row) const;
    template <typename Pending, typename Kept>
    void notify(const Pending &pending, const Kept &kept) const;

    Workbench &m_bench;
    TranslationBases m_bases;
    std::map<std::int64_t, PendingBasis> m_pending;
    std::map<std::int64_t, QString> m_kept;
    std::function<void(std::int64_t)> m_observer;
};

} // namespace lng
