#pragma once

namespace lng {

class Workbench;

// Binds ID_FilterAll, ID_FilterMessages, ID_FilterUntranslated and ID_FilterContaining (with the
// workbench's filter text) and ID_FilterFindings, each applying its filter again to the table as it stands.
void bindFilterCommands(Workbench &bench);

} // namespace lng
