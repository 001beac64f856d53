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

#include <memory>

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
    // The summary in the status bar follows the findings while it shows: the spelling ones
    // join from their thread after the run, an edit re-checks its row.
    auto shown = std::make_shared<QString>();
    bench.dispatcher().bind(QStringLiteral("ID_CheckTranslations"), [&bench, shown] {
        bench.findings().runAll();
        *shown = bench.findings().summary();
        bench.status(*shown);
    });
    QObject::connect(&bench.findings(), &TableFindings::changed, &bench.findings(), [&bench, shown] {
        if (shown->isEmpty() || bench.lastStatus() != *shown || !bench.findings().hasRun())
            return;
        *shown = bench.findings().summary();
        bench.status(*shown);
    });
}

} // namespace lng
