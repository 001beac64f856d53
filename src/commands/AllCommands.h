#pragma once

namespace lng {

class Workbench;

// Binds every command of every feature into the workbench's dispatcher: what the toolbar, the
// menus and the keys call by identifier. Called once for each workbench.
void bindAllCommands(Workbench &bench);

} // namespace lng
