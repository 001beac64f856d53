/*
 * Builds the main window's menu bar of File, Edit, View, Review, Tools and Help menus. Most
 * entries are new actions owned by the window, each handing an identifier to the workbench's
 * dispatcher when triggered. Other entries are the toolbar's own actions, fetched through
 * toolAction and added only when it returns one, so a menu entry and its tool share one action,
 * with its state and shortcuts. Review commands and Next Untranslated Message call commitEditing
 * before dispatching. Recent Folders is rebuilt each time it opens, and Undo and Redo follow the
 * workbench's undo stack.
 */
#include "MenuBar.h"

#include "workbench/Workbench.h"
#include "workbench/WorkingFolder.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace lng {

namespace {
// An action of the window's own, named `name`, that dispatches `identifier`.
QAction *commandAction(QMainWindow &window, Workbench &bench, const QString &name, const QString &identifier,
                       const QString &text, const QList<QKeySequence> &shortcuts)
{
    // Parented to the window, so the window deletes it; the menu that shows it does not own it.
    auto *action = new QAction(text, &window);
    action->setObjectName(name);
    action->setShortcuts(shortcuts);
    // The workbench is captured by reference and must outlive the window; the identifier is copied
    // into the lambda. With the window as context, the connection ends when the window is
    // destroyed.
    QObject::connect(action, &QAction::triggered, &window, [&bench, identifier] { bench.dispatcher().dispatch(identifier); });
    return action;
}
} // namespace

