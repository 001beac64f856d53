#pragma once

#include "db/MessageStore.h"

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <memory>

struct pg_conn;
struct pg_result;

namespace lng {

// A connection failure as it may be shown: no password, typed or in the connection string,
// and nothing quoted from a string libpq cannot read (it may hold a password anywhere).
QString withoutSecrets(const QString &message, const QString &connection, const QString &typedPassword = {});

// The server as it may be shown: host, port and database, never a password.
QString describeServer(const QString &connection);

// The message table on a PostgreSQL server, through libpq: the same logical schema (table
// Languages, the number and 19 text fields by ordinal, index MainIndex), the same operations.
// Others write the table meanwhile: records carry versions (xmin), and every failure ends the
// transaction it happened in.
class ServerStore final : public MessageStore {
public:
    // libpq's own wait for a server that does not answer, unless the connection string sets one.
    static constexpr int ConnectSeconds = 5;

    ServerStore();
    ~ServerStore();
    ServerStore(const ServerStore &) = delete;
    ServerStore &operator=(const ServerStore &) = delete;

    // Asks for the password when the server wants one that libpq's own sources (~/.pgpass,
    // the service file, PGPASSWORD) do not give; empty when the user gives none.
    using PasswordPrompt = std::function<QString(const QString &server)>;

    bool open(const QString &connection, QString *error, const PasswordPrompt &askPassword = {});
    static bool create(const QString &connection, QString *error);

    bool forEachRawRecord(const std::vector<int> &fields, const std::function<void(const StoredNumber &, const RawField *)> &visit,
                          QString *error, EmptyTable emptyTable, const RecordVersions::Set *writtenSince) const override;
    bool versionsTable(QByteArray *table, QString *error) const override;
    bool readRecord(std::int64_t number, const std::vector<int> &fields, std::vector<std::optional<QString>> *values,
                    bool *found, QString *error) override;
    bool replaceNullByEmpty(int field, QString *error) override;
    bool updateRecord(std::int64_t number, const FieldValues &values, QString *error, bool *found) override;
    bool updateRecords(const std::vector<RecordUpdate> &updates, std::vector<bool> *found, QString *error) override;
    bool batchesUpdates() const override { return true; }
    bool addRecord(std::int64_t number, const FieldValues &values, QString *error) override;
    bool othersWriteMeanwhile() const override { return true; }
    bool readIgnoredFindings(std::vector<IgnoredFinding> *findings, QString *error) const override;
    bool addIgnoredFinding(const IgnoredFinding &finding, QString *error) override;
    bool begin(QString *error) override;
    bool keepOthersFromWriting(QString *error) override;
    bool commit(QString *error) override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    bool isWritable(QString *cause) const override;
    QString lastError() const override { return m_lastError; }
    bool lastErrorStopsWriting() const override { return true; }
    QString fieldName(int ordinal) const override;
    bool ensureLedger(QString *error) override;
    bool openChangeSet(const ChangeSet &set, std::int64_t *id, QString *error) override;
    bool closeChangeSet(QString *error) override;
    bool forEachLedgerRow(const LedgerQuery &query, const std::function<void(const LedgerRow &)> &visit, QString *error) const override;
    bool addLedgerChanges(const std::vector<LedgerChange> &changes, QString *error) override;
    bool addToChangeSet(const std::vector<LedgerChange> &changes, QString *error) override;
    bool readWordList(const std::function<void(int field, const QString &word)> &visit, QString *error) const override;
    bool addToWordList(int field, const QStringList &words, const QString &author, QString *error) override;
    bool readGlossary(std::vector<GlossaryEntry> *entries, QString *error) const override;
    bool writeGlossary(std::vector<GlossaryEntry> *entries, const QString &author, QString *error) override;
    bool deleteFromGlossary(const std::vector<std::int64_t> &ids, QString *error) override;
    bool ensureBases(const QString &author, bool *made, QString *error) override;
    bool forEachBasis(const std::vector<int> &fields, const std::vector<std::int64_t> &numbers,
                      const std::function<void(const TranslationBasis &)> &visit,
                      bool *kept, QString *error) const override;
    bool writeBases(const std::vector<TranslationBasis> &bases, QString *error) override;

private:
    struct ResultDeleter {
        void operator()(pg_result *result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;

    bool makeGlossaryTables(QString *error);
    // Runs a statement; answers its result, or null with the server's cause in `error`.
    Result run(const QString &sql, const std::vector<QByteArray> &parameters, QString *error) const;
    QString cause() const;
    // The fields of a table beside Languages; none when there is no such table.
    bool sideTableFields(const QString &table, QStringList *fields, QString *error) const;
    bool checkLayout(QString *error);
    // Records a failure: the result's message, else the connection's.
    void fail(const pg_result *result, QString *error) const;
    // The name of the connection's update statement for these fields, prepared when new; empty
    // on failure.
    QByteArray preparedUpdate(const FieldValues &values, QString *error);
    // Sends updates[first..] named by `names` (empty: nothing to write) in one pipeline.
    bool updatePipelined(const std::vector<RecordUpdate> &updates, std::size_t first,
                         const std::vector<QByteArray> &names, std::vector<bool> *found, QString *error);

    QString m_typedPassword; // the password the user typed for this connection, if any
    QString m_connection;
    pg_conn *m_link = nullptr;
    bool m_inTransaction = false;
    mutable QString m_lastError;
    std::set<QByteArray> m_prepared; // statements the connection holds
    bool m_preparedKnown = false;
};

} // namespace lng
