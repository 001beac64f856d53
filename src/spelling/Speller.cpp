/*
 * Matches catalogue language names to Enchant dictionary tags and opens the first tag that can be
 * loaded. A Speller keeps its broker, its dictionary and a "provider tag" name in one Enchant
 * record, which frees them when the object goes. describe uses a short-lived broker only to list
 * what is installed, without loading a dictionary. Without a dictionary, isCorrect accepts every
 * word, suggestions is empty and accept does nothing.
 */
#include "Speller.h"

#include <enchant.h>

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

namespace lng {

namespace {
struct LanguageDictionary {
    const char *language;
    // The tags are split on single spaces, so there is exactly one space between tags.
    const char *tags; // tried in this order, separated by spaces
    const char *package;
};
// The catalogue's languages and the dictionaries Debian has for them.
constexpr LanguageDictionary kDictionaries[] = {
    {"English", "en_US en_GB en", "hunspell-en-us"}, {"Danish", "da_DK da", "hunspell-da"},
    {"Dutch", "nl_NL nl", "hunspell-nl"},             {"Finnish", "fi fi_FI", "voikko-fi"},
    {"French", "fr_FR fr", "hunspell-fr"},            {"German", "de_DE de", "hunspell-de-de"},
    {"Italian", "it_IT it", "hunspell-it"},           {"Norwegian", "nb_NO nb no nn_NO", "hunspell-no"},
    {"Portuguese", "pt_PT pt pt_BR", "hunspell-pt-pt"}, {"Spanish", "es_ES es", "hunspell-es"},
    {"Swedish", "sv_SE sv", "hunspell-sv"},           {"Catalan", "ca_ES ca", "hunspell-ca"},
    {"Russian", "ru_RU ru", "hunspell-ru"},           {"Czech", "cs_CZ cs", "hunspell-cs"},
    {"Slovak", "sk_SK sk", "hunspell-sk"},
};

// Searches linearly for an exact, case-sensitive name match; a name not listed gives null.
const LanguageDictionary *dictionaryOf(const QString &language)
{
    for (const LanguageDictionary &entry : kDictionaries) {
        if (language == QLatin1String(entry.language))
            return &entry;
    }
    return nullptr;
}
} // namespace

struct Speller::Enchant {
    // The broker is made as soon as the record is constructed and may be null; the destructor and
    // the constructor check for that.
    EnchantBroker *broker = enchant_broker_init();
    EnchantDict *dict = nullptr;
    QString name;
    QString language;

