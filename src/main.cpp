/*
 * Starts the program: reads the command line before any display opens, so that help, version and
 * usage errors print and exit at once, and only then builds the Qt application. Options Qt did not
 * take are rejected next. A folder comes from the arguments and the recent folders, or else from
 * the start page, and a session opens on it before the event loop runs. The prompts are handed to
 * each window the session shows, so that their dialogs sit over that window.
 */
#include "app/Session.h"
#include "core/Installation.h"
#include "core/Texts.h"
#include "core/Version.h"
#include "windows/StartPage.h"
#include "app/QtPrompts.h"
#include "workbench/WorkingFolder.h"

#include <QApplication>

#include <cstdio>

namespace {
// The options of Qt's own that take a value: what follows them is not a folder.
bool takesValue(const QString &option)
{
    // Each of these options takes the next argument as its value, so the scan below skips that
    // argument; an option missing from this list would have its value kept as a folder.
    static const QStringList options {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-style", "-stylesheet",
                                      "-session", "-display", "-geometry", "-title", "-name", "-qwindowgeometry", "-qwindowtitle",
                                      "-qwindowicon", "-qmljsdebugger"};
    return options.contains(option);
}

int usageError(const QString &message)
{
    // Exits with status 2 for a wrong command line; every other early exit in main returns 0.
    std::fprintf(stderr, "lngmanager: %s\nTry lngmanager --help.\n", qPrintable(message));
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    // The help, the version and a wrong command line need no display: answered before Qt opens one.
    QStringList ours;
    // Only "--" options, "-h" and arguments without a leading '-' reach readStartArguments; e.g.
    // "-style fusion docs" skips "fusion" and keeps "docs". Other single-dash options are left for
    // Qt to take, or for the check after QApplication to reject.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (takesValue(argument))
            ++i;
        else if (argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-h") || !argument.startsWith(QLatin1Char('-')))
            ours << argument;
    }
    const lng::StartRequest request = lng::readStartArguments(ours);
    switch (request.kind) {
    case lng::StartRequest::Kind::Help:
        std::fputs(qPrintable(lng::startUsage()), stdout);
        return 0;
    case lng::StartRequest::Kind::Version:
        std::printf("lngmanager %s\n", lng::ProgramVersion);
        return 0;
    case lng::StartRequest::Kind::UsageError:
        return usageError(request.message);
    case lng::StartRequest::Kind::Window:
        break;
    }

    // Built only once the request is known to need a window, so help and version work without a
    // display.
    QApplication app(argc, argv);
    QApplication::setApplicationName(lng::texts::AppTitle);
    QApplication::setApplicationVersion(QLatin1String(lng::ProgramVersion));
    QApplication::setDesktopFileName(QStringLiteral("org.tesmora.lngmanager"));
    // Qt took its own options; anything else that looks like one is unknown.
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument.startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("unknown option %1").arg(argument));
    }

    const bool installed = lng::runsInstalled();
    // An empty result means the arguments and recent folders gave no folder, and the start page
    // asks the user for one.
    QString folder = lng::folderToOpen(request, lng::programFolder(), installed, lng::RecentFolders());
    if (folder.isEmpty()) {
        lng::QtPrompts startPrompts;
        lng::StartPage start(startPrompts, lng::installedDemoFolder());
        // The page exists only after the prompts it uses are made, so the prompts get it as their
        // parent afterwards.
        startPrompts.setParentWidget(&start);
        if (start.exec() != QDialog::Accepted)
            return 0;
        folder = start.folder();
    }
    lng::QtPrompts prompts;
    lng::QtClipboard clipboard;
    // The session calls this lambda with each window it shows, so that prompts open over the
    // current window.
    lng::Session session(prompts, clipboard, [&prompts](QWidget *window) { prompts.setParentWidget(window); });
    // Failing to open ends the program quietly, with status 0, as cancelling the start page does.
    if (!session.open(folder))
        return 0;
    return app.exec();
}
