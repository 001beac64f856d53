/*
 * Backs the message pane: it reads a row's cells into a Message, writes the user's edit of the
 * edited cell, and offers translation-memory suggestions. The constructor keeps the memory and the
 * source usage in step with the table. An English edit invalidates the memory, and a number edit
 * renumbers the usage. A change of many cells or a load does both, and a load also rereads the
 * listing. Each of these emits textsChanged, so the pane asks for its texts again.
 */
#include "MessageFocus.h"

#include "Workbench.h"
#include "context/SourceScan.h"
#include "core/TextRules.h"

#include <QStringList>

namespace lng {

MessageFocus::MessageFocus(Workbench &bench, QObject *parent)
    : QObject(parent)
    , m_bench(bench)
    , m_usage(bench.pathOf(SourceListingName))
    , m_memory(bench.table())
{
    Sheet &table = bench.table();
    connect(&table, &Sheet::CellEdited, this, [this](int, int col) {
        if (col == EnglishColumn)
            m_memory.invalidate();
        if (col == PositionColumn)
            m_usage.numbersChanged();
        emit textsChanged();
    });
    connect(&bench.history(), &TableHistory::manyCellsChanged, this, [this] {
        m_memory.invalidate();
        m_usage.numbersChanged();
        emit textsChanged();
    });
    // Ctrl+1 to Ctrl+5: a suggestion for the active message into its edited cell.
    for (int k = 1; k <= TranslationMemory::MaxSuggestions; ++k) {
        // Each binding captures its own k, so ID_UseSuggestion3 takes the third suggestion of
        // whichever row is active when the command runs.
        bench.dispatcher().bind(QStringLiteral("ID_UseSuggestion%1").arg(k), [this, k] {
            useSuggestion(m_bench.table().ActiveRow(), k);
        });
    }
    // The listing is read again with every load, as the table's texts are.
    bench.addLoadObserver([this] {
        m_memory.invalidate();
        m_usage.numbersChanged();
        m_usage.reload();
        emit textsChanged();
    });
}

MessageFocus::Message MessageFocus::message(int row) const
{
    const Sheet &table = m_bench.table();
    Message message;
    message.row = row;
    message.number = table.CellText(row, PositionColumn);
    message.comment = table.CellText(row, CommentsColumn);
    message.english = table.CellText(row, EnglishColumn);
    message.second = table.CellText(row, SecondColumn);
    message.edited = table.CellText(row, EditedColumn);
    // A message is editable only while a table is loaded, the row is visible and the edited cell
    // is not locked.
    message.editable = m_bench.IsLoaded && !table.RowHidden(row) && table.isEditable(row, EditedColumn);
    return message;
}

bool MessageFocus::commit(int row, const QString &text)
{
    Sheet &table = m_bench.table();
    // An unchanged text writes nothing, so no empty undo step is recorded; without a loaded table
    // nothing is written either.
    if (!m_bench.IsLoaded || text == table.CellText(row, EditedColumn))
        return false;
    return table.userSetText(row, EditedColumn, text);
}

QString MessageFocus::cleaningNote(const QString &text)
{
    // When CleanText leaves the text as it is, the answer is empty; otherwise each kind of change
    // found in the text is named.
    if (CleanText(text) == text)
        return {};
    QStringList changes;
    if (text.contains(QLatin1Char('"')))
        changes << tr("double quotes become apostrophes");
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        changes << tr("line breaks become spaces");
    // These are control characters other than the line breaks named above.
    if (std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 32 && ch != QLatin1Char('\n') && ch != QLatin1Char('\r'); }))
        changes << tr("tabs and other control characters become spaces");
    if (CleanText(text).size() != text.size()) // the replacements keep the length; trimming does not
        changes << tr("spaces at the start and end are removed");
    return tr("When saved: %1.").arg(changes.join(QStringLiteral(", ")));
}

bool MessageFocus::useSuggestion(int row, int index)
{
    const std::vector<Suggestion> offered = suggestions(row);
    // The index counts from 1. With three suggestions, 1 to 3 are taken, while 0 or 4 answer false
    // and write nothing.
    if (index < 1 || index > static_cast<int>(offered.size()))
        return false;
    return commit(row, offered[static_cast<std::size_t>(index - 1)].translation);
}

} // namespace lng
