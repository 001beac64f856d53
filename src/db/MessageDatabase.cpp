/*
 * Runs every database operation through one MessageStore. A server backend is chosen when the path
 * names a server, and otherwise a SQLite file is used. Before an open, or after a failed one, the
 * store is a ClosedStore that fails every call with the same cause. readRecords turns each raw
 * record into UTF-8 decoded texts kept in flat arrays, plus an order sorted by message number.
 * countTranslated walks the same records without keeping them. Ledger writes rely on an order of
 * calls: the caller begins a transaction, beginChangeSet opens a set whose id is kept, and commit
 * closes that set before committing.
 */
#include "MessageDatabase.h"

#include "ServerAddress.h"
#include "ServerBackend.h"
#include "SqliteStore.h"
#include "core/TextRules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <unordered_set>

namespace lng {

namespace {

// What a database is before it opens, and after a failed open: every operation fails.
class ClosedStore final : public MessageStore {
public:
    // Every reading and writing call fails through fail(), leaving its outputs untouched and
    // setting the error when one is asked for.
    bool forEachRawRecord(const std::vector<int> &, const std::function<void(const StoredNumber &, const RawField *)> &,
                          QString *error, EmptyTable, const RecordVersions::Set *) const override { return fail(error); }
    bool versionsTable(QByteArray *, QString *error) const override { return fail(error); }
    bool readRecord(std::int64_t, const std::vector<int> &, std::vector<std::optional<QString>> *, bool *,
                    QString *error) override { return fail(error); }
    bool replaceNullByEmpty(int, QString *error) override { return fail(error); }
    bool updateRecord(std::int64_t, const FieldValues &, QString *error, bool *) override { return fail(error); }
    bool updateRecords(const std::vector<RecordUpdate> &, std::vector<bool> *, QString *error) override { return fail(error); }
    bool batchesUpdates() const override { return false; }
    bool addRecord(std::int64_t, const FieldValues &, QString *error) override { return fail(error); }
    bool othersWriteMeanwhile() const override { return false; }
    bool begin(QString *error) override { return fail(error); }
    bool keepOthersFromWriting(QString *error) override { return fail(error); }
    bool commit(QString *error) override { return fail(error); }
    void rollback() override {}
    bool inTransaction() const override { return false; }
    QString lastError() const override { return cause(); }
    // Reporting that the last error stops writing keeps any caller from trying further writes on a
    // closed database.
    bool lastErrorStopsWriting() const override { return true; }
    bool readIgnoredFindings(std::vector<IgnoredFinding> *, QString *error) const override { return fail(error); }
    bool addIgnoredFinding(const IgnoredFinding &, QString *error) override { return fail(error); }
    // The field names come from the standard names, so headers can be named before anything is
    // open.
    QString fieldName(int ordinal) const override { return QLatin1String(MessageDatabase::standardFieldName(ordinal)); }
    // Here the cause pointer receives the same "not open" text that errors get.
    bool isWritable(QString *cause) const override { return fail(cause); }
    bool ensureLedger(QString *error) override { return fail(error); }
    bool openChangeSet(const ChangeSet &, std::int64_t *, QString *error) override { return fail(error); }
    bool closeChangeSet(QString *error) override { return fail(error); }
    bool forEachLedgerRow(const LedgerQuery &, const std::function<void(const LedgerRow &)> &, QString *error) const override
    {
        return fail(error);
    }
    bool addLedgerChanges(const std::vector<LedgerChange> &, QString *error) override { return fail(error); }
    bool addToChangeSet(const std::vector<LedgerChange> &, QString *error) override { return fail(error); }
    bool readWordList(const std::function<void(int, const QString &)> &, QString *error) const override { return fail(error); }
    bool addToWordList(int, const QStringList &, const QString &, QString *error) override { return fail(error); }
    bool readGlossary(std::vector<GlossaryEntry> *, QString *error) const override { return fail(error); }
    bool writeGlossary(std::vector<GlossaryEntry> *, const QString &, QString *error) override { return fail(error); }
    bool deleteFromGlossary(const std::vector<std::int64_t> &, QString *error) override { return fail(error); }
    bool ensureBases(const QString &, bool *, QString *error) override { return fail(error); }
    bool forEachBasis(const std::vector<int> &, const std::vector<std::int64_t> &, const std::function<void(const TranslationBasis &)> &, bool *,
                      QString *error) const override
    {
        return fail(error);
    }
    bool writeBases(const std::vector<TranslationBasis> &, QString *error) override { return fail(error); }

private:
    static QString cause() { return QStringLiteral("the database is not open"); }
    // Every failing override returns through this. A null error pointer is allowed and simply gets
    // nothing.
    static bool fail(QString *error)
    {
        if (error)
            *error = cause();
        return false;
    }
};
} // namespace

MessageDatabase::MessageDatabase() : m_store(std::make_unique<ClosedStore>()) {}
MessageDatabase::~MessageDatabase() = default;

bool MessageDatabase::open(const QString &path, Access access, QString *error)
{
    // The old store is dropped first, so a failed open leaves the database closed rather than
    // still on the previous file. m_path is recorded even when the open fails.
    m_store = std::make_unique<ClosedStore>();
    m_path = path;
    if (const std::optional<QString> server = serverNamedBy(path)) {
        QString cause;
        const ServerBackend *backend = serverBackend(&cause);
        std::unique_ptr<MessageStore> store = backend ? backend->open(*server, m_askPassword, &cause) : nullptr;
        if (!store) {
            // Through a pointer file the caller names the file; the cause names the server.
            if (error)
                *error = *server == path || !backend ? cause : shownServer(*server) + QStringLiteral(": ") + cause;
            return false;
        }
        m_store = std::move(store);
        return true;
    }
    auto file = std::make_unique<SqliteStore>();
    // Only the SQLite branch honours Access. The server branch opens through the backend without
    // it.
    if (!file->open(path, access == Access::ReadOnly ? SqliteStore::Access::ReadOnly : SqliteStore::Access::ReadWrite, error))
        return false;
    m_store = std::move(file);
    return true;
}

bool MessageDatabase::create(const QString &path, QString *error)
{
    // A connection string goes to the server backend only when no file of that name exists. An
    // existing file is created as SQLite.
    if (isConnectionString(path) && !QFileInfo::exists(path)) {
        const ServerBackend *backend = serverBackend(error);
        return backend && backend->create(path, error);
    }
    return SqliteStore::create(path, error);
}

bool MessageDatabase::prepareLedger(QString *error)
{
    if (!m_store->begin(error))
        return false;
    // The ledger tables are ensured inside their own transaction. A failure rolls back, so a
    // half-created ledger is never committed.
    if (!m_store->ensureLedger(error)) {
        m_store->rollback();
        return false;
    }
    return m_store->commit(error);
}

bool MessageDatabase::beginChangeSet(const ChangeSet &set, QString *error)
{
    // This starts no transaction of its own, so it must follow a begin. openChangeSet stores the
    // new set's id in m_changeSet for commit to close.
    return m_store->ensureLedger(error) && m_store->openChangeSet(set, &m_changeSet, error);
}

bool MessageDatabase::readLedger(const LedgerQuery &query, std::vector<LedgerChange> *changes, QString *error) const
{
    // The list is cleared first, so it holds only this query's rows, in the store's order (newest
    // first).
    changes->clear();
    const auto text = [](const RawField &field) { return QString::fromUtf8(field.data, field.size); };
    // A null text becomes nullopt, which keeps "no text" apart from an empty text.
    const auto optional = [&](const RawField &field) { return field.isNull ? std::nullopt : std::optional<QString>(text(field)); };
    return m_store->forEachLedgerRow(
        query,
        [&](const LedgerRow &row) {
            LedgerChange change;
            change.id = row.id;
            change.set = row.set;
            change.number = row.number;
            change.field = row.field;
            change.before = optional(row.before);
            change.after = optional(row.after);
            change.time = row.time;
            change.author = text(row.author);
            change.role = text(row.role);
            // A change with set 0 belongs to no set, so its via text is ignored and it counts as
            // Other.
            change.via = row.set ? viaOf(text(row.via)) : ChangeVia::Other;
            changes->push_back(std::move(change));
        },
        error);
}

bool MessageDatabase::commit(QString *error)
{
    if (m_changeSet != 0) {
        // If closing the set fails, nothing is committed and m_changeSet keeps its id, so the
        // transaction is still open for the caller to roll back.
        if (!m_store->closeChangeSet(error))
            return false;
        // Resetting the id keeps a later commit from closing the same set again.
        m_changeSet = 0;
    }
    return m_store->commit(error);
}

QString MessageDatabase::Records::shownNumber(int record) const
{
    // m_order maps a sorted position to its read position, which is the key of m_shownNumbers.
    // Numbers without a stored text are printed with 17 significant digits, so 101 shows as "101".
    const auto shown = m_shownNumbers.find(m_order[record]);
    return shown != m_shownNumbers.end() ? shown->second : QString::number(number(record), 'g', 17);
}

bool MessageDatabase::readRecords(const std::vector<int> &fields, Records *records, QString *error,
                                  RecordVersions *versions) const
{
    if (versions) {
        *versions = {};
        // The versions table is read before any record, and a failure stops the read with nothing
        // loaded.
        if (!versionsTable(&versions->table, error))
            return false;
    }
    *records = Records();
    records->m_width = static_cast<int>(fields.size());
    // The space reserved covers the 9999 table rows, so a typical database fills without
    // reallocating.
    records->m_numbers.reserve(10000);
    records->m_fields.reserve(10000 * fields.size());
    const bool ok = forEachRawRecord(
        fields,
        [&](const StoredNumber &number, const RawField *raw) {
            // A number that is not whole, or not stored as an integer, keeps its stored text for
            // display, for example 101.5 or a text "101". The key is the read position, which is
            // the current size before the push.
            if (!wholeNumber(number.value) || number.kind != StoredNumber::Kind::Integer)
                records->m_shownNumbers.emplace(static_cast<int>(records->m_numbers.size()), number.shown());
            records->m_numbers.push_back(number.value);
            if (versions && number.version)
                versions->seen.insert(number.version);
            // Fields are kept flat, record after record: field i of the k-th record read sits at k
            // * width + i.
            for (std::size_t i = 0; i < fields.size(); ++i) {
                records->m_fields.push_back(raw[i].isNull ? std::nullopt
                                                          : std::optional<QString>(QString::fromUtf8(raw[i].data, raw[i].size)));
            }
        },
        error);
    if (!ok)
        return false;
    std::vector<int> &order = records->m_order;
    order.resize(records->m_numbers.size());
    std::iota(order.begin(), order.end(), 0);
    const std::vector<double> &numbers = records->m_numbers;
    // NaN, for what is no number at all, sorts last.
    const auto less = [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; };
    // Sorting is skipped when the numbers already come in order. stable_sort keeps records with
    // equal numbers in read order.
    if (!std::is_sorted(numbers.begin(), numbers.end(), less))
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(numbers[a], numbers[b]); });
    return true;
}

