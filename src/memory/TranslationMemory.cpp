/*
 * Offers earlier translations for a message, judged by how alike the English texts are, and finds
 * fills for untranslated cells from messages whose English is identical. build indexes each row's
 * trimmed English by its distinct three-character pieces. suggestionsFor rebuilds that index when
 * needed and counts, through it, the pieces each row shares with the query. It keeps rows that
 * pass a Dice share and length prefilter, scores at most 100 of them by similarity, and returns
 * one suggestion per distinct translation. fillsFromIdenticalEnglish is separate: it makes one
 * pass over the table and uses no index.
 */
#include "TranslationMemory.h"

#include "FuzzyMatch.h"
#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "grid/Sheet.h"

#include <algorithm>
#include <map>

namespace lng {

namespace {
// Dice's share of common pieces, per hundred, below which a text is not scored at all.
constexpr int kPiecePrefilter = 40;
// The most candidates scored by edit distance, best shares first.
constexpr std::size_t kMostScored = 100;

// The distinct three-character pieces of a text, letter case and runs of spaces folded.
std::vector<std::uint64_t> piecesOf(const QString &text)
{
    // Spaces are added at both ends, so the first and last characters form pieces with a word
    // edge; e.g. "Ok" folds to " ok " and gives " ok" and "ok ". An empty text folds to " " and
    // has no pieces.
    QString folded;
    folded.reserve(text.size() + 2);
    folded += QLatin1Char(' ');
    for (const QChar ch : text) {
        if (ch.isSpace()) {
            if (!folded.endsWith(QLatin1Char(' ')))
                folded += QLatin1Char(' ');
        } else {
            folded += ch.toLower();
        }
    }
    if (!folded.endsWith(QLatin1Char(' ')))
        folded += QLatin1Char(' ');
    std::vector<std::uint64_t> pieces;
    pieces.reserve(static_cast<std::size_t>(folded.size()));
    for (qsizetype i = 0; i + 3 <= folded.size(); ++i) {
        // Three 16-bit code units packed into one key, at bits 32, 16 and 0, so the same three
        // characters always give the same key.
        pieces.push_back(static_cast<std::uint64_t>(folded[i].unicode()) << 32 | static_cast<std::uint64_t>(folded[i + 1].unicode()) << 16
                         | folded[i + 2].unicode());
    }
    // Sorted and made unique, so each piece is counted once in the Dice share.
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    return pieces;
}

QString englishAt(const Sheet &table, int row)
{
    return trimSpaces(table.CellText(row, EnglishColumn));
}
} // namespace

void TranslationMemory::build()
{
    const int rows = m_table.RowLimit();
    // Every vector is sized by the row limit and indexed by row - 1; a row with empty English
    // keeps an empty text and zero pieces.
    m_english.assign(static_cast<std::size_t>(rows), QString());
    m_pieceCounts.assign(static_cast<std::size_t>(rows), 0);
    m_shared.assign(static_cast<std::size_t>(rows), 0);
    m_rowsByPiece.clear();
    for (int row = 1; row <= rows; ++row) {
        if (m_table.CellTypeAt(row, EnglishColumn) == CellType::Empty)
            continue;
        const auto k = static_cast<std::size_t>(row - 1);
        m_english[k] = englishAt(m_table, row);
        const std::vector<std::uint64_t> pieces = piecesOf(m_english[k]);
        m_pieceCounts[k] = static_cast<int>(pieces.size());
        for (const std::uint64_t piece : pieces)
            m_rowsByPiece[piece].push_back(row - 1);
    }
    m_built = true;
}

std::vector<Suggestion> TranslationMemory::suggestionsFor(int row, int limit)
{
    // Rows are 1-based; an out-of-range row gets no suggestions.
    if (row < 1 || row > m_table.RowLimit())
        return {};
    const QString english = englishAt(m_table, row);
    if (english.isEmpty())
        return {};
    // The index is rebuilt when it was never built, was invalidated, has a different row count, or
    // indexed other English for this row. Changes to other rows are caught later as stale
    // candidates.
    if (!m_built || static_cast<int>(m_english.size()) != m_table.RowLimit() || m_english[static_cast<std::size_t>(row - 1)] != english)
        build();

    // How many pieces each other message shares with this one.
    const std::vector<std::uint64_t> pieces = piecesOf(english);
    std::vector<int> touched;
    for (const std::uint64_t piece : pieces) {
        const auto found = m_rowsByPiece.find(piece);
        if (found == m_rowsByPiece.end())
            continue;
        for (const int other : found->second) {
            // Records a row on its first shared piece, so that only the rows touched need
            // resetting afterwards instead of the whole vector.
            if (m_shared[static_cast<std::size_t>(other)]++ == 0)
                touched.push_back(other);
        }
    }
    struct Candidate {
        int index;
        int dice;
    };
    std::vector<Candidate> candidates;
    for (const int other : touched) {
        const auto k = static_cast<std::size_t>(other);
        // Dice share per hundred, truncated: e.g. 8 and 12 pieces with 6 shared give 200 * 6 / 20
        // = 60.
        const int dice = 200 * m_shared[k] / (static_cast<int>(pieces.size()) + m_pieceCounts[k]);
        // Every touched row passes here, so m_shared is all zeros again for the next query.
        m_shared[k] = 0;
        // A score of 70 leaves the longer text at most 30 % more characters than the shorter.
        const qsizetype length = m_english[k].size();
        const qsizetype longer = std::max(length, english.size());
        // E.g. lengths 10 and 14: 4 * 100 = 400 <= 14 * 30 = 420, so kept; lengths 10 and 15: 500
        // > 450, so dropped.
        const bool closeInLength = std::abs(length - english.size()) * 100 <= longer * (100 - MinimumScore);
        // The message's own row never suggests itself.
        if (other != row - 1 && dice >= kPiecePrefilter && closeInLength)
            candidates.push_back({other, dice});
    }
    const auto better = [](const Candidate &a, const Candidate &b) { return a.dice > b.dice || (a.dice == b.dice && a.index < b.index); };
    if (candidates.size() > kMostScored) {
        // Keeps only the 100 best shares, ties going to the lower row, so that the costlier
        // edit-distance scoring runs at most 100 times.
        std::nth_element(candidates.begin(), candidates.begin() + kMostScored, candidates.end(), better);
        candidates.resize(kMostScored);
    }
    std::sort(candidates.begin(), candidates.end(), better);

    std::vector<Suggestion> found;
    bool stale = false;
    for (const Candidate &candidate : candidates) {
        const int other = candidate.index + 1;
        const QString &theirs = m_english[static_cast<std::size_t>(candidate.index)];
        // Compares the table's current English with the indexed text.
        if (englishAt(m_table, other) != theirs) {
            stale = true; // changed since the index was made; made again next time
            continue;
        }
        QString translation = m_table.CellText(other, EditedColumn);
        if (isUntranslated(translation))
            continue;
        // Candidates that score below 70 are dropped, even when their piece share passed the
        // prefilter.
        const int score = similarity(english, theirs, MinimumScore);
        if (score < MinimumScore)
            continue;
        // englishMarked is left empty here and filled only for the suggestions kept.
        found.push_back({other, m_table.CellNumber(other, PositionColumn), score, theirs, QString(), std::move(translation)});
    }
    // The next call rebuilds the index.
    if (stale)
        m_built = false;
    std::stable_sort(found.begin(), found.end(),
                     [](const Suggestion &a, const Suggestion &b) { return a.score > b.score || (a.score == b.score && a.row < b.row); });
    std::vector<Suggestion> best;
    for (Suggestion &suggestion : found) {
        if (static_cast<int>(best.size()) >= limit)
            break;
        // A translation already kept skips the later ones, so a different translation with a lower
        // score can take the place; the limit counts only suggestions kept.
        if (std::any_of(best.begin(), best.end(), [&](const Suggestion &kept) { return kept.translation == suggestion.translation; }))
            continue;
        suggestion.englishMarked = markDifferingWords(english, suggestion.english);
        best.push_back(std::move(suggestion));
    }
    return best;
}

std::vector<std::pair<int, QString>> fillsFromIdenticalEnglish(const Sheet &table)
{
    // For each English text, its translations and how many messages use each.
    struct Use {
        int count = 0;
        int firstRow = 0;
    };
    // For each trimmed English text, a map from each translation to how many rows use it.
    std::unordered_map<QString, std::map<QString, Use>> translations;
    std::vector<std::pair<int, QString>> empty;
    for (int row = 1; row <= TableRows; ++row) {
        // Only rows with a number in the position column and a non-empty English cell take part.
        if (table.CellTypeAt(row, PositionColumn) != CellType::Number || table.CellTypeAt(row, EnglishColumn) == CellType::Empty)
            continue;
        QString english = englishAt(table, row);
        // English made only of spaces trims to empty and is skipped.
        if (english.isEmpty())
            continue;
        const QString text = table.CellText(row, EditedColumn);
        if (!isUntranslated(text)) {
            Use &use = translations[english][text];
            // Rows come in ascending order, so firstRow is the first row that used this
            // translation.
            if (use.count++ == 0)
                use.firstRow = row;
        } else if (table.isEditable(row, EditedColumn)) {
            empty.emplace_back(row, std::move(english));
        }
    }
    std::vector<std::pair<int, QString>> fills;
    for (const auto &[row, english] : empty) {
        const auto found = translations.find(english);
        if (found == translations.end())
            continue;
        // Most uses wins; on a tie the earlier firstRow counts as greater. E.g. "A" used twice
        // from row 3 and "B" used twice from row 5 give "A".
        const auto best = std::max_element(found->second.begin(), found->second.end(), [](const auto &a, const auto &b) {
            return a.second.count < b.second.count || (a.second.count == b.second.count && a.second.firstRow > b.second.firstRow);
        });
        // Fills come in the order of the empty rows, ascending.
        fills.emplace_back(row, best->first);
    }
    return fills;
}

} // namespace lng
