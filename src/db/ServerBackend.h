#pragma once

#include "MessageStore.h"

#include <QString>

#include <functional>
#include <memory>

namespace lng {

// What the server module (lngserver, loaded when a server is first named) gives: the message
// table on a PostgreSQL server as a MessageStore. Programs that only work on files never load
// libpq, nor the TLS, Kerberos and LDAP libraries it pulls in.
struct ServerBackend {
    using PasswordPrompt = std::function<QString(const QString &server)>;
    // Connects and checks the table's layout; null, with the cause in `error`, on failure.
    std::unique_ptr<MessageStore> (*open)(const QString &connection, const PasswordPrompt &askPassword, QString *error);
    // Makes the table and its index; never touches an existing table.
    bool (*create)(const QString &connection, QString *error);
    // The server as it may be shown: host, port and database, never a password.
    QString (*shown)(const QString &connection);
};

// The module's entry point, by this name.
inline constexpr char ServerBackendSymbol[] = "lngServerBackend";
using ServerBackendEntry = const ServerBackend *(*)();

// The server module, loaded on first use; null when it cannot be, with the cause in `error`.
const ServerBackend *serverBackend(QString *error);

} // namespace lng
