/*
 * Applies the chosen find-and-replace results to the table as one recorded change, then reports
 * which checks each changed message now fails more often. A first pass takes one snapshot of
 * English and edited text per row before anything is written. The write runs inside the history's
 * recordChange lambda. Afterwards a checker limited to placeholders and accelerators, plus the
 * terminology check, runs on each snapshot and on the current text. Any check whose finding count
 * rose lists that row's position, and one message sums these up in the order of kBreakable.
 */
#include "FindReplace.h"

#include "checks/TerminologyCheck.h"
#include "checks/TranslationChecks.h"
#include "core/TableLayout.h"
#include "workbench/TableGlossary.h"
#include "workbench/Workbench.h"

#include <QLocale>

#include <map>
#include <set>

namespace lng {

namespace {
// What a replacement can break, as the message names it.
struct Breakable {
    const char *check;
    const char *what;
};
// Only the checks named here are reported, in this order, whatever else the checkers find.
constexpr Breakable kBreakable[] = {{"placeholders", "a placeholder"}, {"accelerator", "an accelerator"}, {"terminology", "a term"}};

// Tallies findings per check name; for example, two placeholder findings and one terminology
// finding give {placeholders: 2, terminology: 1}.
std::map<QString, int> countsOf(const std::vector<Finding> &findings)
{
    std::map<QString, int> counts;
    for (const Finding &f : findings)
        ++counts[f.check];
    return counts;
}
} // namespace

int applyReplacements(Workbench &bench, const std::vector<Replacement> &chosen)
{
    Sheet &table = bench.table();
    std::set<int> rows;
    std::map<int, CheckedText> before;
    for (const Replacement &r : chosen) {
        // Only a cell that still holds its preview text and is editable gets a snapshot.
        // insert(...).second is false for a row's later replacements, so the snapshot shows the
        // row before any of them.
        if (table.CellText(r.row, r.col) == r.before && table.isEditable(r.row, r.col) && rows.insert(r.row).second)
            before[r.row] = {r.row, table.CellText(r.row, EnglishColumn), table.CellText(r.row, EditedColumn)};
    }
    int made = 0;
    bench.history().recordChange(QStringLiteral("replace"), TableRows, {CommentsColumn, EnglishColumn, SecondColumn, EditedColumn}, [&] {
        for (const Replacement &r : chosen) {
            // The same test runs again while writing, so a cell edited since the preview is
            // skipped. A second replacement on a cell already rewritten no longer matches its
            // before text and is skipped too.
            if (table.CellText(r.row, r.col) != r.before || !table.isEditable(r.row, r.col))
                continue;
            table.SetCellText(r.row, r.col, r.after);
            ++made;
        }
        return made > 0;
    });
    if (made == 0) {
        bench.status(QStringLiteral("Nothing was replaced"));
        return 0;
    }
    // What the replacements broke in the edited language's texts.
    const TranslationChecker checker(bench.state().EditedLanguageName, {QStringLiteral("placeholders"), QStringLiteral("accelerator")});
    const Glossary &glossary = bench.glossary().glossary();
    const int field = bench.state().EditedLanguageField;
    const auto findingsOf = [&](const CheckedText &text) {
        std::vector<Finding> findings;
        checker.checkOne(text, findings);
        checkTerminology(glossary, field, text, findings);
        return countsOf(findings);
    };
    std::map<QString, QStringList> broken;
    // A row counts as broken for a check only when its count rose; a check missing from the old
    // counts counts as 0. For example, 1 placeholder finding before and 2 after lists the row,
    // while 1 and 1 does not.
    for (const auto &[row, was] : before) {
        const std::map<QString, int> oldCounts = findingsOf(was);
        const std::map<QString, int> freshCounts = findingsOf({row, table.CellText(row, EnglishColumn), table.CellText(row, EditedColumn)});
        for (const auto &[check, count] : freshCounts) {
            const auto had = oldCounts.find(check);
            if (count > (had == oldCounts.end() ? 0 : had->second))
                broken[check] << table.CellText(row, PositionColumn);
        }
    }
    // Numbers are formatted with English grouping, so 1234 shows as "1,234".
    const QLocale english(QLocale::English);
    bench.status(QStringLiteral("%1 replacement(s) made; nothing is saved until you save").arg(english.toString(made)));
    QStringList lines;
    for (const Breakable &b : kBreakable) {
        const auto it = broken.find(QString::fromLatin1(b.check));
        if (it == broken.end())
            continue;
        // n counts the listed messages for this check and picks both plural words, giving for
        // example "2 replacements broke a placeholder (messages 12, 40)".
        const qsizetype n = it->second.size();
        lines << QStringLiteral("%1 %2 broke %3 (%4 %5)")
                     .arg(english.toString(n), n == 1 ? QStringLiteral("replacement") : QStringLiteral("replacements"), QString::fromLatin1(b.what),
                          n == 1 ? QStringLiteral("message") : QStringLiteral("messages"), it->second.join(QStringLiteral(", ")));
    }
    // The message appears only when at least one listed check gained findings; otherwise the
    // status line is all the user sees.
    if (!lines.isEmpty())
        bench.prompts().message(lines.join(QLatin1Char('\n')) + QStringLiteral("\nUndo takes the replacements back."), Buttons::Ok,
                                Icon::Exclamation, AppTitle);
    return made;
}

} // namespace lng
