#pragma once

#include <QString>

namespace lng {

// A module of the program (a shared object loaded when first needed, so that programs that
// never need it never load the libraries it pulls in): the address of its entry point, or
// null with the cause in `error`. The module stays loaded to the end of the process.
// It is looked for in $LNG_MODULE_DIR, beside the program, and where the package installs it.
void *moduleEntry(const QString &module, const char *entry, QString *error);

} // namespace lng