void buildMenuBar(QMainWindow &window, Workbench &bench, const std::function<QAction *(const QString &)> &toolAction,
                  const std::function<void()> &commitEditing)
{
    QMenuBar *bar = window.menuBar();
    // An empty identifier stands for a separator. An identifier that toolAction does not know
    // (null) is skipped without a trace, so a missing tool leaves no gap in the menu.
    const auto addTools = [&](QMenu *menu, std::initializer_list<const char *> identifiers) {
        for (const char *identifier : identifiers) {
            if (!*identifier)
                menu->addSeparator();
            else if (QAction *action = toolAction(QString::fromLatin1(identifier)))
                menu->addAction(action);
        }
    };

    // Ctrl+F is added as a second shortcut, so the tool's own first shortcut still works.
    if (QAction *search = toolAction(QStringLiteral("ID_Search")))
        search->setShortcuts({search->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F)});

    QMenu *file = bar->addMenu(QObject::tr("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(commandAction(window, bench, QStringLiteral("ID_OpenFolder"), QStringLiteral("ID_OpenFolder"), QObject::tr("&Open Folder\u2026"),
                                  {QKeySequence::Open}));
    // The folders opened before, the last first, read each time the menu opens.
    QMenu *recent = file->addMenu(QObject::tr("Recent &Folders"));
    recent->setObjectName(QStringLiteral("RecentFoldersMenu"));
    // Rebuilt on every opening, so folders opened during this run appear without any other
    // notification.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, &window, &bench] {
        recent->clear();
        const QStringList folders = RecentFolders().list();
        for (qsizetype k = 0; k < folders.size(); ++k) {
            // The accelerator is the entry's number: the first folder (k = 0) reads "&1 path", and
            // the tenth (k = 9) reads "1&0 path", putting the accelerator on the 0.
            const QString label = QStringLiteral("&%1 %2").arg(k + 1 < 10 ? QString::number(k + 1) : QStringLiteral("1&0"), folders[k]);
            // Identifiers are numbered from 1, the same as the labels, so ID_OpenRecent1 is the
            // latest folder.
            recent->addAction(commandAction(window, bench, QStringLiteral("ID_OpenRecent%1").arg(k + 1), QStringLiteral("ID_OpenRecent%1").arg(k + 1),
                                            label, {}));
        }
        // A disabled entry keeps the submenu from opening empty.
        if (folders.isEmpty())
            recent->addAction(QObject::tr("No folder opened yet"))->setEnabled(false);
    });
    file->addSeparator();
    addTools(file, {"ID_Load"});
    // Save keeps its tool as the toolbar lays it out; the menu's entry carries Ctrl+S.
    file->addAction(commandAction(window, bench, QStringLiteral("MenuSave"), QStringLiteral("ID_Save"), QObject::tr("&Save"),
                                  {QKeySequence::Save}));
    addTools(file, {"", "ID_BuildDLL", "", "ID_ToExcel", "ID_FromExcel"});
    file->addSeparator();
    file->addAction(commandAction(window, bench, QStringLiteral("ID_ExportTranslation"), QStringLiteral("ID_ExportTranslation"),
                                  QObject::tr("&Export for Translation\u2026"), {}));
    file->addAction(commandAction(window, bench, QStringLiteral("ID_ImportTranslation"), QStringLiteral("ID_ImportTranslation"),
                                  QObject::tr("&Import Translation\u2026"), {}));
    file->addSeparator();
    // Close takes the platform's Quit shortcut but dispatches ID_Close, so the window's own
    // closing path runs.
    file->addAction(commandAction(window, bench, QStringLiteral("CloseWindow"), QStringLiteral("ID_Close"), QObject::tr("&Close"),
                                  {QKeySequence::Quit}));

    QMenu *edit = bar->addMenu(QObject::tr("&Edit"));
    QUndoStack &stack = bench.history().stack();
    QAction *undo = commandAction(window, bench, QStringLiteral("ID_Undo"), QStringLiteral("ID_Undo"), QObject::tr("Undo"),
                                  {QKeySequence::Undo});
    QAction *redo = commandAction(window, bench, QStringLiteral("ID_Redo"), QStringLiteral("ID_Redo"), QObject::tr("Redo"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Both actions are enabled and labelled from the stack, for example "Undo" followed by the
    // next command's text, or a plain "Undo" when nothing can be undone.
    const auto follow = [&stack, undo, redo] {
        undo->setEnabled(stack.canUndo());
        undo->setText(stack.canUndo() ? QObject::tr("Undo %1").arg(stack.undoText()) : QObject::tr("Undo"));
        redo->setEnabled(stack.canRedo());
        redo->setText(stack.canRedo() ? QObject::tr("Redo %1").arg(stack.redoText()) : QObject::tr("Redo"));
    };
    // The undo action is the receiver context, so these updates stop when it is destroyed.
    QObject::connect(&stack, &QUndoStack::indexChanged, undo, follow);
    QObject::connect(&stack, &QUndoStack::cleanChanged, undo, follow);
    // Run once now, so the entries are right before the stack first changes.
    follow();
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    addTools(edit, {"ID_Copy", "ID_Paste", "", "ID_Search"});
    QAction *findAgain = commandAction(window, bench, QStringLiteral("ID_FindAgain"), QStringLiteral("ID_FindAgain"),
                                       QObject::tr("Find &Again"), {QKeySequence(Qt::Key_F3)});
    edit->addAction(findAgain);
    edit->addAction(commandAction(window, bench, QStringLiteral("ID_Replace"), QStringLiteral("ID_Replace"), QObject::tr("Find and &Replace\u2026"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_H)}));
    // Built by hand rather than through commandAction, because it must commit the typed text
    // before dispatching.
    auto *next = new QAction(QObject::tr("&Next Untranslated Message"), &window);
    next->setObjectName(QStringLiteral("ID_NextUntranslated"));
    // Covers both the main Return key and the keypad's Enter.
    next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    QObject::connect(next, &QAction::triggered, &window, [&bench, commitEditing] {
        commitEditing(); // the text being typed is committed first, as Enter would
        bench.dispatcher().dispatch(QStringLiteral("ID_NextUntranslated"));
    });
    edit->addAction(next);
    edit->addSeparator();
    addTools(edit, {"ID_Unlock"});
    edit->addAction(commandAction(window, bench, QStringLiteral("ID_AddMessage"), QStringLiteral("ID_AddMessage"),
                                  QObject::tr("&Add Message"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}));
    edit->addSeparator();
    edit->addAction(commandAction(window, bench, QStringLiteral("ID_Preferences"), QStringLiteral("ID_Preferences"),
                                  QObject::tr("&Preferences\u2026"), {QKeySequence::Preferences}));

    QMenu *view = bar->addMenu(QObject::tr("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    addTools(view, {"ID_Settings", "ID_Context"});

    // The review commands act on the translation as typed so far, as Ctrl+Enter does.
    const auto reviewAction = [&](const char *identifier, const QString &text, const QList<QKeySequence> &shortcuts) {
        auto *action = new QAction(text, &window);
        action->setObjectName(QString::fromLatin1(identifier));
        action->setShortcuts(shortcuts);
        QObject::connect(action, &QAction::triggered, &window, [&bench, commitEditing, identifier] {
            commitEditing();
            bench.dispatcher().dispatch(QString::fromLatin1(identifier));
        });
        return action;
    };
    QMenu *reviewMenu = bar->addMenu(QObject::tr("&Review"));
    reviewMenu->setObjectName(QStringLiteral("ReviewMenu"));
    reviewMenu->addAction(reviewAction("ID_ConfirmTranslation", QObject::tr("&Confirm Translation"), {QKeySequence(Qt::CTRL | Qt::Key_U)}));
    reviewMenu->addAction(reviewAction("ID_MarkForReview", QObject::tr("Mark for &Review"), {}));
    // Ctrl+Shift+U belongs to the input methods (IBus types a character by its code with it).
    reviewMenu->addAction(reviewAction("ID_MarkReviewed", QObject::tr("Mark Re&viewed"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}));

    QMenu *tools = bar->addMenu(QObject::tr("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    addTools(tools, {"ID_Rows", "ID_FindBlank", "ID_CheckCase"});
    tools->addSeparator();
    // Also commits the typed text first, so it acts on the translation as it stands.
    tools->addAction(reviewAction("ID_KeepTranslations", QObject::tr("&Keep Translations"), {}));
    tools->addSeparator();
    tools->addAction(commandAction(window, bench, QStringLiteral("ID_Glossary"), QStringLiteral("ID_Glossary"), QObject::tr("&Glossary\u2026"), {}));

    QMenu *help = bar->addMenu(QObject::tr("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(commandAction(window, bench, QStringLiteral("ID_About"), QStringLiteral("ID_About"), QObject::tr("&About LngManager"), {}));
}

} // namespace lng
