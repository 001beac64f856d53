#pragma once

#include "review/ReviewStates.h"

#include <QString>

#include <optional>
#include <vector>

namespace lng {

class Workbench;

// The review states of the edited language's translations as the table shows them: against
// the bases the database keeps (read after each load and save), and for a text edited since,
// translated against the English beside it, as the next save will keep it.
class TableReview {
public:
    explicit TableReview(Workbench &bench);

    // Reads the bases of the edited language again; answers false (with the cause) when they
    // cannot be read, and every translation then counts as translated.
    bool reload(QString *error);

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
