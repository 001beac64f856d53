// lngtool history: the changes the ledger holds, newest first.
#include "Command.h"
#include "LedgerArguments.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "db/MessageDatabase.h"
#include "grid/Sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lng::cli {

namespace {

// Ledger fields from ReviewStatesFrom upward hold review states rather than texts.
bool isState(const LedgerChange &change)
{
    return change.field >= MessageTableLayout::ReviewStatesFrom;
}

// A text in quotes; a review state by its name.
QString shown(const LedgerChange &change, const std::optional<QString> &text)
{
    // A state is shown bare by its name, or empty when there is none. A text goes in quotes and a
    // missing one shows as Null, so an empty text ("") and no text stay distinct.
    if (isState(change))
        return text.value_or(QString());
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("Null");
}

class HistoryCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("history"); }
    QString synopsis() const override { return QStringLiteral("history [NUMBER...]"); }
    QString purpose() const override { return QStringLiteral("the saved changes of texts, newest first"); }
    QString help() const override
    {
        return QStringLiteral(
            "usage: lngtool history [--folder DIR] [NUMBER...] [--language L] [--since DATE] [--author NAME]\n"
            "                       [--format text|csv|json]\n"
            "\n"
            "The changes the database's history holds, newest first: of the messages named (default:\n"
            "all), in one language (default: every field), since a moment (2026-12-11, 2026-12-11T14:30,\n"
            "or 7d / 12h ago, in UTC), by one author. Each change: message, language, the text before and\n"
            "after (Null for none), author, time (UTC), how it came (window, import, migrate, other) and\n"
            "its change set. A change of a translation's review state (translated, needs review, reviewed)\n"
            "shows as the language's \"state\", from one state to the other; in csv and json its kind is\n"
            "\"state\" where a text's is \"text\".\n");
    }
    QStringList valueOptions() const override
    {
        return {QStringLiteral("--language"), QStringLiteral("--since"), QStringLiteral("--author"), QStringLiteral("--format")};
    }
    int run(Tool &tool, const Arguments &args) override;
};

int HistoryCommand::run(Tool &tool, const Arguments &args)
{
    LedgerQuery query;
    // The ledger is asked for state changes too, so they are listed among the text changes.
    query.reviewStates = true;
    // Both helpers have already printed a usage message when they fail, which is why the command
    // returns 2.
    if (!readNumbers(tool, args.positional, &query.numbers) || !readLanguage(tool, args, &query.fields))
        return 2;
    const LanguageCatalogue names = catalogue();
    if (!readMoment(tool, args, QStringLiteral("--since"), &query.since))
        return 2;
    // Without --author the query has no author and so matches changes by every author.
    if (args.values.count(QStringLiteral("--author")))
        query.author = args.value(QStringLiteral("--author"));
    // text is the default format; an empty result means a usage error has already been printed.
    const QString format = readFormat(tool, args);
    if (format.isEmpty())
        return 2;

    MessageDatabase db;
    std::vector<LedgerChange> changes;
    QString cause;
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause) || !db.readLedger(query, &changes, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // An empty result with an author named may come from a misspelt name. knownAuthor looks for
    // any change by that author, ignoring the other filters. Only an unknown name is a usage
    // error; a known one simply gets an empty listing.
    if (changes.empty() && query.author) {
        switch (knownAuthor(db, *query.author, &cause)) {
        case Known::Yes:
            break;
        case Known::No:
            return tool.usage(QStringLiteral("nobody named \"%1\" has changed a text in the history").arg(*query.author));
        case Known::Failed:
            tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
            return 1;
        }
    }
    // A state field maps back to its language through the remainder: for any field f below
    // ReviewStatesFrom, f and f + ReviewStatesFrom name the same language.
    const auto language = [&](int field) { return names.nameOf(field % MessageTableLayout::ReviewStatesFrom); };
    const auto kind = [](const LedgerChange &c) { return isState(c) ? QStringLiteral("state") : QStringLiteral("text"); };
    // These are plain aliases of the shared helpers, so each output format below calls them the
    // same way.
    const auto time = shownMoment;
    const auto author = authorOf;
    if (format == QLatin1String("json")) {
        QJsonArray array;
        // Each change becomes one object. A missing before or after is a JSON null, kept distinct
        // from an empty string, and set is widened to qint64 for QJsonValue.
        for (const LedgerChange &c : changes) {
            QJsonObject change;
            change.insert(QStringLiteral("message"), c.number);
            change.insert(QStringLiteral("language"), language(c.field));
            change.insert(QStringLiteral("before"), c.before ? QJsonValue(*c.before) : QJsonValue(QJsonValue::Null));
            change.insert(QStringLiteral("after"), c.after ? QJsonValue(*c.after) : QJsonValue(QJsonValue::Null));
            change.insert(QStringLiteral("author"), author(c));
            change.insert(QStringLiteral("role"), c.role);
            change.insert(QStringLiteral("time"), time(c.time));
            change.insert(QStringLiteral("via"), viaName(c.via));
            change.insert(QStringLiteral("set"), static_cast<qint64>(c.set));
            change.insert(QStringLiteral("kind"), kind(c));
            array.append(change);
        }
        tool.print(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return 0;
    }
    // The csv header is printed once, ahead of the rows.
    if (format == QLatin1String("csv"))
        tool.print(QStringLiteral("message,language,before,after,author,time,via,set,kind\n"));
    // Text output is one tab-separated line per change: time, number, language (with " state"
    // added for a state change), before -> after, author, via and set.
    for (const LedgerChange &c : changes) {
        // Language, texts and author go through csvField; number, time, via, set and kind are
        // written as they are. A missing before or after is an empty cell here, unlike the Null of
        // text output.
        if (format == QLatin1String("csv"))
            tool.print(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9\n")
                           .arg(Sheet::formatNumber(c.number), csvField(language(c.field)), c.before ? csvField(*c.before) : QString(),
                                c.after ? csvField(*c.after) : QString(), csvField(author(c)), time(c.time), viaName(c.via))
                           .arg(c.set)
                           .arg(kind(c)));
        else
            tool.print(QStringLiteral("%1\t%2\t%3\t%4 -> %5\t%6\t%7\t%8\n")
                           .arg(time(c.time), Sheet::formatNumber(c.number),
                                isState(c) ? language(c.field) + QStringLiteral(" state") : language(c.field), shown(c, c.before),
                                shown(c, c.after),
                                author(c), viaName(c.via))
                           .arg(c.set));
    }
    // An empty listing also ends here and counts as success.
    return 0;
}
} // namespace

std::unique_ptr<Command> historyCommand()
{
    return std::make_unique<HistoryCommand>();
}

} // namespace lng::cli
