/*
 * Binds the toolbar's commands to the dispatcher: Load, Save, Copy, Paste, Unlock, Undo and Redo.
 * Load first gives the save-first prompt, and a false answer from it stops the command. It then
 * checks that the database file exists before reloading. Unlock asks for the password, opens every
 * table row and sets the unlocked and password-given flags.
 */
#include "ShellCommands.h"

#include "core/Texts.h"
#include "workbench/Workbench.h"

#include <QFileInfo>

namespace lng {

void loadCommand(Workbench &bench)
{
    if (!bench.saveFirstPrompt())
        return;
    const QString path = bench.databasePath();
    // A missing database file gives an error naming its path, and the table is not reloaded.
    if (!QFileInfo(path).isFile()) {
        bench.critical(texts::CannotFindDatabase + path);
        return;
    }
    bench.LoadTable();
}

void unlockCommand(Workbench &bench)
{
    const PasswordPrompt &prompt = passwordPrompts::Unlock;
    const QString entry = bench.prompts().input(QString::fromLatin1(prompt.prompt), QString::fromLatin1(prompt.caption));
    // A wrong password ends the command with no message.
    if (!isPasswordCorrect(entry))
        return;
    Sheet &table = bench.table();
    // The selection is kept here and restored at the end, because selecting the full range below
    // replaces it.
    const QString selection = table.SelectionText();
    // Raising the row limit to TableRows makes all rows reachable before they are unprotected.
    table.SetRowLimit(TableRows);
    table.SelectRange(1, 1, TableRows, 5);
    table.SetSelectionProtection(false, false);
    table.FillSelection(1, 0xFFFFFF, 0);
    bench.state().IsUnlocked = true;
    table.SetSelectionText(selection);
    bench.state().IsPasswordGiven = true;
}

void bindShellCommands(Workbench &bench)
{
    CommandDispatcher &commands = bench.dispatcher();
    commands.bind(QStringLiteral("ID_Load"), [&bench] { loadCommand(bench); });
    commands.bind(QStringLiteral("ID_Save"), [&bench] { bench.SaveTable(); });
    // Copy and Paste go through the workbench's clipboard.
    commands.bind(QStringLiteral("ID_Copy"), [&bench] { bench.clipboard().setText(bench.table().CopySelection()); });
    commands.bind(QStringLiteral("ID_Paste"), [&bench] { bench.table().PasteFromClipboard(bench.clipboard().text()); });
    commands.bind(QStringLiteral("ID_Unlock"), [&bench] { unlockCommand(bench); });
    commands.bind(QStringLiteral("ID_Undo"), [&bench] { bench.history().undo(); });
    commands.bind(QStringLiteral("ID_Redo"), [&bench] { bench.history().redo(); });
}

} // namespace lng
