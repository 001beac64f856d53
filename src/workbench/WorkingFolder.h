#pragma once

#include <QString>
#include <QStringList>

namespace lng {

// What the command line asked of lngmanager (Qt's own options already taken out).
struct StartRequest {
    enum class Kind { Window, Help, Version, UsageError };
    Kind kind = Kind::Window;
    QString folder;  // the working folder named, absolute; empty when none was
    QString message; // for a usage error: what was wrong
};
StartRequest readStartArguments(const QStringList &arguments);
// The --help text.
QString startUsage();

// The folders opened, the last first, kept per user (at most Limit).
class RecentFolders {
public:
    static constexpr int Limit = 10;
    QStringList list() const;
    void add(const QString &folder);
    // The last folder opened, if it is still there.
    QString last() const;
};

// Which folder the window opens: the one named; else, for a program that is not installed,
// its own folder (whether or not a database is there); else the last one used. Empty: the
// start page asks.
QString folderToOpen(const StartRequest &request, const QString &programFolder, bool installed, const RecentFolders &recent);

// The window's caption: the given one, and the working folder's name after it when the
// working folder is not the program's own.
QString windowCaption(const QString &caption, const QString &folder, const QString &programFolder);

// What the status bar says before the first load: the folder's database and that Load reads
// it, or that there is none yet and how to make one.
QString beforeLoadHint(const QString &folder);

// A new, empty message database in the folder (never over an existing one), or a copy of the
// demo's files (never over the folder's own). `error` names the file and the cause.
bool createDatabaseIn(const QString &folder, QString *error);
bool copyDemoInto(const QString &folder, const QString &demoFolder, QString *error);

} // namespace lng
