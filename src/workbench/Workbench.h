#pragma once

#include "RecoverySession.h"
#include "TableFindings.h"
#include "core/CommandDispatcher.h"
#include "core/Prompts.h"
#include "core/SharedState.h"
#include "core/TableLayout.h"
#include "db/MessageDatabase.h"
#include "db/StoredSnapshot.h"
#include "grid/Sheet.h"
#include "tools/FindEngine.h"
#include "tools/RowFilter.h"
#include "tools/TranslationProgress.h"
#include "undo/TableHistory.h"

#include <functional>
#include <memory>
#include <vector>

namespace lng {

class AllLanguages;
class TableSpelling;
class TableGlossary;
class MessageFocus;
class MessageHistory;
class TableReview;

// The main window without its widgets: the message table, the hidden exchange grid, the
// procedures that load and save the table, and the command table the toolbar dispatches into.
// Everything here runs without a display; the window only shows it.
class Workbench {
public:
    Workbench(SharedState &state, Prompts &prompts, Clipboard &clipboard, QString folder);
    ~Workbench();

    SharedState &state() { return m_state; }
    Prompts &prompts() { return m_prompts; }
    Clipboard &clipboard() { return m_clipboard; }
    Sheet &table() { return m_table; }             // F1Book1
    Sheet &exchangeSheet() { return m_exchange; }  // F1Book2, never shown
    CommandDispatcher &dispatcher() { return m_dispatcher; }
    TableHistory &history() { return m_history; }
    TranslationProgress &progress() { return m_progress; }
    TableFindings &findings() { return *m_findings; }
    RecoverySession &recovery() { return *m_recovery; }
    MessageFocus &focus() { return *m_focus; }
    MessageHistory &messageHistory() { return *m_messageHistory; }
    TableReview &review() { return *m_review; }
    AllLanguages &allLanguages() { return *m_allLanguages; }
    TableSpelling &spelling() { return *m_spelling; }
    TableGlossary &glossary() { return *m_glossary; }

    const QString &folder() const { return m_folder; }
    QString pathOf(const QString &fileName) const;
    QString databasePath() const;
    QString settingsPath() const;

    bool IsLoaded = false;
    // What the database held when the table was last loaded or saved.
    StoredSnapshot &storedSnapshot() { return m_snapshot; }

    // The window's load: headings, the table's layout and protection.
    void formLoad();

    // Who the change history names for this window's saves: the name set in the preferences,
    // else the account's full name or login.
    QString author() const;
    void setAuthor(const QString &author);

    // Opens the folder's database (or the server it points to) for writing; asks the user for
    // a server's password when libpq finds none.
    bool openDatabase(MessageDatabase &db, QString *error, MessageDatabase::Access access = MessageDatabase::Access::ReadWrite);
    // A connection that only reads, for what the window shows beside the table (history,
    // review states): made at the first question after each load, and made anew after a
    // failure; nullptr when it cannot be made.
    MessageDatabase *readingDatabase(QString *error);
    void forgetReadingDatabase() { m_reading.reset(); }

    // Fills the table from the database; reports any failure itself and answers whether the
    // load ran to its end.
    bool LoadTable();
    // Writes the table back. Answers true when nothing was saved (not loaded, password refused,
    // the database could not be opened or the write could not be committed).
    bool SaveTable();
    // Asks whether to save changes before a command goes on; answers whether it may go on.
    bool saveFirstPrompt();
    // The question when the user closes the window; answers whether the window may close.
    bool closePrompt(bool startedByUser);

    // Called after every load that ran to its end, until removed by the number this answers.
    int addLoadObserver(std::function<void()> observer)
    {
        m_loadObservers.emplace_back(++m_lastObserver, std::move(observer));
        return m_lastObserver;
    }
    void removeLoadObserver(int id)
    {
        std::erase_if(m_loadObservers, [id](const auto &entry) { return entry.first == id; });
    }

    // Lets pending window events run once.
    void yield() const { if (m_yield) m_yield(); }
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    // Called after each row the save has visited (progress; tests use it to stop a save midway).
    void setSaveRowObserver(std::function<void(int row)> observer) { m_saveRowObserver = std::move(observer); }

    // A short note in the window's status bar ("Saved 12 changes at 14:32"); never a box.
    void status(const QString &text);
    void setStatusReporter(std::function<void(const QString &)> reporter) { m_statusReporter = std::move(reporter); }
    const QString &lastStatus() const { return m_lastStatus; }

    // The rows the view shows; all of them after every load.
    RowFilter rowFilter;
    // The search the find dialog last ran, for finding again without it.
    std::optional<FindOptions> lastSearch;
    // How many fields the last save wrote, and how many cells it set to the text it stored.
    int lastSaveWrites = 0;
    int lastSaveCleaned = 0;
    int lastSaveTakenIn = 0; // texts others saved on the server, taken into the table
    int lastSaveNullsMadeEmpty = 0; // Null fields the save stored as empty texts, not counted as changes
    int lastSaveEnglishChanged = 0; // messages whose English the save changed (not kept)
    int lastSaveNeedReview = 0;     // their translations, in every language, that now need review
    int lastSaveStates = 0;         // review states the commands set, saved

    // Shorthands for reporting.
    void critical(const QString &text, const Caption &caption = NoTitle);
    void information(const QString &text, const Caption &caption = NoTitle);

private:
    SharedState &m_state;
    Prompts &m_prompts;
    Clipboard &m_clipboard;
    QString m_folder;
    Sheet m_table {5};
    Sheet m_exchange {2};
    CommandDispatcher m_dispatcher;
    TableHistory m_history {m_table, m_state};
    TranslationProgress m_progress {m_table};
    std::unique_ptr<TableFindings> m_findings;
    std::unique_ptr<RecoverySession> m_recovery;
    std::unique_ptr<MessageFocus> m_focus;
    std::unique_ptr<MessageHistory> m_messageHistory;
    std::unique_ptr<MessageDatabase> m_reading;
    std::unique_ptr<TableReview> m_review;
    std::unique_ptr<AllLanguages> m_allLanguages;
    std::unique_ptr<TableSpelling> m_spelling;
    std::unique_ptr<TableGlossary> m_glossary;
    std::function<void(const QString &)> m_statusReporter;
    QString m_lastStatus;
    StoredSnapshot m_snapshot;
    std::function<void()> m_yield;
    std::function<void(int)> m_saveRowObserver;
    std::vector<std::pair<int, std::function<void()>>> m_loadObservers;
    int m_lastObserver = 0;
};

} // namespace lng
