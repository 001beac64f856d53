// Spelling: the check of every Spanish text against Enchant alone on the same words, and the
// underlining of a long text at each keystroke.
#include "BenchSupport.h"

#include "spelling/SpellableWords.h"
#include "spelling/Speller.h"
#include "spelling/SpellingCheck.h"
#include "workbench/TableSpelling.h"
#include "workbench/Workbench.h"

#include <enchant.h>

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace lng;
using namespace lng::bench;

namespace {
// 9,999 Spanish texts of 2 to 10 words, the words taken from Debian's Spanish dictionary (its
// stems, lower-case ones, spread over the whole list), one word in thirty misspelt by a
// dropped letter, with a placeholder or an accelerator now and then.
const std::vector<QString> &spanishTexts()
{
    static const std::vector<QString> texts = [] {
        QStringList words;
        QFile dic(QStringLiteral("/usr/share/hunspell/es_ES.dic"));
        if (dic.open(QIODevice::ReadOnly)) {
            dic.readLine(); // the count
            while (!dic.atEnd()) {
                const QString word = QString::fromUtf8(dic.readLine()).trimmed().section(QLatin1Char('/'), 0, 0);
                if (word.size() >= 3 && word[0].isLower())
                    words << word;
            }
        }
        std::vector<QString> out;
        if (words.isEmpty())
            return out;
        unsigned seed = 12345;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
        for (int message = 0; message < 9999; ++message) {
            QStringList text;
            const int length = 2 + static_cast<int>(next() % 9);
            for (int i = 0; i < length; ++i) {
                QString word = words[static_cast<qsizetype>(next() % static_cast<unsigned>(words.size()))];
                if (next() % 30 == 0)
                    word.remove(word.size() / 2, 1);
                text << word;
            }
            if (message % 7 == 0)
                text << QStringLiteral("%1");
            if (message % 5 == 0)
                text[0].prepend(QLatin1Char('&'));
            out.push_back(text.join(QLatin1Char(' ')));
        }
        return out;
    }();
    return texts;
}
} // namespace

// What the check does for each Spanish text: its words, then the dictionary.
static void BM_SpellCheckSpanish(benchmark::State &state)
{
    Speller speller(QStringLiteral("Spanish"));
    if (!speller.available() || spanishTexts().empty()) {
        state.SkipWithError("Spanish dictionary missing (hunspell-es)");
        return;
    }
    std::size_t wrong = 0;
    for (auto _ : state) {
        wrong = 0;
        for (const QString &text : spanishTexts())
            wrong += static_cast<std::size_t>(misspeltWords(speller, text).size());
    }
    state.counters["misspelt"] = static_cast<double>(wrong);
}
BENCHMARK(BM_SpellCheckSpanish)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: Enchant alone on the same words, already split and in UTF-8.
static void BM_SpellCheckSpanishFloor(benchmark::State &state)
{
    std::vector<QByteArray> words;
    for (const QString &text : spanishTexts()) {
        for (const SpellableWord &word : spellableWords(text))
            words.push_back(word.word.toUtf8());
    }
    EnchantBroker *broker = enchant_broker_init();
    EnchantDict *dict = enchant_broker_request_dict(broker, "es_ES");
    if (!dict) {
        enchant_broker_free(broker);
        state.SkipWithError("Spanish dictionary missing (hunspell-es)");
        return;
    }
    std::size_t wrong = 0;
    for (auto _ : state) {
        wrong = 0;
        for (const QByteArray &word : words)
            wrong += enchant_dict_check(dict, word.constData(), word.size()) != 0;
    }
    state.counters["words"] = static_cast<double>(words.size());
    state.counters["misspelt words"] = static_cast<double>(wrong);
    enchant_broker_free_dict(broker, dict);
    enchant_broker_free(broker);
}
BENCHMARK(BM_SpellCheckSpanishFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke in a 500-character Spanish text: the window underlines its misspelt words anew.
static void BM_UnderlineKeystroke(benchmark::State &state)
{
    LoadedTable w;
    w.state.EditedLanguageField = 12;
    QString text;
    for (const QString &message : spanishTexts()) {
        if (text.size() >= 500)
            break;
        text += message + QLatin1Char(' ');
    }
    text.truncate(500);
    w.bench->spelling().misspelt(text, 12); // the dictionary loads once, at the first text
    int key = 0;
    for (auto _ : state) {
        text[250 + key % 40] = QChar(u'a' + key % 26);
        ++key;
        benchmark::DoNotOptimize(w.bench->spelling().misspelt(text, 12));
    }
}
BENCHMARK(BM_UnderlineKeystroke)->Unit(benchmark::kMicrosecond);
