#pragma once

#include <QString>

#include <functional>

namespace lng {

class Workbench;

// Writes the message table back into the database. Answers true when nothing was saved.
// `rowVisited`, when set, is called after each row of the table has been handled.
bool saveTable(Workbench &bench, const std::function<void(int row)> &rowVisited);

} // namespace lng
