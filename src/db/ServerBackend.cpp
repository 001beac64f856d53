#include "ServerBackend.h"

#include "core/Modules.h"

#include <mutex>

namespace lng {

const ServerBackend *serverBackend(QString *error)
{
    static std::once_flag once;
    static const ServerBackend *backend = nullptr;
    static QString cause;
    std::call_once(once, [] {
        if (void *entry = moduleEntry(QStringLiteral("lngserver"), ServerBackendSymbol, &cause))
            backend = reinterpret_cast<ServerBackendEntry>(entry)();
    });
    if (!backend && error)
        *error = QStringLiteral("no server can be reached: ") + cause;
    return backend;
}

} // namespace lng
