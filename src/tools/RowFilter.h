#pragma once

#include <QString>

#include <vector>

namespace lng {

class Sheet;

// Which rows of the message table the view shows.
enum class RowFilterMode {
    AllRows,      // the default after every load
    MessagesOnly, // rows with a message number
    Untranslated, // messages whose edited cell is empty after trimming
    Containing,   // rows with the text in any column, letter case ignored
    WithFindings, // rows the translation checks found something in
    ChangedSince, // messages whose texts were saved changed from a moment on
    ChangedBy,    // messages someone changed
    NeedsReview,  // translations whose English changed since they were made, or marked so
    NotReviewed,  // translations nobody has marked reviewed
};

struct RowFilter {
    RowFilterMode mode = RowFilterMode::AllRows;
    QString text;           // for Containing
    std::vector<int> rows;  // for WithFindings and the Changed ones: the rows shown, ascending

    bool operator==(const RowFilter &) const = default;
};

// Hides the rows the filter leaves out, through the sheet's hidden-row flags (so Search passes
// over them), in one change. Rows are judged as they stand now: a row the user fills afterwards
// stays until the filter is applied again.
void applyRowFilter(Sheet &table, const RowFilter &filter);

} // namespace lng
