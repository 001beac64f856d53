/*
 * Compares one translation against the glossary entries found in its English text. Entries are
 * grouped by lower-cased term, so a term met several times or with several entries is judged once,
 * from all its entries together.
 */
#include "TerminologyCheck.h"

#include "core/TextRules.h"
#include "glossary/Glossary.h"

#include <set>

namespace lng {

void checkTerminology(const Glossary &glossary, int field, const CheckedText &text, std::vector<Finding> &findings)
{
    // An empty glossary or an untranslated text gives no findings.
    if (glossary.isEmpty() || isUntranslated(text.translation))
        return;
    const auto finding = [&](const QString &detail) {
        findings.push_back({text.number, QStringLiteral("terminology"), Severity::Warning, detail});
    };
    const std::vector<Glossary::Found> found = glossary.termsIn(text.english);
    std::set<QString> done; // a term found twice, or with more than one entry, is judged once
    for (const Glossary::Found &term : found) {
        const QString key = term.entry->term.toLower();
        if (done.count(key))
            continue;
        done.insert(key);
        // Every entry of this term in the text: its agreed translations, its forbidden ones.
        QStringList agreed, forbidden;
        bool staysAsItIs = false;
        for (const Glossary::Found &same : found) {
            if (same.entry->term.toLower() != key)
                continue;
            // One entry marked doNotTranslate is enough; the term's agreed and forbidden
            // translations are then not checked.
            staysAsItIs |= same.entry->doNotTranslate;
            const auto translation = same.entry->translations.find(field);
            // Entries with no translation, or an empty one, for this field add to neither list.
            if (translation == same.entry->translations.end() || translation->second.isEmpty())
                continue;
            (same.entry->forbidden ? forbidden : agreed) << translation->second;
        }
        if (staysAsItIs) {
            // The term as written at its first occurrence, less "&", must appear in the
            // translation as it stands or with the translation's "&" marks removed.
            const QString asWritten = text.english.mid(term.start, term.length).remove(QLatin1Char('&'));
            if (!text.translation.contains(asWritten) && !QString(text.translation).remove(QLatin1Char('&')).contains(asWritten))
                finding(QStringLiteral("\"%1\" must stay as it is").arg(asWritten));
            continue;
        }
        // Each forbidden translation the text holds gives a finding of its own.
        for (const QString &bad : forbidden) {
            if (holdsTranslation(text.translation, bad))
                finding(QStringLiteral("\"%1\" must not be used for \"%2\"").arg(bad, term.entry->term));
        }
        // Example: agreed "Datei" and "Akte" for "File", neither held, give "\"File\" is not
        // translated as \"Datei\" or \"Akte\"".
        if (!agreed.isEmpty() && std::none_of(agreed.begin(), agreed.end(), [&](const QString &t) { return holdsTranslation(text.translation, t); })) {
            QStringList quoted;
            for (const QString &t : agreed)
                quoted << QLatin1Char('"') + t + QLatin1Char('"');
            finding(QStringLiteral("\"%1\" is not translated as %2").arg(term.entry->term, quoted.join(QStringLiteral(" or "))));
        }
    }
}

} // namespace lng
