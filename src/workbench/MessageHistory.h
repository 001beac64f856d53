#pragma once

#include "core/Words.h"
#include "db/MessageStore.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lng {

class MessageDatabase;
class Workbench;

// The saved history of the messages, as the window shows it: the versions of a message's
// texts for the message pane, and the messages changed since a moment or by someone for the
// filter. It reads through the workbench's reading connection.
class MessageHistory {
public:
    // One saved version of a text: what a change left.
    struct Version {
        int field = 0;
        QString language;            // the catalogue's name of the field
        std::optional<QString> text; // nullopt: the change left no text (Null)
        std::vector<WordSpan> changed; // the words of `text` the change brought
        QString author;              // "another program" for a change not made by ours
        QString via;                 // window, import, migrate, revert, other
        std::int64_t time = 0;       // seconds since 1970, UTC
        bool restorable = false;     // a version of the edited language the cell does not hold now
        // For a change of the translation's review state instead of its text: the states'
        // names, before and after ("needs review", "reviewed").
        std::optional<std::pair<QString, QString>> state;
    };

    explicit MessageHistory(Workbench &bench);
    ~MessageHistory();

    // The versions of the row's message, newest first: of the edited language, or of every
    // field. A row without a message has none.
    bool versionsOf(int row, bool everyField, std::vector<Version> *versions, QString *error);
    // Puts the version's text into the row's edited cell as the user's edit (one undo step,
    // saved by the next save); answers whether the cell was written.
    bool restore(int row, const Version &version);

    // The rows of messages whose texts changed from `since` on (seconds since 1970, UTC).
    bool rowsChangedSince(std::int64_t since, std::vector<int> *rows, QString *error);
    // The moment of the user's last save from the window in this database (Preferences
    // author); nullopt when there is none.
    bool lastSaveOfMine(std::optional<std::int64_t> *moment, QString *error);
    // The rows of messages `author` changed; false with an empty error when nobody of that
    // name changed a text.
    bool rowsChangedBy(const QString &author, std::vector<int> *rows, QString *error);

    // The version of those versionsOf last answered that ID_RestoreVersion puts back.
    void choose(int index) { m_chosen = index; }

private:
    bool read(const LedgerQuery &query, std::vector<LedgerChange> *changes, QString *error);
    std::vector<int> rowsOf(const std::vector<LedgerChange> &changes) const;

    Workbench &m_bench;
    int m_shownRow = 0;
    std::vector<Version> m_shown;
    int m_chosen = -1;
};

} // namespace lng
