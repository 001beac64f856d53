#pragma once

#include "db/MessageStore.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace lng {

class MessageDatabase;
class Workbench;

// The bases a save keeps for the texts it wrote (message, field): each translation of English
// was made, or confirmed, against the English the table shows in its message's row, by the
// workbench's author, now.
std::vector<TranslationBasis> basesOfEdits(Workbench &bench, const std::vector<std::pair<std::int64_t, int>> &written);

// What a save keeps beside the texts it wrote: the bases of the edits, what the review
// commands set since the last save, and what a change of English did to the translations.
class SavedReview {
public:
    // Writes them within the save's transaction, after its texts.
    bool write(Workbench &bench, MessageDatabase &db, const std::vector<std::pair<std::int64_t, int>> &written, QString *error);
    // After the commit: the table's states follow.
    void committed(Workbench &bench, const MessageDatabase &db, bool basesMade) const;

    int englishChanged() const { return static_cast<int>(m_englishChanged.size()); }
    int needReview() const { return m_needReview; }
    // Translations confirmed or marked, and messages kept, by the review commands.
    int statesSaved() const { return m_statesSaved; }

private:
    std::vector<TranslationBasis> m_written;
    std::vector<std::int64_t> m_englishChanged;
    int m_needReview = 0;
    int m_statesSaved = 0;
};

} // namespace lng
