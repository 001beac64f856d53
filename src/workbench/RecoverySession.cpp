/*
 * Keeps a recovery journal of unsaved edits beside the database and offers it back after a crash,
 * or when another window lets go of the database. afterLoad takes a lock file next to the journal,
 * and only the window holding that lock journals. A window that finds the lock held retries on a
 * timer; once it gets the lock, it starts the journal and journals what it had already changed.
 * Every cell change the table history reports, and every review change, becomes a record carrying
 * the stored base value. startJournal reads the journal, offers the cell edits back as one undo
 * step, restores the review records, and holds back what this table cannot show. m_restoring keeps
 * the journal from recording its own restores.
 */
#include "RecoverySession.h"

#include "JournaledReview.h"

#include "Workbench.h"
#include "core/TextRules.h"
#include "db/MessageDatabase.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSysInfo>

#include <signal.h>

#include <cerrno>
#include <map>

namespace lng {

RecoverySession::RecoverySession(Workbench &bench)
    : m_bench(bench)
    , m_fileFactory([] { return std::make_unique<PosixJournalFile>(); })
{
    // The table history reports every cell change here; the destructor clears this observer
    // because it captures this.
    bench.history().setCellObserver([this](int row, int col) { cellChanged(row, col); });
    // While another window holds the database, this one looks now and then whether it is gone.
    m_retry.setInterval(RetrySeconds * 1000);
    connect(&m_retry, &QTimer::timeout, this, &RecoverySession::retakeLock);
}

RecoverySession::~RecoverySession()
{
    m_bench.history().setCellObserver({});
}

QString RecoverySession::journalPath() const
{
    return m_bench.databasePath() + QStringLiteral("-unsaved");
}

bool RecoverySession::takeLock(bool tellWhenHeld)
{
    // When the lock is already held there is nothing to do, and no second lock file object is
    // made.
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(journalPath() + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return false; // a folder that cannot be written: no journal, and the load said why
        qint64 pid = 0;
        QString host;
        QString application;
        lock->getLockInfo(&pid, &host, &application);
        // The lock of a program that is gone, which a read-only folder keeps from being
        // cleared: nobody edits, and nothing can be saved here anyway.
        if (host == QSysInfo::machineHostName() && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return false;
        // The text is kept for retakeLock, which tries again only while it is set.
        m_elsewhere = QStringLiteral("The database %1 is already open for editing in another window (process %2 on %3). "
                                     "You can read it here; this window cannot save.")
                          .arg(m_bench.databasePath()).arg(pid).arg(host);
        if (tellWhenHeld)
            m_bench.information(m_elsewhere);
        // The timer keeps running until a lock is taken.
        if (!m_retry.isActive())
            m_retry.start();
        return false;
    }
    m_lock = std::move(lock);
    m_elsewhere.clear();
    m_retry.stop();
    return true;
}

bool RecoverySession::retakeLock()
{
    // Nothing is tried while the lock is held, while no other window is known, or while no table
    // is loaded; the answer is whether the lock is held.
    if (m_lock || m_elsewhere.isEmpty() || !m_bench.IsLoaded)
        return m_lock != nullptr;
    if (!takeLock(false))
        return false;
    // The other window is gone: what its journal kept is offered, as after a crash, and this
    // window's unsaved edits are journaled from now on.
    startJournal();
    // This runs after the journal starts, so each edit made while another window held the lock
    // becomes a record.
    journalUnsavedEdits();
    m_bench.status(QStringLiteral("The other window that had %1 open is gone: this window can save now.").arg(m_bench.databasePath()));
    return true;
}

void RecoverySession::journalUnsavedEdits()
{
    if (!m_journal)
        return;
    const SharedState &state = m_bench.state();
    const Sheet &table = m_bench.table();
    // While the table is locked only the edited column is compared, since only that column is
    // saved.
    std::vector<int> columns {EditedColumn};
    if (state.IsUnlocked)
        columns = {CommentsColumn, EnglishColumn, SecondColumn, EditedColumn};
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) != CellType::Number)
            continue;
        const std::optional<std::int64_t> number = wholeNumber(table.CellNumber(row, PositionColumn));
        if (!number || *number <= 0)
            continue;
        for (int col : columns) {
            const std::optional<QString> *stored = m_bench.storedSnapshot().value(*number, fieldOf(col));
            // A cell with no stored value, or one that differs from its stored value, is journaled
            // as if it had just been edited; a Null stored value compares as empty.
            if (!stored || stored->value_or(QString()) != table.CellText(row, col))
                cellChanged(row, col);
        }
    }
}

