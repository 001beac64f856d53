#pragma once

#include "MessageStore.h"
#include "Sqlite.h"

#include <QString>
#include <QStringList>

#include <map>

namespace lng {

// The message table in a database file, through SQLite. Numbers may be stored as integers,
// reals or texts by other programs; a record is found by its number as it is stored.
class SqliteStore final : public MessageStore {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens an existing file and checks that the table, its fields and its index are there.
    bool open(const QString &path, Access access, QString *error);
    // Creates a new file with the schema; refuses an existing one.
    static bool create(const QString &path, QString *error);

    bool forEachRawRecord(const std::vector<int> &fields, const std::function<void(const StoredNumber &, const RawField *)> &visit,
                          QString *error, EmptyTable emptyTable, const RecordVersions::Set *writtenSince) const override;
    bool versionsTable(QByteArray *table, QString *error) const override;
    bool readRecord(std::int64_t number, const std::vector<int> &fields, std::vector<std::optional<QString>> *values,
                    bool *found, QString *error) override;
    bool replaceNullByEmpty(int field, QString *error) override;
    bool updateRecord(std::int64_t number, const FieldValues &values, QString *error, bool *found) override;
    bool updateRecords(const std::vector<RecordUpdate> &updates, std::vector<bool> *found, QString *error) override;
    bool batchesUpdates() const override { return false; }
    bool addRecord(std::int64_t number, const FieldValues &values, QString *error) override;
    // A save holds the file's write lock from its first write: nobody writes meanwhile.
    bool othersWriteMeanwhile() const override { return false; }
    bool begin(QString *error) override;
    bool keepOthersFromWriting(QString *error) override;
    bool commit(QString *error) override;
    void rollback() override;
    bool inTransaction() const override { return m_connection.inTransaction(); }
    QString lastError() const override { return m_connection.lastError(); }
    bool lastErrorStopsWriting() const override { return m_connection.lastErrorStopsWriting(); }
    bool readIgnoredFindings(std::vector<IgnoredFinding> *findings, QString *error) const override;
    bool addIgnoredFinding(const IgnoredFinding &finding, QString *error) override;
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
    QString fieldName(int ordinal) const override;
    // False for a read-only file or folder, or a file opened read-only.
    bool isWritable(QString *cause) const override;

private:
    // The fields of a table beside Languages; none when there is no such table.
    bool sideTableFields(const QString &table, QStringList *fields, QString *error) const;
    sqlite::Statement &updateStatement(const FieldValues &values, QString *error);
    bool readTextNumbers(QString *error);
    static StoredNumber storedNumber(const sqlite::Statement &select);
    // Binds the key a record is found by: its number, or the text it is stored as.
    void bindKey(sqlite::Statement &statement, int index, std::int64_t number) const;
    // The ledger's triggers, as created and recreated.
    QString ledgerTriggersSql() const;
    // A large change set writes its ledger rows itself: the triggers cost a save more than
    // the rows do. They are dropped inside the transaction and back before its commit, so no
    // other writer and no cut-off save ever sees the table without them.
    bool noteWriteInSet(QString *error);
    sqlite::Statement *ledgerRow(QString *error);
    bool ledgerRowsOfUpdate(std::int64_t number, const FieldValues &values, QString *error);
    bool ledgerRowsOfAdd(std::int64_t number, const FieldValues &values, QString *error);
    bool ledgerRowsOfNullsMadeEmpty(int field, QString *error);

    QString m_path;
    sqlite::Connection m_connection;
    QStringList m_fieldNames;
    std::map<std::uint32_t, sqlite::Statement> m_updates; // by the list of assigned fields
    sqlite::Statement m_insert;
    sqlite::Statement m_selectOne;
    QString m_selectOneKey;
    std::uint32_t m_insertKey = 0;
    std::map<std::int64_t, QString> m_textNumbers; // numbers stored as texts, by value
    std::int64_t m_openSet = 0;     // the change set being written, 0 for none
    int m_writesInSet = 0;
    std::int64_t m_setTime = 0;     // the time its own ledger rows carry
    bool m_ownLedgerRows = false;   // the triggers are dropped until the set closes
    std::map<int, sqlite::Statement> m_ledgerBefore; // a record's text before an update, by field
    sqlite::Statement m_ledgerRow;                   // one row of the ledger
};

} // namespace lng
