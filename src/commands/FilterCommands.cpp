/*
 * Binds the row-filter commands. Each sets the workbench's rowFilter mode, and its row list when
 * the mode names rows, and then calls applyRowFilter on the table. The filter therefore lives on
 * the workbench between commands. The history filters ask for a moment or an author, query
 * MessageHistory and go through showChanged. The findings filter runs the checks first if they
 * have not yet run.
 */
#include "FilterCommands.h"

#include "core/Moments.h"
#include "tools/RowFilter.h"
#include "workbench/MessageHistory.h"
#include "workbench/TableReview.h"
#include "workbench/Workbench.h"

#include <QDir>

namespace lng {

namespace {
// Shows the rows of messages the history names, or says why it cannot; the filter stays as it
// was when the user cancels or nothing can be read.
void showChanged(Workbench &bench, RowFilterMode mode, const std::vector<int> &rows)
{
    // The mode and rows are set together before the filter is applied. An empty row list still
    // filters and says that nothing matched.
    bench.rowFilter.mode = mode;
    bench.rowFilter.rows = rows;
    applyRowFilter(bench.table(), bench.rowFilter);
    bench.status(rows.empty() ? QStringLiteral("No message of the table has such a change.")
                              : QStringLiteral("%1 messages shown.").arg(rows.size()));
}

void cannotRead(Workbench &bench, const QString &cause)
{
    // Names the database path with the platform's separators, followed by the cause the history
    // gave.
    bench.critical(QStringLiteral("The history of %1 cannot be read: %2").arg(QDir::toNativeSeparators(bench.databasePath()), cause));
}

void filterChangedSince(Workbench &bench)
{
    const QString answer = bench.prompts().input(
        QStringLiteral("Show the messages changed since a date (2026-12-11), a date and time (2026-12-11 14:30), a time ago "
                       "(7d, 12h), or \"save\" for your last save:"),
        QStringLiteral("Changed since"));
    // An empty or blank answer cancels and leaves the current filter as it was.
    if (answer.trimmed().isEmpty())
        return;
    MessageHistory &history = bench.messageHistory();
    QString cause;
    std::optional<std::int64_t> since;
    // "save" is matched with letter case ignored and surrounding spaces removed.
    if (answer.trimmed().compare(QStringLiteral("save"), Qt::CaseInsensitive) == 0) {
        // A false result means the history could not be read. True with no moment means the user
        // has no save in the history.
        if (!history.lastSaveOfMine(&since, &cause))
            return cannotRead(bench, cause);
        if (!since) {
            bench.information(QStringLiteral("The history has no save of yours (%1) from this window.").arg(bench.author()));
            return;
        }
        // If the save is at moment 1000, changes from 1001 on are shown.
        ++*since; // what came after it, not the save itself
    } else {
        // momentOf reads the answer in local time. No result means the text is not a form it
        // understands.
        since = momentOf(answer, Qt::LocalTime);
        if (!since) {
            bench.information(QStringLiteral("\"%1\" is not a date. Write 2026-12-11, 2026-12-11 14:30, 7d, 12h or save.").arg(answer.trimmed()));
            return;
        }
    }
    std::vector<int> rows;
    if (!history.rowsChangedSince(*since, &rows, &cause))
        return cannotRead(bench, cause);
    showChanged(bench, RowFilterMode::ChangedSince, rows);
}

void filterChangedBy(Workbench &bench)
{
    const QString author = bench.prompts().input(QStringLiteral("Show the messages changed by (a name as the history keeps it):"),
                                                 QStringLiteral("Changed by")).trimmed();
    if (author.isEmpty())
        return;
    std::vector<int> rows;
    QString cause;
    // A false result with an empty cause means the name is unknown. With a cause, reading the
    // history failed.
    if (!bench.messageHistory().rowsChangedBy(author, &rows, &cause)) {
        if (cause.isEmpty())
            bench.information(QStringLiteral("Nobody named \"%1\" has changed a text in the history.").arg(author));
        else
            cannotRead(bench, cause);
        return;
    }
    showChanged(bench, RowFilterMode::ChangedBy, rows);
}
} // namespace

void bindFilterCommands(Workbench &bench)
{
    // These modes set only the mode and leave rowFilter.rows as it was.
    const auto bindMode = [&bench](const char *identifier, RowFilterMode mode) {
        bench.dispatcher().bind(QString::fromLatin1(identifier), [&bench, mode] {
            bench.rowFilter.mode = mode;
            applyRowFilter(bench.table(), bench.rowFilter);
        });
    };
    bindMode("ID_FilterAll", RowFilterMode::AllRows);
    bindMode("ID_FilterMessages", RowFilterMode::MessagesOnly);
    bindMode("ID_FilterUntranslated", RowFilterMode::Untranslated);
    bindMode("ID_FilterContaining", RowFilterMode::Containing);
    bench.dispatcher().bind(QStringLiteral("ID_FilterFindings"), [&bench] {
        // The checks run only once. Later uses of the command reuse their findings.
        if (!bench.findings().hasRun())
            bench.findings().runAll();
        bench.rowFilter.mode = RowFilterMode::WithFindings;
        bench.rowFilter.rows = bench.findings().rowsWithFindings();
        applyRowFilter(bench.table(), bench.rowFilter);
    });
    // The predicate is a plain function pointer, which the captureless lambdas below convert to.
    const auto bindReview = [&bench](const char *identifier, RowFilterMode mode, bool (*wanted)(ReviewState)) {
        bench.dispatcher().bind(QString::fromLatin1(identifier), [&bench, mode, wanted] {
            bench.rowFilter.mode = mode;
            bench.rowFilter.rows = bench.review().rows(wanted);
            applyRowFilter(bench.table(), bench.rowFilter);
        });
    };
    bindReview("ID_FilterNeedsReview", RowFilterMode::NeedsReview, [](ReviewState s) { return s == ReviewState::NeedsReview; });
    // Not reviewed covers both plain translations and those needing review.
    bindReview("ID_FilterNotReviewed", RowFilterMode::NotReviewed,
               [](ReviewState s) { return s == ReviewState::Translated || s == ReviewState::NeedsReview; });
    bench.dispatcher().bind(QStringLiteral("ID_FilterChangedSince"), [&bench] {
        // Both history filters are ignored until a table is loaded.
        if (bench.IsLoaded)
            filterChangedSince(bench);
    });
    bench.dispatcher().bind(QStringLiteral("ID_FilterChangedBy"), [&bench] {
        if (bench.IsLoaded)
            filterChangedBy(bench);
    });
}

} // namespace lng
