// The bases of the translations in a database file: a table beside Languages.
#include "BasesSql.h"
#include "MessageDatabase.h"
#include "SqliteStore.h"

#include <cstring>

namespace lng {

bool SqliteStore::ensureBases(const QString &author, bool *made, QString *error)
{
    *made = false;
    QStringList fields;
    if (!sideTableFields(MessageTableLayout::BasesTable, &fields, error))
        return false;
    // bases::foreignLayout returns a non-empty message when the existing columns are not the
    // expected ones. That message becomes the error, and the table is not touched.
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
    // One INSERT ... SELECT runs per translation field, and the basis column takes the record's
    // current text of field 2. Only records with a non-empty text and a positive whole number get
    // a row: numbers 12 and 12.0 pass, while 12.5 and 0 do not.
    for (int field = MessageTableLayout::FirstTranslationField; field < MessageTableLayout::FieldCount; ++field) {
        sqlite::Statement insert;
        // QString::arg fills %1 to %5 and leaves the '%s' of strftime alone. INSERT OR IGNORE
        // skips any (Field, Number) pair already present.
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

// Passes each row that bases::select picks to visit. *kept tells whether the file has a bases
// table at all; a file without one visits nothing and still succeeds.
bool SqliteStore::forEachBasis(const std::vector<int> &fields, const std::vector<std::int64_t> &numbers,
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
    const sqlite::MappedReads mapped(m_connection); // the bases of a language span many pages
    sqlite::Statement select;
    if (!select.prepare(m_connection, sql, error))
        return false;
    // A load reads ten thousand of them: the few authors and marks are read once each.
    const QString review = markName(ReviewMark::Review), reviewed = markName(ReviewMark::Reviewed);
    QByteArray lastAuthor;
    // One basis object is refilled for every row and passed by reference, so a visitor that keeps
    // a row must copy it.
    TranslationBasis basis;
    sqlite::Statement::Step step;
    while ((step = select.step()) == sqlite::Statement::Step::Row) {
        basis.field = static_cast<int>(select.integer(0));
        basis.number = select.integer(1);
        basis.basis = select.optionalText(2);
        int size = 0;
        const char *mark = select.utf8OrNull(3, &size);
        const QLatin1StringView markText(mark ? mark : "", mark ? size : 0);
        // NULL, an empty text or any text other than the two mark names reads as ReviewMark::None,
        // which is the value writeBases stores as NULL.
        basis.mark = markText.isEmpty() ? ReviewMark::None
                     : markText == review ? ReviewMark::Review
                     : markText == reviewed ? ReviewMark::Reviewed
                                           : ReviewMark::None;
        const char *author = select.utf8OrNull(4, &size);
        if (!author)
            author = "", size = 0;
        // The author QString is rebuilt only when its bytes differ from the previous row's. A NULL
        // author counts as zero bytes. On the first row, an empty author therefore matches the
        // empty lastAuthor, and basis.author keeps its default.
        if (lastAuthor.size() != size || std::memcmp(lastAuthor.constData(), author, static_cast<std::size_t>(size)) != 0) {
            lastAuthor = QByteArray(author, size);
            basis.author = QString::fromUtf8(lastAuthor);
        }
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

// Overwrites any row with the same field and number. The table must already exist (ensureBases
// makes it), or the prepare fails.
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
