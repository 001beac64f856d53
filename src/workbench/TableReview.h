#pragma once

#include "review/ReviewStates.h"

#include <QString>

#include <optional>
#include <vector>

namespace lng {

class Workbench;

// The review states of the edited language's translations as the table shows them: against
// the bases the database keeps (read with each load, kept with each save), and for a text edited since,
// translated against the English beside it, as the next save will keep it.
class TableReview {
public:
    explicit TableReview(Workbench &bench);

    // The bases of the edited language as a load read them (none: every translation counts
    // as translated), and those a save kept since.
    void take(TranslationBases bases) { m_bases = std::move(bases); }
    void apply(const std::vector<TranslationBasis> &written);

    ReviewState stateOf(int row) const;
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
    const TranslationBasis *storedBasis(int row, bool *edited) const;

    Workbench &m_bench;
    TranslationBases m_bases;
};

} // namespace lng
