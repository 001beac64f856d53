#pragma once

#include "recovery/RecoveryJournal.h"

#include <cstdint>
#include <vector>

namespace lng {

class TableReview;

// What the review commands set and no save kept yet, in the recovery journal beside the
// edits of cells: for a message, the edited language's pending basis (field FieldBase plus the
// language's field; `base` the translation it is for, `text` the mark and the basis) and
// whether Keep Translations holds it (field KeptField; `base` set when it does, `text` the
// English).
namespace journaledReview {
inline constexpr int FieldBase = 1000;
inline constexpr int KeptField = 2000;

bool isReview(const JournalRecord &record);
// The records of a message as the table's review holds it now.
std::vector<JournalRecord> recordsOf(const TableReview &review, int editedField, std::int64_t number);
// Puts back what the records say, the last record of each message counting; records of a
// language that is not the edited one are answered, not put back.
std::vector<JournalRecord> restore(TableReview &review, int editedField, const std::vector<JournalRecord> &records);
} // namespace journaledReview

} // namespace lng
