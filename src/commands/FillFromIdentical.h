#pragma once

namespace lng {

class Workbench;

// "Fill from identical English texts": every empty edited cell of a message whose English is
// the same as that of a translated message gets that translation (the one most messages use),
// as one undoable step. Answers how many were filled; the status bar says so.
int fillFromIdenticalEnglish(Workbench &bench);

// Binds ID_FillFromIdentical.
void bindFillFromIdentical(Workbench &bench);

} // namespace lng
