#pragma once

#include "tools/TextReplace.h"

#include <vector>

namespace lng {

class Workbench;

// Puts the chosen replacements into the table as one undo step (nothing is saved until the
// user saves); a cell that changed since the preview is left as it is. Then checks the
// messages they changed and says once which replacements broke a placeholder, an accelerator
// or a glossary term. Answers how many were made.
int applyReplacements(Workbench &bench, const std::vector<Replacement> &chosen);

} // namespace lng
