/*
 * Works out the review state of translations from the bases the database keeps, each holding the
 * English a translation was kept against and a review mark, and counts or records those states.
 * TranslationBases holds bases sorted by field, then number, so of and set find them by binary
 * search; read fills it for the given fields and, optionally, only the given messages.
 * countReviewStates and countNeedingReview compare each message's current English and translations
 * with its bases. keepTranslations writes new bases with the current English and adds a state
 * change for each translation whose state moves.
 */
#include "ReviewStates.h"

#include "core/TextRules.h"
#include "db/MessageDatabase.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace lng {

namespace {
bool byKey(const TranslationBasis &a, const TranslationBasis &b)
{
    // Orders by field first, then number; read, set and of all depend on this order.
    return a.field != b.field ? a.field < b.field : a.number < b.number;
}
} // namespace

// Translated leaves the switch and takes the final return, so every state has a name.
QString stateName(ReviewState state)
{
    switch (state) {
    case ReviewState::Untranslated:
        return QStringLiteral("untranslated");
    case ReviewState::NeedsReview:
        return QStringLiteral("needs review");
    case ReviewState::Reviewed:
        return QStringLiteral("reviewed");
    case ReviewState::Translated:
        break;
    }
    return QStringLiteral("translated");
}

ReviewState reviewStateOf(const QString &translation, const std::optional<QString> &english, const TranslationBasis *basis)
{
    if (isUntranslated(translation))
        return ReviewState::Untranslated;
    if (!basis)
        return ReviewState::Translated;
    // Needs review when marked for it or when the English changed since the basis was kept; Null
    // and empty compare equal here. E.g. basis "Open" with English now "Open file" needs review.
    if (basis->mark == ReviewMark::Review || basis->basis.value_or(QString()) != english.value_or(QString()))
        return ReviewState::NeedsReview;
    return basis->mark == ReviewMark::Reviewed ? ReviewState::Reviewed : ReviewState::Translated;
}

bool TranslationBases::read(const MessageDatabase &db, const std::vector<int> &fields, QString *error, const std::vector<std::int64_t> &numbers)
{
    // m_kept is cleared here and set by forEachBasis.
    m_bases.clear();
    // With numbers given, one basis per message and field is expected: e.g. 10 messages and 3
    // fields reserve 30.
    m_bases.reserve(numbers.empty() ? 4096 : numbers.size() * std::max<std::size_t>(fields.size(), 1));
    m_kept = false;
    // A few messages are looked up by their numbers; for many, one pass over the fields' bases,
    // keeping those of the messages asked, costs less than a lookup each.
    constexpr std::size_t kLookedUpAtMost = 500;
    // E.g. 600 messages are found by one pass over all bases filtered by a set; 20 messages are
    // looked up by their numbers.
    if (numbers.size() > kLookedUpAtMost) {
        const std::unordered_set<std::int64_t> asked(numbers.begin(), numbers.end());
        const auto keep = [&](const TranslationBasis &basis) {
            if (asked.count(basis.number))
                m_bases.push_back(basis);
        };
        if (!db.forEachBasis(fields, keep, &m_kept, error))
            return false;
    } else if (!db.forEachBasis(fields, [this](const TranslationBasis &basis) { m_bases.push_back(basis); }, &m_kept, error, numbers)) {
        return false;
    }
    // A file gives them in this order already; a server in any.
    if (!std::is_sorted(m_bases.begin(), m_bases.end(), byKey)) {
        // Keyed by field and number; when two bases share a key, emplace keeps the first.
        std::map<std::pair<int, std::int64_t>, TranslationBasis> sorted;
        for (TranslationBasis &basis : m_bases)
            sorted.emplace(std::make_pair(basis.field, basis.number), std::move(basis));
        m_bases.clear();
        for (auto &[key, basis] : sorted)
            m_bases.push_back(std::move(basis));
    }
    return true;
}

bool countReviewStates(const MessageDatabase &db, const std::vector<int> &fields, ReviewCounts *counts, QString *error)
{
    // One count per field asked; fields below the first translation field stay 0.
    counts->needsReview.assign(fields.size(), 0);
    counts->reviewed.assign(fields.size(), 0);
    std::vector<int> translations;
    for (int field : fields) {
        if (field >= MessageTableLayout::FirstTranslationField)
            translations.push_back(field);
    }
    TranslationBases bases;
    // With no translation fields asked, all counts stay 0 and the result is true; a failed read
    // gives false.
    if (translations.empty() || !bases.read(db, translations, error))
        return translations.empty();
    // While no basis has been kept, nothing can need review or be reviewed.
    if (!bases.kept())
        return true; // nothing kept yet: every translation counts as translated
    // The first value read, field 2, is taken as the English, so record field i + 1 is fields[i].
    std::vector<int> read {2};
    read.insert(read.end(), fields.begin(), fields.end());
    MessageDatabase::Records records;
    if (!db.readRecords(read, &records, error))
        return false;
    const MessageNumbers numbers = messageNumbers(records);
    for (const auto &[number, r] : numbers.index) {
        const std::optional<QString> &english = records.field(r, 0);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] < MessageTableLayout::FirstTranslationField)
                continue;
            // A missing translation reads as empty, and so counts as untranslated.
            const ReviewState state = reviewStateOf(records.field(r, static_cast<int>(i) + 1).value_or(QString()), english,
                                                    bases.of(number, fields[i]));
            // Each comparison adds 0 or 1.
            counts->needsReview[i] += state == ReviewState::NeedsReview;
            counts->reviewed[i] += state == ReviewState::Reviewed;
        }
    }
    return true;
}

