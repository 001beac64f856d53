/*
 * Checks one translation against its English text, and texts sharing an English text against each
 * other, producing findings with a check id, severity and detail. Each check is a helper that
 * returns a detail text for a fault, or nothing. TranslationChecker turns its ids into bits of
 * m_on, a check's bit being its position in checkIds(); checkOne runs the enabled helpers on one
 * text, and checkAll adds checkConsistency and sorts by message number, then check order. The
 * first three ids of checkIds() are errors, the rest warnings.
 */
#include "TranslationChecks.h"

#include "core/CodePage.h"
#include "core/TextRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace lng {

namespace {

// Place markers of a text: Tesmora's %1..%99 (order free), printf conversions and {0} / {name}.
// printf conversions stand for arguments by position, as C and gettext read them: unnumbered
// ones take the next position in their order, numbered ones (%2$s) the one they name.
struct Conversion {
    QString marker; // as written: "%s", "%2$d"
    QString type;   // what the argument must be: the length modifier and the conversion ("ld", "s")
};
// Numbered and brace markers are compared by count alone as a multiset; printf conversions by
// position and type.
struct Markers {
    std::multiset<QString> unordered;      // %1, {0}
    std::map<int, Conversion> arguments;   // printf conversions by argument position
    QStringList unnumbered;                // unnumbered printf conversions in their order
    bool numbered = false;                 // any numbered conversion
};

Markers markersOf(const QString &text)
{
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('{')))
        return {}; // most texts: no regular expression needed
    // Alternatives in order: "%%"; a printf conversion with optional "N$" position, flags, width,
    // precision, length modifier and letter; else "%1" to "%99". So "%10d" is a conversion of
    // width 10, while "%1" with no conversion letter after it is a numbered marker. Each thread
    // compiles its own copy once.
    thread_local const QRegularExpression printf(QStringLiteral(
        "%(?:%|(?:(\\d+)\\$)?[-+ #0']*(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?(hh|h|ll|l|L|q|j|z|t|I64)?([diouxXeEfFgGaAcsSpn])|[1-9]\\d?)"));
    thread_local const QRegularExpression brace(QStringLiteral("\\{(?:\\d+|[A-Za-z_][A-Za-z0-9_]*)\\}"));
    Markers markers;
    int next = 0;
    for (auto it = printf.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString marker = match.captured(0);
        if (marker == QLatin1String("%%"))
            continue;
        // Group 3, the conversion letter, is empty only for the "%1" to "%99" alternative.
        if (match.captured(3).isEmpty()) { // %1 .. %99
            markers.unordered.insert(marker);
            continue;
        }
        QString conversion = match.captured(3);
        if (conversion == QLatin1String("i"))
            conversion = QStringLiteral("d");
        // "%2$ld" gives type "ld", and %i is stored as d so %i and %d agree; flags, width and
        // precision are left out, so "%5d" matches "%d".
        const QString type = match.captured(2) + conversion;
        int position = 0;
        if (!match.captured(1).isEmpty()) {
            position = match.captured(1).toInt();
            markers.numbered = true;
        } else {
            // Unnumbered conversions count from 1 in text order: "%s %d" puts s at 1 and d at 2.
            position = ++next;
            markers.unnumbered << marker;
        }
        markers.arguments.emplace(position, Conversion {marker, type}); // a position used twice keeps its first use
    }
    for (auto it = brace.globalMatch(text); it.hasNext();)
        markers.unordered.insert(it.next().captured(0));
    return markers;
}

QString joined(const std::multiset<QString> &set)
{
    return QStringList(set.begin(), set.end()).join(QStringLiteral(" "));
}

