/*
 * Keeps the message table on a PostgreSQL server through libpq. Opening reuses an idle link this
 * process kept for the same connection string, or connects anew, asking once for a password and
 * remembering it; either way it then checks the table and its index. Statements go through run,
 * which sends one parameterized statement and records any failure in m_lastError. A full read tags
 * each record with its xmin so that later reads can ask only for records written since. Updates
 * use statements prepared per set of fields, sent singly or 512 at a time in a libpq pipeline, and
 * on destruction an open transaction is rolled back before the link returns to the idle pool.
 */
#include "ServerStore.h"


#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace lng {

namespace {

// Double quotes make the server keep the name's case as written instead of folding it to lower
// case.
QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// The message table's name quoted the same way, for splicing into SQL and for to_regclass, which
// would also fold an unquoted name.
QString table()
{
    return QLatin1Char('"') + MessageTableLayout::TableName + QLatin1Char('"');
}

// Connects with libpq's own rules (passwords from ~/.pgpass or the service file), waiting no
// longer than ConnectSeconds unless the connection string says otherwise.
pg_conn *connect(const QString &connection, const QString &password = {})
{
    const QByteArray timeout = QByteArray::number(ServerStore::ConnectSeconds);
    const QByteArray dbname = connection.toUtf8();
    const QByteArray secret = password.toUtf8();
    // With no password the third keyword is null and ends the list, so libpq never reads the third
    // value and looks for a password by its own rules.
    const char *const keywords[] = {"connect_timeout", "dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char *const values[] = {timeout.constData(), dbname.constData(), secret.constData(), nullptr};
    // The final 1 makes libpq read the dbname value as a whole connection string or URI, so
    // `connection` may be "host=h dbname=d" as well as a bare database name; callers read PQstatus
    // to learn whether it connected.
    return PQconnectdbParams(keywords, values, 1);
}

// Passwords the user typed, for this process only, by connection string: asked once.
std::map<QString, QString> &typedPasswords()
{
    // Built on first use; every access goes through typedPasswordsLock because several stores may
    // open at once.
    static std::map<QString, QString> typed;
    return typed;
}
// Held only while one entry is read or written, never across a connect or a prompt.
std::mutex typedPasswordsLock;

// Connections a process opened and no longer uses, kept for the next command on the same
// server: a connection costs a round of authentication and a new server process; a kept one
// costs nothing. Only healthy connections outside any transaction are kept.
class IdleConnections {
public:
    // Runs at process exit and closes only the links still waiting here; a link handed out by take
    // belongs to its store.
    ~IdleConnections()
    {
        for (auto &[connection, link] : m_idle)
            PQfinish(link);
    }
    // Removes the link it returns from the pool, so no two stores ever share one. Keys are
    // compared as plain text: two spellings of the same server are different keys.
    pg_conn *take(const QString &connection)
    {
        const std::lock_guard lock(m_mutex);
        // A forked child shares its parent's sockets: it opens connections of its own.
        if (::getpid() != m_owner)
            return nullptr;
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it->first == connection) {
                pg_conn *link = it->second;
                m_idle.erase(it);
                return link;
            }
        }
        return nullptr;
    }
    // Takes ownership of the link either way. A link left inside a transaction or in pipeline
    // mode, a broken one, or a 33rd while 32 already wait is closed instead of kept.
    void give(const QString &connection, pg_conn *link)
    {
        const std::lock_guard lock(m_mutex);
        if (::getpid() != m_owner || m_idle.size() >= kMostIdle || PQstatus(link) != CONNECTION_OK
            || PQtransactionStatus(link) != PQTRANS_IDLE || PQpipelineStatus(link) != PQ_PIPELINE_OFF) {
            PQfinish(link);
            return;
        }
        m_idle.emplace_back(connection, link);
    }

private:
    static constexpr std::size_t kMostIdle = 32;
    std::mutex m_mutex;
    // Set when the pool is first built, so the pid tells a forked child from the process that made
    // the links.
    const pid_t m_owner = ::getpid();
    // A vector, not a map: one connection string may have several kept links, one for each store
    // that ended.
    std::vector<std::pair<QString, pg_conn *>> m_idle;
};

