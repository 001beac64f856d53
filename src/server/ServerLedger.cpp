// The ledger on a server: two tables beside Languages, filled by a trigger that reads the
// change set from the transaction's own setting (lng.set), and a role for every change.
#include "ServerStore.h"

#include "db/LedgerSql.h"

#include <libpq-fe.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <map>
#include <optional>

namespace lng {

namespace {
// Wraps a standard field name in double quotes so the SQL keeps its case.
QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}
// PostgreSQL's now() is the start time of the transaction, so every row that one transaction
// writes carries the same time.
const char kNow[] = "extract(epoch from now())::bigint";
constexpr qint64 kLedgerLock = 0x4c6e674c65646772; // "LngLedgr"
} // namespace

// Answers the table's live columns in their order. The list is empty when the table does not
// exist, since to_regclass then gives null and matches no attrelid.
bool ServerStore::sideTableFields(const QString &table, QStringList *fields, QString *error) const
{
    fields->clear();
    Result rows = run(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 "
                                     "AND NOT attisdropped ORDER BY attnum"),
                      {(QLatin1Char('"') + table + QLatin1Char('"')).toUtf8()}, error);
    if (!rows)
        return false;
    for (int row = 0; row < PQntuples(rows.get()); ++row)
        *fields << QString::fromUtf8(PQgetvalue(rows.get(), row, 0));
    return true;
}