// Unordered markers are compared as multisets, so English "%1 %1" against translation "%1" reports
// "missing %1".
std::optional<QString> placeholderFault(const QString &english, const QString &translation)
{
    const Markers source = markersOf(english);
    const Markers target = markersOf(translation);
    std::multiset<QString> missing;
    std::multiset<QString> extra;
    std::set_difference(source.unordered.begin(), source.unordered.end(), target.unordered.begin(), target.unordered.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(target.unordered.begin(), target.unordered.end(), source.unordered.begin(), source.unordered.end(),
                        std::inserter(extra, extra.end()));
    QStringList parts;
    // The arguments match by position and type, whether numbered or not ("%s %s" and "%2$s %1$s").
    const auto sameArguments = [](const Markers &a, const Markers &b) {
        return a.arguments.size() == b.arguments.size()
               && std::equal(a.arguments.begin(), a.arguments.end(), b.arguments.begin(),
                             [](const auto &x, const auto &y) { return x.first == y.first && x.second.type == y.second.type; });
    };
    if (!sameArguments(source, target)) {
        const std::multiset<QString> a(source.unnumbered.begin(), source.unnumbered.end());
        const std::multiset<QString> b(target.unnumbered.begin(), target.unnumbered.end());
        // Example: English "%s of %d" against "%d of %s": types differ by position, neither side
        // uses N$, and both hold the same markers, so the advice to number them replaces missing
        // and extra lists.
        if (!source.numbered && !target.numbered && a == b) {
            // "%1$s" goes in as an argument because the multi-argument arg() fills %1, %2 and %3
            // in one pass and would otherwise replace a literal %1 in the template.
            parts << QStringLiteral("printf markers in another order (%1, English: %2); number them (%3) to reorder")
                         .arg(target.unnumbered.join(QLatin1Char(' ')), source.unnumbered.join(QLatin1Char(' ')), QStringLiteral("%1$s"));
        } else {
            // Each position whose type differs, or that only one side has, lists that side's
            // marker: English "%d" against "%s" gives "missing %d; extra %s".
            for (const auto &[position, conversion] : source.arguments) {
                const auto there = target.arguments.find(position);
                if (there == target.arguments.end() || there->second.type != conversion.type)
                    missing.insert(conversion.marker);
            }
            for (const auto &[position, conversion] : target.arguments) {
                const auto there = source.arguments.find(position);
                if (there == source.arguments.end() || there->second.type != conversion.type)
                    extra.insert(conversion.marker);
            }
        }
    }
    // Prepending puts "missing" before any reorder advice, and "extra" goes last.
    if (!missing.empty())
        parts.prepend(QStringLiteral("missing %1").arg(joined(missing)));
    if (!extra.empty())
        parts << QStringLiteral("extra %1").arg(joined(extra));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("; "));
}

// Accelerator marks: "&" before a character; "&&" is a literal ampersand.
struct Accelerators {
    int marks = 0;
    bool trailing = false; // a lone "&" at the end
};

// "&&" is skipped as a literal ampersand and "&" before whitespace is no mark: "Save && &Quit"
// holds one mark, and "Exit&" sets trailing.
Accelerators acceleratorsOf(const QString &text)
{
    Accelerators result;
    if (!text.contains(QLatin1Char('&')))
        return result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (i + 1 == text.size()) {
            result.trailing = true;
        } else if (text[i + 1] == QLatin1Char('&')) {
            ++i;
        } else if (!text[i + 1].isSpace()) {
            ++result.marks;
        }
    }
    return result;
}

std::optional<QString> acceleratorFault(const QString &english, const QString &translation)
{
    const Accelerators source = acceleratorsOf(english);
    const Accelerators target = acceleratorsOf(translation);
    // Only the first fault in this order is reported: a trailing "&" the English lacks, then more
    // than one mark in the translation whatever the English has, then a different count.
    if (target.trailing && !source.trailing)
        return QStringLiteral("a lone \"&\" at the end");
    if (target.marks > 1)
        return QStringLiteral("%1 accelerator marks in one text").arg(target.marks);
    if (source.marks != target.marks)
        return source.marks > target.marks ? QStringLiteral("the accelerator (&) is missing") : QStringLiteral("an accelerator (&) the English text has not");
    return std::nullopt;
}

// The ending punctuation of a text, full-width marks read as their ASCII peers; empty for none.
QString endingOf(QString text, const QString &language)
{
    while (!text.isEmpty() && (text.back().isSpace()))
        text.chop(1);
    if (text.endsWith(QLatin1String("...")) || text.endsWith(QChar(0x2026)) || text.endsWith(QChar(0x22EF)))
        return QStringLiteral("\u2026");
    if (text.isEmpty())
        return {};
    const QChar last = text.back();
    static const std::map<char16_t, char16_t> fullWidth {
        {u'\u3002', u'.'}, {u'\uFF0E', u'.'}, {u'\uFF1A', u':'}, {u'\uFF01', u'!'}, {u'\uFF1F', u'?'}, {u'\uFF1B', u';'}};
    const auto wide = fullWidth.find(last.unicode());
    const QChar mark = wide != fullWidth.end() ? QChar(wide->second) : last;
    Q_UNUSED(language);
    if (QStringLiteral(".:!?").contains(mark))
        return QString(mark);
    return {};
}

// Example: English "Save?" and translation "Speichern" give "English ends with \"?\", the
// translation with no punctuation".
std::optional<QString> punctuationFault(const QString &english, const QString &translation, const QString &language)
{
    const QString source = endingOf(english, language);
    QString target = endingOf(translation, language);
    if (source == target)
        return std::nullopt;
    const auto shown = [](const QString &ending) {
        return ending.isEmpty() ? QStringLiteral("no punctuation") : QStringLiteral("\"%1\"").arg(ending);
    };
    return QStringLiteral("English ends with %1, the translation with %2").arg(shown(source), shown(target));
}

