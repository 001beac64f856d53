#pragma once

#include <cstdint>

namespace lng {

// Columns of the message table.
enum TableColumn { PositionColumn = 1, CommentsColumn = 2, EnglishColumn = 3, SecondColumn = 4, EditedColumn = 5 };

inline constexpr int TableRows = 9999;        // rows 1..9999 show messages 101..10099
inline constexpr int FirstMessageNumber = 101;
inline constexpr int LastMessageNumber = 10099;
inline constexpr int RowOffset = 100;         // grid row = message number - 100

// The grid row of a message number, and the message number of a grid row.
inline int rowOfMessage(std::int64_t number) { return static_cast<int>(number - RowOffset); }
inline int messageOfRow(int row) { return row + RowOffset; }

// Whether a stored message number has a row in the table: a whole number from 101 to 10099.
inline bool isTableMessageNumber(double n)
{
    return n >= FirstMessageNumber && n <= LastMessageNumber && n == static_cast<int>(n);
}

} // namespace lng
