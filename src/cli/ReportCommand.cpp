// lngtool report: who changed how much, per language, over a time: what a team lead pays by.
#include "Command.h"
#include "LedgerArguments.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "core/TextRules.h"
#include "core/Words.h"
#include "db/MessageDatabase.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace lng::cli {

namespace {

// One author's work in one language.
struct Work {
    QString author;
    int field = 0;
    qint64 messages = 0;
    qint64 fresh = 0; // newly translated
    qint64 words = 0;
};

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
            const QString author = change.set ? QString::fromUtf8(change.author.data, change.author.size) : QStringLiteral("another program");
            auto known = m_authors.constFind(author);
            if (known == m_authors.cend())
                known = m_authors.insert(author, static_cast<quint64>(m_authors.size()));
            m_who = known.value();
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
    QHash<QString, quint64> m_authors;
    // Author, field, message -> span. The standard hash of an integer is the integer itself,
    // so a set's changes, which come in the order of their messages, fall into neighbouring
    // buckets: a pass over millions stays in the cache.
    std::unordered_map<quint64, Span> m_spans;
    std::int64_t m_lastSet = -1;
    quint64 m_who = 0;
};

class ReportCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("report"); }
    QString synopsis() const override { return QStringLiteral("report --since DATE [--until DATE]"); }
    QString purpose() const override { return QStringLiteral("who changed how many texts, per language, over a time"); }
    QString help() const override
    {
        return QStringLiteral(
            "usage: lngtool report [--folder DIR] --since DATE [--until DATE] [--format text|csv|json]\n"
            "\n"
            "Per author and language, from the change history: the messages whose text they changed\n"
            "from DATE on (until the second DATE, not included), how many of them were untranslated\n"
            "before, and the words of the texts as they left them. Dates: 2026-12-11, 2026-12-11T14:30,\n"
            "or 7d / 12h ago, in UTC. Migrations copy texts and are not counted.\n");
    }
    QStringList valueOptions() const override
    {
        return {QStringLiteral("--since"), QStringLiteral("--until"), QStringLiteral("--format")};
    }
    int run(Tool &tool, const Arguments &args) override;
};

int ReportCommand::run(Tool &tool, const Arguments &args)
{
    if (!args.positional.isEmpty())
        return tool.usage(QStringLiteral("report takes no message numbers"));
    if (!args.values.count(QStringLiteral("--since")))
        return tool.usage(QStringLiteral("name the start with --since"));
    LedgerQuery query;
    if (!readMoment(tool, args, QStringLiteral("--since"), &query.since) || !readMoment(tool, args, QStringLiteral("--until"), &query.until))
        return 2;
    const QString format = readFormat(tool, args);
    if (format.isEmpty())
        return 2;

    query.textsOnly = true;
    MessageDatabase db;
    Tally tally;
    QString cause;
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause)
        || !db.forEachLedgerRow(query, [&](const LedgerRow &change) { tally.add(change); }, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    const std::vector<Work> work = tally.work();
    const LanguageCatalogue names = catalogue();
    if (format == QLatin1String("json")) {
        QJsonArray array;
        for (const Work &w : work) {
            QJsonObject row;
            row.insert(QStringLiteral("author"), w.author);
            row.insert(QStringLiteral("language"), names.nameOf(w.field));
            row.insert(QStringLiteral("messages"), w.messages);
            row.insert(QStringLiteral("new"), w.fresh);
            row.insert(QStringLiteral("words"), w.words);
            array.append(row);
        }
        tool.print(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return 0;
    }
    if (format == QLatin1String("csv")) {
        tool.print(QStringLiteral("author,language,messages,new,words\n"));
        for (const Work &w : work)
            tool.print(QStringLiteral("%1,%2,%3,%4,%5\n").arg(csvField(w.author), csvField(names.nameOf(w.field))).arg(w.messages).arg(w.fresh).arg(w.words));
        return 0;
    }
    if (work.empty()) {
        tool.print(QStringLiteral("No text was changed in that time.\n"));
        return 0;
    }
    tool.print(QStringLiteral("Author\tLanguage\tMessages\tNew\tWords\n"));
    for (const Work &w : work)
        tool.print(QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(w.author, names.nameOf(w.field)).arg(w.messages).arg(w.fresh).arg(w.words));
    return 0;
}
} // namespace

std::unique_ptr<Command> reportCommand()
{
    return std::make_unique<ReportCommand>();
}

} // namespace lng::cli
