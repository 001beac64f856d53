/*
 * Reads the saved change ledger through the workbench's reading connection and turns it into
 * versions for the message pane and rows for the filter. versionsOf remembers the versions it last
 * answered and the row they belong to. choose picks one of them, and ID_RestoreVersion puts it
 * back through MessageFocus::commit only while that row is still active. The row queries collect
 * the message numbers of the changes and find them among the table's rows.
 */
#include "MessageHistory.h"

#include "MessageFocus.h"
#include "MessageRows.h"
#include "Workbench.h"
#include "core/TableLayout.h"
#include "db/MessageDatabase.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace lng {

MessageHistory::MessageHistory(Workbench &bench)
    : m_bench(bench)
{
    // "Restore this version" in the message pane: the chosen version of the active message.
    bench.dispatcher().bind(QStringLiteral("ID_RestoreVersion"), [this] {
        // The command does nothing unless the remembered row is still the active one and the
        // chosen index lies inside the versions last shown.
        if (m_chosen >= 0 && m_chosen < static_cast<int>(m_shown.size()) && m_shownRow == m_bench.table().ActiveRow())
            restore(m_shownRow, m_shown[static_cast<std::size_t>(m_chosen)]);
    });
}

MessageHistory::~MessageHistory() = default;

bool MessageHistory::read(const LedgerQuery &query, std::vector<LedgerChange> *changes, QString *error)
{
    MessageDatabase *db = m_bench.readingDatabase(error);
    if (!db)
        return false;
    if (db->readLedger(query, changes, error))
        return true;
    m_bench.forgetReadingDatabase(); // a connection that failed once is made anew next time
    return false;
}


bool MessageHistory::versionsOf(int row, bool everyField, std::vector<Version> *versions, QString *error)
{
    // The remembered versions are dropped first, so after a failed read or a row without a message
    // there is nothing to restore.
    versions->clear();
    m_shown.clear();
    m_chosen = -1;
    const std::optional<std::int64_t> number = messageAt(m_bench.table(), row);
    if (!number)
        return true;
    const SharedState &state = m_bench.state();
    LedgerQuery query;
    query.numbers = {*number};
    if (!everyField)
        query.fields = {state.EditedLanguageField};
    query.reviewStates = true;
    std::vector<LedgerChange> changes;
    if (!read(query, &changes, error))
        return false;
    const QString now = m_bench.table().CellText(row, EditedColumn);
    for (const LedgerChange &change : changes) {
        if (onlyMadeNullEmpty(change))
            continue;
        Version version;
        // A review-state field is ReviewStatesFrom plus its language field, so the remainder gives
        // the language; a text field below ReviewStatesFrom stays as it is.
        version.field = change.field % MessageTableLayout::ReviewStatesFrom;
        version.language = state.catalogue.nameOf(version.field);
        // When change.set is false the ledger holds no author of ours, and the fixed name is shown
        // instead.
        version.author = change.set ? change.author : QStringLiteral("another program");
        version.via = viaName(change.via);
        version.time = change.time;
        // A review-state change carries the states' names instead of a text, and is never marked
        // restorable.
        if (change.field >= MessageTableLayout::ReviewStatesFrom) {
            version.state = std::pair {change.before.value_or(QString()), change.after.value_or(QString())};
            versions->push_back(std::move(version));
            continue;
        }
        version.text = change.after;
        if (change.after)
            version.changed = changedWords(change.before.value_or(QString()), *change.after);
        // Only versions of the edited language whose text differs from what the edited cell holds
        // now can be put back; a Null version compares as empty.
        version.restorable = change.field == state.EditedLanguageField && change.after.value_or(QString()) != now;
        versions->push_back(std::move(version));
    }
    m_shownRow = row;
    m_shown = *versions;
    m_chosen = -1;
    return true;
}

bool MessageHistory::restore(int row, const Version &version)
{
    // This is checked again because any version can be passed in, and the edited language may have
    // changed since versionsOf ran.
    if (!version.restorable || version.field != m_bench.state().EditedLanguageField)
        return false;
    // A Null version goes into the cell as an empty text.
    return m_bench.focus().commit(row, version.text.value_or(QString()));
}

std::vector<int> MessageHistory::rowsOf(const std::vector<LedgerChange> &changes) const
{
    std::set<std::int64_t> numbers;
    for (const LedgerChange &change : changes) {
        if (!onlyMadeNullEmpty(change))
            numbers.insert(static_cast<std::int64_t>(change.number));
    }
    std::vector<int> rows;
    // Every table row is scanned, so each row holding one of the changed numbers is listed, in row
    // order.
    for (int row = 1; row <= TableRows; ++row) {
        const std::optional<std::int64_t> number = messageAt(m_bench.table(), row);
        if (number && numbers.count(*number))
            rows.push_back(row);
    }
    return rows;
}

bool MessageHistory::rowsChangedSince(std::int64_t since, std::vector<int> *rows, QString *error)
{
    LedgerQuery query;
    query.since = since;
    std::vector<LedgerChange> changes;
    if (!read(query, &changes, error))
        return false;
    *rows = rowsOf(changes);
    return true;
}

bool MessageHistory::lastSaveOfMine(std::optional<std::int64_t> *moment, QString *error)
{
    // The newest of my sets that came from the window: a few of my newest changes will show it.
    LedgerQuery query;
    query.author = m_bench.author();
    std::vector<LedgerChange> changes;
    if (!read(query, &changes, error))
        return false;
    moment->reset();
    // The first change from the window in the order the ledger answers gives the moment; with
    // none, the moment stays reset.
    const auto save = std::find_if(changes.begin(), changes.end(), [](const LedgerChange &c) { return c.via == ChangeVia::Window; });
    if (save != changes.end())
        *moment = save->time;
    return true;
}

bool MessageHistory::rowsChangedBy(const QString &author, std::vector<int> *rows, QString *error)
{
    LedgerQuery query;
    query.author = author;
    std::vector<LedgerChange> changes;
    if (!read(query, &changes, error))
        return false;
    // With no change by that author the answer is false with a cleared error, which tells this
    // case apart from a failed read.
    if (changes.empty()) {
        error->clear();
        return false;
    }
    *rows = rowsOf(changes);
    return true;
}

} // namespace lng
