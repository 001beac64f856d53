/*
 * Works out, entry by entry, what importing a translators' file would do to the messages as they
 * stand now, and returns that as a CatPlan. planCatImport first compares the file's language with
 * the edited language's code and refuses the whole file on a mismatch. It then walks the entries
 * in file order and puts each into updates, unchanged (some also into confirmed), or notApplied
 * with a reason. summary and details turn a finished plan into text for the user, and
 * suggestedCatFileName builds an export name from the same language code.
 */
#include "CatPlan.h"

#include "core/TextRules.h"

#include <QLocale>

#include <algorithm>

namespace lng {

namespace {
// A language tag's subtags, lower case: "pt_BR" and "pt-br" are {"pt", "br"}.
QStringList subtags(const QString &code)
{
    // Underscores become hyphens and empty pieces are dropped, so "zh_Hant-TW" gives {"zh",
    // "hant", "tw"} and "pt--BR" gives {"pt", "br"}.
    return code.toLower().replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

// Whether a file's language is the edited one. The same language with a region or script is
// the same (es-ES, pt_BR for Spanish and Portuguese), except for Chinese, whose catalogue
// language is the simplified script: zh-TW, zh-HK and zh-Hant are another written language.
bool sameLanguage(const QString &file, const QString &edited)
{
    const QStringList fileTags = subtags(file);
    const QStringList editedTags = subtags(edited);
    // An empty code on either side never matches. Otherwise only the first subtag decides, so
    // "es-ES" matches "es".
    if (fileTags.isEmpty() || editedTags.isEmpty() || fileTags.front() != editedTags.front())
        return false;
    if (fileTags.front() != QLatin1String("zh"))
        return true;
    static const QStringList traditional {QStringLiteral("tw"), QStringLiteral("hk"), QStringLiteral("mo"), QStringLiteral("hant")};
    // Only the file's later subtags are checked. "zh-Hans-CN" or "zh-CN" passes, while "zh_TW" or
    // "zh-Hant" is another language.
    return std::none_of(fileTags.begin() + 1, fileTags.end(), [](const QString &tag) { return traditional.contains(tag); });
}
} // namespace

QString CatPlan::summary() const
{
    const QLocale english(QLocale::English);
    // The "s" is dropped only when exactly one update is planned. Counts are formatted with the
    // English locale, which gives group separators such as "9,531".
    QString text = QStringLiteral("%1 translation%2 updated, %3 unchanged, %4 not applied")
                       .arg(english.toString(static_cast<qlonglong>(updates.size())), updates.size() == 1 ? QString() : QStringLiteral("s"),
                            english.toString(unchanged), english.toString(static_cast<qlonglong>(notApplied.size())));
    if (!notApplied.empty())
        text += QStringLiteral(" (see list)");
    return text;
}

QStringList CatPlan::details() const
{
    QStringList lines;
    if (!note.isEmpty())
        lines << note;
    for (const NotApplied &entry : notApplied)
        lines << QStringLiteral("message %1 (line %2): %3").arg(entry.number).arg(entry.line).arg(entry.reason);
    return lines;
}

CatPlan planCatImport(const CatFile &file, const QString &language, const std::map<std::int64_t, CurrentText> &current)
{
    CatPlan plan;
    const QString code = languageCode(language);
    // A file that names no language (some tools leave it out) is taken as the edited one's.
    if (code.isEmpty() || (!file.targetLanguage.isEmpty() && !sameLanguage(file.targetLanguage, code))) {
        plan.refused = QStringLiteral("the file is in \"%1\", the edited language is %2 (%3)")
                           .arg(shownText(file.targetLanguage), language, code.isEmpty() ? QStringLiteral("no code") : code);
        return plan;
    }
    // The note is set when the languages match but the tags differ. For example, a file in "es-ES"
    // imported for code "es" is taken, and the user is told.
    if (!file.targetLanguage.isEmpty() && subtags(file.targetLanguage) != subtags(code))
        plan.note = QStringLiteral("The file is in \"%1\", taken as %2 (%3).").arg(file.targetLanguage, language, code);
    for (const CatEntry &entry : file.entries) {
        const auto now = current.find(entry.number);
        const auto refuse = [&](const QString &reason) { plan.notApplied.push_back({entry.number, entry.line, reason}); };
        // The checks run in this order and the first that fits decides. A fuzzy entry whose
        // English also changed is therefore reported for the English.
        if (now == current.end()) {
            refuse(QStringLiteral("no such message in the table"));
        } else if (now->second.heldTwice) {
            refuse(QStringLiteral("more than one record of the database holds this number"));
        } else if (!entry.unusable.isEmpty()) {
            refuse(entry.unusable);
        } else if (entry.english != now->second.english && entry.english != xliffText(now->second.english)) {
            refuse(QStringLiteral("the English text changed since the export: the file has \"%1\", the table \"%2\"")
                       .arg(shownText(entry.english), shownText(now->second.english)));
        } else if (entry.fuzzy) {
            refuse(QStringLiteral("marked fuzzy"));
        } else if (isUntranslated(entry.target)) {
            if (isUntranslated(now->second.text))
                ++plan.unchanged; // untranslated in both
            else
                refuse(entry.unfinished.isEmpty() ? QStringLiteral("the file leaves it untranslated")
                                                  : QStringLiteral("the file leaves it untranslated (%1)").arg(entry.unfinished));
        } else if (!entry.unfinished.isEmpty()) {
            refuse(QStringLiteral("unfinished (%1)").arg(entry.unfinished));
        } else if (CleanText(entry.target) == CleanText(now->second.text)) {
            ++plan.unchanged;
            plan.confirmed.push_back(entry.number);
        } else {
            // The update keeps the file's target as written, not its cleaned form.
            plan.updates.push_back({entry.number, entry.target});
        }
    }
    return plan;
}

QString suggestedCatFileName(const QString &language, CatFormat format)
{
    return QStringLiteral("Tesmora-%1.%2").arg(languageCode(language), format == CatFormat::Po ? QStringLiteral("po") : QStringLiteral("xlf"));
}

} // namespace lng