bool ServerStore::ensureLedger(QString *error)
{
    // Two programs making the ledger at the same moment would trip over each other's tables:
    // the second waits here for the first to commit, then finds the ledger made.
    if (!run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kLedgerLock), {}, error))
        return false;
    // Both tables are read, and either may be missing; a missing one is made below.
    QStringList changes, sets;
    if (!sideTableFields(MessageTableLayout::ChangesTable, &changes, error) || !sideTableFields(MessageTableLayout::ChangeSetsTable, &sets, error))
        return false;
    // Tables of these names laid out in another way are refused, not changed.
    if (const QString foreign = ledger::foreignLayout(changes, sets); !foreign.isEmpty()) {
        if (error)
            *error = foreign;
        return false;
    }
    // Counts the triggers named Ledger on Languages, so a ledger whose trigger was dropped is
    // noticed.
    Result trigger = run(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'Ledger' AND tgrelid = to_regclass('\"Languages\"')"),
                         {}, error);
    if (!trigger)
        return false;
    // Returns early only when both tables exist and the trigger is there. Otherwise everything is
    // rebuilt: the tables are kept with their rows (IF NOT EXISTS), the function is replaced, and
    // the trigger is dropped and made again.
    if (!changes.isEmpty() && !sets.isEmpty() && QByteArray(PQgetvalue(trigger.get(), 0, 0)) == "1")
        return true;

    QString body;
    // Builds one IF per field from 1 to FieldCount - 1, with %F replaced by the quoted column
    // name. For field 3 and the UPDATE case it yields `IF OLD."<name>" IS DISTINCT FROM
    // NEW."<name>" THEN INSERT ... VALUES (s, n, 3, OLD."<name>", NEW."<name>", <now>, r); END
    // IF;`.
    const auto forEachField = [&](const QString &condition, const QString &before, const QString &after) {
        for (int field = 1; field < MessageTableLayout::FieldCount; ++field) {
            const QString name = quoted(MessageTableLayout::standardFieldName(field));
            body += QStringLiteral("IF %1 THEN INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\", \"Role\") "
                                   "VALUES (s, n, %2, %3, %4, %5, r); END IF;\n")
                        .arg(QString(condition).replace(QStringLiteral("%F"), name)).arg(field)
                        .arg(QString(before).replace(QStringLiteral("%F"), name), QString(after).replace(QStringLiteral("%F"), name),
                             QLatin1String(kNow));
        }
    };
    // An insert logs each non-null field with a null Before. An update logs only the fields that
    // changed, and IS DISTINCT FROM treats null against null as unchanged. A delete logs each
    // non-null field with a null After.
    body += QStringLiteral("IF TG_OP = 'INSERT' THEN n := NEW.\"Number\";\n");
    forEachField(QStringLiteral("NEW.%F IS NOT NULL"), QStringLiteral("NULL"), QStringLiteral("NEW.%F"));
    body += QStringLiteral("ELSIF TG_OP = 'UPDATE' THEN n := NEW.\"Number\";\n");
    forEachField(QStringLiteral("OLD.%F IS DISTINCT FROM NEW.%F"), QStringLiteral("OLD.%F"), QStringLiteral("NEW.%F"));
    body += QStringLiteral("ELSE n := OLD.\"Number\";\n");
    forEachField(QStringLiteral("OLD.%F IS NOT NULL"), QStringLiteral("OLD.%F"), QStringLiteral("NULL"));
    body += QStringLiteral("END IF;\n");
    // `s` is the open change set from lng.set. `r` is current_user only when no set is open, so a
    // change inside a set leaves its role to the set's row. An AFTER trigger's return value is
    // ignored, hence RETURN NULL.
    const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS \"ChangeSets\" (\"Id\" bigserial PRIMARY KEY, \"Author\" text NOT NULL, \"Role\" text, "
        "\"Via\" text NOT NULL, \"Time\" bigint NOT NULL);\n"
        "CREATE TABLE IF NOT EXISTS \"Changes\" (\"Id\" bigserial PRIMARY KEY, \"SetId\" bigint, \"Number\" double precision, "
        "\"Field\" integer NOT NULL, \"Before\" text, \"After\" text, \"Time\" bigint NOT NULL, \"Role\" text);\n"
        "CREATE INDEX IF NOT EXISTS \"ChangesByMessage\" ON \"Changes\" (\"Number\");\n"
        "CREATE OR REPLACE FUNCTION \"LedgerRecord\"() RETURNS trigger LANGUAGE plpgsql AS $ledger$\n"
        "DECLARE s bigint := nullif(current_setting('lng.set', true), '')::bigint; "
        "r text := CASE WHEN nullif(current_setting('lng.set', true), '') IS NULL THEN current_user END; n double precision;\n"
        "BEGIN\n%1RETURN NULL;\nEND $ledger$;\n"
        "DROP TRIGGER IF EXISTS \"Ledger\" ON \"Languages\";\n"
        "CREATE TRIGGER \"Ledger\" AFTER INSERT OR UPDATE OR DELETE ON \"Languages\" FOR EACH ROW EXECUTE FUNCTION \"LedgerRecord\"();")
                            .arg(body);
    // Several statements in one: run without parameters.
    Result made(PQexec(m_link, sql.toUtf8().constData()));
    // PQexec answers the result of the last statement. A null result is also a failure, and `fail`
    // then takes the connection's message.
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        fail(made.get(), error);
        return false;
    }
    return true;
}

// Records the set with the server's current_user as its role and makes its id the transaction's
// lng.set. This needs an open transaction: outside one, the setting would end with this statement
// and the trigger would see no set.
bool ServerStore::openChangeSet(const ChangeSet &set, std::int64_t *id, QString *error)
{
    Result row = run(QStringLiteral("INSERT INTO \"ChangeSets\" (\"Author\", \"Role\", \"Via\", \"Time\") VALUES ($1, current_user, $2, %1) "
                                    "RETURNING \"Id\"").arg(QLatin1String(kNow)),
                     {set.author.toUtf8(), viaName(set.via).toUtf8()}, error);
    if (!row)
        return false;
    *id = std::strtoll(PQgetvalue(row.get(), 0, 0), nullptr, 10);
    // The transaction's own setting: gone at its end, whether it commits or not.
    return run(QStringLiteral("SELECT set_config('lng.set', $1, true)"), {QByteArray::number(static_cast<qlonglong>(*id))}, error) != nullptr;
}

// An empty lng.set reads as no set through the trigger's nullif, so later changes get no SetId and
// carry current_user themselves.
bool ServerStore::closeChangeSet(QString *error)
{
    return run(QStringLiteral("SELECT set_config('lng.set', '', true)"), {}, error) != nullptr;
}

