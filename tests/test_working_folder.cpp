// The working folder: what the command line asks, which folder a start opens (a program that
// is not installed keeps to its own), the caption and the first hint, the start page's new
// database and demo copy, and a session that switches folders by the menu and the recent list.
#include "Fixtures.h"

#include "app/MainForm.h"
#include "app/Session.h"
#include "core/Installation.h"
#include "db/MessageDatabase.h"
#include "windows/StartPage.h"
#include "workbench/Workbench.h"
#include "workbench/WorkingFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// The base caption. windowCaption adds the folder's name to it only when the working folder is not
// the program's own.
const QString kCaption = QStringLiteral("Tesmora V6 - Multi Languages DLL manager V1.04");

// Paths the start arguments and the recent list report are compared in canonical form.
// canonicalFilePath gives an empty string for a path that does not exist.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Makes an empty file, or empties one. A failed ASSERT here returns only from this helper, not
// from the test that called it.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
} // namespace

TEST(WorkingFolder, TheCommandLineNamesOneFolderOrDatabase)
{
    QTemporaryDir dir;
    // A database under its expected name and a file under another name, so both kinds of file
    // argument can be tried.
    touch(dir.filePath("AllLanguages.Lng"));
    touch(dir.filePath("notes.txt"));
    using Kind = StartRequest::Kind;
    // Expected outcome of each argument list. A help flag wins even after a folder. In the
    // two-folder message the first folder is canonical and the second is as typed.
    const struct {
        QStringList arguments;
        Kind kind;
        QString folder;
        QString message;
    } cases[] = {
        {{}, Kind::Window, "", ""},
        {{dir.path()}, Kind::Window, canonical(dir.path()), ""},
        {{dir.filePath("AllLanguages.Lng")}, Kind::Window, canonical(dir.path()), ""},
        {{"--help"}, Kind::Help, "", ""},
        {{dir.path(), "-h"}, Kind::Help, "", ""},
        {{"--version"}, Kind::Version, "", ""},
        {{"--frobnicate"}, Kind::UsageError, "", "unknown option --frobnicate"},
        {{dir.filePath("missing")}, Kind::UsageError, "", dir.filePath("missing") + ": no such folder or database file"},
        {{dir.filePath("notes.txt")}, Kind::UsageError, "", dir.filePath("notes.txt") + ": not a folder, nor a database named AllLanguages.Lng"},
        {{dir.path(), dir.path()}, Kind::UsageError, "", "one folder at a time, not " + canonical(dir.path()) + " and " + dir.path()},
    };
    for (const auto &c : cases) {
        // Each argument list is read on its own, with no state carried from the case before.
        const StartRequest request = readStartArguments(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.folder, c.folder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.message, c.message);
    }
}

// A folder named always wins; a program that is not installed keeps to its own folder, with or
// without a database there; the installed one opens the last folder, else the start page.
TEST(WorkingFolder, AStartOpensTheNamedTheOwnOrTheLastFolder)
{
    // An earlier run's recent list would otherwise give the installed start a last folder to open.
    QSettings().remove("recentFolders");
    QTemporaryDir own, last, named;
    RecentFolders recent;
    // none names no folder and naming names one. The third argument of folderToOpen tells, as
    // these cases use it, the installed program (true) from the one that is not.
    StartRequest none;
    StartRequest naming;
    naming.folder = named.path();
    EXPECT_EQ(folderToOpen(naming, own.path(), false, recent), named.path());
    EXPECT_EQ(folderToOpen(naming, own.path(), true, recent), named.path());
    // Not installed and no database in its own folder: it still opens its own folder.
    EXPECT_EQ(folderToOpen(none, own.path(), false, recent), own.path()); // no database there
    touch(own.filePath("AllLanguages.Lng"));
    EXPECT_EQ(folderToOpen(none, own.path(), false, recent), own.path());
    // Installed with nothing recent: an empty result, which means the start page.
    EXPECT_EQ(folderToOpen(none, own.path(), true, recent), ""); // the start page
    recent.add(last.path());
    // A recent folder changes only what the installed program opens.
    EXPECT_EQ(folderToOpen(none, own.path(), false, recent), own.path());
    EXPECT_EQ(folderToOpen(none, own.path(), true, recent), last.path());
    // The tests do not run installed: their program has no demo beside it.
    EXPECT_FALSE(runsInstalled());

    // Ten kept, the last first, each once.
    for (int i = 0; i < 12; ++i)
        recent.add(QStringLiteral("/folder/%1").arg(i));
    // Twelve adds keep /folder/11 down to /folder/2, dropping 0 and 1. Adding 5 again moves it to
    // the front rather than adding it twice: 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
    recent.add("/folder/5");
    const QStringList kept = recent.list();
    ASSERT_EQ(kept.size(), 10);
    EXPECT_EQ(kept.front(), "/folder/5");
    EXPECT_EQ(kept[1], "/folder/11");
    EXPECT_EQ(kept.count("/folder/5"), 1);
    // The front entry, /folder/5, does not exist, and last then gives an empty string.
    EXPECT_EQ(recent.last(), ""); // gone from the disk
    QSettings().remove("recentFolders");
}

