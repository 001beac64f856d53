#pragma once

#include "db/MessageStore.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lng {

class MessageDatabase;

// Where a translation stands against today's English.
enum class ReviewState { Untranslated, Translated, NeedsReview, Reviewed };
QString stateName(ReviewState state); // "untranslated", "translated", "needs review", "reviewed"

// The state of a translation: blank by the one rule is untranslated; then it needs review
// when someone marked it so or when the English it was made against (its basis) is not
// today's English; then reviewed when marked so; else translated. A translation with nothing
// kept beside it (`basis` nullptr: written by another program, or before the states were
// kept) counts as translated.
ReviewState reviewStateOf(const QString &translation, const std::optional<QString> &english, const TranslationBasis *basis);

// How the ledger keeps a change of a translation's state: under the field plus
// ReviewStatesFrom, the states' names as its texts. Within a change set.
LedgerChange stateChange(std::int64_t number, int field, ReviewState before, ReviewState after);

// The bases a database keeps, read once, for the fields asked.
class TranslationBases {
public:
    bool read(const MessageDatabase &db, const std::vector<int> &fields, QString *error, const std::vector<std::int64_t> &numbers = {});
    // Whether the database keeps bases at all (before the first write of ours it does not).
    bool kept() const { return m_kept; }
    const TranslationBasis *of(std::int64_t number, int field) const;
    // Keeps a basis written meanwhile, replacing the one of its message and field.
    void set(const TranslationBasis &basis);

private:
    std::vector<TranslationBasis> m_bases; // by field, then number
    bool m_kept = false;
};

// Keep Translations, for a fix of English that does not change its meaning: every translation
// of each message is made against the English the database holds now (its marks stay). Within
// a transaction, after ensureBases. `kept` gets, for each number, how many translations now
// stand against its English, or -1 for a number no record holds. The translations whose state
// this changes are recorded in the change set begun.
bool keepTranslations(MessageDatabase &db, const std::vector<std::int64_t> &numbers, const QString &author,
                      std::vector<int> *kept, QString *error);

// How many translations of these messages, in every language, need review in the database.
bool countNeedingReview(MessageDatabase &db, const std::vector<std::int64_t> &numbers, int *count, QString *error);

// For each field, how many messages' translations need review and how many are reviewed
// (each message counted once, by its first record, as the counts of translations do).
struct ReviewCounts {
    std::vector<int> needsReview;
    std::vector<int> reviewed;
};
bool countReviewStates(const MessageDatabase &db, const std::vector<int> &fields, ReviewCounts *counts, QString *error);

} // namespace lng
