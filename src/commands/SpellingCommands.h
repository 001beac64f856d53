#pragma once

namespace lng {

class Workbench;

// Add to the word list: the word an editor's context menu chose.
void bindSpellingCommands(Workbench &bench);

} // namespace lng
