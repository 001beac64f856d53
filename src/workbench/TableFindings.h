#pragma once

#include "checks/IgnoredFindings.h"
#include "checks/TranslationChecks.h"
#include "spelling/Speller.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <memory>
#include <thread>
#include <vector>

namespace lng {

class Workbench;

// A finding and the table row it is in.
struct RowFinding {
    int row = 0;
    Finding finding;
};

// The findings of the translation checks in the message table as it stands, unsaved edits
// included. After a first run an edit re-checks its row (and the rows that share its English
// text, for `inconsistent`) without a full run.
class TableFindings : public QObject {
    Q_OBJECT
public:
    explicit TableFindings(Workbench &bench, QObject *parent = nullptr);
    ~TableFindings() override;

    void runAll();
    void recheckRow(int row);
    // Re-checks many rows at once (an import, an undo), telling the change once.
    void recheckRows(const std::vector<int> &rows);
    bool hasRun() const { return m_hasRun; }
    // Waits until the spelling thread of the last run has checked every text (its findings
    // join the list when the event loop delivers them).
    void awaitSpelling()
    {
        if (m_spelling.joinable())
            m_spelling.join();
    }
    void clear();

    const std::vector<RowFinding> &findings() const { return m_findings; }
    bool rowHasFindings(int row) const;
    std::vector<int> rowsWithFindings() const;
    int messages() const { return m_messages; }
    // "3 errors, 41 warnings in 9,999 messages"
    QString summary() const;
    // Keeps the finding ignored in the database and takes it off the list.
    bool ignore(const RowFinding &finding, QString *error);

signals:
    void changed();

private:
    CheckedText textOf(int row) const;
    bool isIgnored(const Finding &finding, const QString &english) const;
    // `spelling`: the row's words too (a full run has them checked off this thread).
    void checkRow(int row, std::vector<RowFinding> &into, bool spelling) const;
    std::optional<Finding> spellingOf(const CheckedText &text) const;
    void startSpelling();
    void recheckGroup(const QString &english);
    void recheckQuietly(int row);
    void sort();

    Workbench &m_bench;
    std::unique_ptr<TranslationChecker> m_checker;
    std::vector<RowFinding> m_findings;
    std::map<QString, std::vector<int>> m_groups; // English text -> rows
    std::map<int, QString> m_englishOf;           // row -> the English text it was grouped by
    IgnoredFindings m_ignored;
    int m_messages = 0;
    std::vector<bool> m_translated; // by row - 1: what m_messages counted
    bool m_hasRun = false;
    int m_run = 0; // which run a spelling pass belongs to
    // The dictionary of the spelling thread, kept from one run to the next: one thread at a
    // time uses it, each run's waiting for the last one's to end.
    std::shared_ptr<std::unique_ptr<Speller>> m_threadSpeller = std::make_shared<std::unique_ptr<Speller>>();
    std::jthread m_spelling;
};

} // namespace lng
