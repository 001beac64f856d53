#include "ReviewStates.h"

#include "core/TextRules.h"
#include "db/MessageDatabase.h"

namespace lng {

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
    if (basis->mark == ReviewMark::Review || basis->basis.value_or(QString()) != english.value_or(QString()))
        return ReviewState::NeedsReview;
    return basis->mark == ReviewMark::Reviewed ? ReviewState::Reviewed : ReviewState::Translated;
}

bool TranslationBases::read(const MessageDatabase &db, const std::vector<int> &fields, QString *error)
{
    m_bases.clear();
    m_kept = false;
    return db.forEachBasis(
        fields, [this](const TranslationBasis &basis) { m_bases.emplace(std::make_pair(basis.field, basis.number), basis); }, &m_kept,
        error);
}

const TranslationBasis *TranslationBases::of(std::int64_t number, int field) const
{
    const auto found = m_bases.find({field, number});
    return found == m_bases.end() ? nullptr : &found->second;
}

} // namespace lng
