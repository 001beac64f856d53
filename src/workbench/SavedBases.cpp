#include "SavedBases.h"

#include "Workbench.h"
#include "core/TableLayout.h"
#include "core/TextRules.h"

#include <QDateTime>

#include <cmath>
#include <unordered_map>

namespace lng {

std::vector<TranslationBasis> basesOfEdits(Workbench &bench, const std::vector<std::pair<std::int64_t, int>> &written)
{
    std::vector<TranslationBasis> bases;
    if (written.empty())
        return bases;
    // The English of each message as the table shows it (the first row of a number), stored
    // as a save stores it.
    Sheet &table = bench.table();
    std::unordered_map<std::int64_t, int> rows;
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) != CellType::Number)
            continue;
        const double n = table.CellNumber(row, PositionColumn);
        if (n > 0 && n == std::floor(n))
            rows.emplace(static_cast<std::int64_t>(n), row);
    }
    const QString author = bench.author();
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    for (const auto &[number, field] : written) {
        const auto row = rows.find(number);
        if (field < MessageTableLayout::FirstTranslationField || row == rows.end())
            continue;
        bases.push_back({number, field, CleanText(table.CellText(row->second, EnglishColumn)), ReviewMark::None, author, now});
    }
    return bases;
}

} // namespace lng
