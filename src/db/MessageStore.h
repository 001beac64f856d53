#pragma once

#include "RecordVersions.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lng {

// The message table's layout, the same in every store: table `Languages`, one record per
// message, fields addressed by ordinal (0 the message number, 1 comments, 2..19 one language
// each), index `MainIndex` on the message number. Other programs rely on it: it never changes,
// and what is new lives in tables beside it.
struct MessageTableLayout {
    static constexpr int FieldCount = 20;
    static inline const QString TableName = QStringLiteral("Languages");
    static inline const QString IndexName = QStringLiteral("MainIndex");
    static inline const QString IgnoredFindingsTable = QStringLiteral("IgnoredFindings");
    static inline const QString ChangesTable = QStringLiteral("Changes");
    static inline const QString ChangeSetsTable = QStringLiteral("ChangeSets");
    static inline const QString BasesTable = QStringLiteral("TranslationBases");
    static inline const QString WordListTable = QStringLiteral("WordList");
    static inline const QString GlossaryTable = QStringLiteral("Glossary");
    static inline const QString GlossaryTextsTable = QStringLiteral("GlossaryTexts");
    static constexpr int EnglishField = 2;
    // The fields that hold translations of English: they have review states.
    static constexpr int FirstTranslationField = 3;
    // The ledger keeps a change of a translation's review state (untranslated, translated,
    // needs review, reviewed) under the translation's field plus this, beside its texts.
    static constexpr int ReviewStatesFrom = 100;
    // The name a new database gives the field of this ordinal ("Number", "Comments", "English", ...).
    static const char *standardFieldName(int ordinal);
};

// A record's message number as stored. Other programs may store it as a real or as a text;
// a text that reads as a number is that number. `value` is NaN when the field holds no
// number at all (a text such as 'abc', or binary data).
class StoredNumber {
public:
    enum class Kind { Integer, Real, Text, Null, Binary };

    double value = 0;
    // The record's version where the store keeps one: it changes whenever the record is
    // written. 0 where it keeps none.
    std::uint32_t version = 0;
    Kind kind = Kind::Null;
    std::int64_t integer = 0;      // for Kind::Integer
    const char *text = nullptr;    // for Kind::Text: UTF-8, valid during the visit only
    int textSize = 0;

    // The number as stored, for messages: 101, 101.5, 1e+20, 'abc'.
    QString shown() const;
};

// A field as stored, without conversion: UTF-8 bytes, or Null.
struct RawField {
    const char *data = nullptr;
    int size = 0;
    bool isNull = true;
};

using FieldValues = std::map<int, QString>; // field ordinal -> text

struct RecordUpdate {
    std::int64_t number;
    FieldValues values;
};

// A finding the user chose to ignore: kept beside the message table, never in it.
struct IgnoredFinding {
    std::int64_t number;
    int field;
    QString check;
    QString english;
};

// How a change to the texts came: a save in the window, an import, a migration, a revert of
// earlier changes, or a program other than ours (the sqlite3 shell, psql, a script).
enum class ChangeVia { Window, Import, Migrate, Revert, Keep, Other };

// Who makes the changes of one transaction, and how.
struct ChangeSet {
    QString author;
    ChangeVia via = ChangeVia::Window;
};

// One change of one text, as the ledger keeps it.
struct LedgerChange {
    std::int64_t id = 0;  // the ledger row: later changes have greater ids
    std::int64_t set = 0; // the change set; 0 for a change another program made
    double number = 0;
    int field = 0;
    std::optional<QString> before; // nullopt for Null
    std::optional<QString> after;
    QString author; // empty for another program
    QString role;   // the server's database role that wrote it; empty in a file
    std::int64_t time = 0; // seconds since 1970, UTC
    ChangeVia via = ChangeVia::Other;
};

// One change as a store reads it, its texts as stored (UTF-8): valid during the visit only.
// A change another program made has no set, and its author and way are Null.
struct LedgerRow {
    std::int64_t id = 0;
    std::int64_t set = 0;
    double number = 0;
    int field = 0;
    RawField before;
    RawField after;
    std::int64_t time = 0;
    RawField author;
    RawField role; // the change's own, else its set's
    RawField via;
};

// Whether a change only stored an empty text where there was Null, as a save does for the
// column it writes: the ledger keeps it, but nobody changed what the text says.
inline bool onlyMadeNullEmpty(const LedgerChange &change)
{
    return !change.before && change.after && change.after->isEmpty();
}

