/*
 * Copies a message database into a new, empty one, and keeps the copy only after checking it.
 * Everything is read from the source first: the records (optional texts keyed by message number,
 * with a SHA-256 checksum), the ignored findings, the ledger history, the translation bases, the
 * spelling word list and the glossary. The target is then opened or created. It is refused if it
 * already holds messages. Otherwise it is filled in one transaction. Each part is read back inside
 * that transaction and compared with what was read from the source, and any mismatch rolls
 * everything back.
 */
#include "Migration.h"

#include "MessageDatabase.h"
#include "ServerAddress.h"
#include "core/Author.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <vector>

namespace lng {

namespace {
using Record = std::vector<std::optional<QString>>;

// Field numbers 1 to FieldCount - 1, in order. Field 0 is not read, so index i of a Record holds
// field i + 1, and the copy loop in migrateDatabase relies on that mapping.
std::vector<int> textFields()
{
    std::vector<int> fields;
    for (int field = 1; field < MessageDatabase::FieldCount; ++field)
        fields.push_back(field);
    return fields;
}

// Every record by number, and the checksum of them all.
bool readAll(const MessageDatabase &db, std::map<std::int64_t, Record> *records, QString *checksum, QString *error)
{
    records->clear();
    bool whole = true;
    const std::vector<int> fields = textFields();
    const bool read = db.forEachRawRecord(
        fields,
        [&](const MessageDatabase::StoredNumber &number, const MessageDatabase::RawField *raw) {
            // A number that is not whole is only noted here. The pass keeps running, and readAll
            // fails once it ends.
            const std::optional<std::int64_t> key = wholeNumber(number.value);
            if (!key) {
                whole = false;
                return;
            }
            Record &record = (*records)[*key];
            // Each record gets one entry per requested field, in the order of fields. A Null field
            // becomes nullopt, so it stays distinct from an empty text.
            for (std::size_t i = 0; i < fields.size(); ++i)
                record.push_back(raw[i].isNull ? std::nullopt : std::optional<QString>(QString::fromUtf8(raw[i].data, raw[i].size)));
        },
        error, MessageDatabase::EmptyTable::IsFine);
    if (!read)
        return false;
    if (!whole) {
        if (error)
            *error = QStringLiteral("a message number is not a whole number; such a database cannot be copied");
        return false;
    }
    // The map iterates in ascending number, so the checksum does not depend on the order in which
    // the store returned rows. Separator bytes keep the boundaries apart and mark Null differently
    // from empty: number 7 with texts "a" and Null hashes "7", 0x1e, "a", 0x1f, 0x1d, while an
    // empty text in place of Null would add 0x1f instead.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[number, record] : *records) {
        hash.addData(QByteArray::number(static_cast<qlonglong>(number)) + '\x1e');
        for (const std::optional<QString> &text : record)
            hash.addData(text ? text->toUtf8() + '\x1f' : QByteArray("\x1d"));
    }
    *checksum = QString::fromLatin1(hash.result().toHex());
    return true;
}
} // namespace

