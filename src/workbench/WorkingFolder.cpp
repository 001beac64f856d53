/*
 * Turns lngmanager's command line into a StartRequest and decides which folder the window opens,
 * from the folder named, the program's own folder or the recent-folder list kept in QSettings. It
 * also builds the caption and the status hint shown before the first load. It creates a new
 * database in a folder, or copies the demo's database and listing into one. readStartArguments
 * must run first: its request feeds folderToOpen, which in turn consults RecentFolders only for an
 * installed program given no folder.
 */
#include "WorkingFolder.h"

#include "db/MessageDatabase.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace lng {

namespace {
// The recent folders are kept under this one key of the default QSettings, as a string list.
const QString kRecentKey = QStringLiteral("recentFolders");
// The listing file that copyDemoInto copies and checks alongside the database.
const QString kSourceListing = QStringLiteral("GhostSources.bin");
} // namespace

StartRequest readStartArguments(const QStringList &arguments)
{
    StartRequest request;
    // The lambda clears any folder already accepted, so a usage error never carries one, and it
    // answers a copy of the request for the caller to return directly.
    const auto usageError = [&](const QString &message) {
        request.kind = StartRequest::Kind::UsageError;
        request.folder.clear();
        request.message = message;
        return request;
    };
    // First pass: --help or --version anywhere wins over every other argument, so "-x --help"
    // answers Help, not a usage error.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.kind = StartRequest::Kind::Help;
            return request;
        }
        if (argument == QLatin1String("--version")) {
            request.kind = StartRequest::Kind::Version;
            return request;
        }
    }
    // Second pass: every argument must be a path. Anything starting with '-' is refused, and so is
    // a second path, even one naming the same folder.
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("unknown option %1").arg(argument));
        if (!request.folder.isEmpty())
            return usageError(QStringLiteral("one folder at a time, not %1 and %2").arg(request.folder, argument));
        const QFileInfo named(argument);
        if (!named.exists())
            return usageError(QStringLiteral("%1: no such folder or database file").arg(argument));
        // A directory is kept canonical, with symlinks resolved. A file counts only when its name
        // is exactly MessageDatabase::FileName, and then its canonical parent folder is kept.
        if (named.isDir()) {
            request.folder = named.canonicalFilePath();
        } else if (named.fileName() == MessageDatabase::FileName) {
            request.folder = named.canonicalPath();
        } else {
            return usageError(QStringLiteral("%1: not a folder, nor a database named %2").arg(argument, MessageDatabase::FileName));
        }
    }
    // With no arguments the request keeps kind Window and an empty folder.
    return request;
}

QString startUsage()
{
    return QStringLiteral(
        "usage: lngmanager [FOLDER | DATABASE]\n"
        "\n"
        "Edits the message database of Tesmora's user-interface texts. Everything is kept in the\n"
        "working folder: AllLanguages.Lng, KdsSettings.ini, GhostSources.bin and the message files.\n"
        "\n"
        "  FOLDER     open this folder\n"
        "  DATABASE   open the folder of this AllLanguages.Lng\n"
        "  --help     this help\n"
        "  --version  the version\n"
        "\n"
        "Without a folder, a copy of the program that runs from its own folder uses that folder;\n"
        "the installed program opens the folder used last, or offers to open, create or copy one.\n");
}

QStringList RecentFolders::list() const
{
    // A missing key reads as an empty list.
    return QSettings().value(kRecentKey).toStringList();
}

void RecentFolders::add(const QString &folder)
{
    // The folder moves to the front and earlier equal strings are removed, so [A, B, C] plus B
    // gives [B, A, C]. The list is then cut to Limit entries.
    QStringList folders = list();
    folders.removeAll(folder);
    folders.prepend(folder);
    while (folders.size() > Limit)
        folders.removeLast();
    QSettings().setValue(kRecentKey, folders);
}

QString RecentFolders::last() const
{
    const QStringList folders = list();
    // Only the front entry is tried; when that folder is gone the answer is empty, not the next
    // entry.
    return !folders.isEmpty() && QFileInfo(folders.front()).isDir() ? folders.front() : QString();
}

QString folderToOpen(const StartRequest &request, const QString &programFolder, bool installed, const RecentFolders &recent)
{
    if (!request.folder.isEmpty())
        return request.folder;
    if (!installed)
        return programFolder;
    return recent.last();
}

QString windowCaption(const QString &caption, const QString &folder, const QString &programFolder)
{
    // Both paths are compared canonically, so "work/" and a symlink to the program folder count as
    // the program folder.
    const QFileInfo working(QDir::cleanPath(folder));
    if (working.canonicalFilePath() == QFileInfo(programFolder).canonicalFilePath())
        return caption;
    // The root directory has no file name, so its absolute path is shown instead: "/home/u/work"
    // gives "Caption — work", and "/" gives "Caption — /".
    const QString name = working.fileName().isEmpty() ? working.absoluteFilePath() : working.fileName();
    return caption + QStringLiteral(" \u2014 ") + name;
}

QString beforeLoadHint(const QString &folder)
{
    const QString database = QDir(folder).filePath(MessageDatabase::FileName);
    // The two hints differ only by whether the database file exists yet; nothing is opened here.
    if (QFileInfo::exists(database))
        return QStringLiteral("%1: Load reads it into the table").arg(QDir::toNativeSeparators(database));
    return QStringLiteral("No %1 in %2 yet: lngtool create makes a new one there, or File > Open Folder opens another folder")
        .arg(MessageDatabase::FileName, QDir::toNativeSeparators(folder));
}

bool createDatabaseIn(const QString &folder, QString *error)
{
    const QString path = QDir(folder).filePath(MessageDatabase::FileName);
    // An existing file is refused before MessageDatabase::create is called, so create never sees
    // one.
    if (QFileInfo::exists(path)) {
        if (error)
            *error = path + QStringLiteral(": the file already exists");
        return false;
    }
    QString cause;
    if (!MessageDatabase::create(path, &cause)) {
        if (error)
            *error = path + QStringLiteral(": ") + cause;
        return false;
    }
    return true;
}

bool copyDemoInto(const QString &folder, const QString &demoFolder, QString *error)
{
    const QDir to(folder), from(demoFolder);
    // Both target names are checked before anything is copied, so a refusal leaves the folder
    // untouched.
    for (const QString &name : {MessageDatabase::FileName, kSourceListing}) {
        if (QFileInfo::exists(to.filePath(name))) {
            if (error)
                *error = to.filePath(name) + QStringLiteral(": the file already exists; the demo goes into a folder without one");
            return false;
        }
    }
    QStringList copied;
    for (const QString &name : {MessageDatabase::FileName, kSourceListing}) {
        QFile source(from.filePath(name));
        if (!source.copy(to.filePath(name))) {
            // Only files copied by this call are removed; the folder's other files stay.
            for (const QString &made : copied)
                QFile::remove(made); // all or nothing
            if (error)
                *error = to.filePath(name) + QStringLiteral(": ") + source.errorString();
            return false;
        }
        // The installed copy is read-only; the user's copy is theirs to write.
        QFile::setPermissions(to.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // A file is recorded only after its copy succeeded, so the cleanup never deletes a file
        // this call did not make.
        copied << to.filePath(name);
    }
    return true;
}

} // namespace lng
