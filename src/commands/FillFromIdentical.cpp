/*
 * Takes the fills that fillsFromIdenticalEnglish chooses for the table and writes them as one
 * recorded change of the edited column. The status bar reports the count.
 */
#include "FillFromIdentical.h"

#include "core/TableLayout.h"
#include "memory/TranslationMemory.h"
#include "workbench/Workbench.h"

#include <QLocale>

namespace lng {

int fillFromIdenticalEnglish(Workbench &bench)
{
    Sheet &table = bench.table();
    const std::vector<std::pair<int, QString>> fills = fillsFromIdenticalEnglish(table);
    // With nothing to fill, no change is recorded, so undo gains no empty step.
    if (fills.empty()) {
        bench.status(QStringLiteral("No empty message has the English text of a translated one"));
        return 0;
    }
    bench.history().recordChange(QStringLiteral("fill from identical English texts"), TableRows, {EditedColumn}, [&] {
        for (const auto &[row, text] : fills)
            table.SetCellText(row, EditedColumn, text);
        return true;
    });
    // The count is formatted with English grouping, and the text reminds the user that nothing is
    // saved yet.
    bench.status(QStringLiteral("%1 empty message(s) filled from identical English texts; nothing is saved until you save")
                     .arg(QLocale(QLocale::English).toString(static_cast<int>(fills.size()))));
    return static_cast<int>(fills.size());
}

void bindFillFromIdentical(Workbench &bench)
{
    // The command does nothing until a table is loaded.
    bench.dispatcher().bind(QStringLiteral("ID_FillFromIdentical"), [&bench] {
        if (bench.IsLoaded)
            fillFromIdenticalEnglish(bench);
    });
}

} // namespace lng
