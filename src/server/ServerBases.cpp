// The bases of the translations on a server, beside Languages, as in a database file.
#include "ServerStore.h"

#include "db/BasesSql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

namespace lng {

namespace {
// The advisory lock that keeps two programs from making the table at once.
constexpr qint64 kBasesLock = 0x4c6e6742617365; // "LngBase"
} // namespace

// Takes a lock that is held until the transaction ends, so two programs cannot make the table at
// the same moment: the second waits, then finds the columns and returns with `made` still false.
bool ServerStore::ensureBases(const QString &author, bool *made, QString *error)
{
    *made = false;
    if (!run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kBasesLock), {}, error))
        return false;
    QStringList fields;
    // An empty list means the table does not exist, because to_regclass gives null and no column
    // matches it.
    if (!sideTableFields(MessageTableLayout::BasesTable, &fields, error))
        return false;
    // A table of that name whose columns are not the expected ones is refused with
    // bases::foreignLayout's message rather than written into.
    if (const QString foreign = bases::foreignLayout(fields); !foreign.isEmpty()) {
        if (error)
            *error = foreign;
        return false;
    }
    // The table already exists with the expected columns, so nothing is made and `made` stays
    // false.
    if (!fields.isEmpty())
        return true;
    // The primary key allows one basis per translation field and message number; a null Mark
    // stands for no mark.
    if (!run(QStringLiteral("CREATE TABLE \"TranslationBases\" (\"Field\" integer NOT NULL, \"Number\" double precision NOT NULL, "
                            "\"Basis\" text, \"Mark\" text, \"Author\" text NOT NULL, \"Time\" bigint NOT NULL, "
                            "PRIMARY KEY (\"Field\", \"Number\"))"),
             {}, error))
        return false;
    // Every translation there is stands against the English beside it now.
    QStringList selects;
    // Builds one SELECT for each translation field, from FirstTranslationField up to FieldCount -
    // 1, each taking field 2's current text as that translation's basis.
    for (int field = MessageTableLayout::FirstTranslationField; field < MessageTableLayout::FieldCount; ++field) {
        const QString name = fieldName(field);
        // Only non-null, non-empty translations of records whose Number is a positive whole number
        // get a basis; a record numbered 0 or 12.5 gets none. $1 is the author, and the time is in
        // epoch seconds.
        selects << QStringLiteral("SELECT %1, \"Number\", %2, NULL::text, $1::text, extract(epoch from now())::bigint FROM %3 "
                                  "WHERE %4 IS NOT NULL AND %4 <> '' AND \"Number\" > 0 AND \"Number\" = trunc(\"Number\")")
                       .arg(field)
                       .arg(fieldName(2), QStringLiteral("\"%1\"").arg(MessageTableLayout::TableName), name);
    }
    // All the fields go in one INSERT joined by UNION ALL, so the table is filled in one round
    // trip. Rows with the same Field and Number (two records with one Number) are entered once,
    // and the later ones are skipped.
    if (!run(QStringLiteral("INSERT INTO \"TranslationBases\" %1 ON CONFLICT DO NOTHING").arg(selects.join(QStringLiteral(" UNION ALL "))),
             {author.toUtf8()}, error))
        return false;
    *made = true;
    return true;
}

// Reads the bases through the visitor and sets `kept` from whether the table exists; with no table
// it visits nothing and still succeeds.
bool ServerStore::forEachBasis(const std::vector<int> &fields, const std::vector<std::int64_t> &numbers,
                               const std::function<void(const TranslationBasis &)> &visit,
                               bool *kept, QString *error) const
{
    QStringList found;
    if (!sideTableFields(MessageTableLayout::BasesTable, &found, error))
        return false;
    *kept = !found.isEmpty();
    if (found.isEmpty())
        return true;
    const QString sql = bases::select(fields, numbers);
    Result rows = run(sql, {}, error);
    if (!rows)
        return false;
    PGresult *result = rows.get();
    for (int row = 0; row < PQntuples(result); ++row) {
        TranslationBasis basis;
        basis.field = std::atoi(PQgetvalue(result, row, 0));
        // Number is stored as double precision, so its text is parsed as a double and then
        // truncated to an integer.
        basis.number = static_cast<std::int64_t>(std::strtod(PQgetvalue(result, row, 1), nullptr));
        // A null basis leaves the optional unset, which is kept apart from an empty basis text.
        if (!PQgetisnull(result, row, 2))
            basis.basis = QString::fromUtf8(PQgetvalue(result, row, 2), PQgetlength(result, row, 2));
        // libpq gives an empty string for a null value, so a null Mark reaches markOf as an empty
        // text.
        basis.mark = markOf(QString::fromUtf8(PQgetvalue(result, row, 3)));
        basis.author = QString::fromUtf8(PQgetvalue(result, row, 4));
        basis.time = std::strtoll(PQgetvalue(result, row, 5), nullptr, 10);
        visit(basis);
    }
    return true;
}

// An empty list sends nothing and succeeds.
bool ServerStore::writeBases(const std::vector<TranslationBasis> &bases, QString *error)
{
    if (bases.empty())
        return true;
    // One trip for all of them: the rows travel as one JSON array.
    QJsonArray rows;
    for (const TranslationBasis &basis : bases) {
        QJsonObject row;
        row.insert(QStringLiteral("f"), basis.field);
        // The number travels as a JSON double, which matches the table's double precision column.
        row.insert(QStringLiteral("n"), static_cast<double>(basis.number));
        row.insert(QStringLiteral("b"), basis.basis ? QJsonValue(*basis.basis) : QJsonValue(QJsonValue::Null));
        // ReviewMark::None is written as a null Mark, the same form forEachBasis reads back.
        row.insert(QStringLiteral("m"), basis.mark == ReviewMark::None ? QJsonValue(QJsonValue::Null) : QJsonValue(markName(basis.mark)));
        row.insert(QStringLiteral("a"), basis.author);
        row.insert(QStringLiteral("t"), static_cast<qint64>(basis.time));
        rows.append(row);
    }
    // json_to_recordset unpacks one row per object. An existing row for the same Field and Number
    // has all four other columns replaced, which is how `set` semantics hold on the server.
    return run(QStringLiteral("INSERT INTO \"TranslationBases\" SELECT f, n, b, m, a, t FROM json_to_recordset($1::json) "
                              "AS x(f integer, n double precision, b text, m text, a text, t bigint) "
                              "ON CONFLICT (\"Field\", \"Number\") DO UPDATE SET \"Basis\" = EXCLUDED.\"Basis\", "
                              "\"Mark\" = EXCLUDED.\"Mark\", \"Author\" = EXCLUDED.\"Author\", \"Time\" = EXCLUDED.\"Time\""),
               {QJsonDocument(rows).toJson(QJsonDocument::Compact)}, error)
           != nullptr;
}

} // namespace lng
