// The work a stretch of the change history shows: per author and language, the messages
// changed, the newly translated and the words left.
#include "WorkReport.h"

#include "core/TextRules.h"
#include "core/Words.h"
#include "db/MessageDatabase.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_map>

namespace lng {

namespace {

// What one author did to one message's text over the time: whether it was untranslated before
// the first change, and how the last change left it.
struct Span {
    bool wasUntranslated = false;
    bool translated = false; // the text after the last change says something
    qint64 words = 0; // of the text after the last change
};

// The work the changes show, read one by one (a report passes over millions of them): only the
// newest text of each span is decoded, and the span keeps its count, not the text.
class Tally {
public:
    void add(const LedgerRow &change) // newest first
    {
        static const QByteArray migrate = viaName(ChangeVia::Migrate).toUtf8();
        if (!change.via.isNull && QByteArrayView(change.via.data, change.via.size) == migrate)
            return; // a copy of the texts, not work on them
        if (change.before.isNull && !change.after.isNull && change.after.size == 0)
            return; // an empty text stored for Null: nothing changed that anyone wrote
        if (change.set != m_lastSet || !change.set) {
            m_who = authorIndex(change.set ? QString::fromUtf8(change.author.data, change.author.size) : QStringLiteral("another program"));
            m_lastSet = change.set;
        }
        const quint64 key = m_who << 40 | static_cast<quint64>(change.field) << 32 | static_cast<quint32>(static_cast<qint64>(change.number));
        auto [span, first] = m_spans.try_emplace(key);
        if (first && !change.after.isNull && !isUntranslatedUtf8(change.after.data, change.after.size)) {
            span->second.translated = true;
            span->second.words = countWords(QString::fromUtf8(change.after.data, change.after.size));
        }
        span->second.wasUntranslated = change.before.isNull || isUntranslatedUtf8(change.before.data, change.before.size);
    }

    // Takes in the spans of changes all older than this tally's: where both saw a span, the
    // text it was left with is this one's, and whether it was untranslated the older one's.
    void mergeOlder(const Tally &older)
    {
        std::vector<quint64> who(static_cast<std::size_t>(older.m_authors.size()));
        for (auto it = older.m_authors.cbegin(); it != older.m_authors.cend(); ++it)
            who[it.value()] = authorIndex(it.key());
        constexpr quint64 fieldAndMessage = (quint64 {1} << 40) - 1;
        for (const auto &[key, span] : older.m_spans) {
            auto [mine, only] = m_spans.try_emplace(who[key >> 40] << 40 | (key & fieldAndMessage), span);
            if (!only)
                mine->second.wasUntranslated = span.wasUntranslated;
        }
    }

    std::vector<Work> work() const
    {
        std::vector<QString> names(static_cast<std::size_t>(m_authors.size()));
        for (auto it = m_authors.cbegin(); it != m_authors.cend(); ++it)
            names[it.value()] = it.key();
        std::map<std::pair<quint64, int>, Work> work;
        for (const auto &[key, span] : m_spans) {
            const quint64 who = key >> 40;
            const int field = static_cast<int>(key >> 32 & 0xff);
            Work &w = work[{who, field}];
            w.author = names[who];
            w.field = field;
            ++w.messages;
            if (span.translated) {
                if (span.wasUntranslated)
                    ++w.fresh;
                w.words += span.words;
            }
        }
        std::vector<Work> out;
        for (auto &[key, w] : work)
            out.push_back(std::move(w));
        std::sort(out.begin(), out.end(), [](const Work &a, const Work &b) {
            return a.author != b.author ? a.author.localeAwareCompare(b.author) < 0 : a.field < b.field;
        });
        return out;
    }

private:
    quint64 authorIndex(const QString &author)
    {
        auto known = m_authors.constFind(author);
        if (known == m_authors.cend())
            known = m_authors.insert(author, static_cast<quint64>(m_authors.size()));
        return known.value();
    }

    QHash<QString, quint64> m_authors;
    // Author, field, message -> span. The standard hash of an integer is the integer itself,
    // so a set's changes, which come in the order of their messages, fall into neighbouring
    // buckets: a pass over millions stays in the cache.
    std::unordered_map<quint64, Span> m_spans;
    std::int64_t m_lastSet = -1;
    quint64 m_who = 0;
};

} // namespace

bool reportWork(const QString &databasePath, LedgerQuery query, std::vector<Work> *work, QString *cause, std::int64_t changesPerPart,
                int maxParts)
{
    work->clear();
    query.textsOnly = true;
    std::int64_t newestId = 0;
    {
        MessageDatabase db;
        LedgerQuery newest;
        newest.limit = 1;
        std::vector<LedgerChange> changes;
        if (!db.open(databasePath, MessageDatabase::Access::ReadOnly, cause) || !db.readLedger(newest, &changes, cause))
            return false;
        if (changes.empty())
            return true;
        newestId = changes.front().id;
    }
    // The parts split the ids up to the newest, each read on a thread with a connection of its
    // own; the oldest part has no lower bound and the newest no upper one.
    if (maxParts <= 0)
        maxParts = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    const std::int64_t parts = std::clamp<std::int64_t>(newestId / std::max<std::int64_t>(changesPerPart, 1), 1, maxParts);
    std::vector<Tally> tallies(static_cast<std::size_t>(parts));
    std::vector<QString> causes(static_cast<std::size_t>(parts));
    const auto readPart = [&](std::int64_t part) {
        LedgerQuery range = query;
        if (part > 0)
            range.idFrom = newestId * part / parts;
        if (part + 1 < parts)
            range.idBelow = newestId * (part + 1) / parts;
        Tally &tally = tallies[static_cast<std::size_t>(part)];
        QString &failed = causes[static_cast<std::size_t>(part)];
        MessageDatabase db;
        if (db.open(databasePath, MessageDatabase::Access::ReadOnly, &failed))
            db.forEachLedgerRow(range, [&](const LedgerRow &change) { tally.add(change); }, &failed);
    };
    std::vector<std::thread> pool;
    for (std::int64_t part = 1; part < parts; ++part)
        pool.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &thread : pool)
        thread.join();
    for (const QString &failed : causes) {
        if (!failed.isEmpty()) {
            *cause = failed;
            return false;
        }
    }
    Tally &newest = tallies.back();
    for (std::size_t part = tallies.size() - 1; part-- > 0;)
        newest.mergeOlder(tallies[part]);
    *work = newest.work();
    return true;
}

} // namespace lng
