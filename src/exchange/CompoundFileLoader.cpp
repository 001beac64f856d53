#include "CompoundFile.h"
#include "core/Modules.h"

#include <mutex>

namespace lng {

const CompoundFileBackend *compoundFiles(QString *error)
{
    static std::once_flag once;
    static const CompoundFileBackend *backend = nullptr;
    static QString cause;
    std::call_once(once, [] {
        if (void *entry = moduleEntry(QStringLiteral("lngcompound"), CompoundFileSymbol, &cause))
            backend = reinterpret_cast<CompoundFileEntry>(entry)();
    });
    if (!backend && error)
        *error = QStringLiteral("workbooks cannot be read or written here: ") + cause;
    return backend;
}

} // namespace lng