// With no Changes table it visits nothing and succeeds. Placeholders are numbered $1, $2 and so on
// for libpq.
bool ServerStore::forEachLedgerRow(const LedgerQuery &query, const std::function<void(const LedgerRow &)> &visit, QString *error) const
{
    QStringList fields;
    if (!sideTableFields(MessageTableLayout::ChangesTable, &fields, error))
        return false;
    if (fields.isEmpty())
        return true; // no ledger yet
    const ledger::Select select = ledger::select(query, [](int n) { return QStringLiteral("$%1").arg(n); });
    std::vector<QByteArray> parameters;
    // Doubles are sent with 17 significant digits so that a message number comes through exactly;
    // every other value is sent as its text.
    for (const QVariant &value : select.parameters)
        parameters.push_back(value.typeId() == QMetaType::Double ? QByteArray::number(value.toDouble(), 'g', 17) : value.toString().toUtf8());
    Result rows = run(select.sql, parameters, error);
    if (!rows)
        return false;
    PGresult *result = rows.get();
    // The field points into the result's memory, so it stays valid only while `rows` lives, that
    // is, during `visit`.
    const auto raw = [&](int row, int column) {
        RawField field;
        field.isNull = PQgetisnull(result, row, column);
        if (!field.isNull) {
            field.data = PQgetvalue(result, row, column);
            field.size = PQgetlength(result, row, column);
        }
        return field;
    };
    for (int row = 0; row < PQntuples(result); ++row) {
        LedgerRow change;
        // A change made outside any set has a null SetId, which is read as 0.
        change.set = PQgetisnull(result, row, 0) ? 0 : std::strtoll(PQgetvalue(result, row, 0), nullptr, 10);
        change.number = std::strtod(PQgetvalue(result, row, 1), nullptr);
        change.field = std::atoi(PQgetvalue(result, row, 2));
        change.before = raw(row, 3);
        change.after = raw(row, 4);
        // In the full layout the change's own columns run from 0 to 7 (time at 5, role at 6, id at
        // 7) and the set's author, role and via follow from 8. When textsOnly is set, the set's
        // columns start at 5.
        const int set = query.textsOnly ? 5 : 8; // the set's columns
        change.author = raw(row, set);
        change.via = raw(row, set + 2);
        if (!query.textsOnly) {
            change.time = std::strtoll(PQgetvalue(result, row, 5), nullptr, 10);
            change.id = std::strtoll(PQgetvalue(result, row, 7), nullptr, 10);
            // The set's role wins, and the change's own role is used only when the set has none.
            change.role = PQgetisnull(result, row, set + 1) ? raw(row, 6) : raw(row, set + 1);
        }
        visit(change);
    }
    return true;
}