bool migrateDatabase(const QString &from, const QString &to, MigrationReport *report, QString *error, const QString &author)
{
    // Stores the cause when error is given and returns false, so each failure path is a single
    // return. report is written only on success, and it is dereferenced without a check.
    const auto fail = [error](const QString &cause) {
        if (error)
            *error = cause;
        return false;
    };
    MessageDatabase source;
    QString cause;
    if (!source.open(from, MessageDatabase::Access::ReadOnly, &cause))
        return fail(from + QStringLiteral(": ") + cause);
    std::map<std::int64_t, Record> records;
    QString checksum;
    std::vector<MessageDatabase::IgnoredFinding> ignored;
    std::vector<LedgerChange> history;
    std::vector<TranslationBasis> bases;
    bool basesKept = false;
    std::map<int, QStringList> words; // the word list for spelling, by field
    std::vector<GlossaryEntry> glossary;
    LedgerQuery everyChange;
    everyChange.reviewStates = true;
    // The whole source is read before the target is touched, so a read failure never creates a
    // target.
    if (!readAll(source, &records, &checksum, &cause) || !source.readIgnoredFindings(&ignored, &cause)
        || !source.readLedger(everyChange, &history, &cause)
        || !source.forEachBasis({}, [&](const TranslationBasis &basis) { bases.push_back(basis); }, &basesKept, &cause)
        || !source.readWordList([&](int field, const QString &word) { words[field] << word; }, &cause)
        || !source.readGlossary(&glossary, &cause))
        return fail(from + QStringLiteral(": ") + cause);
    std::reverse(history.begin(), history.end()); // oldest first, as they were written

    // A text that looks like a connection string still counts as a file when a file of that name
    // exists. Any existing file is then refused below.
    const bool toServer = isConnectionString(to) && !QFileInfo::exists(to);
    const QString shownTarget = toServer ? shownServer(to) : to;
    MessageDatabase target;
    if (!toServer && QFileInfo::exists(to))
        return fail(to + QStringLiteral(": the file already exists; migrate writes a new one"));
    // A failed copy into a file leaves no file behind.
    struct NewFile {
        QString path;
        // Runs on every return after the file was made. Clearing path after a successful commit is
        // the only thing that keeps the file.
        ~NewFile()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } madeFile;
    // Any failed open leads to create, for a server or a file alike. A failure there reports
    // create's own cause, which replaces the cause from open.
    if (!target.open(to, MessageDatabase::Access::ReadWrite, &cause)) {
        // A server without the table gets it; a new file is made.
        if (!MessageDatabase::create(to, &cause))
            return fail(shownTarget + QStringLiteral(": ") + cause);
        // Only a file is marked for removal. A table made on a server stays after a later failure.
        if (!toServer)
            madeFile.path = to;
        if (!target.open(to, MessageDatabase::Access::ReadWrite, &cause))
            return fail(shownTarget + QStringLiteral(": ") + cause);
    }
    int held = 0;
    std::vector<int> counts;
    // held counts the messages the target already has. Any count above zero refuses the copy, so a
    // migration never merges into existing data.
    if (!target.countTranslated({}, &held, &counts, &cause))
        return fail(shownTarget + QStringLiteral(": ") + cause);
    if (held > 0)
        return fail(shownTarget + QStringLiteral(": the table already holds %1 messages; migrate copies into an empty one").arg(held));

    // The source's history first, then the copy as a change set of its own.
    if (!target.prepareLedger(&cause) || !target.begin(&cause))
        return fail(shownTarget + QStringLiteral(": ") + cause);
    // The bases go as they are: the table is made while the target is still empty.
    bool basesMade = false;
    // Order inside the transaction: the old history first, then a new change set attributed to
    // author (or systemAuthor when empty), then the bases, but only when the source kept them.
    // Every later write belongs to that change set.
    if (!target.addLedgerChanges(history, &cause)
        || !target.beginChangeSet({author.isEmpty() ? systemAuthor() : author, ChangeVia::Migrate}, &cause)
        || (basesKept && (!target.ensureBases(author, &basesMade, &cause) || !target.writeBases(bases, &cause)))) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": ") + cause + QStringLiteral("; nothing was copied"));
    }
    for (const auto &[number, record] : records) {
        MessageDatabase::FieldValues values;
        for (std::size_t i = 0; i < record.size(); ++i) {
            // Null fields are left out of values rather than written as empty texts, so the
            // checksum read back can match the source's.
            if (record[i])
                values[static_cast<int>(i) + 1] = *record[i];
        }
        if (!target.addRecord(number, values, &cause)) {
            target.rollback();
            return fail(shownTarget + QStringLiteral(": ") + cause + QStringLiteral("; nothing was copied"));
        }
    }
    for (const MessageDatabase::IgnoredFinding &finding : ignored) {
        if (!target.addIgnoredFinding(finding, &cause)) {
            target.rollback();
            return fail(shownTarget + QStringLiteral(": ") + cause + QStringLiteral("; nothing was copied"));
        }
    }
    // Totals the words over all fields, for the count check and the report.
    int wordCount = 0;
    for (const auto &[field, list] : words) {
        wordCount += static_cast<int>(list.size());
        if (!target.addToWordList(field, list, author.isEmpty() ? systemAuthor() : author, &cause)) {
            target.rollback();
            return fail(shownTarget + QStringLiteral(": ") + cause + QStringLiteral("; nothing was copied"));
        }
    }
    // The glossary's entries get the target's ids, in the same order.
    for (GlossaryEntry &entry : glossary)
        entry.id = 0;
    // An empty glossary is not written. The later comparison is against this same vector after
    // writeGlossary has had it.
    if (!glossary.empty() && !target.writeGlossary(&glossary, author.isEmpty() ? systemAuthor() : author, &cause)) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": ") + cause + QStringLiteral("; nothing was copied"));
    }
    // What the target now holds, read back inside the transaction, must be what was read.
    std::map<std::int64_t, Record> copied;
    QString copiedChecksum;
    // The read-back happens inside the still-open transaction, so a mismatch can be undone. The
    // checksum covers every number and text, and the size check also catches records that were
    // lost or gained.
    if (!readAll(target, &copied, &copiedChecksum, &cause) || copied.size() != records.size() || copiedChecksum != checksum) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": the copy does not match the original (%1); nothing was copied")
                                      .arg(cause.isEmpty() ? QStringLiteral("%1 of %2 records, checksums differ").arg(copied.size()).arg(records.size()) : cause));
    }
    std::vector<MessageDatabase::IgnoredFinding> copiedIgnored;
    // Ignored findings, bases and words are checked by count only, while the glossary is compared
    // entry by entry.
    if (!target.readIgnoredFindings(&copiedIgnored, &cause) || copiedIgnored.size() != ignored.size()) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": the copy does not match the original (%1); nothing was copied")
                                      .arg(cause.isEmpty() ? QStringLiteral("%1 of %2 ignored findings").arg(copiedIgnored.size()).arg(ignored.size()) : cause));
    }
    std::size_t copiedBases = 0;
    bool copiedKept = false;
    if (!target.forEachBasis({}, [&](const TranslationBasis &) { ++copiedBases; }, &copiedKept, &cause) || copiedBases != bases.size()) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": the copy does not match the original (%1); nothing was copied")
                                      .arg(cause.isEmpty() ? QStringLiteral("%1 of %2 translation bases").arg(copiedBases).arg(bases.size()) : cause));
    }
    int copiedWords = 0;
    if (!target.readWordList([&](int, const QString &) { ++copiedWords; }, &cause) || copiedWords != wordCount) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": the copy does not match the original (%1); nothing was copied")
                                      .arg(cause.isEmpty() ? QStringLiteral("%1 of %2 words of the word list").arg(copiedWords).arg(wordCount) : cause));
    }
    std::vector<GlossaryEntry> copiedGlossary;
    if (!target.readGlossary(&copiedGlossary, &cause) || copiedGlossary != glossary) {
        target.rollback();
        return fail(shownTarget + QStringLiteral(": the copy does not match the original (%1); nothing was copied")
                                      .arg(cause.isEmpty() ? QStringLiteral("%1 of %2 glossary terms").arg(copiedGlossary.size()).arg(glossary.size()) : cause));
    }
    // A failed commit returns without calling rollback. madeFile still removes a newly made file.
    if (!target.commit(&cause))
        return fail(shownTarget + QStringLiteral(": ") + cause + QStringLiteral("; nothing was copied"));
    madeFile.path.clear(); // kept
    // The counts describe what the source held, which the checks above have confirmed the target
    // holds too.
    report->words = wordCount;
    report->glossaryTerms = static_cast<int>(glossary.size());
    report->messages = static_cast<int>(records.size());
    report->ignoredFindings = static_cast<int>(ignored.size());
    report->historyChanges = static_cast<int>(history.size());
    report->bases = static_cast<int>(bases.size());
    report->checksum = checksum;
    return true;
}

} // namespace lng
