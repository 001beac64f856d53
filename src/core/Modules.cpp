/*
 * Resolves an entry point in a module's shared object, trying the environment folder, the
 * program's folder and the install folder in that order.
 */
#include "Modules.h"

#include "Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace lng {

void *moduleEntry(const QString &module, const char *entry, QString *error)
{
    const QString fileName = module + QStringLiteral(".so");
    const QString programFolder = lng::programFolder();
    QStringList candidates;
    if (const QByteArray folder = qgetenv("LNG_MODULE_DIR"); !folder.isEmpty())
        candidates << QString::fromLocal8Bit(folder) + QLatin1Char('/') + fileName;
    candidates << programFolder + QLatin1Char('/') + fileName
               << programFolder + QStringLiteral("/" LNG_MODULE_FROM_PROGRAM "/") + fileName;
    QStringList tried;
    // The first candidate file that exists decides: if it fails to load or lacks the entry, later
    // candidates are not tried.
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate)) {
            // Missing candidates are collected only to list them in the error.
            tried << QDir::cleanPath(candidate);
            continue;
        }
        QLibrary library(candidate);
        // Keeps the library from being unloaded later, so the returned address stays usable.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (QFunctionPointer address = library.resolve(entry))
            return reinterpret_cast<void *>(address);
        if (error)
            *error = QStringLiteral("the module %1 cannot be loaded (%2)").arg(candidate, library.errorString());
        return nullptr;
    }
    if (error)
        *error = QStringLiteral("the module %1 is not installed (looked for %2)").arg(module, tried.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace lng