// %N, %N$x and {N} markers are removed first so their digits are not read as numbers; a number may
// carry one "." or "," part, so "Page %1 of 12.5" yields "12.5".
QStringList numbersIn(QString text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); }))
        return {};
    thread_local const QRegularExpression markers(QStringLiteral("%\\d+(?:\\$\\w)?|\\{\\d+\\}"));
    thread_local const QRegularExpression number(QStringLiteral("\\d+(?:[.,]\\d+)?"));
    text.remove(markers);
    QStringList numbers;
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(0);
    return numbers;
}

std::optional<QString> numbersFault(const QString &english, const QString &translation)
{
    QStringList available = numbersIn(translation);
    for (QString &n : available)
        n.replace(QLatin1Char(','), QLatin1Char('.'));
    QStringList missing;
    for (QString n : numbersIn(english)) {
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        // removeOne uses each translation number once, so a number repeated in the English must be
        // repeated in the translation; numbers only the translation has are not reported.
        if (!available.removeOne(n))
            missing << n;
    }
    if (missing.isEmpty())
        return std::nullopt;
    return QStringLiteral("missing %1").arg(missing.join(QStringLiteral(" ")));
}

// Round, square and curly brackets must close in nesting order, and ")(" fails at once; straight
// quotes need an even count, while guillemets and curly quotes only need equal opening and closing
// counts.
bool balanced(const QString &text)
{
    std::vector<char16_t> open;
    int straight = 0;
    int guillemets = 0;
    int curly = 0;
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case u'(':
        case u'[':
        case u'{':
            open.push_back(ch.unicode());
            break;
        case u')':
        case u']':
        case u'}': {
            const char16_t opening = ch == QLatin1Char(')') ? u'(' : ch == QLatin1Char(']') ? u'[' : u'{';
            if (open.empty() || open.back() != opening)
                return false;
            open.pop_back();
            break;
        }
        case u'"':
            ++straight;
            break;
        case u'\u00AB':
            ++guillemets;
            break;
        case u'\u00BB':
            --guillemets;
            break;
        case u'\u201C':
            ++curly;
            break;
        case u'\u201D':
            --curly;
            break;
        default:
            break;
        }
    }
    return open.empty() && straight % 2 == 0 && guillemets == 0 && curly == 0;
}

// Texts without letters, and single all-capital words such as "OK" or "URL", may stay unchanged;
// "Ok" may not.
bool isExemptFromUnchanged(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter(); }))
        return true;
    const QString word = text.trimmed();
    return !word.contains(QLatin1Char(' ')) && word == word.toUpper();
}

} // namespace

// The order is load-bearing: a check's position is its bit in m_on and its rank within a message,
// and the first three are errors.
const QStringList &checkIds()
{
    static const QStringList ids {QStringLiteral("placeholders"), QStringLiteral("accelerator"), QStringLiteral("codepage"),
                                  QStringLiteral("punctuation"),  QStringLiteral("numbers"),     QStringLiteral("spaces"),
                                  QStringLiteral("brackets"),     QStringLiteral("unchanged"),   QStringLiteral("inconsistent"),
                                  QStringLiteral("length"),       QStringLiteral("outdated")};
    return ids;
}

const QStringList &optionalCheckIds()
{
    static const QStringList ids {QStringLiteral("spelling"), QStringLiteral("terminology")};
    return ids;
}

const QStringList &allCheckIds()
{
    static const QStringList ids = checkIds() + optionalCheckIds();
    return ids;
}

// Placeholders, accelerator and codepage give Error; any other id, unknown ones included, gives
// Warning.
Severity severityOf(const QString &check)
{
    const qsizetype index = checkIds().indexOf(check);
    return index >= 0 && index < 3 ? Severity::Error : Severity::Warning;
}

// An empty list enables every id of checkIds(); spelling and terminology set no bit here and are
// left to the caller.
TranslationChecker::TranslationChecker(const QString &language, const QStringList &checks)
    : m_language(language)
    , m_checks(checks.isEmpty() ? checkIds() : checks)
    , m_encoder(std::make_unique<CodePageEncoder>(codePageForLanguage(language)))
{
    for (const QString &check : m_checks) {
        if (const qsizetype index = checkIds().indexOf(check); index >= 0)
            m_on |= 1u << index;
    }
}

TranslationChecker::~TranslationChecker() = default;

