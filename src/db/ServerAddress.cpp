#include "ServerAddress.h"

#include "ServerBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace lng {

bool isConnectionString(const QString &text)
{
    const QString line = text.trimmed();
    if (line.startsWith(QLatin1String("postgresql://")) || line.startsWith(QLatin1String("postgres://")))
        return true;
    // keyword=value pairs: "service=tesmora", "host=db dbname=lang". One libpq cannot read is
    // still meant for a server: it is refused as one, never taken for a file name.
    static const QRegularExpression keyword(QStringLiteral("^[a-z_]+\\s*="));
    return keyword.match(line).hasMatch();
}

std::optional<QString> serverPointer(const QString &path)
{
    QFile file(path);
    if (file.size() > 4096 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.readAll();
    if (head.startsWith("SQLite format 3"))
        return std::nullopt;
    const QString first = QString::fromUtf8(head.left(head.indexOf('\n') < 0 ? head.size() : head.indexOf('\n'))).trimmed();
    if (!isConnectionString(first))
        return std::nullopt;
    return first;
}

std::optional<QString> serverNamedBy(const QString &path)
{
    if (isConnectionString(path) && !QFileInfo::exists(path))
        return path;
    return serverPointer(path);
}

QString shownServer(const QString &connection)
{
    // Reading the string takes libpq's own parser, which comes with the server module.
    const ServerBackend *backend = serverBackend(nullptr);
    return backend ? backend->shown(connection) : QStringLiteral("the server");
}

} // namespace lng
