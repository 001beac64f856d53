/*
 * Turns the table review's pending bases and kept messages into recovery-journal records, and puts
 * them back from those records. recordsOf writes a pending record for a message (field FieldBase
 * plus the edited field) only when a basis is pending, and always writes a KeptField record whose
 * base is set only when the message is kept. restore sorts records by field into maps, so the last
 * record of each message wins, and hands back the records of other languages without touching
 * them.
 */
#include "JournaledReview.h"

#include "TableReview.h"

#include <QDateTime>

#include <map>

namespace lng::journaledReview {

namespace {
// "reviewed\n=Open the file": the mark's name, then "=" and the basis, or "-" for Null.
QString encode(const PendingBasis &pending)
{
    // A Null basis becomes a lone "-" after the newline, and a text basis gets "=" in front of it,
    // so an empty basis ("=") stays distinct from Null.
    return markName(pending.mark) + QLatin1Char('\n') + (pending.basis ? QLatin1Char('=') + *pending.basis : QStringLiteral("-"));
}

std::optional<PendingBasis> decode(const JournalRecord &record)
{
    const qsizetype newline = record.text.indexOf(QLatin1Char('\n'));
    // A record with no base, no newline, or nothing after the newline does not have encode's form;
    // it decodes to nullopt, which restore skips.
    if (!record.base || newline < 0 || newline + 1 >= record.text.size())
        return std::nullopt;
    PendingBasis pending;
    pending.text = *record.base;
    pending.mark = markOf(record.text.left(newline));
    const QString basis = record.text.mid(newline + 1);
    // Anything after the newline other than a leading "=" leaves the basis nullopt, so "-" decodes
    // to Null.
    if (basis.startsWith(QLatin1Char('=')))
        pending.basis = basis.mid(1);
    return pending;
}
} // namespace

bool isReview(const JournalRecord &record)
{
    return record.field >= FieldBase;
}

std::vector<JournalRecord> recordsOf(const TableReview &review, int editedField, std::int64_t number)
{
    std::vector<JournalRecord> records;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (const auto pending = review.pending().find(number); pending != review.pending().end())
        records.push_back({number, FieldBase + editedField, now, pending->second.text, encode(pending->second)});
    const auto kept = review.keptMessages().find(number);
    // The KeptField record is written even when the message is not kept; its Null base makes
    // restore pass nullopt for that message.
    records.push_back({number, KeptField, now, kept != review.keptMessages().end() ? std::optional<QString>(QStringLiteral("kept")) : std::nullopt,
                       kept != review.keptMessages().end() ? kept->second : QString()});
    return records;
}

std::vector<JournalRecord> restore(TableReview &review, int editedField, const std::vector<JournalRecord> &records)
{
    std::vector<JournalRecord> others;
    std::map<std::int64_t, std::optional<PendingBasis>> pending;
    std::map<std::int64_t, std::optional<QString>> kept;
    for (const JournalRecord &record : records) {
        // Later records overwrite earlier ones in these maps, so only the last record of each
        // message and kind counts.
        if (record.field == KeptField)
            kept[record.number] = record.base ? std::optional<QString>(record.text) : std::nullopt;
        else if (record.field == FieldBase + editedField)
            pending[record.number] = decode(record);
        else
            others.push_back(record);
    }
    for (const auto &[number, value] : pending) {
        // A pending record that did not decode is dropped here; it is not handed back with the
        // other languages' records.
        if (value)
            review.restorePending(number, *value);
    }
    for (const auto &[number, english] : kept)
        review.restoreKept(number, english);
    return others;
}

} // namespace lng::journaledReview
