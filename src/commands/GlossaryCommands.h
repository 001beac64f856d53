#pragma once

namespace lng {

class Workbench;

// The glossary's commands on the active message: Alt+1 … Alt+9 insert the translation of the
// message's terms as the message pane lists them (ID_InsertTerm1 …), and ID_AddToGlossary
// adds the English the pane's selection chose, with its translation in the edited language.
void bindGlossaryCommands(Workbench &bench);

} // namespace lng
