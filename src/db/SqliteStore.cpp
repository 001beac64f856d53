/*
 * Opens, checks and creates the SQLite file that holds the message table, and reads and writes its
 * records through statements cached on the store. open resets those caches and reads the table's
 * column names, which fieldName uses for every statement built afterwards. It then checks that the
 * number index exists and records which numbers are stored as text, so bindKey can match them.
 * Writes go between begin and either commit or rollback. updateRecord, addRecord and
 * replaceNullByEmpty consult the change-set state kept with the ledger code, and they write their
 * own ledger rows once the triggers are dropped.
 */
#include "SqliteStore.h"

#include "MessageDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_set>

namespace lng {

bool SqliteStore::open(const QString &path, Access access, QString *error)
{
    // The cached statements belong to the previous file, so they are cleared before the new file
    // is opened.
    m_path = path;
    m_updates.clear();
    m_insert = {};
    m_insertKey = 0;
    m_selectOne = {};
    m_selectOneKey.clear();
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("the file does not exist");
        return false;
    }
    auto mode = access == Access::ReadOnly ? sqlite::Connection::Mode::ReadOnly : sqlite::Connection::Mode::ReadWrite;
    // A save that was cut off leaves its journal behind, and only a connection that may write
    // can roll it back. Reading opens such a file for writing, and writes nothing itself.
    const QString journal = path + QStringLiteral("-journal");
    // The write mode is taken only when a non-empty journal exists and both the file and its
    // folder are writable. For example, an intact file opened for reading stays read-only.
    if (mode == sqlite::Connection::Mode::ReadOnly && QFileInfo(journal).size() > 0
        && ::access(QFile::encodeName(path).constData(), W_OK) == 0
        && ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0)
        mode = sqlite::Connection::Mode::ReadWrite;
    // cache_size counts pages when it is positive, so 32 pages here.
    if (!m_connection.open(path, mode, error))
        return false;
    // Reads pass over the table once, front to back: a small page cache does, and a fresh
    // process then touches far less memory.
    m_connection.exec("PRAGMA cache_size = 32");

    // Reading the table's layout is the first real read: a file that is not a database, or a
    // damaged one, fails here.
    sqlite::Statement info;
    if (!info.prepare(m_connection, QStringLiteral("PRAGMA table_info(%1)").arg(sqlite::quoteIdentifier(MessageDatabase::TableName)), error))
        return false;
    m_fieldNames.clear();
    sqlite::Statement::Step step;
    while ((step = info.step()) == sqlite::Statement::Step::Row)
        m_fieldNames << info.text(1);
    if (step == sqlite::Statement::Step::Error) {
        if (error) {
            *error = m_connection.lastErrorCode() == SQLITE_READONLY_ROLLBACK
                         ? QStringLiteral("a save was cut off before it ended, and its journal %1 must be rolled back "
                                          "before the database can be read; that needs write access to the file and "
                                          "its folder. Run the command once as a user who may write there.")
                               .arg(QDir::toNativeSeparators(journal))
                         : m_connection.lastError();
        }
        return false;
    }
    // table_info gives no rows for a missing table, so an empty list means the table is absent.
    if (m_fieldNames.isEmpty()) {
        if (error)
            *error = QStringLiteral("the table %1 is missing").arg(MessageDatabase::TableName);
        return false;
    }
    // Fewer columns than FieldCount fail. Extra columns are allowed, and they are reached only
    // through their ordinals.
    if (m_fieldNames.size() < MessageDatabase::FieldCount) {
        if (error)
            *error = QStringLiteral("the table %1 has %2 fields; %3 are needed")
                         .arg(MessageDatabase::TableName).arg(m_fieldNames.size()).arg(MessageDatabase::FieldCount);
        return false;
    }

