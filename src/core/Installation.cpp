/*
 * Finds the running program's folder through /proc/self/exe, and an installation's demo folder
 * relative to it.
 */
#include "Installation.h"

#include <QDir>
#include <QFileInfo>

namespace lng {

QString programFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString installedDemoFolder()
{
    const QFileInfo demo(programFolder() + QStringLiteral("/" LNG_DEMO_FROM_PROGRAM));
    return demo.isDir() ? demo.canonicalFilePath() : QString();
}

} // namespace lng