// Which changes to read; every part left empty matches everything.
struct LedgerQuery {
    std::vector<std::int64_t> numbers;
    std::vector<int> fields;
    std::optional<std::int64_t> since; // seconds since 1970, UTC, inclusive
    std::optional<std::int64_t> until; // exclusive
    std::optional<QString> author;
    std::optional<std::int64_t> set;
    std::optional<std::int64_t> idFrom;  // the changes recorded with this id and after
    std::optional<std::int64_t> idBelow; // and before this one
    std::optional<int> limit; // at most this many, the newest
    // Also the changes of review states (fields from ReviewStatesFrom on), of the fields asked.
    bool reviewStates = false;
    // Only what a tally over many changes needs: each change's set (with its author and way),
    // message, field and texts; its id, time and role are left out (0 and Null).
    bool textsOnly = false;
};

// A mark a person set on a translation: sent back for review, or reviewed.
enum class ReviewMark { None, Review, Reviewed };

// What is kept beside a translation (one message in one field): the English it was made or
// last confirmed against (its basis), the mark, who set them and when.
struct TranslationBasis {
    std::int64_t number = 0;
    int field = 0;
    std::optional<QString> basis; // nullopt: the English was Null
    ReviewMark mark = ReviewMark::None;
    QString author;
    std::int64_t time = 0; // seconds since 1970, UTC

    bool operator==(const TranslationBasis &) const = default;
};
QString markName(ReviewMark mark); // "", "review", "reviewed"
ReviewMark markOf(const QString &name);

// A term of the product's glossary: an English term, its agreed translation per field
// (language), a note, and whether it stays as it is in every language (a product name) or its
// translations are ones that must not be used.
struct GlossaryEntry {
    std::int64_t id = 0; // 0 for an entry not stored yet
    QString term;
    std::map<int, QString> translations;
    QString note;
    bool doNotTranslate = false;
    bool forbidden = false;

    bool operator==(const GlossaryEntry &) const = default;
};

// Whether a pass over a table without any record is a failure.
enum class EmptyTable { Fails, IsFine };

// The message table and the tables beside it, as one kind of store keeps them (a database
// file, a server). Everything a command needs goes through here; what differs between the
// stores stays behind it. Every failure comes back as a readable cause; the caller names the
// database.
class MessageStore {
public:
    virtual ~MessageStore() = default;

    // Visits every record in the order the store keeps them, with the given fields as raw
    // UTF-8; the pointers live only during the call. A record without a number fails, and so
    // does an empty table unless `emptyTable` says it is fine. `writtenSince` leaves out the
    // records whose version is in it: those not written since they were seen.
    virtual bool forEachRawRecord(const std::vector<int> &fields,
                                  const std::function<void(const StoredNumber &, const RawField *)> &visit,
                                  QString *error, EmptyTable emptyTable, const RecordVersions::Set *writtenSince) const = 0;
    // Which table the record versions read now belong to (see RecordVersions); empty where
    // the store keeps no versions.
    virtual bool versionsTable(QByteArray *table, QString *error) const = 0;

    // Reads the given fields of the record numbered `number`; `found` says whether there is one.
    virtual bool readRecord(std::int64_t number, const std::vector<int> &fields, std::vector<std::optional<QString>> *values,
                            bool *found, QString *error) = 0;
    // Replaces Null in `field` by the empty text, in every record.
    virtual bool replaceNullByEmpty(int field, QString *error) = 0;
    // Assigns the given fields of the record numbered `number`; `found`, when given, says
    // whether there is such a record.
    virtual bool updateRecord(std::int64_t number, const FieldValues &values, QString *error, bool *found) = 0;
    // Many records' updates at once; `found[i]` says whether the i-th record exists. Answers
    // false at the first failure.
    virtual bool updateRecords(const std::vector<RecordUpdate> &updates, std::vector<bool> *found, QString *error) = 0;
    // Whether updateRecords saves round trips over updateRecord one by one.
    virtual bool batchesUpdates() const = 0;
    // Adds a record numbered `number` with the given fields; every other field stays Null.
    virtual bool addRecord(std::int64_t number, const FieldValues &values, QString *error) = 0;

