#pragma once

#include "review/ReviewStates.h"

#include <QString>

#include <optional>
#include <vector>

namespace lng {

class Workbench;

// Every language's text of one message with its review state, for the message pane: the
// database's texts, with the table's English and the edited language as the table shows them
// (so a change of English not saved yet shows which translations it will leave needing review).
class AllLanguages {
public:
    struct Line {
        int field = 0;
        QString language;
        std::optional<QString> text;      // nullopt: Null in the database
        std::optional<ReviewState> state; // none for English
    };

    explicit AllLanguages(Workbench &bench);

    // The lines of the row's message, English first; none for a row without a message.
    bool linesOf(int row, std::vector<Line> *lines, QString *error);
    // The bases are read once; a load or a save makes them read again.
    void forget() { m_read = false; }

private:
    Workbench &m_bench;
    TranslationBases m_bases;
    bool m_read = false;
};

} // namespace lng