// Built on first call and destroyed at process exit, which closes whatever is still kept.
IdleConnections &idleConnections()
{
    static IdleConnections idle;
    return idle;
}

// libpq's messages end in a newline and may span lines: "ERROR: x\nDETAIL: y\n" becomes "ERROR: x;
// DETAIL: y".
QString trimmedMessage(const char *message)
{
    return QString::fromUtf8(message).trimmed().replace(QLatin1Char('\n'), QLatin1String("; "));
}
} // namespace

QString withoutSecrets(const QString &message, const QString &connection, const QString &typedPassword)
{
    QString cleaned = message;
    // A string libpq cannot read may hold its password anywhere: nothing it quotes is repeated.
    char *parseError = nullptr;
    // The parser's own error text is freed unread, since it may quote part of the string.
    PQconninfoOption *options = PQconninfoParse(connection.trimmed().toUtf8().constData(), &parseError);
    PQfreemem(parseError);
    if (!options) {
        static const QRegularExpression quotedPart(QStringLiteral("\"[^\"]*\""));
        return QStringLiteral("the connection string is not valid (%1)").arg(cleaned.replace(quotedPart, QStringLiteral("\"\u2026\"")));
    }
    // The typed password goes first. Each password the string names is added too, and empty
    // entries are skipped below so that an empty text is never replaced.
    QStringList secrets {typedPassword};
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val && qstrcmp(option->keyword, "password") == 0)
            secrets << QString::fromUtf8(option->val);
    }
    PQconninfoFree(options);
    // Each secret is replaced wherever it appears: with password=s3cr, "auth failed for s3cr"
    // becomes "auth failed for …".
    for (const QString &secret : secrets) {
        if (!secret.isEmpty())
            cleaned.replace(secret, QStringLiteral("\u2026"));
    }
    return cleaned;
}

// Builds a label for prompts and messages from the parsed keywords alone, so no other keyword (a
// password among them) can reach it.
QString describeServer(const QString &connection)
{
    char *message = nullptr;
    PQconninfoOption *options = PQconninfoParse(connection.trimmed().toUtf8().constData(), &message);
    PQfreemem(message);
    if (!options)
        return QStringLiteral("the server");
    QString host, port, dbname, service;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (!option->val)
            continue;
        const QString value = QString::fromUtf8(option->val);
        const QLatin1String keyword(option->keyword);
        // host wins over hostaddr whatever their order: hostaddr only fills a host that is still
        // empty, and a later host overwrites it.
        if (keyword == QLatin1String("host") || (keyword == QLatin1String("hostaddr") && host.isEmpty()))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            dbname = value;
        else if (keyword == QLatin1String("service"))
            service = value;
    }
    PQconninfoFree(options);
    if (!service.isEmpty() && host.isEmpty())
        return QStringLiteral("service %1").arg(service);
    return QStringLiteral("postgresql://%1%2/%3").arg(host.isEmpty() ? QStringLiteral("localhost") : host,
                                                      port.isEmpty() ? QString() : QLatin1Char(':') + port, dbname);
}

// Lets Result free a libpq result with PQclear on every return path.
void ServerStore::ResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

ServerStore::ServerStore() = default;

// Rolling back first lets the link pass give's idle check. A link that never connected is given
// back too, and give closes it because its status is not CONNECTION_OK.
ServerStore::~ServerStore()
{
    if (m_link) {
        if (m_inTransaction)
            rollback();
        idleConnections().give(m_connection, m_link);
    }
}

// For failures that have no result of their own: the connection's last message, trimmed and with
// passwords removed.
QString ServerStore::cause() const
{
    return withoutSecrets(trimmedMessage(PQerrorMessage(m_link)), m_connection, m_typedPassword);
}

