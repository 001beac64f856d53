/*
 * Loads the lngserver module's ServerBackend through moduleBackend. On failure it returns null,
 * putting the prefixed cause in error if given.
 */
#include "ServerBackend.h"

#include "core/Modules.h"

namespace lng {

const ServerBackend *serverBackend(QString *error)
{
    QString cause;
    const ServerBackend *backend = moduleBackend<ServerBackend>(QStringLiteral("lngserver"), ServerBackendSymbol, &cause);
    if (!backend && error)
        *error = QStringLiteral("no server can be reached: ") + cause;
    return backend;
}

} // namespace lng
