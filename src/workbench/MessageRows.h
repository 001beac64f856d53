#pragma once

#include "core/TableLayout.h"
#include "grid/Sheet.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace lng {

// The message number a row of the table holds, or nullopt for a row without a whole,
// positive one.
inline std::optional<std::int64_t> messageAt(const Sheet &table, int row)
{
    if (row < 1 || row > TableRows || table.CellTypeAt(row, PositionColumn) != CellType::Number)
        return std::nullopt;
    const double number = table.CellNumber(row, PositionColumn);
    if (!(number > 0) || number != std::floor(number))
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

} // namespace lng
