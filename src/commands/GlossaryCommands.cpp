/*
 * Binds the glossary commands on the active message. ID_InsertTerm1 to 9 take the k-th term that
 * termsFor lists for the row's English. The translation goes to the glossary's inserter hook first
 * and is otherwise appended to the edited cell through the message focus. ID_AddToGlossary takes
 * the text the glossary last chose and asks for its translation in the edited language. It then
 * merges the new entry into the glossary and writes whatever the merge says must be written.
 */
#include "GlossaryCommands.h"

#include "core/TableLayout.h"
#include "workbench/MessageFocus.h"
#include "workbench/TableGlossary.h"
#include "workbench/Workbench.h"

namespace lng {

namespace {
// Sets how many ID_InsertTerm commands are bound, numbered 1 to 9.
constexpr int kInsertableTerms = 9;

void insertTerm(Workbench &bench, int k)
{
    if (!bench.IsLoaded)
        return;
    Sheet &table = bench.table();
    const int row = table.ActiveRow();
    const std::vector<TableGlossary::Term> terms = bench.glossary().termsFor(table.CellText(row, EnglishColumn), bench.state().EditedLanguageField);
    // k is 1-based: with three terms, k = 5 does nothing, and k = 2 takes terms[1].
    if (k > static_cast<int>(terms.size()))
        return;
    const TableGlossary::Term &term = terms[static_cast<std::size_t>(k - 1)];
    if (term.translation.isEmpty()) {
        bench.status(QStringLiteral("The glossary has no %1 for \"%2\"").arg(bench.state().EditedLanguageName, term.english));
        return;
    }
    if (term.entry->forbidden) {
        bench.status(QStringLiteral("\"%1\" is a forbidden translation of \"%2\"").arg(term.translation, term.english));
        return;
    }
    // An inserter that answers true has placed the text itself and the cell is left alone; one
    // that answers false falls through to the append below.
    if (const auto &inserter = bench.glossary().inserter(); inserter && inserter(term.translation))
        return;
    if (!table.isEditable(row, EditedColumn) || table.RowHidden(row))
        return;
    const QString text = table.CellText(row, EditedColumn);
    // One space separates the new text unless the cell is empty or already ends in a space: "Open"
    // becomes "Open file", and "Open " also becomes "Open file".
    bench.focus().commit(row, text.isEmpty() || text.endsWith(QLatin1Char(' ')) ? text + term.translation : text + QLatin1Char(' ') + term.translation);
}

void addToGlossary(Workbench &bench)
{
    // Ampersands are dropped and edges trimmed, so " &File " becomes "File".
    const QString term = bench.glossary().chosen().trimmed().remove(QLatin1Char('&'));
    const SharedState &state = bench.state();
    if (term.isEmpty()) {
        bench.status(QStringLiteral("Select the English term in the message pane first"));
        return;
    }
    const QString translation = bench.prompts()
                                    .input(QStringLiteral("The %1 translation of \"%2\":").arg(state.EditedLanguageName, term),
                                           QStringLiteral("Add to Glossary"))
                                    .trimmed();
    if (translation.isEmpty())
        return;
    GlossaryEntry entry;
    entry.term = term;
    entry.translations[state.EditedLanguageField] = translation;
    Glossary::Merged merged = bench.glossary().glossary().merge({entry});
    // When the merge leaves nothing to write, the status is still shown; when writing fails, no
    // status is shown.
    if (merged.toWrite.empty() || bench.glossary().write(merged.toWrite))
        bench.status(QStringLiteral("\"%1\" is \"%2\" in %3 in the glossary").arg(term, translation, state.EditedLanguageName));
}
} // namespace

void bindGlossaryCommands(Workbench &bench)
{
    // k is captured by value so each command keeps its own index; bench is captured by reference
    // and must outlive the dispatcher's bindings.
    for (int k = 1; k <= kInsertableTerms; ++k)
        bench.dispatcher().bind(QStringLiteral("ID_InsertTerm%1").arg(k), [&bench, k] { insertTerm(bench, k); });
    bench.dispatcher().bind(QStringLiteral("ID_AddToGlossary"), [&bench] { addToGlossary(bench); });
}

} // namespace lng
