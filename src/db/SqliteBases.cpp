// The bases of the translations in a database file: a table beside Languages.
#include "BasesSql.h"
#include "MessageDatabase.h"
#include "SqliteStore.h"

namespace lng {

bool SqliteStore::ensureBases(const QString &author, bool *made, QString *error)
{
    *made = false;
    QStringList fields;
    if (!sideTableFields(MessageTableLayout::BasesTable, &fields, error))
        return false;
    if (const QString foreign = bases::foreignLayout(fields); !foreign.isEmpty()) {
        if (error)
            *error = foreign;
        return false;
    }
    if (!fields.isEmpty())
        return true;
    if (!m_connection.exec("CREATE TABLE \"TranslationBases\" (\"Field\" INTEGER NOT NULL, \"Number\" NUMERIC NOT NULL, "
                           "\"Basis\" TEXT, \"Mark\" TEXT, \"Author\" TEXT NOT NULL, \"Time\" INTEGER NOT NULL, "
                           "PRIMARY KEY (\"Field\", \"Number\")) WITHOUT ROWID",
                           error))
        return false;
    // Every translation there is stands against the English beside it now.
    const QString number = fieldName(0);
    for (int field = MessageTableLayout::FirstTranslationField; field < MessageTableLayout::FieldCount; ++field) {
        sqlite::Statement insert;
        if (!insert.prepare(m_connection,
                            QStringLiteral("INSERT OR IGNORE INTO \"TranslationBases\" SELECT %1, %2, %3, NULL, ?1, "
                                           "CAST(strftime('%s', 'now') AS INTEGER) FROM %4 WHERE %5 IS NOT NULL AND %5 <> '' "
                                           "AND %2 > 0 AND %2 = CAST(%2 AS INTEGER)")
                                .arg(field)
                                .arg(number, fieldName(2), sqlite::quoteIdentifier(MessageDatabase::TableName), fieldName(field)),
                            error))
            return false;
        insert.bindText(1, author);
        if (insert.step() == sqlite::Statement::Step::Error) {
            if (error)
                *error = m_connection.lastError();
            return false;
        }
    }
    *made = true;
    return true;
}

bool SqliteStore::forEachBasis(const std::vector<int> &fields, const std::function<void(const TranslationBasis &)> &visit,
                               bool *kept, QString *error) const
{
    QStringList found;
    if (!sideTableFields(MessageTableLayout::BasesTable, &found, error))
        return false;
    *kept = !found.isEmpty();
    if (found.isEmpty())
        return true;
    const QString sql = bases::select(fields);
    sqlite::Statement select;
    if (!select.prepare(m_connection, sql, error))
        return false;
    sqlite::Statement::Step step;
    while ((step = select.step()) == sqlite::Statement::Step::Row) {
        TranslationBasis basis;
        basis.field = static_cast<int>(select.integer(0));
        basis.number = select.integer(1);
        basis.basis = select.optionalText(2);
        basis.mark = markOf(select.text(3));
        basis.author = select.text(4);
        basis.time = select.integer(5);
        visit(basis);
    }
    if (step == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    return true;
}

bool SqliteStore::writeBases(const std::vector<TranslationBasis> &bases, QString *error)
{
    sqlite::Statement insert;
    if (!insert.prepare(m_connection, QStringLiteral("INSERT OR REPLACE INTO \"TranslationBases\" VALUES (?1, ?2, ?3, ?4, ?5, ?6)"), error))
        return false;
    for (const TranslationBasis &basis : bases) {
        insert.reset();
        insert.bindInt(1, basis.field);
        insert.bindInt(2, basis.number);
        if (basis.basis)
            insert.bindText(3, *basis.basis);
        else
            insert.bindNull(3);
        if (basis.mark == ReviewMark::None)
            insert.bindNull(4);
        else
            insert.bindText(4, markName(basis.mark));
        insert.bindText(5, basis.author);
        insert.bindInt(6, basis.time);
        if (insert.step() == sqlite::Statement::Step::Error) {
            if (error)
                *error = m_connection.lastError();
            return false;
        }
    }
    return true;
}

} // namespace lng
