#include "FilterCommands.h"

#include "tools/RowFilter.h"
#include "workbench/Workbench.h"

namespace lng {

void bindFilterCommands(Workbench &bench)
{
    const auto bindMode = [&bench](const char *identifier, RowFilterMode mode) {
        bench.dispatcher().bind(QString::fromLatin1(identifier), [&bench, mode] {
            bench.rowFilter.mode = mode;
            applyRowFilter(bench.table(), bench.rowFilter);
        });
    };
    bindMode("ID_FilterAll", RowFilterMode::AllRows);
    bindMode("ID_FilterMessages", RowFilterMode::MessagesOnly);
    bindMode("ID_FilterUntranslated", RowFilterMode::Untranslated);
    bindMode("ID_FilterContaining", RowFilterMode::Containing);
    bench.dispatcher().bind(QStringLiteral("ID_FilterFindings"), [&bench] {
        if (!bench.findings().hasRun())
            bench.findings().runAll();
        bench.rowFilter.mode = RowFilterMode::WithFindings;
        bench.rowFilter.rows = bench.findings().rowsWithFindings();
        applyRowFilter(bench.table(), bench.rowFilter);
    });
}

} // namespace lng