namespace {
// The fields of English's translations, and the bases the database keeps for them.
std::vector<int> translationFields()
{
    std::vector<int> fields;
    for (int field = MessageTableLayout::FirstTranslationField; field < MessageTableLayout::FieldCount; ++field)
        fields.push_back(field);
    return fields;
}

// English, then each translation field.
std::vector<int> englishAndTranslations()
{
    std::vector<int> read {2};
    const std::vector<int> fields = translationFields();
    read.insert(read.end(), fields.begin(), fields.end());
    return read;
}
} // namespace

bool countNeedingReview(MessageDatabase &db, const std::vector<std::int64_t> &numbers, int *count, QString *error)
{
    *count = 0;
    if (numbers.empty())
        return true;
    const std::vector<int> fields = translationFields();
    TranslationBases bases;
    if (!bases.read(db, fields, error, numbers))
        return false;
    // No bases kept yet means no message needs review, so the count stays 0.
    if (!bases.kept())
        return true;
    const std::vector<int> read = englishAndTranslations();
    for (std::int64_t number : numbers) {
        std::vector<std::optional<QString>> values;
        bool found = false;
        // A number that is not found adds nothing.
        if (!db.readRecord(number, read, &values, &found, error))
            return false;
        for (std::size_t f = 0; found && f < fields.size(); ++f)
            *count += reviewStateOf(values[f + 1].value_or(QString()), values[0], bases.of(number, fields[f])) == ReviewState::NeedsReview;
    }
    return true;
}

LedgerChange stateChange(std::int64_t number, int field, ReviewState before, ReviewState after)
{
    LedgerChange change;
    change.number = static_cast<double>(number);
    // Review states are recorded under field numbers offset by ReviewStatesFrom, kept apart from
    // the translations' own fields.
    change.field = field + MessageTableLayout::ReviewStatesFrom;
    change.before = stateName(before);
    change.after = stateName(after);
    return change;
}

bool keepTranslations(MessageDatabase &db, const std::vector<std::int64_t> &numbers, const QString &author,
                      std::vector<int> *kept, QString *error)
{
    // -1 marks a message not found; a found one gets the count of translations kept.
    kept->assign(numbers.size(), -1);
    if (numbers.empty())
        return true;
    const std::vector<int> fields = translationFields();
    TranslationBases bases; // of the messages kept only: a save keeps few, and reads no more
    if (!bases.read(db, fields, error, numbers))
        return false;
    const std::vector<int> read = englishAndTranslations();
    // One time in seconds for every basis written by this call.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::vector<TranslationBasis> written;
    std::vector<LedgerChange> states;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        std::vector<std::optional<QString>> values;
        bool found = false;
        if (!db.readRecord(numbers[i], read, &values, &found, error))
            return false;
        if (!found)
            continue;
        (*kept)[i] = 0;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // An untranslated field gets no new basis.
            if (isUntranslated(values[f + 1].value_or(QString())))
                continue;
            const TranslationBasis *was = bases.of(numbers[i], fields[f]);
            // The new basis takes the current English and the author, and keeps the previous mark
            // (None when there was no basis).
            written.push_back({numbers[i], fields[f], values[0], was ? was->mark : ReviewMark::None, author, now});
            ++(*kept)[i];
            const QString &translation = *values[f + 1];
            // After is judged by the new basis, whose English matches, so a state of needs review
            // that came from changed English becomes translated or reviewed, unless the mark asks
            // for review.
            const ReviewState before = reviewStateOf(translation, values[0], was), after = reviewStateOf(translation, values[0], &written.back());
            if (before != after)
                states.push_back(stateChange(numbers[i], fields[f], before, after));
        }
    }
    // The bases are written first; the state changes are added only when that succeeds.
    return db.writeBases(written, error) && db.addToChangeSet(states, error);
}

void TranslationBases::set(const TranslationBasis &basis)
{
    // Keeps the vector sorted: replaces a basis with the same field and number, or inserts the new
    // one at its place.
    const auto at = std::lower_bound(m_bases.begin(), m_bases.end(), basis, byKey);
    if (at != m_bases.end() && at->field == basis.field && at->number == basis.number)
        *at = basis;
    else
        m_bases.insert(at, basis);
    // Once a basis is set, the bases count as kept, as a database read would mark them.
    m_kept = true;
}

const TranslationBasis *TranslationBases::of(std::int64_t number, int field) const
{
    TranslationBasis key;
    key.field = field;
    key.number = number;
    const auto at = std::lower_bound(m_bases.begin(), m_bases.end(), key, byKey);
    // Null when no basis exists for this message and field.
    return at != m_bases.end() && at->field == field && at->number == number ? &*at : nullptr;
}

} // namespace lng
