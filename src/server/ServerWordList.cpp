// The team's word list for spelling on a server, beside Languages, as in a database file.
#include "ServerStore.h"

#include <libpq-fe.h>

#include <QStringList>

namespace lng {

// Calls visit once per stored word, ordered by field and then by word, and returns false only when
// a query fails.
bool ServerStore::readWordList(const std::function<void(int field, const QString &word)> &visit, QString *error) const
{
    QStringList fields;
    if (!sideTableFields(MessageTableLayout::WordListTable, &fields, error))
        return false;
    // When no columns are reported for the word list table, the select is skipped and the read
    // succeeds without a single visit.
    if (fields.isEmpty())
        return true;
    Result rows = run(QStringLiteral("SELECT \"Field\", \"Word\" FROM \"WordList\" ORDER BY \"Field\", \"Word\""), {}, error);
    if (!rows)
        return false;
    for (int row = 0; row < PQntuples(rows.get()); ++row)
        visit(std::atoi(PQgetvalue(rows.get(), row, 0)), QString::fromUtf8(PQgetvalue(rows.get(), row, 1)));
    return true;
}

bool ServerStore::addToWordList(int field, const QStringList &words, const QString &author, QString *error)
{
    // The table is made on the first add, and its key on (Field, Word) keeps each word once per
    // field.
    if (!run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WordList\" (\"Field\" integer NOT NULL, \"Word\" text NOT NULL, "
                            "\"Author\" text NOT NULL, \"Time\" bigint NOT NULL, PRIMARY KEY (\"Field\", \"Word\"))"),
             {}, error))
        return false;
    for (const QString &word : words) {
        // With ON CONFLICT DO NOTHING, a word already in the field's list keeps its first author
        // and time, and adding it again still succeeds.
        if (!run(QStringLiteral("INSERT INTO \"WordList\" VALUES ($1, $2, $3, extract(epoch from now())::bigint) ON CONFLICT DO NOTHING"),
                 {QByteArray::number(field), word.toUtf8(), author.toUtf8()}, error))
            return false;
    }
    return true;
}

} // namespace lng
