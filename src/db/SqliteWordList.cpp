// The team's word list for spelling in a database file: a table beside Languages.
#include "MessageDatabase.h"
#include "SqliteStore.h"

namespace lng {

// Returns true without calling visit when the database has no word-list table, since
// sideTableFields then gives no fields; otherwise visit gets the words sorted by field and then by
// word.
bool SqliteStore::readWordList(const std::function<void(int field, const QString &word)> &visit, QString *error) const
{
    QStringList fields;
    if (!sideTableFields(MessageTableLayout::WordListTable, &fields, error))
        return false;
    if (fields.isEmpty())
        return true;
    sqlite::Statement select;
    if (!select.prepare(m_connection, QStringLiteral("SELECT \"Field\", \"Word\" FROM \"WordList\" ORDER BY \"Field\", \"Word\""), error))
        return false;
    sqlite::Statement::Step step;
    // Stepping stops at the first result that is not a row; only an error counts as a failure, and
    // any other result ends the list.
    while ((step = select.step()) == sqlite::Statement::Step::Row)
        visit(static_cast<int>(select.integer(0)), select.text(1));
    if (step == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    return true;
}

bool SqliteStore::addToWordList(int field, const QStringList &words, const QString &author, QString *error)
{
    // The table is made on first use. Its key (Field, Word) together with INSERT OR IGNORE keeps
    // the first author and time when the same word is added twice to a field.
    if (!m_connection.exec("CREATE TABLE IF NOT EXISTS \"WordList\" (\"Field\" INTEGER NOT NULL, \"Word\" TEXT NOT NULL, "
                           "\"Author\" TEXT NOT NULL, \"Time\" INTEGER NOT NULL, PRIMARY KEY (\"Field\", \"Word\")) WITHOUT ROWID",
                           error))
        return false;
    sqlite::Statement insert;
    if (!insert.prepare(m_connection,
                        QStringLiteral("INSERT OR IGNORE INTO \"WordList\" VALUES (?1, ?2, ?3, CAST(strftime('%s', 'now') AS INTEGER))"), error))
        return false;
    for (const QString &word : words) {
        // One prepared statement serves every word, because a reset before binding lets it run
        // again. The first failing word stops the loop with the database's error.
        insert.reset();
        insert.bindInt(1, field);
        insert.bindText(2, word);
        insert.bindText(3, author);
        if (insert.step() == sqlite::Statement::Step::Error) {
            if (error)
                *error = m_connection.lastError();
            return false;
        }
    }
    return true;
}

} // namespace lng