ServerStore::Result ServerStore::run(const QString &sql, const std::vector<QByteArray> &parameters, QString *error) const
{
    std::vector<const char *> values;
    for (const QByteArray &parameter : parameters)
        values.push_back(parameter.constData()); // an empty text is '', never Null
    // Every parameter goes as text with no type, so the server infers types from the statement;
    // the pointers stay valid because the caller holds `parameters` for the whole call. The final
    // 0 asks for results as text.
    Result result(PQexecParams(m_link, sql.toUtf8().constData(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
    // A null result, where libpq could not even build one, counts as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The result's own message is preferred because it is fuller for statement errors; an
        // empty one falls back to the connection's. m_lastError is mutable so that const reads can
        // record failures too.
        m_lastError = result && PQresultErrorMessage(result.get())[0] ? trimmedMessage(PQresultErrorMessage(result.get())) : cause();
        if (error)
            *error = m_lastError;
        return nullptr;
    }
    return result;
}

bool ServerStore::open(const QString &connection, QString *error, const PasswordPrompt &askPassword)
{
    m_connection = connection;
    // A kept connection may have been closed by the server meanwhile: then a new one is made.
    m_link = idleConnections().take(connection);
    // checkLayout doubles as a probe of a kept link. If it fails, the link is closed and the text
    // it wrote into `error` is replaced should the fresh attempt below also fail.
    if (m_link && checkLayout(error))
        return true;
    if (m_link)
        PQfinish(m_link);
    QString typed;
    {
        const std::lock_guard lock(typedPasswordsLock);
        // operator[] adds an empty entry for a string not seen before, and an empty password makes
        // connect leave the keyword out.
        typed = typedPasswords()[connection];
    }
    m_typedPassword = typed;
    m_link = connect(connection, typed);
    // Asks only when the server wanted a password that libpq could not supply and a prompt was
    // given; the prompt is shown describeServer's label, never the raw string.
    if (PQstatus(m_link) != CONNECTION_OK && PQconnectionNeedsPassword(m_link) && askPassword) {
        typed = askPassword(describeServer(connection));
        m_typedPassword = typed;
        // An empty answer keeps the failed link, so the check below reports its error.
        if (!typed.isEmpty()) {
            PQfinish(m_link);
            m_link = connect(connection, typed);
            // Remembered only after it worked, so a wrong password is asked for again on the next
            // open rather than replayed.
            if (PQstatus(m_link) == CONNECTION_OK) {
                const std::lock_guard lock(typedPasswordsLock);
                typedPasswords()[connection] = typed;
            }
        }
    }
    if (PQstatus(m_link) != CONNECTION_OK) {
        if (error)
            *error = cause();
        return false;
    }
    // Makes the server send and expect UTF-8, matching toUtf8 on parameters and fromUtf8 on reads;
    // a kept link had this set at its first open.
    PQsetClientEncoding(m_link, "UTF8");
    return checkLayout(error);
}

bool ServerStore::checkLayout(QString *error)
{
    // The table's layout, as the file's is checked: the fields, then the index.
    Result columns = run(QStringLiteral("SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped"),
                         {table().toUtf8()}, error);
    if (!columns)
        return false;
    // to_regclass gives null for a missing table, so the comparison matches no row and the count
    // is 0. System columns (attnum ≤ 0) and dropped columns are not counted, and more fields than
    // FieldCount are accepted.
    const int count = std::atoi(PQgetvalue(columns.get(), 0, 0));
    if (count == 0) {
        if (error)
            *error = QStringLiteral("the table %1 is missing").arg(MessageTableLayout::TableName);
        return false;
    }
    if (count < MessageTableLayout::FieldCount) {
        if (error)
            *error = QStringLiteral("the table %1 has %2 fields; %3 are needed").arg(MessageTableLayout::TableName).arg(count).arg(MessageTableLayout::FieldCount);
        return false;
    }
    // The index name is quoted as well, so it is looked up with its exact case.
    Result index = run(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {QStringLiteral("\"%1\"").arg(MessageTableLayout::IndexName).toUtf8()}, error);
    if (!index)
        return false;
    // A boolean arrives as the text 't' or 'f'.
    if (PQgetvalue(index.get(), 0, 0)[0] != 't') {
        if (error)
            *error = QStringLiteral("the index %1 of table %2 is missing").arg(MessageTableLayout::IndexName, MessageTableLayout::TableName);
        return false;
    }
    return true;
}

bool ServerStore::create(const QString &connection, QString *error)
{
    ServerStore server;
    server.m_connection = connection;
    // Uses no prompt, only passwords libpq finds itself. When `server` goes out of scope its
    // destructor rolls back if any step failed and hands the link to the idle pool.
    server.m_link = connect(connection);
    if (PQstatus(server.m_link) != CONNECTION_OK) {
        if (error)
            *error = server.cause();
        return false;
    }
    // Ordinal 0 is the message number, double precision and NOT NULL; ordinals 1 to FieldCount−1
    // each become a text column that accepts null.
    QString sql = QStringLiteral("CREATE TABLE %1 (%2 double precision NOT NULL").arg(table(), quoted(MessageTableLayout::standardFieldName(0)));
    for (int i = 1; i < MessageTableLayout::FieldCount; ++i)
        sql += QStringLiteral(", %1 text").arg(quoted(MessageTableLayout::standardFieldName(i)));
    sql += QStringLiteral(")");
    // An existing table is never touched: CREATE TABLE fails on it, and nothing else ran.
    return server.begin(error) && server.run(sql, {}, error)
           && server.run(QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON %2 (%3)").arg(MessageTableLayout::IndexName, table(), quoted(MessageTableLayout::standardFieldName(0))), {}, error)
           && server.commit(error);
}

QString ServerStore::fieldName(int ordinal) const
{
    return quoted(MessageTableLayout::standardFieldName(ordinal));
}

bool ServerStore::versionsTable(QByteArray *identity, QString *error) const
{
    // The cluster (initdb's random identifier), the database, the table and its storage: a
    // restore or a copy makes another, whose transaction numbers start afresh.
    Result row = run(QStringLiteral("SELECT (SELECT system_identifier FROM pg_control_system()) || ':' || "
                                    "(SELECT oid FROM pg_database WHERE datname = current_database()) || ':' || "
                                    "to_regclass($1)::oid || ':' || pg_relation_filenode(to_regclass($1))"),
                     {table().toUtf8()}, error);
    // The four values are joined by ':' into one text, which becomes the identity as it stands.
    if (!row)
        return false;
    *identity = QByteArray(PQgetvalue(row.get(), 0, 0));
    return true;
}

bool ServerStore::forEachRawRecord(
    const std::vector<int> &fields,
    const std::function<void(const StoredNumber &, const RawField *)> &visit, QString *error,
    EmptyTable emptyTable, const RecordVersions::Set *writtenSince) const
{
    // One statement: one snapshot of the table, whatever others commit meanwhile. A record's
    // xmin is the transaction that wrote its current version: every write gives it a new one,
    // and a transaction's number is never that of one committed before (short of the 4 billion
    // transactions after which the server's numbers wrap).
    QString sql = QStringLiteral("SELECT ") + fieldName(0);
    // Column layout of the result: the number at 0, the requested fields at 1..n in their given
    // order, xmin at n+1.
    for (int field : fields)
        sql += QStringLiteral(", ") + fieldName(field);
    sql += QStringLiteral(", xmin FROM ") + table();
    std::vector<QByteArray> parameters;
    if (writtenSince) {
        // E.g. versions 100 and 205 give "{100,205}". The reserve allows ten digits and a comma
        // per 32-bit version plus the braces. An empty set gives "{}", and xmin <> ALL of an empty
        // array is true, so every record comes back.
        QByteArray known = "{";
        known.reserve(static_cast<qsizetype>(writtenSince->size()) * 11 + 2);
        for (const std::uint32_t version : *writtenSince) {
            if (known.size() > 1)
                known += ',';
            known += QByteArray::number(version);
        }
        parameters.push_back(known + '}');
        sql += QStringLiteral(" WHERE xmin <> ALL($1::xid[])");
    }
    Result rows = run(sql, parameters, error);
    if (!rows)
        return false;
    const int count = PQntuples(rows.get());
    const int versionColumn = static_cast<int>(fields.size()) + 1;
    // Counts only the rows returned: with writtenSince, a table whose records are all already
    // known counts as empty too.
    if (count == 0 && emptyTable == EmptyTable::Fails) {
        if (error)
            *error = QStringLiteral("the table %1 holds no record").arg(MessageTableLayout::TableName);
        return false;
    }
    // Reused for every row. Its data pointers point into `rows`, which is freed when this method
    // returns, so visit must copy whatever it keeps.
    std::vector<RawField> raw(fields.size());
    for (int row = 0; row < count; ++row) {
        StoredNumber number;
        const char *text = PQgetvalue(rows.get(), row, 0);
        // A null number parses here as 0 but is rejected just below before visit sees it.
        number.value = std::strtod(text, nullptr);
        number.version = static_cast<std::uint32_t>(std::strtoul(PQgetvalue(rows.get(), row, versionColumn), nullptr, 10));
        if (PQgetisnull(rows.get(), row, 0)) {
            // As in a file: a record that no number names is no message anyone can reach.
            if (error)
                *error = QStringLiteral("a record of table %1 has no message number").arg(MessageTableLayout::TableName);
            return false;
        }
        // E.g. a stored 12 may become Integer 12 while 12.5 stays Real; which doubles count as
        // whole is wholeNumber's rule.
        if (const std::optional<std::int64_t> whole = wholeNumber(number.value)) {
            number.kind = StoredNumber::Kind::Integer;
            number.integer = *whole;
        } else {
            number.kind = StoredNumber::Kind::Real;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            raw[i].isNull = PQgetisnull(rows.get(), row, column);
            raw[i].data = PQgetvalue(rows.get(), row, column);
            raw[i].size = PQgetlength(rows.get(), row, column);
        }
        // visit gets raw[i] for fields[i], in the order the caller asked.
        visit(number, raw.data());
    }
    return true;
}

bool ServerStore::readRecord(std::int64_t number, const std::vector<int> &fields, std::vector<std::optional<QString>> *values,
                                bool *found, QString *error)
{
    QString sql = QStringLiteral("SELECT ") + fieldName(0);
    for (int field : fields)
        sql += QStringLiteral(", ") + fieldName(field);
    sql += QStringLiteral(" FROM %1 WHERE %2 = $1").arg(table(), fieldName(0));
    // The number travels as text and the server compares it with the double column. The unique
    // index allows at most one match, and only row 0 is read.
    Result row = run(sql, {QByteArray::number(static_cast<qlonglong>(number))}, error);
    if (!row)
        return false;
    // Cleared even when nothing is found. When found, values get one entry per requested field,
    // with null kept as nullopt.
    values->clear();
    *found = PQntuples(row.get()) > 0;
    for (std::size_t i = 0; *found && i < fields.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        values->push_back(PQgetisnull(row.get(), 0, column) ? std::nullopt
                                                             : std::optional<QString>(QString::fromUtf8(PQgetvalue(row.get(), 0, column))));
    }
    return true;
}

bool ServerStore::replaceNullByEmpty(int field, QString *error)
{
    // Changes every record at once; the field name is spliced in quoted, and no parameters are
    // sent.
    return run(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL").arg(table(), fieldName(field)), {}, error) != nullptr;
}

QByteArray ServerStore::preparedUpdate(const FieldValues &values, QString *error)
{
    // One prepared statement per set of fields, kept by the connection for as long as it lives:
    // a save of many records then costs the server no parsing and planning.
    std::uint32_t mask = 0;
    // One bit per field: fields 2 and 5 give 4|32 = 36, so the name is lng_update_36. The same set
    // of fields always maps to the same name, whatever the texts.
    for (const auto &[field, text] : values)
        mask |= 1u << field;
    const QByteArray name = "lng_update_" + QByteArray::number(mask);
    // Once per store, learns which statements the link already holds: a link from the idle pool
    // keeps those an earlier store prepared, and preparing an existing name again would fail.
    if (!m_preparedKnown) {
        Result names = run(QStringLiteral("SELECT name FROM pg_prepared_statements"), {}, error);
        if (!names)
            return {};
        for (int i = 0; i < PQntuples(names.get()); ++i)
            m_prepared.insert(QByteArray(PQgetvalue(names.get(), i, 0)));
        m_preparedKnown = true;
    }
    if (m_prepared.count(name))
        return name;
    // E.g. fields 2 and 5 give UPDATE t SET f2 = $1, f5 = $2 WHERE f0 = $3: texts in the order
    // `values` lists them, the number last, as UpdateParameters lays them out.
    QString sql = QStringLiteral("UPDATE %1 SET ").arg(table());
    int parameter = 0;
    for (const auto &[field, text] : values) {
        if (parameter)
            sql += QStringLiteral(", ");
        sql += QStringLiteral("%1 = $%2").arg(fieldName(field)).arg(++parameter);
    }
    sql += QStringLiteral(" WHERE %1 = $%2").arg(fieldName(0)).arg(++parameter);
    Result prepared(PQprepare(m_link, name.constData(), sql.toUtf8().constData(), parameter, nullptr));
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        fail(prepared.get(), error);
        return {};
    }
    // Recorded only after the server accepted it.
    m_prepared.insert(name);
    return name;
}

void ServerStore::fail(const pg_result *result, QString *error) const
{
    // Same choice of message as run makes; a null result, as after a failed send, uses the
    // connection's.
    m_lastError = result && PQresultErrorMessage(result)[0] ? trimmedMessage(PQresultErrorMessage(result)) : cause();
    if (error)
        *error = m_lastError;
}

namespace {
// An update's parameters as libpq takes them: the texts, then the number.
struct UpdateParameters {
    std::vector<QByteArray> texts;
    // Gathered only after `texts` is complete, so each pointer stays valid for as long as the
    // struct lives.
    std::vector<const char *> pointers;
    UpdateParameters(std::int64_t number, const FieldValues &values)
    {
        for (const auto &[field, text] : values)
            texts.push_back(text.toUtf8());
        // The number comes last, matching the statement's final placeholder in WHERE.
        texts.push_back(QByteArray::number(static_cast<qlonglong>(number)));
        for (const QByteArray &text : texts)
            pointers.push_back(text.constData());
    }
    int count() const { return static_cast<int>(pointers.size()); }
};
} // namespace

bool ServerStore::updateRecord(std::int64_t number, const FieldValues &values, QString *error, bool *found)
{
    // found stays false for an empty change, which sends nothing, and for a number no record has.
    if (found)
        *found = false;
    if (values.empty())
        return true;
    const QByteArray name = preparedUpdate(values, error);
    if (name.isEmpty())
        return false;
    const UpdateParameters parameters(number, values);
    Result result(PQexecPrepared(m_link, name.constData(), parameters.count(), parameters.pointers.data(), nullptr, nullptr, 0));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        fail(result.get(), error);
        return false;
    }
    // PQcmdTuples gives the count of changed rows as text, e.g. "1"; "0" means no record has that
    // number.
    if (found)
        *found = std::atoi(PQcmdTuples(result.get())) > 0;
    return true;
}

bool ServerStore::updateRecords(const std::vector<RecordUpdate> &updates, std::vector<bool> *found,
                                   QString *error)
{
    // Updates with no values keep false, since nothing is sent for them.
    found->assign(updates.size(), false);
    // At most this many statements travel at once: their answers, a few bytes each, always fit
    // the socket's buffers, so neither side waits for the other to read.
    constexpr std::size_t kPerTrip = 512;
    // 1200 updates go as 0..511, 512..1023 and 1024..1199.
    for (std::size_t first = 0; first < updates.size(); first += kPerTrip) {
        const std::size_t last = std::min(updates.size(), first + kPerTrip);
        std::vector<QByteArray> names(last - first); // empty: nothing to write
        // Every statement of the chunk is prepared first, because preparedUpdate runs synchronous
        // statements, which libpq refuses once the link is in pipeline mode.
        for (std::size_t i = first; i < last; ++i) {
            if (updates[i].values.empty())
                continue;
            names[i - first] = preparedUpdate(updates[i].values, error);
            if (names[i - first].isEmpty())
                return false;
        }
        // A failed chunk stops the loop; found keeps what earlier chunks filled in.
        if (!updatePipelined(updates, first, names, found, error))
            return false;
    }
    return true;
}

bool ServerStore::updatePipelined(const std::vector<RecordUpdate> &updates, std::size_t first,
                                     const std::vector<QByteArray> &names, std::vector<bool> *found, QString *error)
{
    if (!PQenterPipelineMode(m_link)) {
        fail(nullptr, error);
        return false;
    }
    // Indexes of the updates actually queued, in order, so each result read back is matched to its
    // update.
    std::vector<std::size_t> sent;
    bool ok = true;
    for (std::size_t k = 0; k < names.size() && ok; ++k) {
        if (names[k].isEmpty())
            continue;
        const UpdateParameters parameters(updates[first + k].number, updates[first + k].values);
        ok = PQsendQueryPrepared(m_link, names[k].constData(), parameters.count(), parameters.pointers.data(), nullptr, nullptr, 0) == 1;
        if (ok)
            sent.push_back(first + k);
    }
    // The sync marks the end of the batch and flushes everything queued.
    if (!(ok && PQpipelineSync(m_link) == 1)) {
        // Nothing more can be read reliably: the connection is not kept (see IdleConnections).
        fail(nullptr, error);
        return false;
    }
    // Each statement's answer, then the end of the statement's results, then the sync.
    for (const std::size_t i : sent) {
        Result result(PQgetResult(m_link));
        if (!result) { // the connection broke
            if (ok)
                fail(nullptr, error);
            return false;
        }
        if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
            (*found)[i] = std::atoi(PQcmdTuples(result.get())) > 0;
        } else {
            if (ok) // the first failure is the cause; the statements after it were skipped
                fail(result.get(), error);
            ok = false;
        }
        // Drains the rest of this statement's results up to the null that ends them. Every result
        // is read, even after a failure, so that the sync can be reached.
        while (Result rest {PQgetResult(m_link)}) {
        }
    }
    Result sync(PQgetResult(m_link));
    // PQexitPipelineMode refuses while results remain, so it comes only after the sync result has
    // been read.
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(m_link)) {
        if (ok)
            fail(sync.get(), error);
        return false;
    }
    return ok;
}