int RecoverySession::fieldOf(int col) const
{
    const SharedState &state = m_bench.state();
    // Comments are field 1 and English field 2; any other column counts as the edited language.
    return col == CommentsColumn ? 1 : col == EnglishColumn ? 2 : col == SecondColumn ? state.SecondLanguageField : state.EditedLanguageField;
}

void RecoverySession::afterLoad()
{
    // Only a window that holds the lock starts a journal, and tellWhenHeld tells the user why this
    // window cannot save.
    if (takeLock(true))
        startJournal();
}

void RecoverySession::startJournal()
{
    std::vector<JournalRecord> records = RecoveryJournal::read(journalPath());
    std::vector<JournalRecord> heldBack;
    // On a later start, such as a reload or a retaken lock, records the journal already holds back
    // are left out of the offer.
    if (m_journal) {
        // What the user already chose to keep is not asked about at every load.
        heldBack = m_journal->heldBack();
        std::erase_if(records, [&](const JournalRecord &record) {
            return std::find(heldBack.begin(), heldBack.end(), record) != heldBack.end();
        });
    }
    // The file is removed only while no journal object exists yet.
    if (!m_journal && records.empty())
        QFile::remove(journalPath()); // nothing in it: a torn header, or an empty file
    // What the review commands set comes back with the edits, or without a question when
    // there are none.
    std::vector<JournalRecord> review;
    for (JournalRecord &record : records) {
        if (journaledReview::isReview(record))
            review.push_back(std::move(record));
    }
    std::erase_if(records, journaledReview::isReview);
    // Without cell edits the review records come back with no question; otherwise they come back
    // only when the user accepts the restore.
    const bool restored = records.empty() || offerRestore(records, &heldBack);
    if (restored && !review.empty()) {
        // m_restoring is rolled back when the block ends, so restoring the review adds no new
        // journal records.
        const QScopedValueRollback quiet(m_restoring, true);
        // Those of a language not edited now stay in the journal until it is.
        for (JournalRecord &other : journaledReview::restore(m_bench.review(), m_bench.state().EditedLanguageField, review))
            heldBack.push_back(std::move(other));
        // Restored review marks are unsaved, so the table is marked modified.
        m_bench.state().IsModified = true;
    }
    if (!m_journal) {
        m_journal = std::make_unique<RecoveryJournal>(journalPath(), m_fileFactory());
        // The journal object is made once and kept across loads; a failed write is reported, and
        // editing goes on.
        connect(m_journal.get(), &RecoveryJournal::failed, this, [this](const QString &cause) {
            m_bench.critical(QStringLiteral("Cannot write the recovery file %1\n\n%2\n\nYour edits are not protected "
                                            "against a crash until the next save; editing goes on.")
                                 .arg(journalPath(), cause));
        });
    }
    // The held-back records are handed to the journal to keep.
    m_journal->holdBack(std::move(heldBack));
    if (!restored)
        m_journal->discard(); // what was held back stays
}

namespace {
QString fieldName(const SharedState &state, int field)
{
    // A field named in a language slot takes that name; otherwise field 1 is shown as the comments
    // and any other field by its number.
    for (int slot = 0; slot < LanguageCatalogue::SlotCount; ++slot) {
        if (state.catalogue.LanguageFieldIndex[static_cast<std::size_t>(slot)] == field
            && !state.catalogue.LanguageNames[static_cast<std::size_t>(slot)].isEmpty())
            return state.catalogue.LanguageNames[static_cast<std::size_t>(slot)];
    }
    return field == 1 ? QStringLiteral("[Comments]") : QStringLiteral("field %1").arg(field);
}
} // namespace