    // Whether other programs may write the table while this one holds it open, so that a
    // save must look for what they wrote since the load.
    virtual bool othersWriteMeanwhile() const = 0;

    virtual bool begin(QString *error) = 0;
    // Within a transaction: no other program writes the table until it ends.
    virtual bool keepOthersFromWriting(QString *error) = 0;
    virtual bool commit(QString *error) = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // The last failure's cause, and whether it ends every further write of the transaction.
    virtual QString lastError() const = 0;
    virtual bool lastErrorStopsWriting() const = 0;

    // The ignored findings; a store without their table has none. The table is made when the
    // first one is kept.
    virtual bool readIgnoredFindings(std::vector<IgnoredFinding> *findings, QString *error) const = 0;
    virtual bool addIgnoredFinding(const IgnoredFinding &finding, QString *error) = 0;

    // The ledger: every change of a text of `Languages`, kept in tables beside it (Changes, one
    // row a text, and ChangeSets, one row a transaction of ours) and written by the database
    // itself (triggers), so a change by any program is recorded in the transaction that makes it.
    // Within a transaction: makes the ledger when it is missing; refuses one of a layout this
    // program does not know.
    virtual bool ensureLedger(QString *error) = 0;
    // Within a transaction, after ensureLedger: the changes that follow belong to a new change
    // set by this author and way, until closeChangeSet (before the commit).
    virtual bool openChangeSet(const ChangeSet &set, std::int64_t *id, QString *error) = 0;
    virtual bool closeChangeSet(QString *error) = 0;
    // The changes the query asks for, newest first; none when there is no ledger.
    virtual bool forEachLedgerRow(const LedgerQuery &query, const std::function<void(const LedgerRow &)> &visit, QString *error) const = 0;
    // Within a transaction, after ensureLedger: adds changes as another database's ledger kept
    // them (oldest first), each change set under a new number of this ledger.
    virtual bool addLedgerChanges(const std::vector<LedgerChange> &changes, QString *error) = 0;
    // Within an open change set: adds these changes to it, as made now (what the database
    // cannot see by itself, such as a change of a review state).
    virtual bool addToChangeSet(const std::vector<LedgerChange> &changes, QString *error) = 0;

    // The bases of the translations, in a table beside Languages. Within a transaction: makes
    // the table when it is missing, every translation that is not empty then made against the
    // English it stands beside, by `author`; answers in `made` whether it did.
    virtual bool ensureBases(const QString &author, bool *made, QString *error) = 0;
    // The bases kept for the given fields and messages (all: none given); `kept` says whether
    // there is a table of them at all.
    virtual bool forEachBasis(const std::vector<int> &fields, const std::vector<std::int64_t> &numbers,
                              const std::function<void(const TranslationBasis &)> &visit, bool *kept, QString *error) const = 0;
    // Within a transaction, after ensureBases: keeps these bases, each replacing the one of its
    // message and field.
    virtual bool writeBases(const std::vector<TranslationBasis> &bases, QString *error) = 0;

    // The words the team accepted as spelt right, per field (language); none without their
    // table. Adding, within a transaction, makes the table when it is missing; a word already
    // there stays as it was.
    virtual bool readWordList(const std::function<void(int field, const QString &word)> &visit, QString *error) const = 0;
    virtual bool addToWordList(int field, const QStringList &words, const QString &author, QString *error) = 0;

    // The glossary, in the order its entries were made; empty without its tables. Writing,
    // within a transaction, makes the tables when they are missing: an entry without an id is
    // added and gets one, an entry with one replaces what is stored under it.
    virtual bool readGlossary(std::vector<GlossaryEntry> *entries, QString *error) const = 0;
    virtual bool writeGlossary(std::vector<GlossaryEntry> *entries, const QString &author, QString *error) = 0;
    virtual bool deleteFromGlossary(const std::vector<std::int64_t> &ids, QString *error) = 0;

    // The name of a field, quoted for the store's SQL.
    virtual QString fieldName(int ordinal) const = 0;
    // Whether the store can be written; `cause` says why not.
    virtual bool isWritable(QString *cause) const = 0;
};

// How a way of changing is named in the ledger and on the command line: window, import,
// migrate, other.
QString viaName(ChangeVia via);
ChangeVia viaOf(const QString &name);

// A stored message number as a whole-number key, when it is one that a double holds exactly.
std::optional<std::int64_t> wholeNumber(double n);

} // namespace lng
