#pragma once

#include "MessageStore.h"
#include "RecordVersions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lng {


// The message database (see MessageTableLayout): in a file, or on a server the folder's file points to. What the two
// keep differently stays behind MessageStore; this class opens the right one and adds what
// every store reads alike. Every failure comes back as a readable cause; the caller names the
// database.
class MessageDatabase : public MessageTableLayout {
public:
    static inline const QString FileName = QStringLiteral("AllLanguages.Lng");

    using StoredNumber = lng::StoredNumber;
    using RawField = lng::RawField;
    using FieldValues = lng::FieldValues;
    using RecordUpdate = lng::RecordUpdate;
    using IgnoredFinding = lng::IgnoredFinding;
    using EmptyTable = lng::EmptyTable;
    enum class Access { ReadOnly, ReadWrite };

    MessageDatabase();
    ~MessageDatabase();
    MessageDatabase(const MessageDatabase &) = delete;
    MessageDatabase &operator=(const MessageDatabase &) = delete;

    // Opens an existing database and checks that table and index are there. The database is
    // the file at `path`, or the PostgreSQL server it points to (a short text file whose first
    // line is a libpq connection string), or that server when `path` is a connection string.
    bool open(const QString &path, Access access, QString *error);
    // Who is asked for a server's password when libpq finds none (the window sets it).
    void setPasswordPrompt(std::function<QString(const QString &server)> prompt) { m_askPassword = std::move(prompt); }
    // Creates a new database with the schema, in a file or on a server (a connection string);
    // refuses to touch an existing file or table.
    static bool create(const QString &path, QString *error);

    const QString &path() const { return m_path; }

    // Records as read: their message numbers and the requested fields (nullopt for Null),
    // in message-number order; numbers that are not numbers at all come last.
    class Records {
    public:
        int size() const { return static_cast<int>(m_numbers.size()); }
        double number(int record) const { return m_numbers[m_order[record]]; }
        // The record's number as stored, for messages.
        QString shownNumber(int record) const;
        const std::optional<QString> &field(int record, int i) const { return m_fields[m_order[record] * m_width + i]; }
        std::optional<QString> &field(int record, int i) { return m_fields[m_order[record] * m_width + i]; }

    private:
        friend class MessageDatabase;
        int m_width = 0;
        std::vector<double> m_numbers;
        std::vector<std::optional<QString>> m_fields;
        std::vector<int> m_order;
        std::map<int, QString> m_shownNumbers; // numbers that are not plain whole numbers
    };

    // Reads the given fields of every record. A table without any record is a failure, as is
    // a record without a message number. `versions`, when given, gets the records' versions.
    bool readRecords(const std::vector<int> &fields, Records *records, QString *error,
                     RecordVersions *versions = nullptr) const;

    // What a count of the messages found besides the counts.
    struct CountNotes {
        std::vector<std::int64_t> heldTwice; // numbers more than one record holds, counted once
        QStringList odd;                     // stored numbers that name no message, as stored
    };
    // For each field, how many messages hold a translation (see isUntranslated); `messages`
    // gets the number of messages: the records numbered with whole numbers from 1 on, each
    // number once (its first record counts).
    bool countTranslated(const std::vector<int> &fields, int *messages, std::vector<int> *translated, QString *error,
                         CountNotes *notes = nullptr) const;

