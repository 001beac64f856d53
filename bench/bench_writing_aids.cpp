// Glossary and find and replace: the terms of one message among 5,000, against splitting its
// words alone; a replace preview over the 9,999 messages, against the regular expression alone
// on the same texts.
#include "BenchSupport.h"

#include "glossary/Glossary.h"
#include "grid/Sheet.h"
#include "core/TableLayout.h"
#include "core/Words.h"
#include "tools/TextReplace.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace lng;
using namespace lng::bench;

namespace {
// English words from Debian's English dictionary, lower-case ones of three letters or more.
const QStringList &englishWords()
{
    static const QStringList words = [] {
        QStringList out;
        QFile dic(QStringLiteral("/usr/share/hunspell/en_US.dic"));
        if (dic.open(QIODevice::ReadOnly)) {
            dic.readLine();
            while (!dic.atEnd()) {
                const QString word = QString::fromUtf8(dic.readLine()).trimmed().section(QLatin1Char('/'), 0, 0);
                if (word.size() >= 3 && word[0].isLower())
                    out << word;
            }
        }
        return out;
    }();
    return words;
}

unsigned nextRandom(unsigned &seed)
{
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffffff;
}

// 5,000 terms of one to three words, and 100 messages of 12 words, each holding two terms
// (one in the plural).
struct GlossarySample {
    Glossary glossary;
    std::vector<QString> messages;
};

const GlossarySample &glossarySample()
{
    static const GlossarySample sample = [] {
        GlossarySample s;
        const QStringList &words = englishWords();
        if (words.isEmpty())
            return s;
        unsigned seed = 777;
        const auto word = [&] { return words[static_cast<qsizetype>(nextRandom(seed) % static_cast<unsigned>(words.size()))]; };
        std::vector<GlossaryEntry> entries;
        for (int t = 0; t < 5000; ++t) {
            QStringList term {word()};
            for (unsigned extra = nextRandom(seed) % 3; extra > 0; --extra)
                term << word();
            entries.push_back({0, term.join(QLatin1Char(' ')), {{3, QStringLiteral("terme %1").arg(t)}}, QString(), false, false});
        }
        for (int m = 0; m < 100; ++m) {
            QStringList text;
            for (int i = 0; i < 10; ++i)
                text << word();
            text.insert(3, entries[static_cast<std::size_t>(nextRandom(seed) % 5000)].term);
            text.insert(8, entries[static_cast<std::size_t>(nextRandom(seed) % 5000)].term + QLatin1Char('s'));
            s.messages.push_back(text.join(QLatin1Char(' ')));
        }
        s.glossary.setEntries(std::move(entries));
        return s;
    }();
    return sample;
}
} // namespace

// The terms of one message, as the message pane and the check find them.
static void BM_GlossaryTermsOfOneMessage(benchmark::State &state)
{
    const GlossarySample &sample = glossarySample();
    if (sample.messages.empty()) {
        state.SkipWithError("English dictionary missing (hunspell-en-us)");
        return;
    }
    std::size_t found = 0, m = 0;
    for (auto _ : state) {
        found += sample.glossary.termsIn(sample.messages[m++ % sample.messages.size()]).size();
    }
    state.counters["terms found per message"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GlossaryTermsOfOneMessage)->Unit(benchmark::kMicrosecond);

// The floor: splitting the same message into its words, which any whole-word match needs.
static void BM_GlossaryTermsOfOneMessageFloor(benchmark::State &state)
{
    const GlossarySample &sample = glossarySample();
    if (sample.messages.empty()) {
        state.SkipWithError("English dictionary missing (hunspell-en-us)");
        return;
    }
    std::size_t m = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(wordsOf(sample.messages[m++ % sample.messages.size()]));
}
BENCHMARK(BM_GlossaryTermsOfOneMessageFloor)->Unit(benchmark::kMicrosecond);

namespace {
// A word that stands, with its endings, in about a third of the messages.
const ReplaceOptions kReplace {QStringLiteral("sensor"), QStringLiteral("probe"), false, false, false, false, {EditedColumn}};
}

// The preview of a replacement of a common word in the edited column of every row: the
// changes, and where they stand.
static void BM_ReplacePreview(benchmark::State &state)
{
    LoadedTable w;
    useVariedEnglish(w.bench->table());
    Sheet &table = w.bench->table();
    for (int row = 1; row <= TableRows; ++row)
        table.SetCellText(row, EditedColumn, table.CellText(row, EnglishColumn)); // English words to find
    std::vector<Replacement> found;
    for (auto _ : state) {
        QString error;
        previewReplacements(table, kReplace, &found, &error);
    }
    state.counters["changes"] = static_cast<double>(found.size());
}
BENCHMARK(BM_ReplacePreview)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same regular expression run over the same texts, only counting its matches.
static void BM_ReplacePreviewFloor(benchmark::State &state)
{
    LoadedTable w;
    useVariedEnglish(w.bench->table());
    Sheet &table = w.bench->table();
    for (int row = 1; row <= TableRows; ++row)
        table.SetCellText(row, EditedColumn, table.CellText(row, EnglishColumn));
    QRegularExpression expression(QStringLiteral("sensor"),
                                  QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    expression.optimize();
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (int row = 1; row <= TableRows; ++row) {
            QRegularExpressionMatchIterator it = expression.globalMatch(table.CellText(row, EditedColumn));
            while (it.hasNext()) {
                it.next();
                ++matches;
            }
        }
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_ReplacePreviewFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
