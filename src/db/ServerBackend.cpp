#include "ServerBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

namespace lng {

namespace {
// Where the module is looked for: beside the program (the build tree), then where the
// package installs it, relative to the program's folder.
QStringList moduleCandidates()
{
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QStringList candidates;
    if (const QByteArray folder = qgetenv("LNG_MODULE_DIR"); !folder.isEmpty())
        candidates << QString::fromLocal8Bit(folder) + QStringLiteral("/lngserver.so");
    candidates << programFolder + QStringLiteral("/lngserver.so")
               << programFolder + QStringLiteral("/" LNG_MODULE_FROM_PROGRAM "/lngserver.so");
    return candidates;
}
} // namespace

const ServerBackend *serverBackend(QString *error)
{
    static std::once_flag once;
    static const ServerBackend *backend = nullptr;
    static QString cause;
    std::call_once(once, [] {
        QStringList tried;
        for (const QString &candidate : moduleCandidates()) {
            if (!QFileInfo::exists(candidate)) {
                tried << QDir::cleanPath(candidate);
                continue;
            }
            // Kept loaded to the end of the process: stores it made may live that long.
            QLibrary module(candidate);
            module.setLoadHints(QLibrary::PreventUnloadHint);
            const auto entry = reinterpret_cast<ServerBackendEntry>(module.resolve(ServerBackendSymbol));
            if (!entry) {
                cause = QStringLiteral("the server module %1 cannot be loaded (%2)").arg(candidate, module.errorString());
                return;
            }
            backend = entry();
            return;
        }
        cause = QStringLiteral("the server module is not installed (looked for %1)").arg(tried.join(QStringLiteral(", ")));
    });
    if (!backend && error)
        *error = cause;
    return backend;
}

} // namespace lng
