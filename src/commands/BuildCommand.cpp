/*
 * Builds the edited language's message file and reports the outcome. buildDllCommand settles
 * unsaved changes first, because the build is given the folder and not the table. BuildMessageFile
 * then builds and shows a success, an error, or one combined warning dialog.
 */
#include "BuildCommand.h"

#include "core/Texts.h"
#include "exchange/MessageFileBuilder.h"
#include "workbench/TableReview.h"
#include "workbench/Workbench.h"

namespace lng {

void BuildMessageFile(Workbench &bench)
{
    if (!bench.IsLoaded) {
        bench.critical(texts::MustLoadFirst);
        return;
    }
    const SharedState &state = bench.state();
    BuildReport report;
    {
        // The braces end the busy pointer as soon as the build returns, before any message box
        // opens.
        BusyPointer busy(bench.table());
        report = buildMessageFileIn(bench.folder(), state.EditedLanguageField, state.EditedLanguageName);
    }
    if (!report.ok()) {
        // A report without a path names the language instead, as in: for "X".
        const QString what = report.path.isEmpty() ? QStringLiteral("for \"%1\"").arg(state.EditedLanguageName) : report.path;
        bench.critical(texts::cannotBuild(what, report.error));
        return;
    }
    bench.information(texts::wasBuilt(report.path));
    QStringList warnings = buildWarnings(report);
    // Every translation is built; those whose English changed since are counted.
    if (const int outdated = bench.review().counts().needsReview; outdated > 0)
        warnings << QStringLiteral("%1 translations need review").arg(outdated);
    // Warnings are separated by a blank line. With none, no extra dialog appears.
    const QString warning = warnings.join(QStringLiteral("\n\n"));
    if (!warning.isEmpty())
        bench.prompts().message(warning, Buttons::Ok, Icon::Exclamation, NoTitle);
}

void buildDllCommand(Workbench &bench)
{
    if (bench.state().IsModified) {
        const Answer answer = bench.prompts().message(texts::MustSaveFirst, Buttons::YesNo, Icon::Question, texts::SaveChangesTitle);
        if (answer != Answer::Yes)
            return;
        // A true answer from SaveTable means nothing was saved, and the build is then skipped
        // rather than run without the changes.
        const bool nothingSaved = bench.SaveTable();
        bench.yield();
        if (nothingSaved)
            return;
    }
    BuildMessageFile(bench);
}

void bindBuildCommand(Workbench &bench)
{
    bench.dispatcher().bind(QStringLiteral("ID_BuildDLL"), [&bench] { buildDllCommand(bench); });
}

} // namespace lng