    sqlite::Statement index;
    if (!index.prepare(m_connection,
                       QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 AND tbl_name = ?2"),
                       error))
        return false;
    // Only the name and table of the index are checked here. create is the function that makes the
    // index unique.
    index.bindText(1, MessageDatabase::IndexName);
    index.bindText(2, MessageDatabase::TableName);
    step = index.step();
    if (step == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    if (step != sqlite::Statement::Step::Row) {
        if (error)
            *error = QStringLiteral("the index %1 of table %2 is missing").arg(MessageDatabase::IndexName, MessageDatabase::TableName);
        return false;
    }
    return readTextNumbers(error);
}

// Fills m_textNumbers with each number stored as text that wholeNumber accepts, keyed by its value
// and mapped to the exact stored text. A text that does not parse is skipped.
bool SqliteStore::readTextNumbers(QString *error)
{
    // Texts sort after every number, so the index finds the numbers stored as texts at once,
    // and there are none in the usual database.
    m_textNumbers.clear();
    sqlite::Statement texts;
    // "%1 >= ''" lets the index seek to the first text. typeof then drops blobs, which sort after
    // texts.
    if (!texts.prepare(m_connection,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= '' AND typeof(%1) = 'text'")
                           .arg(fieldName(0), sqlite::quoteIdentifier(MessageDatabase::TableName)),
                       error))
        return false;
    sqlite::Statement::Step step;
    while ((step = texts.step()) == sqlite::Statement::Step::Row) {
        const QString stored = texts.text(0);
        bool ok = false;
        const double value = stored.trimmed().toDouble(&ok);
        if (const std::optional<std::int64_t> number = ok ? wholeNumber(value) : std::nullopt)
            m_textNumbers.emplace(*number, stored);
    }
    if (step == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    return true;
}

// A number stored as text is bound as its exact stored text, so "=" finds that record. For
// example, a record stored as ' 42' is bound as ' 42' for the number 42. Every other number is
// bound as an integer.
void SqliteStore::bindKey(sqlite::Statement &statement, int index, std::int64_t number) const
{
    if (const auto text = m_textNumbers.find(number); text != m_textNumbers.end())
        statement.bindText(index, text->second);
    else
        statement.bindInt(index, number);
}

// Gives the first reason a save would fail: the file is not writable, its folder does not allow a
// journal to be created, or the connection itself is read-only. *cause is set only when the answer
// is false.
bool SqliteStore::isWritable(QString *cause) const
{
    const auto says = [cause](const QString &why) {
        if (cause)
            *cause = why;
        return false;
    };
    const QByteArray file = QFile::encodeName(m_path);
    const QString folder = QFileInfo(m_path).absolutePath();
    // errno still holds the result of access when the message is built. EROFS gets its own
    // wording.
    if (::access(file.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return says(QStringLiteral("the database is on a read-only file system"));
        return says(QStringLiteral("the file is read-only (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return says(QStringLiteral("the folder %1 is read-only, and a save writes its journal there (%2)")
                        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
    if (m_connection.isReadOnly())
        return says(QStringLiteral("the database was opened read-only"));
    return true;
}

// Refuses an existing path, then makes the message table with the number as INTEGER NOT NULL,
// every other field as TEXT, and a unique index on the number.
bool SqliteStore::create(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("the file already exists");
        return false;
    }
    sqlite::Connection connection;
    if (!connection.open(path, sqlite::Connection::Mode::Create, error))
        return false;
    // Large pages: a pass over the whole table then takes a few hundred reads, not thousands.
    QString sql = QStringLiteral("PRAGMA page_size = 16384; CREATE TABLE %1 (%2 INTEGER NOT NULL")
                      .arg(sqlite::quoteIdentifier(MessageDatabase::TableName), sqlite::quoteIdentifier(QLatin1String(MessageDatabase::standardFieldName(0))));
    for (int i = 1; i < MessageDatabase::FieldCount; ++i)
        sql += QStringLiteral(", %1 TEXT").arg(sqlite::quoteIdentifier(QLatin1String(MessageDatabase::standardFieldName(i))));
    sql += QStringLiteral("); CREATE UNIQUE INDEX %1 ON %2 (%3);")
               .arg(sqlite::quoteIdentifier(MessageDatabase::IndexName), sqlite::quoteIdentifier(MessageDatabase::TableName),
                    sqlite::quoteIdentifier(QLatin1String(MessageDatabase::standardFieldName(0))));
    return connection.exec(sql.toUtf8().constData(), error);
}

QString SqliteStore::fieldName(int ordinal) const
{
    // The ordinal is the column position read at open, whatever the column is called.
    return sqlite::quoteIdentifier(m_fieldNames.value(ordinal));
}

bool SqliteStore::versionsTable(QByteArray *table, QString *) const
{
    table->clear(); // a file keeps no versions
    return true;
}

// emptyTable decides whether a table with no records is an error. The versions argument is not
// used.
bool SqliteStore::forEachRawRecord(const std::vector<int> &fields,
                                   const std::function<void(const StoredNumber &number, const RawField *fields)> &visit,
                                   QString *error, EmptyTable emptyTable, const RecordVersions::Set *) const
{
    // A file keeps no versions: every record is visited.
    // A plain scan of the table reads the file once front to back; walking the index would
    // look every record up on its own. Callers that need number order sort afterwards.
    QString sql = QStringLiteral("SELECT ") + fieldName(0);
    for (int field : fields)
        sql += QStringLiteral(", ") + fieldName(field);
    sql += QStringLiteral(" FROM ") + sqlite::quoteIdentifier(MessageDatabase::TableName);
    sqlite::Statement select;
    if (!select.prepare(m_connection, sql, error))
        return false;
    // One RawField per requested field is reused for every row. Its pointers refer to the current
    // row and are valid only during visit.
    std::vector<RawField> raw(fields.size());
    bool any = false;
    sqlite::Statement::Step step;
    while ((step = select.step()) == sqlite::Statement::Step::Row) {
        // A record without a number stops the whole pass with an error.
        if (select.isNull(0)) {
            if (error)
                *error = QStringLiteral("a record of table %1 has no message number").arg(MessageDatabase::TableName);
            return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            const char *data = select.utf8OrNull(column, &raw[i].size);
            raw[i].isNull = data == nullptr;
            // A NULL field is marked by isNull and points at "", so data is never null here.
            raw[i].data = data ? data : "";
        }
        any = true;
        visit(storedNumber(select), raw.data());
    }
    if (step == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    if (!any && emptyTable == EmptyTable::Fails) {
        if (error)
            *error = QStringLiteral("the table %1 holds no record").arg(MessageDatabase::TableName);
        return false;
    }
    return true;
}

// Sorts column 0 by its storage class. value always holds a double and is NaN when the number
// cannot be read as one. For example, a text ' 7 ' gives the value 7.
StoredNumber SqliteStore::storedNumber(const sqlite::Statement &select)
{
    StoredNumber number;
    switch (select.type(0)) {
    case SQLITE_INTEGER:
        number.kind = StoredNumber::Kind::Integer;
        number.integer = select.integer(0);
        number.value = static_cast<double>(number.integer);
        break;
    case SQLITE_FLOAT:
        number.kind = StoredNumber::Kind::Real;
        number.value = select.real(0);
        break;
    case SQLITE_TEXT: {
        number.kind = StoredNumber::Kind::Text;
        // text points into the current row and is valid only until the next step.
        number.text = select.utf8(0, &number.textSize);
        bool ok = false;
        number.value = QByteArray::fromRawData(number.text, number.textSize).trimmed().toDouble(&ok);
        if (!ok)
            number.value = std::numeric_limits<double>::quiet_NaN();
        break;
    }
    case SQLITE_NULL:
        number.value = std::numeric_limits<double>::quiet_NaN();
        break;
    default:
        number.kind = StoredNumber::Kind::Binary;
        number.value = std::numeric_limits<double>::quiet_NaN();
        break;
    }
    return number;
}

bool SqliteStore::readRecord(std::int64_t number, const std::vector<int> &fields,
                                 std::vector<std::optional<QString>> *values, bool *found, QString *error)
{
    // The field list is turned into a key such as "3,5," for fields 3 and 5. The cached SELECT is
    // prepared again only when the list changes.
    QString key;
    for (int field : fields)
        key += QString::number(field) + QLatin1Char(',');
    if (!m_selectOne.isPrepared() || key != m_selectOneKey) {
        QString sql = QStringLiteral("SELECT ") + fieldName(0);
        for (int field : fields)
            sql += QStringLiteral(", ") + fieldName(field);
        sql += QStringLiteral(" FROM %1 WHERE %2 = ?1").arg(sqlite::quoteIdentifier(MessageDatabase::TableName), fieldName(0));
        if (!m_selectOne.prepare(m_connection, sql, error))
            return false;
        m_selectOneKey = key;
    }
    // The statement is reset before and after each use, so it never holds a read open between
    // calls.
    m_selectOne.reset();
    bindKey(m_selectOne, 1, number);
    values->clear();
    switch (m_selectOne.step()) {
    case sqlite::Statement::Step::Row:
        // Only the first matching row is read, and a NULL field gives nullopt.
        for (std::size_t i = 0; i < fields.size(); ++i)
            values->push_back(m_selectOne.optionalText(static_cast<int>(i) + 1));
        *found = true;
        break;
    case sqlite::Statement::Step::Done:
        *found = false;
        break;
    case sqlite::Statement::Step::Error:
        if (error)
            *error = m_connection.lastError();
        m_selectOne.reset();
        return false;
    }
    m_selectOne.reset();
    return true;
}

bool SqliteStore::replaceNullByEmpty(int field, QString *error)
{
    // The ledger rows are written before the UPDATE, because they select the NULLs that the update
    // removes. While the triggers stand, the update trigger logs each change instead.
    if (m_ownLedgerRows && !ledgerRowsOfNullsMadeEmpty(field, error))
        return false;
    sqlite::Statement update;
    if (!update.prepare(m_connection,
                        QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL").arg(sqlite::quoteIdentifier(MessageDatabase::TableName), fieldName(field)),
                        error))
        return false;
    if (update.step() == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        return false;
    }
    return true;
}

namespace {
// The set of fields assigned, as one bit per field ordinal.
std::uint32_t fieldMask(const FieldValues &values)
{
    // Bit n stands for field n, so fields must be below 32. For example, fields 2 and 5 give
    // 0b100100, which is 36.
    std::uint32_t mask = 0;
    for (const auto &[field, text] : values)
        mask |= 1u << field;
    return mask;
}
} // namespace

sqlite::Statement &SqliteStore::updateStatement(const FieldValues &values, QString *error)
{
    // One UPDATE is cached for each set of fields.
    sqlite::Statement &statement = m_updates[fieldMask(values)];
    if (!statement.isPrepared()) {
        // For example, values for fields 2 and 5 give "SET f2 = ?1, f5 = ?2 WHERE f0 = ?3", where
        // f stands for the quoted names. The texts are bound in the same order by updateRecord.
        QString sql = QStringLiteral("UPDATE %1 SET ").arg(sqlite::quoteIdentifier(MessageDatabase::TableName));
        int parameter = 1;
        for (const auto &[field, text] : values) {
            if (parameter > 1)
                sql += QStringLiteral(", ");
            sql += QStringLiteral("%1 = ?%2").arg(fieldName(field)).arg(parameter++);
        }
        sql += QStringLiteral(" WHERE %1 = ?%2").arg(fieldName(0)).arg(parameter);
        // A failed prepare leaves the statement unprepared with *error set. The caller checks
        // isPrepared, and the next call tries again.
        statement.prepare(m_connection, sql, error);
    }
    return statement;
}

bool SqliteStore::updateRecords(const std::vector<RecordUpdate> &updates, std::vector<bool> *found, QString *error)
{
    // Every flag starts false. The loop stops at the first failure, and the updates made before it
    // stay in place.
    found->assign(updates.size(), false);
    for (std::size_t i = 0; i < updates.size(); ++i) {
        bool exists = false;
        if (!updateRecord(updates[i].number, updates[i].values, error, &exists))
            return false;
        (*found)[i] = exists;
    }
    return true;
}

bool SqliteStore::updateRecord(std::int64_t number, const FieldValues &values, QString *error, bool *found)
{
    // *found is false both when values is empty and when no record has the number.
    if (found)
        *found = false;
    if (values.empty())
        return true;
    // The order matters: noteWriteInSet may switch to own rows, and ledgerRowsOfUpdate must then
    // read the old texts before the UPDATE replaces them.
    if (!noteWriteInSet(error) || (m_ownLedgerRows && !ledgerRowsOfUpdate(number, values, error)))
        return false;
    sqlite::Statement &update = updateStatement(values, error);
    if (!update.isPrepared())
        return false;
    update.reset();
    int parameter = 1;
    for (const auto &[field, text] : values)
        update.bindText(parameter++, text);
    bindKey(update, parameter, number);
    if (update.step() == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        update.reset();
        return false;
    }
    if (found)
        *found = m_connection.rowsChanged() > 0;
    return true;
}

bool SqliteStore::addRecord(std::int64_t number, const FieldValues &values, QString *error)
{
    // Only one INSERT is cached, keyed by its field mask. Adding records with a different set of
    // fields prepares it again.
    const std::uint32_t key = fieldMask(values);
    if (!m_insert.isPrepared() || key != m_insertKey) {
        QString columns = fieldName(0);
        QString parameters = QStringLiteral("?1");
        int parameter = 2;
        for (const auto &[field, text] : values) {
            columns += QStringLiteral(", ") + fieldName(field);
            parameters += QStringLiteral(", ?%1").arg(parameter++);
        }
        if (!m_insert.prepare(m_connection,
                              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(sqlite::quoteIdentifier(MessageDatabase::TableName), columns, parameters),
                              error))
            return false;
        m_insertKey = key;
    }
    if (!noteWriteInSet(error))
        return false;
    m_insert.reset();
    // A new record's number is always bound as an integer. The unique index makes an existing
    // number fail at the step.
    m_insert.bindInt(1, number);
    int parameter = 2;
    for (const auto &[field, text] : values)
        m_insert.bindText(parameter++, text);
    if (m_insert.step() == sqlite::Statement::Step::Error) {
        if (error)
            *error = m_connection.lastError();
        m_insert.reset();
        return false;
    }
    // The ledger rows come after the insert, because an added record has no old values to read.
    return !m_ownLedgerRows || ledgerRowsOfAdd(number, values, error);
}

bool SqliteStore::keepOthersFromWriting(QString *)
{
    return true; // BEGIN IMMEDIATE holds the writer's lock already
}

bool SqliteStore::begin(QString *error)
{
    // A page cache that holds every page a write changes, so a large write never spills
    // pages to the file before its commit.
    m_connection.exec("PRAGMA cache_size = -262144");
    // IMMEDIATE takes the write lock at once, so a second writer fails at begin rather than
    // partway through a save.
    return m_connection.exec("BEGIN IMMEDIATE", error);
}

bool SqliteStore::commit(QString *error)
{
    return m_connection.exec("COMMIT", error);
}

void SqliteStore::rollback()
{
    // The rollback brings back any dropped triggers.
    m_openSet = 0;
    // Both ledger flags are cleared, so the next change set starts with its triggers again.
    // ROLLBACK is sent only while a transaction is open.
    m_ownLedgerRows = false;
    if (m_connection.inTransaction())
        m_connection.exec("ROLLBACK");
}

} // namespace lng
