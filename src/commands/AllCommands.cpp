#include "AllCommands.h"

#include "BuildCommand.h"
#include "ColumnChecks.h"
#include "ExchangeCommands.h"
#include "FillFromIdentical.h"
#include "FilterCommands.h"
#include "MovingOn.h"
#include "ReviewCommands.h"
#include "ShellCommands.h"
#include "GlossaryCommands.h"
#include "SpellingCommands.h"
#include "workbench/Workbench.h"

namespace lng {

void bindAllCommands(Workbench &bench)
{
    bindShellCommands(bench);
    bindBuildCommand(bench);
    bindColumnChecks(bench);
    bindExchangeCommands(bench);
    bindMovingOn(bench);
    bindFilterCommands(bench);
    bindFillFromIdentical(bench);
    bindReviewCommands(bench);
    bindSpellingCommands(bench);
    bindGlossaryCommands(bench);
    bench.dispatcher().bind(QStringLiteral("ID_CheckTranslations"), [&bench] {
        bench.findings().runAll();
        bench.status(bench.findings().summary());
    });
}

} // namespace lng
