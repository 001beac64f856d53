#pragma once

#include "core/Words.h"

#include <QString>

#include <vector>

namespace lng {

class Sheet;

// What find and replace looks for, and where.
struct ReplaceOptions {
    QString find;
    QString replaceWith; // for a regular expression, \1 or $1 stand for its groups
    bool regularExpression = false;
    bool wholeWords = false;
    bool matchCase = false;
    bool filteredRowsOnly = false; // the rows the filter shows, else every row
    std::vector<int> columns;      // the table's columns; a locked cell is never touched
};

// One cell's text as a replacement changes it; the spans are where the matches stand in
// `before` and what they became stands in `after`.
struct Replacement {
    int row = 0;
    int col = 0;
    QString before;
    QString after;
    std::vector<WordSpan> found;
    std::vector<WordSpan> replaced;
};

// Every replacement the options make in the table, row by row and in the order of the
// columns asked. A regular expression that does not compile is an error, with where and why.
bool previewReplacements(const Sheet &table, const ReplaceOptions &options, std::vector<Replacement> *replacements, QString *error);

} // namespace lng
