#pragma once

#include "recovery/RecoveryJournal.h"

#include <QLockFile>
#include <QObject>
#include <QTimer>
#include <QString>

#include <functional>
#include <memory>
#include <set>

namespace lng {

class Workbench;

// Keeps the unsaved edits of one window safe: one window per database (the journal's lock),
// the journal of every change the user makes, and the offer to restore it after a window
// that did not close normally.
class RecoverySession : public QObject {
    Q_OBJECT
public:
    explicit RecoverySession(Workbench &bench);
    ~RecoverySession() override;

    QString journalPath() const;
    // How often a window that another one keeps from saving looks whether that one is gone.
    static constexpr int RetrySeconds = 60;

    // After a load: takes the lock, offers what a journal holds, starts journaling.
    void afterLoad();
    // When another window held the database: takes the lock over if that window is gone (its
    // journal is offered, this window's unsaved edits journaled). Answers whether this window
    // holds the lock now.
    bool retakeLock();
    // After a save that committed: `fields` were written, everything when `everything`.
    void afterSave(bool everything, const std::set<int> &fields);
    // A review command, or its undo, changed what the next save keeps for the message.
    void reviewChanged(std::int64_t number);
    // The edits are given up (No at a close or save-first question).
    void discard();
    // Set when another window holds the database for editing: this one may only read.
    const QString &editingElsewhere() const { return m_elsewhere; }
    RecoveryJournal *journal() const { return m_journal.get(); }
    // For tests: the file operations a new journal uses.
    void setFileFactory(std::function<std::unique_ptr<JournalFile>()> factory) { m_fileFactory = std::move(factory); }

private:
    bool takeLock(bool tellWhenHeld);
    void startJournal();
    void journalUnsavedEdits();
    int fieldOf(int col) const;
    void cellChanged(int row, int col);
    // Offers to restore the records the table can show; the others go to `heldBack`, which
    // the user may give up. Answers whether the restorable ones were restored.
    bool offerRestore(const std::vector<JournalRecord> &records, std::vector<JournalRecord> *heldBack);

    Workbench &m_bench;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<RecoveryJournal> m_journal;
    std::function<std::unique_ptr<JournalFile>()> m_fileFactory;
    QString m_elsewhere;
    bool m_restoring = false;
    QTimer m_retry;
};

} // namespace lng