bool MessageDatabase::countTranslated(const std::vector<int> &fields, int *messages, std::vector<int> *translated,
                                      QString *error, CountNotes *notes) const
{
    *messages = 0;
    translated->assign(fields.size(), 0);
    std::unordered_set<std::int64_t> seen;
    std::set<std::int64_t> twice;
    CountNotes found;
    // An empty table has nothing translated, which is no failure here.
    const bool read = forEachRawRecord(
        fields,
        [&](const StoredNumber &stored, const RawField *raw) {
            const std::optional<std::int64_t> number = wholeNumber(stored.value);
            // A number that is not whole, or is zero or negative, is noted by its stored text and
            // counted nowhere.
            if (!number || *number <= 0) {
                found.odd << stored.shown();
                return;
            }
            // The first record of a number is counted; any later record with the same number is
            // only noted in twice.
            if (!seen.insert(*number).second) {
                twice.insert(*number);
                return;
            }
            ++*messages;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const RawField &field = raw[i];
                // A null field and a blank one both count as untranslated. The bytes are tested
                // without decoding when they are plain ASCII.
                if (!field.isNull && !isUntranslatedUtf8(field.data, field.size))
                    ++(*translated)[i];
            }
        },
        error, EmptyTable::IsFine);
    // std::set gives heldTwice in ascending order. The notes are written whenever they are asked
    // for, even when the read failed.
    found.heldTwice.assign(twice.begin(), twice.end());
    if (notes)
        *notes = std::move(found);
    return read;
}

MessageNumbers messageNumbers(const MessageDatabase::Records &records)
{
    MessageNumbers numbers;
    std::set<std::int64_t> twice;
    for (int r = 0; r < records.size(); ++r) {
        const std::optional<std::int64_t> number = wholeNumber(records.number(r));
        if (!number || *number <= 0) {
            numbers.odd << records.shownNumber(r);
            continue;
        }
        // A number seen again is marked, and the first record's entry stays in the index until the
        // loop below removes it.
        if (!numbers.index.emplace(*number, r).second)
            twice.insert(*number);
    }
    // Duplicated numbers leave the index entirely, so neither record is used. With numbers 101,
    // 101 and 102, the index keeps only 102, and heldTwice is {101}.
    for (std::int64_t number : twice)
        numbers.index.erase(number);
    numbers.heldTwice.assign(twice.begin(), twice.end());
    return numbers;
}

} // namespace lng
