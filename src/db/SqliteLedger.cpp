// The ledger in a database file: two tables beside Languages and the triggers that fill them.
#include "LedgerSql.h"
#include "MessageDatabase.h"
#include "SqliteStore.h"

#include <sqlite3.h>

#include <QDateTime>

#include <map>
#include <utility>

namespace lng {

namespace {
// Field 0 is the number and has no trigger. With a layout of 10 fields, for example, there are 9
// update triggers plus Ledger_Insert and Ledger_Delete, 11 in all. ensureLedger compares the count
// of Ledger_ triggers against this value.
constexpr int kTriggers = MessageTableLayout::FieldCount - 1 + 2; // one per text field, insert, delete
const char kNow[] = "CAST(strftime('%s', 'now') AS INTEGER)";
// The shared start of every ledger insert. It is followed by either a VALUES list or a SELECT.
const char kInsertChange[] = "INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\") ";
// From this many writes on, a change set writes its own ledger rows (see noteWriteInSet).
constexpr int kOwnRowsFrom = 200;
} // namespace

// Fills *fields with the table's column names in column order. A missing table gives an empty list
// and still returns true, and the callers use that as their test for whether a side table exists.
bool SqliteStore::sideTableFields(const QString &table, QStringList *fields, QString *error) const
{
    fields->clear();
    sqlite::Statement info;
    if (!info.prepare(m_connection, QStringLiteral("PRAGMA table_info(%1)").arg(sqlite::quoteIdentifier(table)), error))
        return false;
    while (info.step() == sqlite::Statement::Step::Row)
        *fields << info.text(1);
    return true;
}

// Makes sure both ledger tables, LedgerContext and every trigger exist. A file whose ledger tables
// have some other layout fails with the message ledger::foreignLayout gives.
bool SqliteStore::ensureLedger(QString *error)
{
    QStringList changes, sets;
    if (!sideTableFields(MessageTableLayout::ChangesTable, &changes, error) || !sideTableFields(MessageTableLayout::ChangeSetsTable, &sets, error))
        return false;
    if (const QString foreign = ledger::foreignLayout(changes, sets); !foreign.isEmpty()) {
        if (error)
            *error = foreign;
        return false;
    }
    sqlite::Statement count;
    // In LIKE the underscore matches any character, so it is escaped to count only names that
    // start with "Ledger_".
    if (!count.prepare(m_connection, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'Ledger\\_%' ESCAPE '\\'"), error))
        return false;
    // The work is skipped only when both tables exist and every trigger is present. In any other
    // case the script below runs, and because of IF NOT EXISTS it adds only what is missing.
    if (!changes.isEmpty() && !sets.isEmpty() && count.step() == sqlite::Statement::Step::Row && count.integer(0) == kTriggers)
        return true;

    const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS \"ChangeSets\" (\"Id\" INTEGER PRIMARY KEY, \"Author\" TEXT NOT NULL, \"Role\" TEXT, "
        "\"Via\" TEXT NOT NULL, \"Time\" INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS \"Changes\" (\"Id\" INTEGER PRIMARY KEY, \"SetId\" INTEGER, \"Number\" NUMERIC, "
        "\"Field\" INTEGER NOT NULL, \"Before\" TEXT, \"After\" TEXT, \"Time\" INTEGER NOT NULL, \"Role\" TEXT);"
        "CREATE INDEX IF NOT EXISTS \"ChangesByMessage\" ON \"Changes\" (\"Number\");"
        "CREATE TABLE IF NOT EXISTS \"LedgerContext\" (\"SetId\" INTEGER);")
        + ledgerTriggersSql();
    return m_connection.exec(sql.toUtf8().constData(), error);
}

// Builds the script for all ledger triggers. Each trigger takes its set from the single
// LedgerContext row; when that row is absent, the subquery gives NULL and the change has no set.
QString SqliteStore::ledgerTriggersSql() const
{
    const QString languages = sqlite::quoteIdentifier(MessageTableLayout::TableName);
    const QString number = fieldName(0);
    const QString setId = QStringLiteral("(SELECT \"SetId\" FROM \"LedgerContext\")");
    const QString insert = QLatin1String(kInsertChange);
    QString sql;
    // A trigger per text field, fired only by an UPDATE that sets it: a save writes one field
    // of a record, and only that field's trigger runs.
    QStringList inserted, deleted;
    for (int field = 1; field < MessageTableLayout::FieldCount; ++field) {
        const QString name = fieldName(field);
        // The arguments map as %1 field, %2 column, %3 table, %4 insert prefix, %5 set subquery,
        // %6 number column and %7 the current time. IS NOT also treats a change between NULL and a
        // text as a change, and it skips an update that leaves the value the same.
        sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"Ledger_Update_%1\" AFTER UPDATE OF %2 ON %3 WHEN OLD.%2 IS NOT NEW.%2 "
                              "BEGIN %4VALUES (%5, NEW.%6, %1, OLD.%2, NEW.%2, %7); END;")
                   .arg(field).arg(name, languages, insert, setId, number, QLatin1String(kNow));
        // These per-field selects are joined with UNION ALL, so one trigger can turn the record's
        // fields into (f, v) pairs.
        inserted << QStringLiteral("SELECT %1 AS f, NEW.%2 AS v").arg(field).arg(name);
        deleted << QStringLiteral("SELECT %1 AS f, OLD.%2 AS v").arg(field).arg(name);
    }
    // A new record writes one row per field that is not NULL, with Before set to NULL.
    // Ledger_Delete below mirrors this, with After set to NULL.
    sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"Ledger_Insert\" AFTER INSERT ON %1 BEGIN %2SELECT %3, NEW.%4, f, NULL, v, %5 "
                          "FROM (%6) WHERE v IS NOT NULL; END;")
               .arg(languages, insert, setId, number, QLatin1String(kNow), inserted.join(QStringLiteral(" UNION ALL ")));
    sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"Ledger_Delete\" AFTER DELETE ON %1 BEGIN %2SELECT %3, OLD.%4, f, v, NULL, %5 "
                          "FROM (%6) WHERE v IS NOT NULL; END;")
               .arg(languages, insert, setId, number, QLatin1String(kNow), deleted.join(QStringLiteral(" UNION ALL ")));
    return sql;
}