// Copies changes from another ledger into this one. Each distinct foreign set id becomes one new
// ChangeSets row here, and a change with set 0 goes in with a null SetId and its own role.
bool ServerStore::addLedgerChanges(const std::vector<LedgerChange> &changes, QString *error)
{
    // Parameters travel as texts; Null is a null pointer.
    const auto insert = [&](const QString &sql, const std::vector<std::optional<QByteArray>> &values) {
        std::vector<const char *> pointers;
        for (const std::optional<QByteArray> &value : values)
            pointers.push_back(value ? value->constData() : nullptr);
        Result result(PQexecParams(m_link, sql.toUtf8().constData(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                                   nullptr, nullptr, 0));
        if (!result || (PQresultStatus(result.get()) != PGRES_COMMAND_OK && PQresultStatus(result.get()) != PGRES_TUPLES_OK)) {
            fail(result.get(), error);
            return Result();
        }
        return result;
    };
    const auto text = [](const std::optional<QString> &t) { return t ? std::optional<QByteArray>(t->toUtf8()) : std::nullopt; };
    // For example, changes from sets 7, 7 and 9 make two ChangeSets rows, and the second change of
    // set 7 reuses the id the first one got.
    std::map<std::int64_t, QByteArray> sets; // theirs -> ours
    for (const LedgerChange &c : changes) {
        std::optional<QByteArray> ours;
        if (c.set != 0) {
            auto found = sets.find(c.set);
            if (found == sets.end()) {
                // The new set takes its author, via and time from the first change of that set
                // met, and an empty role becomes null.
                Result row = insert(QStringLiteral("INSERT INTO \"ChangeSets\" (\"Author\", \"Role\", \"Via\", \"Time\") VALUES ($1, $2, $3, $4) RETURNING \"Id\""),
                                    {c.author.toUtf8(), c.role.isEmpty() ? std::nullopt : std::optional<QByteArray>(c.role.toUtf8()),
                                     viaName(c.via).toUtf8(), QByteArray::number(static_cast<qlonglong>(c.time))});
                if (!row)
                    return false;
                found = sets.emplace(c.set, QByteArray(PQgetvalue(row.get(), 0, 0))).first;
            }
            ours = found->second;
        }
        // A role is stored on the change only when it belongs to no set. The first failure stops
        // the loop, and the rows already inserted stay in the transaction.
        if (!insert(QStringLiteral("INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\", \"Role\") "
                                   "VALUES ($1, $2, $3, $4, $5, $6, $7)"),
                    {ours, QByteArray::number(c.number, 'g', 17), QByteArray::number(c.field), text(c.before), text(c.after),
                     QByteArray::number(static_cast<qlonglong>(c.time)),
                     c.set == 0 && !c.role.isEmpty() ? std::optional<QByteArray>(c.role.toUtf8()) : std::nullopt}))
            return false;
    }
    return true;
}

// Fails with a message unless openChangeSet has set lng.set in this transaction.
bool ServerStore::addToChangeSet(const std::vector<LedgerChange> &changes, QString *error)
{
    // Sent as one statement: a change set of a thousand marks is one round trip.
    Result open = run(QStringLiteral("SELECT nullif(current_setting('lng.set', true), '') IS NOT NULL"), {}, error);
    if (!open)
        return false;
    if (*PQgetvalue(open.get(), 0, 0) != 't') {
        if (error)
            *error = QStringLiteral("no change set is open to record the changes in");
        return false;
    }
    // Numbers and fields are joined as comma lists inside '{...}' array literals: two changes to
    // messages 5 and 6 in fields 3 and 4 give "5,6" and "3,4". The texts, which may hold commas or
    // quotes, go as JSON arrays, and a missing text becomes JSON null and so SQL NULL.
    QByteArray numbers, fields;
    QJsonArray befores, afters;
    for (const LedgerChange &c : changes) {
        numbers += (numbers.isEmpty() ? "" : ",") + QByteArray::number(c.number, 'g', 17);
        fields += (fields.isEmpty() ? "" : ",") + QByteArray::number(c.field);
        befores.append(c.before ? QJsonValue(*c.before) : QJsonValue());
        afters.append(c.after ? QJsonValue(*c.after) : QJsonValue());
    }
    // WITH ORDINALITY and ORDER BY i keep the text arrays in sending order so that unnest pairs
    // the four arrays by position. Role is left null because the set carries it, and an empty list
    // inserts no rows.
    return run(QStringLiteral("INSERT INTO \"Changes\" (\"SetId\", \"Number\", \"Field\", \"Before\", \"After\", \"Time\") "
                              "SELECT nullif(current_setting('lng.set', true), '')::bigint, n, f, b, a, %1 "
                              "FROM unnest(('{' || $1 || '}')::double precision[], ('{' || $2 || '}')::integer[], "
                              "ARRAY(SELECT x FROM json_array_elements_text($3::json) WITH ORDINALITY AS e(x, i) ORDER BY i), "
                              "ARRAY(SELECT x FROM json_array_elements_text($4::json) WITH ORDINALITY AS e(x, i) ORDER BY i)) "
                              "AS t(n, f, b, a)")
                   .arg(QLatin1String(kNow)),
               {"" + numbers, "" + fields, QJsonDocument(befores).toJson(QJsonDocument::Compact),
                QJsonDocument(afters).toJson(QJsonDocument::Compact)},
               error)
           != nullptr;
}

} // namespace lng
