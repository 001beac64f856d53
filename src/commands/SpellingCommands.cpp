/*
 * Binds ID_AddToWordList to the spelling helper, which adds the word the editor's menu chose.
 */
#include "SpellingCommands.h"

#include "workbench/TableSpelling.h"
#include "workbench/Workbench.h"

namespace lng {

void bindSpellingCommands(Workbench &bench)
{
    bench.dispatcher().bind(QStringLiteral("ID_AddToWordList"), [&bench] { bench.spelling().addChosenToWordList(); });
}

} // namespace lng