    // The dictionary is freed through its broker, so it has to go before the broker does.
    ~Enchant()
    {
        if (dict)
            enchant_broker_free_dict(broker, dict);
        if (broker)
            enchant_broker_free(broker);
    }
};

Speller::Speller(const QString &language) : m_enchant(std::make_unique<Enchant>())
{
    m_enchant->language = language;
    const LanguageDictionary *entry = dictionaryOf(language);
    // An unlisted language or a missing broker leaves dict null, so the object is not available().
    if (!entry || !m_enchant->broker)
        return;
    // Voikko first for Finnish, Hunspell for the rest: the providers Debian's dictionaries use.
    enchant_broker_set_ordering(m_enchant->broker, "fi", "voikko,hunspell");
    // "*" covers every tag not ordered separately, so only Finnish puts Voikko first.
    enchant_broker_set_ordering(m_enchant->broker, "*", "hunspell,voikko,aspell,nuspell");
    // For Norwegian this tries nb_NO, then nb, then no, then nn_NO; the first tag that exists and
    // loads is kept.
    for (const QByteArray &tag : QByteArray(entry->tags).split(' ')) {
        if (!enchant_broker_dict_exists(m_enchant->broker, tag.constData()))
            continue;
        m_enchant->dict = enchant_broker_request_dict(m_enchant->broker, tag.constData());
        if (!m_enchant->dict)
            continue;
        // The callback writes "provider tag" into name, for example "hunspell es_ES".
        enchant_dict_describe(
            m_enchant->dict,
            [](const char *const tag, const char *const provider, const char *const, const char *const, void *data) {
                *static_cast<QString *>(data) = QString::fromUtf8(provider) + QLatin1Char(' ') + QString::fromUtf8(tag);
            },
            &m_enchant->name);
        return;
    }
}

Speller::~Speller() = default;

QString Speller::describe(const QString &language)
{
    const LanguageDictionary *entry = dictionaryOf(language);
    if (!entry)
        return QStringLiteral("none exists for this language");
    // Every dictionary the providers have, by tag: the first provider of a tag is the one used.
    std::vector<std::pair<QByteArray, QString>> installed;
    {
        // The broker lives only in this block; the tags and provider names were copied into
        // QByteArray and QString, so they stay valid after it is freed.
        Enchant enchant;
        if (enchant.broker) {
            enchant_broker_list_dicts(
                enchant.broker,
                [](const char *const tag, const char *const provider, const char *const, const char *const, void *data) {
                    static_cast<std::vector<std::pair<QByteArray, QString>> *>(data)->emplace_back(tag, QString::fromUtf8(provider));
                },
                &installed);
        }
    }
    for (const QByteArray &tag : QByteArray(entry->tags).split(' ')) {
        std::vector<QString> providers;
        for (const auto &[found, provider] : installed) {
            if (found == tag)
                providers.push_back(provider);
        }
        if (providers.empty())
            continue;
        // The preferred provider matches the ordering the constructor sets, so the name describe
        // reports agrees with the dictionary a Speller would load.
        const QString preferred = language == QLatin1String("Finnish") ? QStringLiteral("voikko") : QStringLiteral("hunspell");
        const bool hasPreferred = std::find(providers.begin(), providers.end(), preferred) != providers.end();
        // If the preferred provider lacks the tag, the first provider listed for it is reported.
        return (hasPreferred ? preferred : providers.front()) + QLatin1Char(' ') + QString::fromLatin1(tag);
    }
    // None of the language's tags is installed, so the package that would supply them is named.
    return QStringLiteral("none installed (%1)").arg(QLatin1String(entry->package));
}

const QString &Speller::language() const
{
    return m_enchant->language;
}

bool Speller::available() const
{
    return m_enchant->dict != nullptr;
}

QString Speller::dictionaryName() const
{
    return m_enchant->name;
}

QString Speller::packageOf(const QString &language)
{
    const LanguageDictionary *entry = dictionaryOf(language);
    return entry ? QString::fromLatin1(entry->package) : QString();
}

bool Speller::isCorrect(QStringView word) const
{
    // Returning true means a language without a dictionary shows no misspellings.
    if (!m_enchant->dict || word.isEmpty())
        return true;
    const QByteArray utf8 = word.toUtf8();
    // The length is passed in UTF-8 bytes; a result of 0 means the word was found.
    return enchant_dict_check(m_enchant->dict, utf8.constData(), utf8.size()) == 0;
}

QStringList Speller::suggestions(QStringView word) const
{
    QStringList out;
    if (!m_enchant->dict || word.isEmpty())
        return out;
    const QByteArray utf8 = word.toUtf8();
    std::size_t count = 0;
    char **list = enchant_dict_suggest(m_enchant->dict, utf8.constData(), utf8.size(), &count);
    for (std::size_t i = 0; i < count; ++i)
        out << QString::fromUtf8(list[i]);
    // The suggestion list belongs to Enchant and is freed through the same dictionary.
    if (list)
        enchant_dict_free_string_list(m_enchant->dict, list);
    return out;
}

void Speller::accept(QStringView word)
{
    if (!m_enchant->dict || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    // The word is added for this session only; nothing is written to a personal dictionary.
    enchant_dict_add_to_session(m_enchant->dict, utf8.constData(), utf8.size());
}

} // namespace lng
