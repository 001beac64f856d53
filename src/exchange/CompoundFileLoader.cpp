/*
 * Looks up the compound-file backend by its entry symbol in the lngcompound module, and turns a
 * load failure into an error about workbooks.
 */
#include "CompoundFile.h"

#include "core/Modules.h"

namespace lng {

const CompoundFileBackend *compoundFiles(QString *error)
{
    QString cause;
    const CompoundFileBackend *backend = moduleBackend<CompoundFileBackend>(QStringLiteral("lngcompound"), CompoundFileSymbol, &cause);
    // `error` may be null; the cause is then dropped, and only the null return shows the failure.
    if (!backend && error)
        *error = QStringLiteral("workbooks cannot be read or written here: ") + cause;
    return backend;
}

} // namespace lng
