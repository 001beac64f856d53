#pragma once

#include <QString>

namespace lng {

class Workbench;

// The window's commands: export the table's edited language, import into the table as the
// user's edit (one undo step, nothing saved). Both report to the user.
void exportForTranslation(Workbench &bench, const QString &path);
// The import confirms every translation the file has for today's English, changed or not:
// translated, or reviewed when `reviewed` is set.
void importTranslation(Workbench &bench, const QString &path, bool reviewed = false);

} // namespace lng
