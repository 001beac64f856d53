#pragma once

#include "db/MessageStore.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace lng {

class Workbench;

// The bases a save keeps for the texts it wrote (message, field): each translation of English
// was made, or confirmed, against the English the table shows in its message's row, by the
// workbench's author, now.
std::vector<TranslationBasis> basesOfEdits(Workbench &bench, const std::vector<std::pair<std::int64_t, int>> &written);

} // namespace lng
