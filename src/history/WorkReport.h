#pragma once

#include "db/MessageStore.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace lng {

// One author's work in one language over a time, from the change history: what a team lead
// pays translators by.
struct Work {
    QString author; // "another program" for changes made outside this program
    int field = 0;
    qint64 messages = 0; // whose text the author changed
    qint64 fresh = 0;    // of them, untranslated before the author's first change
    qint64 words = 0;    // in the texts as the author left them
};

// The work the changes `query` selects show, per author and field, sorted by author and field.
// Migrations copy texts and are not work; an empty text stored where there was Null is not
// either. A long history is read in parts of at least `changesPerPart` changes, up to
// `maxParts` (0: one for each processor, up to four), each on a thread of its own. Answers
// false with the cause when the database cannot be read.
bool reportWork(const QString &databasePath, LedgerQuery query, std::vector<Work> *work, QString *cause,
                std::int64_t changesPerPart = 250000, int maxParts = 0);

} // namespace lng