bool RecoverySession::offerRestore(const std::vector<JournalRecord> &records, std::vector<JournalRecord> *heldBack)
{
    const SharedState &state = m_bench.state();
    // The fields the table shows and a save writes, by column: while locked, only the edited
    // one. A field shown twice goes to the later column, which a save writes last.
    std::map<int, int> columnOf;
    if (state.IsUnlocked) {
        columnOf[1] = CommentsColumn;
        columnOf[2] = EnglishColumn;
        columnOf[state.SecondLanguageField] = SecondColumn;
    }
    // This is set last, so when the edited language is also field 1, field 2 or the second
    // language, the edited column wins.
    columnOf[state.EditedLanguageField] = EditedColumn;
    const auto restorable = [&](const JournalRecord &record) {
        // A record can be restored only when its field is shown and written, and its number is a
        // table message number.
        return columnOf.count(record.field) && record.number >= FirstMessageNumber && record.number <= LastMessageNumber;
    };
    std::vector<const JournalRecord *> shown;
    std::map<std::pair<std::int64_t, int>, const JournalRecord *> last;
    std::map<std::pair<std::int64_t, int>, const JournalRecord *> lastHeld;
    for (const JournalRecord &record : records) {
        if (restorable(record)) {
            shown.push_back(&record);
            // last and lastHeld keep one record per message and field, the last in journal order,
            // for counting; shown keeps every record so that all of them are applied in order.
            last[{record.number, record.field}] = &record;
        } else {
            heldBack->push_back(record);
            lastHeld[{record.number, record.field}] = &record;
        }
    }
    const QLocale english(QLocale::English);
    QStringList held;
    for (const auto &[key, record] : lastHeld)
        held << QStringLiteral("message %1, %2: \"%3\"").arg(record->number).arg(fieldName(state, record->field), shownText(record->text));
    constexpr int kShown = 10;
    const auto listed = [&](const QStringList &lines) {
        QString text = lines.mid(0, kShown).join(QLatin1Char('\n'));
        if (lines.size() > kShown)
            text += QStringLiteral("\n... and %1 more").arg(lines.size() - kShown);
        return text;
    };
    const QString heldText = QStringLiteral("Not shown in this table (another language, a locked column or a number outside "
                                            "101 to 10099), and kept in the recovery file:\n")
                             + listed(held);
    if (shown.empty()) {
        // With nothing in the journal at all, the answer is true, so the review records still come
        // back.
        if (held.isEmpty())
            return true;
        const QString text = QStringLiteral("The recovery file holds %1 unsaved change%2 that this table cannot show.\n\n%3\n\nKeep them there?")
                                 .arg(english.toString(static_cast<qlonglong>(lastHeld.size())), lastHeld.size() == 1 ? QString() : QStringLiteral("s"),
                                      heldText);
        // Yes keeps the held records in the journal; No clears them, so the discard that follows
        // drops them too.
        if (m_bench.prompts().message(text, Buttons::YesNo, Icon::Question, QStringLiteral("Restore unsaved changes?")) != Answer::Yes)
            heldBack->clear();
        // The answer is false either way, so the review records are not restored and the journal
        // is discarded except for what is held back.
        return false;
    }
    // The time shown is that of the last restorable record in journal order.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(shown.back()->time);
    // With one change the text reads "1 unsaved change from ... was found; ... Restore it?".
    QString text = QStringLiteral("%1 unsaved change%2 from %3 %4 found; the program did not close normally. Restore %5?")
                       .arg(english.toString(static_cast<qlonglong>(last.size())), last.size() == 1 ? QString() : QStringLiteral("s"),
                            english.toString(when, QStringLiteral("d MMM yyyy HH:mm")),
                            last.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                            last.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    // What changed in the database meanwhile, or is no longer there: restored too, and said.
    const StoredSnapshot &snapshot = m_bench.storedSnapshot();
    QStringList conflicts;
    for (const auto &[key, record] : last) {
        // A message the snapshot does not have is listed as gone, and its record is still
        // restored.
        if (!snapshot.has(record->number)) {
            conflicts << QStringLiteral("message %1 is no longer in the database; the journal holds \"%2\"").arg(record->number).arg(shownText(record->text));
            continue;
        }
        const std::optional<QString> *now = snapshot.value(record->number, record->field);
        // A record whose base differs from what the snapshot now holds was changed elsewhere; a
        // record without a base is not compared.
        if (now && record->base && now->value_or(QString()) != *record->base)
            conflicts << QStringLiteral("message %1: the database now holds \"%2\", the journal \"%3\"")
                             .arg(record->number).arg(shownText(now->value_or(QString())), shownText(record->text));
    }
    if (!conflicts.isEmpty())
        text += QStringLiteral("\n\nChanged elsewhere since, and restored all the same:\n") + listed(conflicts);
    if (!held.isEmpty())
        text += QStringLiteral("\n\n") + heldText;
    // On No nothing is restored, and startJournal discards the journal except for the held
    // records.
    if (m_bench.prompts().message(text, Buttons::YesNo, Icon::Question, QStringLiteral("Restore unsaved changes?")) != Answer::Yes)
        return false;
    // In the order made, as one step the user can undo, and as the user's edits: unsaved.
    Sheet &table = m_bench.table();
    // m_restoring is set around the change so that the cell observer does not journal the restored
    // cells again.
    m_restoring = true;
    // The position column is recorded as well, since an empty row gets the message's number.
    std::set<int> touched {PositionColumn};
    for (const JournalRecord *record : shown)
        touched.insert(columnOf.at(record->field));
    m_bench.history().recordChange(QStringLiteral("restore of unsaved changes"), TableRows,
                                   std::vector<int>(touched.begin(), touched.end()), [&] {
                                       for (const JournalRecord *record : shown) {
                                           const int row = rowOfMessage(record->number);
                                           // An empty position cell gets the message number so the
                                           // restored text has a message row; a row holding
                                           // something else keeps what it holds.
                                           if (table.CellTypeAt(row, PositionColumn) == CellType::Empty)
                                               table.SetCellNumber(row, PositionColumn, static_cast<double>(record->number));
                                           table.SetCellText(row, columnOf.at(record->field), record->text);
                                       }
                                       return true;
                                   });
    m_restoring = false;
    return true;
}

void RecoverySession::cellChanged(int row, int col)
{
    // Edits of the position column are not journaled as texts.
    if (!m_journal || m_restoring || col == PositionColumn)
        return;
    const Sheet &table = m_bench.table();
    if (table.CellTypeAt(row, PositionColumn) != CellType::Number)
        return;
    const std::optional<std::int64_t> number = wholeNumber(table.CellNumber(row, PositionColumn));
    if (!number || *number <= 0)
        return;
    const int field = fieldOf(col);
    JournalRecord record;
    record.number = *number;
    record.field = field;
    record.time = QDateTime::currentMSecsSinceEpoch();
    // The base is the stored value when the snapshot has one, with Null turned into empty; without
    // a stored value the record has no base.
    if (const std::optional<QString> *base = m_bench.storedSnapshot().value(*number, field))
        record.base = base->value_or(QString());
    record.text = table.CellText(row, col);
    m_journal->add(record);
}

void RecoverySession::reviewChanged(std::int64_t number)
{
    if (!m_journal || m_restoring)
        return;
    // Each review change adds the message's kept record, and its pending record when one exists.
    for (const JournalRecord &record : journaledReview::recordsOf(m_bench.review(), m_bench.state().EditedLanguageField, number))
        m_journal->add(record);
}

void RecoverySession::afterSave(bool everything, const std::set<int> &fields)
{
    // Only after a save of everything is the journal narrowed by keepOnlyOtherFields to the fields
    // the save did not cover.
    if (m_journal && everything)
        m_journal->keepOnlyOtherFields(fields);
}

void RecoverySession::discard()
{
    if (m_journal)
        m_journal->discard();
}

} // namespace lng