    // What the store does; see MessageStore.
    bool versionsTable(QByteArray *table, QString *error) const { return m_store->versionsTable(table, error); }
    bool forEachRawRecord(const std::vector<int> &fields,
                          const std::function<void(const StoredNumber &number, const RawField *fields)> &visit,
                          QString *error, EmptyTable emptyTable = EmptyTable::Fails,
                          const RecordVersions::Set *writtenSince = nullptr) const
    {
        return m_store->forEachRawRecord(fields, visit, error, emptyTable, writtenSince);
    }
    bool readRecord(std::int64_t number, const std::vector<int> &fields, std::vector<std::optional<QString>> *values,
                    bool *found, QString *error)
    {
        return m_store->readRecord(number, fields, values, found, error);
    }
    bool replaceNullByEmpty(int field, QString *error) { return m_store->replaceNullByEmpty(field, error); }
    bool updateRecord(std::int64_t number, const FieldValues &values, QString *error, bool *found = nullptr)
    {
        return m_store->updateRecord(number, values, error, found);
    }
    bool updateRecords(const std::vector<RecordUpdate> &updates, std::vector<bool> *found, QString *error)
    {
        return m_store->updateRecords(updates, found, error);
    }
    bool batchesUpdates() const { return m_store->batchesUpdates(); }
    bool addRecord(std::int64_t number, const FieldValues &values, QString *error) { return m_store->addRecord(number, values, error); }
    bool othersWriteMeanwhile() const { return m_store->othersWriteMeanwhile(); }
    bool begin(QString *error) { return m_store->begin(error); }
    bool keepOthersFromWriting(QString *error) { return m_store->keepOthersFromWriting(error); }
    // Outside a transaction: makes the ledger when the database has none, in a short
    // transaction of its own, so that on a server the table is locked for the making only and
    // not for a whole save. beginChangeSet makes it too, should it still be missing.
    bool prepareLedger(QString *error);
    // Within a transaction: the changes that follow are recorded in the ledger as one change
    // set (the ledger is made first when the database has none). The commit closes the set.
    bool beginChangeSet(const ChangeSet &set, QString *error);
    std::int64_t changeSetId() const { return m_changeSet; }
    // The changes the query selects, newest first: as stored, one at a time, or all read.
    bool forEachLedgerRow(const LedgerQuery &query, const std::function<void(const LedgerRow &)> &visit, QString *error) const
    {
        return m_store->forEachLedgerRow(query, visit, error);
    }
    bool readLedger(const LedgerQuery &query, std::vector<LedgerChange> *changes, QString *error) const;
    bool addLedgerChanges(const std::vector<LedgerChange> &changes, QString *error) { return m_store->addLedgerChanges(changes, error); }
    // Within the change set begun: adds these changes to it (their sets, authors and times are
    // the set's).
    bool addToChangeSet(const std::vector<LedgerChange> &changes, QString *error) { return m_store->addToChangeSet(changes, error); }
    bool ensureBases(const QString &author, bool *made, QString *error) { return m_store->ensureBases(author, made, error); }
    bool forEachBasis(const std::vector<int> &fields, const std::function<void(const TranslationBasis &)> &visit, bool *kept,
                      QString *error, const std::vector<std::int64_t> &numbers = {}) const
    {
        return m_store->forEachBasis(fields, numbers, visit, kept, error);
    }
    bool writeBases(const std::vector<TranslationBasis> &bases, QString *error) { return m_store->writeBases(bases, error); }
    bool readWordList(const std::function<void(int field, const QString &word)> &visit, QString *error) const
    {
        return m_store->readWordList(visit, error);
    }
    bool addToWordList(int field, const QStringList &words, const QString &author, QString *error)
    {
        return m_store->addToWordList(field, words, author, error);
    }
    bool readGlossary(std::vector<GlossaryEntry> *entries, QString *error) const { return m_store->readGlossary(entries, error); }
    bool writeGlossary(std::vector<GlossaryEntry> *entries, const QString &author, QString *error)
    {
        return m_store->writeGlossary(entries, author, error);
    }
    bool deleteFromGlossary(const std::vector<std::int64_t> &ids, QString *error) { return m_store->deleteFromGlossary(ids, error); }
    bool commit(QString *error);
    void rollback()
    {
        m_changeSet = 0;
        m_store->rollback();
    }
    bool inTransaction() const { return m_store && m_store->inTransaction(); }
    QString lastError() const { return m_store->lastError(); }
    bool lastErrorStopsWriting() const { return m_store->lastErrorStopsWriting(); }
    bool readIgnoredFindings(std::vector<IgnoredFinding> *findings, QString *error) const
    {
        return m_store->readIgnoredFindings(findings, error);
    }
    bool addIgnoredFinding(const IgnoredFinding &finding, QString *error) { return m_store->addIgnoredFinding(finding, error); }
    QString fieldName(int ordinal) const { return m_store->fieldName(ordinal); }
    bool isWritable(QString *cause) const { return m_store->isWritable(cause); }

private:
    QString m_path;
    std::unique_ptr<MessageStore> m_store;
    std::int64_t m_changeSet = 0; // the open change set, 0 for none
    std::function<QString(const QString &)> m_askPassword;
};

// The messages among records as read: each whole number from 1 on once. A number more than
// one record holds is in `heldTwice`, and none of its records in `index`, so that nothing
// writes one of them for the other; a stored number that names no message (Null, NaN, a
// negative or fractional one) is in `odd`, as stored.
struct MessageNumbers {
    std::map<std::int64_t, int> index; // message number -> record
    std::vector<std::int64_t> heldTwice;
    QStringList odd;
};
MessageNumbers messageNumbers(const MessageDatabase::Records &records);

} // namespace lng
