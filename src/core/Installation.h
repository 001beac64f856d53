#pragma once

#include <QString>

namespace lng {

// The folder of the running program.
QString programFolder();
// Where an installation keeps the demo data, seen from the program's folder; empty when the
// program does not run from an installation (a copy next to the data, a build tree).
QString installedDemoFolder();
inline bool runsInstalled() { return !installedDemoFolder().isEmpty(); }

} // namespace lng
