/*
 * Runs the translation checks over the message table, unsaved edits included. runAll collects each
 * row's findings, groups rows by their English text for the consistency check, and counts
 * translated messages; it then checks spelling on a thread of its own, whose results come back on
 * the object's thread. Later edits take the incremental path through recheckQuietly, which redoes
 * the row and the groups it left or joined. m_run numbers each run so that spelling results of an
 * older run, or results arriving after clear, are dropped. No re-checks happen until runAll has
 * run once, which is also what creates m_checker.
 */
#include "TableFindings.h"

#include "TableGlossary.h"
#include "TableSpelling.h"
#include "Workbench.h"
#include "checks/TerminologyCheck.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"
#include "spelling/Speller.h"
#include "spelling/SpellingCheck.h"

#include <QLocale>

#include <algorithm>
#include <set>

namespace lng {

TableFindings::TableFindings(Workbench &bench, QObject *parent)
    : QObject(parent)
    , m_bench(bench)
{
    // Only the three columns that feed CheckedText re-check the row; edits to any other column
    // leave the findings as they are.
    connect(&bench.table(), &Sheet::CellEdited, this, [this](int row, int col) {
        if (m_hasRun && (col == EditedColumn || col == EnglishColumn || col == PositionColumn))
            recheckRow(row);
    });
    // Changes of many cells at once (an import, an undo or redo, a restore) re-check their rows.
    connect(&bench.history(), &TableHistory::rowsChanged, this, &TableFindings::recheckRows);
}

TableFindings::~TableFindings() = default;

CheckedText TableFindings::textOf(int row) const
{
    const Sheet &table = m_bench.table();
    // Rows whose position is not a positive number give a default CheckedText, and every caller
    // skips it by its number.
    if (table.CellTypeAt(row, PositionColumn) != CellType::Number || !(table.CellNumber(row, PositionColumn) > 0))
        return {};
    // A fractional position is truncated, so 12.7 is checked as message 12.
    return {static_cast<std::int64_t>(table.CellNumber(row, PositionColumn)), table.CellText(row, EnglishColumn),
            table.CellText(row, EditedColumn)};
}

bool TableFindings::isIgnored(const Finding &finding, const QString &english) const
{
    // The edited language and the row's current English are part of the key, so an ignore is
    // matched per language and per English text.
    return m_ignored.contains(finding.number, m_bench.state().EditedLanguageField, finding.check, english);
}

void TableFindings::checkRow(int row, std::vector<RowFinding> &into, bool spelling) const
{
    const CheckedText text = textOf(row);
    if (text.number <= 0)
        return;
    // Per-row checks only: the consistency findings between rows come from recheckGroup or runAll.
    std::vector<Finding> found;
    m_checker->checkOne(text, found);
    checkTerminology(m_bench.glossary().glossary(), m_bench.state().EditedLanguageField, text, found);
    if (spelling) {
        if (std::optional<Finding> words = spellingOf(text))
            found.push_back(std::move(*words));
    }
    for (Finding &finding : found) {
        if (!isIgnored(finding, text.english))
            into.push_back({row, std::move(finding)});
    }
}

void TableFindings::runAll()
{
    const SharedState &state = m_bench.state();
    // A fresh checker for each run, built for the edited language; the re-check paths use it only
    // after m_hasRun is set here.
    m_checker = std::make_unique<TranslationChecker>(state.EditedLanguageName);
    m_ignored = {};
    {
        // The database lives only in this block, so it is closed again before the checks run.
        MessageDatabase db;
        if (db.open(m_bench.databasePath(), MessageDatabase::Access::ReadOnly, nullptr))
            m_ignored.read(db, nullptr); // without the database nothing is ignored yet
    }
    m_findings.clear();
    m_groups.clear();
    m_englishOf.clear();
    m_messages = 0;
    // Indexed by row - 1, one flag per table row; recheckQuietly keeps m_messages in step with it.
    m_translated.assign(TableRows, false);
    std::vector<CheckedText> texts;
    std::map<std::int64_t, int> rowOf;
    for (int row = 1; row <= TableRows; ++row) {
        CheckedText text = textOf(row);
        if (text.number <= 0)
            continue;
        const bool translated = !isUntranslated(text.translation);
        m_translated[static_cast<std::size_t>(row - 1)] = translated;
        m_messages += translated;
        // Spelling is left out here because startSpelling checks the whole table off this thread.
        checkRow(row, m_findings, false);
        m_groups[text.english].push_back(row);
        m_englishOf[row] = text.english;
        // A number repeated on several rows maps to its last row, which is the row its consistency
        // findings are shown on.
        rowOf[text.number] = row;
        texts.push_back(std::move(text));
    }
    std::vector<Finding> consistency;
    m_checker->checkConsistency(texts, consistency);
    for (Finding &finding : consistency) {
        const int row = rowOf.at(finding.number);
        if (!isIgnored(finding, m_englishOf.at(row)))
            m_findings.push_back({row, std::move(finding)});
    }
    m_hasRun = true;
    sort();
    emit changed();
    // Spelling starts after changed() is emitted, so the first list shown has no spelling findings
    // yet.
    startSpelling();
}

std::optional<Finding> TableFindings::spellingOf(const CheckedText &text) const
{
    if (isUntranslated(text.translation))
        return std::nullopt;
    QStringList wrong;
    for (const SpellableWord &word : m_bench.spelling().misspelt(text.translation, m_bench.state().EditedLanguageField)) {
        if (!wrong.contains(word.word))
            wrong << word.word;
    }
    if (wrong.isEmpty())
        return std::nullopt;
    return Finding {text.number, QStringLiteral("spelling"), Severity::Warning, wrong.join(QStringLiteral(", "))};
}

void TableFindings::startSpelling()
{
    // The whole table's words take a dictionary a while: they are checked on a thread of their
    // own, with a dictionary of its own, and join the list when done, for the rows whose
    // text is still the one checked (an edit meanwhile checked its row itself).
    const int run = ++m_run;
    // The texts are copied now, so the thread never reads the table.
    std::vector<std::pair<int, CheckedText>> texts;
    for (int row = 1; row <= TableRows; ++row) {
        CheckedText text = textOf(row);
        if (text.number > 0 && !isUntranslated(text.translation))
            texts.emplace_back(row, std::move(text));
    }
    const int field = m_bench.state().EditedLanguageField;
    const QString language = m_bench.state().catalogue.nameOf(field);
    // The team's words and the glossary's.
    const QStringList words = m_bench.spelling().wordList().of(field) + m_bench.glossary().glossary().wordsOf(field);
    // Assigning an empty jthread asks the old thread to stop and joins it, so at most one thread
    // uses the shared dictionary.
    m_spelling = {}; // the last run's thread ends first: it stops at its next text
    m_spelling = std::jthread([this, run, texts = std::move(texts), language, words, slot = m_threadSpeller](std::stop_token stop) {
        // The dictionary is rebuilt only when none exists or the language changed; otherwise the
        // last run's Speller is used again.
        if (!*slot || (*slot)->language() != language)
            *slot = std::make_unique<Speller>(language);
        Speller &speller = **slot;
        // Without a dictionary the thread ends without posting anything, and the list keeps no
        // spelling findings.
        if (!speller.available())
            return;
        for (const QString &word : words)
            speller.accept(word);
        // Each row with misspelt words, with the text that was checked and the words.
        struct Misspelt {
            int row;
            CheckedText checked;
            QString words;
        };
        auto found = std::make_shared<std::vector<Misspelt>>();
        for (const auto &[row, text] : texts) {
            if (stop.stop_requested())
                return;
            if (const QStringList wrong = misspeltWords(speller, text.translation); !wrong.isEmpty())
                found->push_back({row, text, wrong.join(QStringLiteral(", "))});
        }
        // Queued onto the object's thread: m_findings and the table are only touched there.
        QMetaObject::invokeMethod(
            this,
            [this, run, found] {
                if (run != m_run)
                    return; // a later run, or a clear, replaced it
                // Spelling findings present now can only come from a recheckQuietly since this run
                // started, because runAll added none.
                std::set<int> checkedSince; // rows an edit re-checked meanwhile
                for (const RowFinding &f : m_findings) {
                    if (f.finding.check == QLatin1String("spelling"))
                        checkedSince.insert(f.row);
                }
                for (const Misspelt &misspelt : *found) {
                    const CheckedText now = textOf(misspelt.row);
                    // A result is dropped if the row now holds another message or another
                    // translation; the edit that changed it has checked it already.
                    if (now.number != misspelt.checked.number || now.translation != misspelt.checked.translation
                        || checkedSince.count(misspelt.row))
                        continue;
                    Finding finding {now.number, QStringLiteral("spelling"), Severity::Warning, misspelt.words};
                    if (!isIgnored(finding, now.english))
                        m_findings.push_back({misspelt.row, std::move(finding)});
                }
                sort();
                emit changed();
            },
            Qt::QueuedConnection);
    });
}

void TableFindings::recheckGroup(const QString &english)
{
    // Rebuilds the inconsistent findings of one English group: all of its rows lose theirs first,
    // then the group is compared again.
    const auto group = m_groups.find(english);
    if (group == m_groups.end())
        return;
    std::erase_if(m_findings, [&](const RowFinding &f) {
        return f.finding.check == QLatin1String("inconsistent") && std::find(group->second.begin(), group->second.end(), f.row) != group->second.end();
    });
    // A group of zero or one row cannot be inconsistent, so removal is all it needs.
    if (group->second.size() < 2)
        return;
    std::vector<CheckedText> texts;
    for (int row : group->second)
        texts.push_back(textOf(row));
    std::vector<Finding> consistency;
    m_checker->checkConsistency(texts, consistency);
    for (Finding &finding : consistency) {
        // Each finding goes to the first row in the group whose message number matches.
        const auto row = std::find_if(group->second.begin(), group->second.end(), [&](int r) { return textOf(r).number == finding.number; });
        if (!isIgnored(finding, english))
            m_findings.push_back({*row, std::move(finding)});
    }
}

void TableFindings::recheckRow(int row)
{
    if (!m_hasRun)
        return;
    recheckQuietly(row);
    sort();
    emit changed();
}

void TableFindings::recheckRows(const std::vector<int> &rows)
{
    if (!m_hasRun || rows.empty())
        return;
    for (int row : rows)
        recheckQuietly(row);
    sort();
    emit changed();
}

void TableFindings::recheckQuietly(int row)
{
    // m_messages changes by the difference of the flags: 0 then 1 adds one, 1 then 0 subtracts
    // one, equal flags leave it.
    if (row >= 1 && row <= static_cast<int>(m_translated.size())) {
        const CheckedText text = textOf(row);
        const bool translated = text.number > 0 && !isUntranslated(text.translation);
        m_messages += static_cast<int>(translated) - static_cast<int>(m_translated[static_cast<std::size_t>(row - 1)]);
        m_translated[static_cast<std::size_t>(row - 1)] = translated;
    }
    // The inconsistent findings stay here because recheckGroup redoes them for the groups
    // involved.
    std::erase_if(m_findings, [row](const RowFinding &f) { return f.row == row && f.finding.check != QLatin1String("inconsistent"); });
    checkRow(row, m_findings, true);
    // The row may have moved from one English text's group to another.
    const QString before = m_englishOf.count(row) ? m_englishOf[row] : QString();
    const CheckedText now = textOf(row);
    // The old group is re-compared without this row, so its other rows lose findings that this row
    // caused.
    if (m_englishOf.count(row) && before != now.english) {
        std::erase(m_groups[before], row);
        recheckGroup(before);
    }
    // A row that no longer holds a message joins no group.
    if (now.number > 0) {
        if (!m_englishOf.count(row) || before != now.english)
            m_groups[now.english].push_back(row);
        m_englishOf[row] = now.english;
        recheckGroup(now.english);
    }
}

void TableFindings::clear()
{
    // Raising m_run makes a spelling result that is still on its way drop itself.
    ++m_run;
    m_findings.clear();
    m_groups.clear();
    m_englishOf.clear();
    m_hasRun = false;
    m_messages = 0;
    emit changed();
}

void TableFindings::sort()
{
    // Sorted by row, then by each check's place in allCheckIds; a check that is not listed gets
    // index -1 and comes first on its row.
    std::stable_sort(m_findings.begin(), m_findings.end(), [](const RowFinding &a, const RowFinding &b) {
        return a.row != b.row ? a.row < b.row : allCheckIds().indexOf(a.finding.check) < allCheckIds().indexOf(b.finding.check);
    });
}

bool TableFindings::rowHasFindings(int row) const
{
    return std::any_of(m_findings.begin(), m_findings.end(), [row](const RowFinding &f) { return f.row == row; });
}

std::vector<int> TableFindings::rowsWithFindings() const
{
    std::vector<int> rows;
    // This relies on the row order from sort(): equal rows are adjacent, so each row is listed
    // once.
    for (const RowFinding &f : m_findings) {
        if (rows.empty() || rows.back() != f.row)
            rows.push_back(f.row);
    }
    return rows;
}

QString TableFindings::summary() const
{
    const QLocale english(QLocale::English);
    const auto errors = std::count_if(m_findings.begin(), m_findings.end(), [](const RowFinding &f) { return f.finding.severity == Severity::Error; });
    // Every finding that is not an Error counts as a warning.
    const auto warnings = static_cast<qsizetype>(m_findings.size()) - errors;
    // With one error, two warnings and one translated message this gives "1 error, 2 warnings in 1
    // message".
    return QStringLiteral("%1 error%2, %3 warning%4 in %5 message%6")
        .arg(english.toString(errors), errors == 1 ? QString() : QStringLiteral("s"), english.toString(warnings),
             warnings == 1 ? QString() : QStringLiteral("s"), english.toString(m_messages), m_messages == 1 ? QString() : QStringLiteral("s"));
}

bool TableFindings::ignore(const RowFinding &finding, QString *error)
{
    const QString english = textOf(finding.row).english;
    const int field = m_bench.state().EditedLanguageField;
    // The database is written first; if that fails, the list in memory and m_ignored stay
    // unchanged.
    if (!IgnoredFindings::add(m_bench.databasePath(), finding.finding.number, field, finding.finding.check, english, error))
        return false;
    m_ignored.insert(finding.finding.number, field, finding.finding.check, english);
    // Only the equal finding on that row goes; removing entries keeps the row order, so no sort is
    // needed.
    std::erase_if(m_findings, [&](const RowFinding &f) { return f.row == finding.row && f.finding == finding.finding; });
    emit changed();
    return true;
}

} // namespace lng
