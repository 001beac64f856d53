/*
 * Checks the translations of several languages in one message database and returns each language's
 * findings. The records, the ignored findings and, only for the checks asked for, the translation
 * bases, word list and glossary are read first, read-only; any failed read returns false.
 * checkLanguage then runs the general checks through TranslationChecker, adds spelling,
 * terminology and outdated findings, sorts by message number and drops ignored findings. An atomic
 * counter hands languages to threads, and each writes only its own slot of the results.
 */
#include "CheckRun.h"

#include "IgnoredFindings.h"
#include "TerminologyCheck.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"
#include "glossary/Glossary.h"
#include "review/ReviewStates.h"
#include "spelling/Speller.h"
#include "spelling/SpellingCheck.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace lng {

int LanguageFindings::errors() const
{
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const Finding &f) { return f.severity == Severity::Error; }));
}

bool checkDatabase(const QString &path, const std::vector<std::pair<int, QString>> &languages, const QStringList &checks,
                   std::vector<LanguageFindings> *results, QString *error)
{
    results->clear();
    MessageDatabase db;
    MessageDatabase::Records records;
    IgnoredFindings ignored;
    // Field 2 is read first, so column 0 of each record holds the text compared as English and
    // language l lands in column l + 1.
    std::vector<int> fields {2};
    for (const auto &[field, name] : languages)
        fields.push_back(field);
    // Translations whose English changed since they were made (the check `outdated`).
    TranslationBases bases;
    // An empty list means every id of checkIds(), which includes outdated; spelling and
    // terminology run only when named.
    const bool outdated = checks.isEmpty() || checks.contains(QStringLiteral("outdated"));
    const bool spelling = checks.contains(QStringLiteral("spelling"));
    const bool terminology = checks.contains(QStringLiteral("terminology"));
    WordList words;
    Glossary glossary;
    // The bases are read for the language fields alone, without the leading field 2; results stays
    // empty when any read fails.
    if (!db.open(path, MessageDatabase::Access::ReadOnly, error) || !db.readRecords(fields, &records, error)
        || !ignored.read(db, error) || (outdated && !bases.read(db, std::vector<int>(fields.begin() + 1, fields.end()), error))
        || (spelling && !words.read(db, error)) || ((spelling || terminology) && !glossary.read(db, error)))
        return false;
    // Each language on its own, on as many cores as there are: the records are only read.
    results->resize(languages.size());
    const auto checkLanguage = [&](std::size_t l) {
        const auto &[field, name] = languages[l];
        LanguageFindings result {name, field, 0, {}, {}};
        std::vector<CheckedText> texts;
        texts.reserve(static_cast<std::size_t>(records.size()));
        for (int r = 0; r < records.size(); ++r) {
            const std::optional<std::int64_t> number = wholeNumber(records.number(r));
            if (!number || *number <= 0)
                continue;
            CheckedText text {*number, records.field(r, 0).value_or(QString()), records.field(r, static_cast<int>(l) + 1).value_or(QString())};
            // Untranslated texts still join texts for the other checks, but only translated ones
            // are counted.
            result.messages += !isUntranslated(text.translation);
            texts.push_back(std::move(text));
        }
        std::vector<Finding> all = TranslationChecker(name, checks).checkAll(texts);
        if (spelling) {
            // Each language builds its own Speller in its own thread; the word list and glossary
            // are taught to it before any text is checked.
            Speller speller(name);
            if (!speller.available()) {
                const QString package = Speller::packageOf(name);
                result.unchecked = package.isEmpty() ? QStringLiteral("no spelling dictionary exists for it")
                                                     : QStringLiteral("no spelling dictionary is installed (%1)").arg(package);
            } else {
                words.teach(speller, field);
                for (const QString &word : glossary.wordsOf(field))
                    speller.accept(word);
                for (const CheckedText &text : texts) {
                    if (isUntranslated(text.translation))
                        continue;
                    if (const QStringList wrong = misspeltWords(speller, text.translation); !wrong.isEmpty())
                        all.push_back({text.number, QStringLiteral("spelling"), Severity::Warning, wrong.join(QStringLiteral(", "))});
                }
            }
        }
        if (terminology && field >= MessageTableLayout::FirstTranslationField) {
            for (const CheckedText &text : texts)
                checkTerminology(glossary, field, text, all);
        }
        if (outdated && bases.kept() && field >= MessageTableLayout::FirstTranslationField) {
            for (const CheckedText &text : texts) {
                const TranslationBasis *basis = bases.of(text.number, field);
                if (reviewStateOf(text.translation, text.english, basis) != ReviewState::NeedsReview)
                    continue;
                // A basis equal to the current English means the text was flagged for review
                // without the English changing.
                const QString made = basis->basis.value_or(QString());
                all.push_back({text.number, QStringLiteral("outdated"), Severity::Warning,
                               made == text.english ? QStringLiteral("marked for review")
                                                    : QStringLiteral("made for \"%1\"; the English is now \"%2\"")
                                                          .arg(shownText(made), shownText(text.english))});
            }
        }
        // In message order, each message's findings in the order of the checks.
        std::stable_sort(all.begin(), all.end(), [](const Finding &a, const Finding &b) { return a.number < b.number; });
        std::map<std::int64_t, const CheckedText *> byNumber;
        for (const CheckedText &text : texts)
            byNumber.emplace(text.number, &text);
        for (Finding &finding : all) {
            // Every finding carries a number taken from texts, so at() finds it; for a duplicate
            // number emplace kept the first text.
            const CheckedText *text = byNumber.at(finding.number);
            if (!ignored.contains(finding.number, field, finding.check, text->english))
                result.findings.push_back(std::move(finding));
        }
        (*results)[l] = std::move(result);
    };
    std::atomic<std::size_t> next {0};
    const auto worker = [&] {
        // next++ gives each language index to exactly one worker; a worker stops once the index
        // passes the last language.
        for (std::size_t l; (l = next++) < languages.size();)
            checkLanguage(l);
    };
    // hardware_concurrency() may return 0, hence the floor of 1; two languages on eight cores give
    // two threads, one extra plus the caller.
    const std::size_t threads = std::min<std::size_t>(languages.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    // The calling thread works too, and all are joined before returning. With no languages,
    // threads is 0 and the worker exits at once.
    worker();
    for (std::thread &thread : pool)
        thread.join();
    return true;
}

} // namespace lng
