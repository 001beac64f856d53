#pragma once

#include <QString>

#include <optional>

namespace lng {

// Where the application folder's AllLanguages.Lng points when it is not an SQLite database but
// a short text whose first line is a libpq connection string ("postgresql://host/db",
// "service=tesmora"): that string, or nullopt for a real database file.
std::optional<QString> serverPointer(const QString &path);
// Whether a text names a server rather than a file (lngtool --database).
bool isConnectionString(const QString &text);
// The server a database path names: the path itself when it is a connection string and no
// such file exists, else the server its pointer file names; nullopt for a database file.
std::optional<QString> serverNamedBy(const QString &path);
// The server as it may be shown: host, port and database, never a password.
QString shownServer(const QString &connection);

} // namespace lng