// Starts a change set: it adds its row and makes it the set the triggers write into. The set's
// Role is left NULL.
bool SqliteStore::openChangeSet(const ChangeSet &set, std::int64_t *id, QString *error)
{
    sqlite::Statement insert;
    if (!insert.prepare(m_connection,
                        QStringLiteral("INSERT INTO \"ChangeSets\" (\"Author\", \"Via\", \"Time\") VALUES (?1, ?2, %1)").arg(QLatin1String(kNow)),
                        error))
        return false;
    insert.bindText(1, set.author);
    insert.bindText(2, viaName(set.via));
    if (insert.step() == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    *id = sqlite3_last_insert_rowid(m_connection.handle());
    // m_setTime is the time written on the rows this store writes itself. The triggers take the
    // current time instead.
    m_openSet = *id;
    m_writesInSet = 0;
    m_setTime = QDateTime::currentSecsSinceEpoch();
    // The triggers read the set from here; nobody else ever sees the row, which goes before the commit.
    return m_connection.exec(QStringLiteral("DELETE FROM \"LedgerContext\"; INSERT INTO \"LedgerContext\" VALUES (%1);")
                                 .arg(*id).toUtf8().constData(),
                             error);
}

// If noteWriteInSet dropped the triggers, this puts them back, then empties LedgerContext so later
// writes belong to no set. The store leaves the set state before either step can fail.
bool SqliteStore::closeChangeSet(QString *error)
{
    // std::exchange clears the flag at once, even if recreating the triggers then fails.
    const bool own = std::exchange(m_ownLedgerRows, false);
    m_openSet = 0;
    if (own && !m_connection.exec(ledgerTriggersSql().toUtf8().constData(), error))
        return false;
    return m_connection.exec("DELETE FROM \"LedgerContext\"", error);
}

// Counts the writes in the open set. On the 200th write it drops every ledger trigger, and from
// then on the store writes the ledger rows itself. For example, writes 1 to 199 are logged by the
// triggers, and write 200 onward goes through ledgerRowsOfUpdate or ledgerRowsOfAdd. Both callers
// run this before their write, so the 200th write is already recorded the new way.
bool SqliteStore::noteWriteInSet(QString *error)
{
    // The counter only advances while a set is open and the triggers still stand.
    if (m_openSet == 0 || m_ownLedgerRows || ++m_writesInSet < kOwnRowsFrom)
        return true;
    QString drop;
    for (int field = 1; field < MessageTableLayout::FieldCount; ++field)
        drop += QStringLiteral("DROP TRIGGER IF EXISTS \"Ledger_Update_%1\";").arg(field);
    drop += QStringLiteral("DROP TRIGGER IF EXISTS \"Ledger_Insert\"; DROP TRIGGER IF EXISTS \"Ledger_Delete\";");
    if (!m_connection.exec(drop.toUtf8().constData(), error))
        return false;
    m_ownLedgerRows = true;
    return true;
}

// The ledger's row statement, prepared once a connection.
sqlite::Statement *SqliteStore::ledgerRow(QString *error)
{
    // Columns 1 and 6 are bound here to the open set and its time, so each caller binds only 2 to
    // 5. Role is not listed, so it stays NULL, as with the triggers.
    if (!m_ledgerRow.isPrepared()
        && !m_ledgerRow.prepare(m_connection, QLatin1String(kInsertChange) + QStringLiteral("VALUES (?1, ?2, ?3, ?4, ?5, ?6)"), error))
        return nullptr;
    m_ledgerRow.reset();
    m_ledgerRow.bindInt(1, m_openSet);
    m_ledgerRow.bindInt(6, m_setTime);
    return &m_ledgerRow;
}

// The rows the update triggers would write, from the record as it is before the update. The
// old text is read, then written as a row of its own: an INSERT ... SELECT may write many rows
// and so keeps a statement journal, which a save of thousands of texts would fill and spill to
// a file once each text.
bool SqliteStore::ledgerRowsOfUpdate(std::int64_t number, const FieldValues &values, QString *error)
{
    const auto failed = [&] {
        if (error)
            *error = m_connection.lastError();
        return false;
    };
    // This must run before the UPDATE, since it reads the values that the update replaces.
    for (const auto &[field, text] : values) {
        // One SELECT per field is cached across calls.
        sqlite::Statement &before = m_ledgerBefore[field];
        // "IS NOT ?2" matches the update trigger's WHEN: a field whose text does not change writes
        // no row.
        if (!before.isPrepared()
            && !before.prepare(m_connection,
                               QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ?1 AND %2 IS NOT ?2")
                                   .arg(fieldName(0), fieldName(field), sqlite::quoteIdentifier(MessageTableLayout::TableName)),
                               error))
            return false;
        before.reset();
        bindKey(before, 1, number);
        before.bindText(2, text);
        sqlite::Statement::Step step;
        while ((step = before.step()) == sqlite::Statement::Step::Row) {
            sqlite::Statement *row = ledgerRow(error);
            if (!row)
                return false;
            // The number is copied from the stored record with bindColumn, so a number stored as
            // text stays text in the ledger.
            row->bindColumn(2, before, 0);
            row->bindInt(3, field);
            row->bindColumn(4, before, 1);
            row->bindText(5, text);
            if (row->step() == sqlite::Statement::Step::Error)
                return failed();
        }
        if (step == sqlite::Statement::Step::Error)
            return failed();
    }
    return true;
}

// The rows the insert trigger would write: one for each field the new record sets.
bool SqliteStore::ledgerRowsOfAdd(std::int64_t number, const FieldValues &values, QString *error)
{
    // Every field in values gets a row with Before set to NULL. This runs after the INSERT,
    // because it needs no old value.
    for (const auto &[field, text] : values) {
        sqlite::Statement *row = ledgerRow(error);
        if (!row)
            return false;
        row->bindInt(2, number);
        row->bindInt(3, field);
        row->bindNull(4);
        row->bindText(5, text);
        if (row->step() == sqlite::Statement::Step::Error) {
            if (error)
                *error = m_connection.lastError();
            return false;
        }
    }
    return true;
}

// This must run before the UPDATE in replaceNullByEmpty, because that update removes the NULLs it
// selects. It writes one row per record whose field is NULL, with Before NULL and After ''.
bool SqliteStore::ledgerRowsOfNullsMadeEmpty(int field, QString *error)
{
    // The single-argument arg calls fill %1 to %4 in turn, and the last call fills %5 to %7. The
    // set id and the time go into the SQL as literals.
    const QString rows = QStringLiteral("%1SELECT %2, %3, %4, NULL, '', %5 FROM %6 WHERE %7 IS NULL")
                             .arg(QLatin1String(kInsertChange))
                             .arg(m_openSet)
                             .arg(fieldName(0))
                             .arg(field)
                             .arg(QString::number(m_setTime), sqlite::quoteIdentifier(MessageTableLayout::TableName), fieldName(field));
    return m_connection.exec(rows.toUtf8().constData(), error);
}

// Passes the changes that ledger::select picks to visit, one LedgerRow at a time. A file without a
// Changes table has no ledger and visits nothing.
bool SqliteStore::forEachLedgerRow(const LedgerQuery &query, const std::function<void(const LedgerRow &)> &visit, QString *error) const
{
    QStringList fields;
    if (!sideTableFields(MessageTableLayout::ChangesTable, &fields, error))
        return false;
    if (fields.isEmpty())
        return true; // no ledger yet
    // A long history is read straight from the file's pages, not copied page by page into a
    // small cache; the mapping ends with the pass.
    const sqlite::MappedReads mapped(m_connection);
    // A join would search the sets once a change; their changes come together, so each set is
    // looked up once.
    const ledger::Select select = ledger::select(query, [](int n) { return QStringLiteral("?%1").arg(n); }, ledger::Sets::Apart);
    sqlite::Statement statement, setOf;
    if (!statement.prepare(m_connection, select.sql, error)
        || !setOf.prepare(m_connection, QStringLiteral("SELECT \"Author\", \"Role\", \"Via\" FROM \"ChangeSets\" WHERE \"Id\" = ?1"), error))
        return false;
    // Each parameter is bound by its variant type: a QString as text, a double as real and
    // anything else as an integer. Parameter i + 1 matches the "?n" names the lambda above gives
    // ledger::select.
    for (std::size_t i = 0; i < select.parameters.size(); ++i) {
        const QVariant &value = select.parameters[i];
        const int index = static_cast<int>(i) + 1;
        if (value.typeId() == QMetaType::QString)
            statement.bindText(index, value.toString());
        else if (value.typeId() == QMetaType::Double)
            statement.bindDouble(index, value.toDouble());
        else
            statement.bindInt(index, value.toLongLong());
    }
    // Points into the current row, so it is valid only until the next step. A NULL column keeps a
    // null data pointer.
    const auto raw = [&](int column) {
        RawField field;
        field.data = statement.utf8OrNull(column, &field.size);
        field.isNull = field.data == nullptr;
        return field;
    };
    // The set last looked up: its author, role and way (each nullopt for Null).
    std::int64_t shownSet = 0;
    // Holds the set's author, role and way as owned bytes. RawFields built from it stay valid
    // while the same set keeps repeating.
    std::optional<QByteArray> set[3];
    const auto held = [](const std::optional<QByteArray> &value) {
        RawField field;
        field.isNull = !value;
        if (value) {
            field.data = value->constData();
            field.size = static_cast<int>(value->size());
        }
        return field;
    };
    sqlite::Statement::Step step;
    while ((step = statement.step()) == sqlite::Statement::Step::Row) {
        LedgerRow row;
        row.set = statement.integer(0); // Null reads as 0
        row.number = statement.real(1);
        row.field = static_cast<int>(statement.integer(2));
        row.before = raw(3);
        row.after = raw(4);
        // The set is looked up only when it differs from the previous row's. A change that has no
        // set reads as 0. On the first row that matches shownSet's start value, so no lookup is
        // done and all three values stay nullopt.
        if (row.set != shownSet) {
            shownSet = row.set;
            for (auto &value : set)
                value.reset();
            setOf.reset();
            setOf.bindInt(1, row.set);
            if (row.set && setOf.step() == sqlite::Statement::Step::Row) {
                for (int i = 0; i < 3; ++i) {
                    int size = 0;
                    if (const char *data = setOf.utf8OrNull(i, &size))
                        set[i] = QByteArray(data, size);
                }
            }
        }
        row.author = held(set[0]);
        row.via = held(set[2]);
        if (!query.textsOnly) {
            row.time = statement.integer(5);
            row.id = statement.integer(7);
            // The set's role takes precedence. The change's own Role column is used only when the
            // set has none.
            row.role = set[1] ? held(set[1]) : raw(6);
        }
        visit(row);
    }
    if (step == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    return true;
}

// Imports changes that carry set ids from elsewhere. Each distinct foreign set id becomes one new
// ChangeSets row, taking author, role, way and time from the first change seen with that id. For
// example, changes in sets 7, 7 and 9 add two set rows.
bool SqliteStore::addLedgerChanges(const std::vector<LedgerChange> &changes, QString *error)
{
    sqlite::Statement set, change;
    if (!set.prepare(m_connection, QStringLiteral("INSERT INTO \"ChangeSets\" (\"Author\", \"Role\", \"Via\", \"Time\") VALUES (?1, ?2, ?3, ?4)"), error)
        || !change.prepare(m_connection,
                           QStringLiteral("INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\", \"Role\") "
                                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                           error))
        return false;
    const auto failed = [&] {
        if (error)
            *error = m_connection.lastError();
        return false;
    };
    const auto bindText = [](sqlite::Statement &statement, int index, const std::optional<QString> &text) {
        if (text)
            statement.bindText(index, *text);
        else
            statement.bindNull(index);
    };
    // Set 0 means no set: the change is stored with a NULL SetId.
    std::map<std::int64_t, std::int64_t> sets; // theirs -> ours
    for (const LedgerChange &c : changes) {
        std::int64_t ours = 0;
        if (c.set != 0) {
            auto found = sets.find(c.set);
            if (found == sets.end()) {
                set.reset();
                set.bindText(1, c.author);
                // An empty role is stored as NULL.
                bindText(set, 2, c.role.isEmpty() ? std::nullopt : std::optional<QString>(c.role));
                set.bindText(3, viaName(c.via));
                set.bindInt(4, c.time);
                if (set.step() == sqlite::Statement::Step::Error)
                    return failed();
                found = sets.emplace(c.set, sqlite3_last_insert_rowid(m_connection.handle())).first;
            }
            ours = found->second;
        }
        change.reset();
        if (ours)
            change.bindInt(1, ours);
        else
            change.bindNull(1);
        change.bindDouble(2, c.number);
        change.bindInt(3, c.field);
        bindText(change, 4, c.before);
        bindText(change, 5, c.after);
        change.bindInt(6, c.time);
        // A change's own role is stored only when it has no set. Otherwise the role lives on the
        // set row.
        bindText(change, 7, c.set == 0 && !c.role.isEmpty() ? std::optional<QString>(c.role) : std::nullopt);
        if (change.step() == sqlite::Statement::Step::Error)
            return failed();
    }
    return true;
}

// Appends changes to the set opened by openChangeSet. Each row takes that set's id and its
// m_setTime, not the change's own time.
bool SqliteStore::addToChangeSet(const std::vector<LedgerChange> &changes, QString *error)
{
    if (m_openSet == 0) {
        if (error)
            *error = QStringLiteral("no change set is open to record the changes in");
        return false;
    }
    sqlite::Statement insert;
    if (!insert.prepare(m_connection, QLatin1String(kInsertChange) + QStringLiteral("VALUES (?1, ?2, ?3, ?4, ?5, ?6)"), error))
        return false;
    for (const LedgerChange &c : changes) {
        insert.reset();
        insert.bindInt(1, m_openSet);
        insert.bindDouble(2, c.number);
        insert.bindInt(3, c.field);
        for (const auto &[index, text] : {std::pair {4, &c.before}, std::pair {5, &c.after}}) {
            if (*text)
                insert.bindText(index, **text);
            else
                insert.bindNull(index);
        }
        insert.bindInt(6, m_setTime);
        if (insert.step() == sqlite::Statement::Step::Error) {
            if (error)
                *error = m_connection.lastError();
            return false;
        }
    }
    return true;
}

} // namespace lng