void TranslationChecker::checkOne(const CheckedText &text, std::vector<Finding> &findings) const
{
    const QString &english = text.english;
    const QString &translation = text.translation;
    if (isUntranslated(translation))
        return;
    const auto add = [&](Check check, const std::optional<QString> &detail) {
        if (detail)
            findings.push_back({text.number, checkIds()[check], check < Punctuation ? Severity::Error : Severity::Warning, *detail});
    };
    if (on(Placeholders))
        add(Placeholders, placeholderFault(english, translation));
    if (on(Accelerator))
        add(Accelerator, acceleratorFault(english, translation));
    // The whole text is tried first; only when it fails is each distinct character, a surrogate
    // pair as one, tried alone to list those the code page lacks.
    if (on(Codepage) && m_encoder->isValid()) {
        QByteArray out;
        if (!m_encoder->encode(translation, out)) {
            QString lost;
            for (qsizetype i = 0; i < translation.size(); ++i) {
                const qsizetype length = translation[i].isHighSurrogate() && i + 1 < translation.size() ? 2 : 1;
                const QString ch = translation.mid(i, length);
                QByteArray one;
                if (!lost.contains(ch) && !m_encoder->encode(ch, one))
                    lost += ch;
                i += length - 1;
            }
            add(Codepage, QStringLiteral("code page %1 cannot hold \"%2\", which would become \"?\"")
                                .arg(m_encoder->codePage()).arg(lost));
        }
    }
    // Punctuation and numbers are skipped when the English is empty or whitespace only.
    const bool hasEnglish = std::any_of(english.begin(), english.end(), [](QChar ch) { return !ch.isSpace(); });
    if (hasEnglish && on(Punctuation))
        add(Punctuation, punctuationFault(english, translation, m_language));
    if (hasEnglish && on(Numbers))
        add(Numbers, numbersFault(english, translation));
    // Doubled spaces count only inside the trimmed text, and only when the English has none there.
    if (on(Spaces) && translation.trimmed().contains(QLatin1String("  ")) && !english.trimmed().contains(QLatin1String("  ")))
        add(Spaces, QStringLiteral("doubled spaces"));
    if (on(Brackets) && !balanced(translation) && balanced(english))
        add(Brackets, QStringLiteral("unbalanced brackets or quotes"));
    if (on(Unchanged) && m_language != QLatin1String("English") && translation == english && !isExemptFromUnchanged(english))
        add(Unchanged, QStringLiteral("the same as the English text"));
    // Both bounds must hold: 10 English characters flag 26 and more; 4 flag 19 and more, as the
    // +15 bound rules short texts.
    if (on(Length) && translation.size() > english.size() * 2.5 && translation.size() >= english.size() + 15 && !english.isEmpty())
        add(Length, QStringLiteral("%1 characters for %2 in English").arg(translation.size()).arg(english.size()));
}

// Groups texts by identical English; in a group of two or more holding distinct translations, each
// member gets a finding naming messages translated otherwise.
void TranslationChecker::checkConsistency(const std::vector<CheckedText> &texts, std::vector<Finding> &findings) const
{
    if (!on(Inconsistent))
        return;
    std::map<QString, std::vector<const CheckedText *>> byEnglish;
    for (const CheckedText &text : texts) {
        // Texts whose English or translation counts as untranslated stay out of every group.
        if (!isUntranslated(text.english) && !isUntranslated(text.translation))
            byEnglish[text.english].push_back(&text);
    }
    for (const auto &[english, group] : byEnglish) {
        if (group.size() < 2)
            continue;
        // Numbers by translation; a message names the first few of the other translations'.
        std::map<QString, std::vector<std::int64_t>> byTranslation;
        for (const CheckedText *text : group)
            byTranslation[text->translation].push_back(text->number);
        if (byTranslation.size() < 2)
            continue;
        constexpr std::size_t kNamed = 10;
        for (const CheckedText *text : group) {
            QStringList others;
            std::size_t count = 0;
            for (const auto &[translation, numbers] : byTranslation) {
                if (translation == text->translation)
                    continue;
                count += numbers.size();
                // At most ten numbers are collected, in translation order, then sorted
                // numerically, so the ten named are not always the lowest; 13 others end the
                // detail with "and 3 more".
                for (std::size_t i = 0; i < numbers.size() && static_cast<std::size_t>(others.size()) < kNamed; ++i)
                    others << QString::number(numbers[i]);
            }
            std::sort(others.begin(), others.end(), [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
            QString named = others.join(QStringLiteral(", "));
            if (count > kNamed)
                named += QStringLiteral(" and %1 more").arg(count - kNamed);
            findings.push_back({text->number, QStringLiteral("inconsistent"), Severity::Warning,
                                QStringLiteral("the same English text is translated otherwise in %1").arg(named)});
        }
    }
}

std::vector<Finding> TranslationChecker::checkAll(const std::vector<CheckedText> &texts) const
{
    std::vector<Finding> findings;
    for (const CheckedText &text : texts)
        checkOne(text, findings);
    checkConsistency(texts, findings);
    // checkConsistency's findings come last and are moved by this sort into checkIds() order
    // within their message.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.number != b.number ? a.number < b.number : checkIds().indexOf(a.check) < checkIds().indexOf(b.check);
    });
    return findings;
}

} // namespace lng
