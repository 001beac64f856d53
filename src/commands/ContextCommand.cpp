/*
 * Opens the source context window through the given callback, but only when the folder's source
 * listing is a file. Otherwise it reports the path that was looked for.
 */
#include "ContextCommand.h"

#include "context/SourceScan.h"
#include "core/Texts.h"
#include "workbench/Workbench.h"

#include <QFileInfo>

namespace lng {

void contextCommand(Workbench &bench, const std::function<void()> &showWindow)
{
    const QString path = bench.pathOf(SourceListingName);
    if (!QFileInfo(path).isFile()) {
        bench.critical(texts::CannotFind + path);
        return;
    }
    showWindow();
}

} // namespace lng