bool ServerStore::addRecord(std::int64_t number, const FieldValues &values, QString *error)
{
    QString columns = fieldName(0);
    QString placeholders = QStringLiteral("$1");
    // E.g. values {3:"a", 7:"b"} give columns f0, f3, f7 with placeholders $1, $2, $3; fields not
    // named get the column default.
    std::vector<QByteArray> parameters {QByteArray::number(static_cast<qlonglong>(number))};
    for (const auto &[field, text] : values) {
        parameters.push_back(text.toUtf8());
        columns += QStringLiteral(", ") + fieldName(field);
        placeholders += QStringLiteral(", $%1").arg(parameters.size());
    }
    return run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table(), columns, placeholders), parameters, error) != nullptr;
}

bool ServerStore::begin(QString *error)
{
    // Set only when BEGIN succeeded, so rollback and the destructor never send ROLLBACK outside a
    // transaction.
    m_inTransaction = run(QStringLiteral("BEGIN"), {}, error) != nullptr;
    return m_inTransaction;
}

bool ServerStore::keepOthersFromWriting(QString *error)
{
    // Readers go on; other writers wait for this transaction's end.
    return run(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table()), {}, error) != nullptr;
}

bool ServerStore::commit(QString *error)
{
    const bool committed = run(QStringLiteral("COMMIT"), {}, error) != nullptr;
    // Cleared even when COMMIT fails, so no ROLLBACK follows it.
    m_inTransaction = false;
    return committed;
}

void ServerStore::rollback()
{
    // Errors are ignored here; the flag is cleared whatever the server answers.
    if (m_inTransaction)
        run(QStringLiteral("ROLLBACK"), {}, nullptr);
    m_inTransaction = false;
}

bool ServerStore::isWritable(QString *cause) const
{
    QString error;
    // A failed query passes its own error text on as the cause; 'f' means the user may read but
    // not update.
    Result may = run(QStringLiteral("SELECT has_table_privilege(current_user, $1, 'UPDATE')"), {table().toUtf8()}, &error);
    if (may && PQgetvalue(may.get(), 0, 0)[0] == 't')
        return true;
    if (cause)
        *cause = may ? QStringLiteral("the server lets this user read the table but not change it") : error;
    return false;
}

} // namespace lng