TEST(WorkingFolder, CaptionHintNewDatabaseAndDemoCopy)
{
    QTemporaryDir program, work, demo;
    // The program's own folder as working folder leaves the caption as it is.
    EXPECT_EQ(windowCaption(kCaption, program.path(), program.path()), kCaption);
    // A trailing slash is ignored: only the folder's last name follows the dash.
    EXPECT_EQ(windowCaption(kCaption, work.path() + "/", program.path()), kCaption + " \u2014 " + QFileInfo(work.path()).fileName());

    EXPECT_EQ(beforeLoadHint(work.path()), "No AllLanguages.Lng in " + work.path() +
                                               " yet: lngtool create makes a new one there, or File > Open Folder opens another folder");
    QString error;
    // The hint changes once a database is made, and a second create refuses to replace it.
    ASSERT_TRUE(createDatabaseIn(work.path(), &error)) << error.toStdString();
    EXPECT_EQ(beforeLoadHint(work.path()), work.filePath("AllLanguages.Lng") + ": Load reads it into the table");
    EXPECT_FALSE(createDatabaseIn(work.path(), &error));
    EXPECT_EQ(error, work.filePath("AllLanguages.Lng") + ": the file already exists");

    createDatabase(demo.filePath("AllLanguages.Lng"), {{101, {{2, "File"}}}});
    touch(demo.filePath("GhostSources.bin"));
    // The demo database is made read-only, so the check below shows the copy comes out writable.
    QFile::setPermissions(demo.filePath("AllLanguages.Lng"), QFile::ReadOwner | QFile::ReadOther);
    // The work folder already has a database, so nothing is copied over it.
    EXPECT_FALSE(copyDemoInto(work.path(), demo.path(), &error)); // never over the folder's own
    EXPECT_EQ(error, work.filePath("AllLanguages.Lng") + ": the file already exists; the demo goes into a folder without one");
    QTemporaryDir fresh;
    ASSERT_TRUE(copyDemoInto(fresh.path(), demo.path(), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(fresh.filePath("AllLanguages.Lng")).isWritable());
    EXPECT_TRUE(QFileInfo::exists(fresh.filePath("GhostSources.bin")));
    // Half a copy is none.
    QTemporaryDir half;
    // With its second file gone the demo is incomplete. The copy fails and leaves no database
    // behind, and the error names the missing file.
    QFile::remove(demo.filePath("GhostSources.bin"));
    EXPECT_FALSE(copyDemoInto(half.path(), demo.path(), &error));
    EXPECT_FALSE(QFileInfo::exists(half.filePath("AllLanguages.Lng")));
    EXPECT_TRUE(error.startsWith(half.filePath("GhostSources.bin") + ": ")) << error.toStdString();

    // The start page's choices: each opens the folder it made, or says why not.
    FakePrompts prompts;
    StartPage page(prompts, demo.path());
    // Puts the second file back so the start page's copy can succeed.
    QFile::copy(fresh.filePath("GhostSources.bin"), demo.filePath("GhostSources.bin"));
    QTemporaryDir another;
    EXPECT_TRUE(page.copyDemoTo(another.path()));
    EXPECT_EQ(page.folder(), another.path());
    // The page reports failure through a prompt that prefixes the create error.
    EXPECT_FALSE(page.newDatabaseIn(another.path()));
    EXPECT_EQ(prompts.last().text, "No database was made. " + another.filePath("AllLanguages.Lng") + ": the file already exists");
}

TEST(WorkingFolder, ASessionSwitchesFoldersByTheMenuAndTheRecentList)
{
    QSettings().remove("recentFolders");
    QTemporaryDir first, second;
    createDatabase(first.filePath("AllLanguages.Lng"), {{101, {{2, "File"}, {3, "Fichier"}}}});
    FakePrompts prompts;
    FakeClipboard clipboard;
    // The session gets fake prompts and clipboard, so no real dialog or clipboard is touched.
    Session session(prompts, clipboard);
    ASSERT_TRUE(session.open(first.path()));
    MainForm *window = session.window();
    // "[*]" is Qt's place for the modified mark in a window title.
    EXPECT_EQ(window->windowTitle(), kCaption + " \u2014 " + QFileInfo(first.path()).fileName() + "[*]");
    EXPECT_EQ(session.workbench()->lastStatus(), first.filePath("AllLanguages.Lng") + ": Load reads it into the table");
    EXPECT_EQ(RecentFolders().list(), QStringList({canonical(first.path())}));
    // About shows a single prompt whose last part names the working folder.
    window->workbench().dispatcher().dispatch("ID_About");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.last().text.startsWith("LngManager 1.")) << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.endsWith("Working folder: " + canonical(first.path())));

    // By the menu: Open Folder's dialog picks the second folder.
    QTimer::singleShot(0, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                dialog->setDirectory(second.path());
                dialog->selectFile(second.path());
                static_cast<QDialog *>(dialog)->accept();
            }
        }
    });
    // The session may replace its window on a switch, so the session is asked again afterwards
    // rather than using the old pointer.
    window->workbench().dispatcher().dispatch("ID_OpenFolder");
    QCoreApplication::processEvents();
    ASSERT_NE(session.window(), nullptr);
    EXPECT_EQ(session.workbench()->folder(), canonical(second.path()));
    EXPECT_EQ(session.workbench()->lastStatus(),
              "No AllLanguages.Lng in " + canonical(second.path()) + " yet: lngtool create makes a new one there, or File > Open Folder opens another folder");
    // The folder just opened comes first, and the one before it moves to second place.
    EXPECT_EQ(RecentFolders().list(), QStringList({canonical(second.path()), canonical(first.path())}));

    // From the recent list, back to the first; there, unsaved work is asked about first.
    session.workbench()->dispatcher().dispatch("ID_OpenRecent2");
    QCoreApplication::processEvents();
    EXPECT_EQ(session.workbench()->folder(), canonical(first.path()));
    ASSERT_TRUE(session.workbench()->LoadTable());
    // An edit makes the table modified, so the next switch must ask about saving.
    session.workbench()->table().userSetText(1, 5, "Fichier!");
    ASSERT_TRUE(session.workbench()->state().IsModified);
    // The queued Cancel answers the save question, which keeps the current folder.
    prompts.answers.push_back(Answer::Cancel);
    session.workbench()->dispatcher().dispatch("ID_OpenRecent2");
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.last().text, "Do you want to save changes first?");
    EXPECT_EQ(session.workbench()->folder(), canonical(first.path())); // kept, with its edit
    // Cancel leaves the folder in place and the edit still in the table.
    EXPECT_EQ(session.workbench()->table().CellText(1, 5), "Fichier!");
    QSettings().remove("recentFolders");
}
