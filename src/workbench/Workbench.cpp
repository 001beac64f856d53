/*
 * Owns the message table, the exchange sheet and the helper objects, each built with a reference
 * back to this workbench, and drives load, save, close and message boxes through them. LoadTable
 * runs the loader. On success it resets every helper that cached the previous texts or connection,
 * then calls the load observers. SaveTable runs the saver, tells the recovery journal which fields
 * the save wrote, marks the undo history saved and reports a summary in the status text. Every
 * connection is opened through openDatabase so that a server password is asked through the
 * prompts. One read-only connection is kept until the next load.
 */
#include "Workbench.h"

#include "AllLanguages.h"
#include "TableGlossary.h"
#include "TableSpelling.h"
#include "JournaledReview.h"
#include "MessageFocus.h"
#include "MessageHistory.h"
#include "TableReview.h"
#include "TableLoader.h"
#include "TableSaver.h"
#include "core/Author.h"
#include "core/Texts.h"
#include "db/MessageDatabase.h"
#include "exchange/XlsFile.h"
#include "settings/SettingsFile.h"

#include <QSettings>
#include <QTime>

namespace lng {

namespace {
// Column widths of the message table, in 1/256 of the width of "0".
constexpr int kPositionWidth = 2267;
constexpr int kTextWidth = 10679;
} // namespace

Workbench::Workbench(SharedState &state, Prompts &prompts, Clipboard &clipboard, QString folder)
    : m_state(state)
    , m_prompts(prompts)
    , m_clipboard(clipboard)
    , m_folder(std::move(folder))
{
    // The table's design-time layout: rows 1..9999 formatted, only the edited column unlocked.
    m_table.SetRowLimit(TableRows);
    m_table.SetColumnWidth(PositionColumn, kPositionWidth);
    for (int col = CommentsColumn; col <= EditedColumn; ++col)
        m_table.SetColumnWidth(col, kTextWidth);
    // Selects the edited column over all formatted rows, so that the next call unlocks just those
    // cells.
    m_table.SelectRange(1, EditedColumn, TableRows, EditedColumn);
    m_table.SetSelectionProtection(false, false);
    m_table.setActiveCell(1, 1);
    // The range that these layout calls marked is taken and dropped here.
    m_table.takeDirtyRange();

    m_exchange.SetCellText(1, 1, QStringLiteral("Position"));
    m_exchange.SetCellText(1, 2, QStringLiteral("Messages"));
    m_exchange.SetColumnWidth(1, kPositionWidth);
    m_exchange.SetColumnWidth(2, kTextWidth);
    // A static codec outlives every Workbench, so the pointer handed to the sheet stays valid.
    static const XlsCodec workbooks;
    m_exchange.setWorkbookCodec(&workbooks);

    // The user's own edits, and only those, mark the table modified.
    QObject::connect(&m_table, &Sheet::CellEdited, [this] { m_state.IsModified = true; });

    // Every helper gets *this. The review observer below is set only after both the review and the
    // recovery exist.
    m_findings = std::make_unique<TableFindings>(*this);
    m_recovery = std::make_unique<RecoverySession>(*this);
    m_focus = std::make_unique<MessageFocus>(*this);
    m_messageHistory = std::make_unique<MessageHistory>(*this);
    m_review = std::make_unique<TableReview>(*this);
    m_allLanguages = std::make_unique<AllLanguages>(*this);
    m_spelling = std::make_unique<TableSpelling>(*this);
    m_glossary = std::make_unique<TableGlossary>(*this);
    // Each review change reaches the recovery journal with the message number.
    m_review->setObserver([this](std::int64_t number) { m_recovery->reviewChanged(number); });
    // Many rows change at once on an undo, a redo or an import: count them again.
    QObject::connect(&m_history, &TableHistory::manyCellsChanged, &m_progress, &TranslationProgress::recount);
}

// The text is kept even when no reporter is set.
void Workbench::status(const QString &text)
{
    m_lastStatus = text;
    if (m_statusReporter)
        m_statusReporter(text);
}

// With unsaved edits, the journal is left on disk for the next start.
Workbench::~Workbench()
{
    // The journal's last edits reach the disk; with nothing unsaved no journal is left.
    if (!m_state.IsModified)
        m_recovery->discard();
    // The recovery session is destroyed here, before the focus and before the members that the
    // compiler destroys afterwards.
    m_recovery.reset();
    m_focus.reset(); // its reading of the listing ends first
}

// Example: folder "C:/w" and "a.db" give "C:/w/a.db".
QString Workbench::pathOf(const QString &fileName) const
{
    return m_folder + QLatin1Char('/') + fileName;
}

QString Workbench::databasePath() const
{
    return pathOf(MessageDatabase::FileName);
}

QString Workbench::settingsPath() const
{
    return pathOf(SettingsFile::FileName);
}

void Workbench::formLoad()
{
    m_table.SetColumnHeading(PositionColumn, QStringLiteral("Position"));
    m_table.SetColumnHeading(CommentsColumn, QStringLiteral("Comments"));
    m_table.SetColumnHeading(EnglishColumn, QStringLiteral("English"));
    m_table.SetColumnHeading(SecondColumn, QStringLiteral("Master Language #2"));
    m_table.SetColumnHeading(EditedColumn, QStringLiteral("Current Language"));
    m_table.SetSheetProtected(true);
}

namespace {
const QString kAuthorKey = QStringLiteral("history/author");
} // namespace

QString Workbench::author() const
{
    // A blank or whitespace-only setting falls back to the system's author.
    const QString chosen = QSettings().value(kAuthorKey).toString().trimmed();
    return chosen.isEmpty() ? systemAuthor() : chosen;
}

void Workbench::setAuthor(const QString &author)
{
    QSettings settings;
    // Clearing the setting, rather than storing blanks, lets author() fall back again.
    if (author.trimmed().isEmpty())
        settings.remove(kAuthorKey);
    else
        settings.setValue(kAuthorKey, author.trimmed());
}

bool Workbench::openDatabase(MessageDatabase &db, QString *error, MessageDatabase::Access access)
{
    // The prompt is installed before open, so that open can ask for a server's password.
    db.setPasswordPrompt([this](const QString &server) {
        return m_prompts.input(QStringLiteral("Password for %1:").arg(server), QStringLiteral("Server password"));
    });
    return db.open(databasePath(), access, error);
}

MessageDatabase *Workbench::readingDatabase(QString *error)
{
    // A failed open is not cached: it returns nullptr, and the next call tries again.
    if (!m_reading) {
        auto db = std::make_unique<MessageDatabase>();
        if (!openDatabase(*db, error, MessageDatabase::Access::ReadOnly))
            return nullptr;
        m_reading = std::move(db);
    }
    return m_reading.get();
}

bool Workbench::LoadTable()
{
    const bool loaded = loadTable(*this);
    if (loaded) {
        m_history.startAfresh(); // the table is the database's again
        // Dropped after a load. The next readingDatabase call opens the current path again.
        m_reading.reset(); // the load may have switched databases
        m_allLanguages->forget();
        m_spelling->forget();
        m_glossary->forget();
        rowFilter = {};
        applyRowFilter(m_table, rowFilter);
        m_findings->clear(); // they were of other texts
        m_recovery->afterLoad();
    }
    // Counted even after a failed load, since the table may have changed.
    m_progress.recount();
    if (loaded) {
        const auto observers = m_loadObservers; // one may remove itself meanwhile
        for (const auto &[id, observer] : observers)
            observer();
    }
    return loaded;
}

bool Workbench::SaveTable()
{
    // Refuses to save only when another window edits the database and the lock cannot be taken
    // back. It returns true, meaning nothing was saved.
    if (IsLoaded && !m_recovery->editingElsewhere().isEmpty() && !m_recovery->retakeLock()) {
        critical(texts::cannotSaveToDatabase(databasePath(), QStringLiteral("another window has it open for editing")));
        return true;
    }
    const bool nothingSaved = saveTable(*this, m_saveRowObserver);
    // Runs after every save attempt, including one that wrote nothing.
    m_allLanguages->forget();
    if (!nothingSaved) {
        // The journal keeps only what the save did not write.
        std::set<int> written {m_state.EditedLanguageField, journaledReview::FieldBase + m_state.EditedLanguageField, journaledReview::KeptField};
        // When unlocked, the save also wrote fields 1 and 2 and the second language.
        if (m_state.IsUnlocked)
            written.insert({1, 2, m_state.SecondLanguageField});
        // The first argument says whether everything was saved, so that the recovery can give up
        // the journal.
        m_recovery->afterSave(!m_state.IsModified, written);
    }
    // The history is marked saved only when the save left nothing modified.
    if (!nothingSaved && !m_state.IsModified)
        m_history.markSaved();
    if (!nothingSaved) {
        m_progress.recount(); // cleaning may have emptied a text
        // Example: 1 gives " and 1 review state", 3 gives " and 3 review states", and 0 adds
        // nothing.
        const QString states = lastSaveStates == 0 ? QString()
                               : QStringLiteral(" and %1 review state%2").arg(lastSaveStates).arg(lastSaveStates == 1 ? QString() : QStringLiteral("s"));
        // Example: 2 writes and no states at 14:05 give "Saved 2 changes at 14:05".
        QString note = QStringLiteral("Saved %1 change%2%3 at %4")
                           .arg(lastSaveWrites)
                           .arg(lastSaveWrites == 1 ? QString() : QStringLiteral("s"), states, QTime::currentTime().toString(QStringLiteral("HH:mm")));
        if (lastSaveNullsMadeEmpty > 0)
            note += QStringLiteral("; %1 empty field%2 stored as empty text%2")
                        .arg(lastSaveNullsMadeEmpty)
                        .arg(lastSaveNullsMadeEmpty == 1 ? QString() : QStringLiteral("s"));
        if (lastSaveCleaned > 0)
            note += QStringLiteral("; %1 text(s) now show what was stored (quotes, spaces and line breaks cleaned)").arg(lastSaveCleaned);
        // The last argument agrees the verb with the count: 1 gives "1 translation needs review",
        // and 2 gives "2 translations need review".
        if (lastSaveEnglishChanged > 0)
            note += QStringLiteral("; English of %1 message%2 changed: %3 translation%4 need%5 review")
                        .arg(lastSaveEnglishChanged)
                        .arg(lastSaveEnglishChanged == 1 ? QString() : QStringLiteral("s"))
                        .arg(lastSaveNeedReview)
                        .arg(lastSaveNeedReview == 1 ? QString() : QStringLiteral("s"), lastSaveNeedReview == 1 ? QStringLiteral("s") : QString());
        if (lastSaveTakenIn > 0)
            note += QStringLiteral("; %1 text(s) others saved since your load were taken into the table").arg(lastSaveTakenIn);
        status(note);
    }
    return nothingSaved;
}

// Returns whether the command may go on. That is true when nothing is modified, when the user
// answers anything but Yes (the edits are then discarded), or when the save wrote something.
bool Workbench::saveFirstPrompt()
{
    if (!m_state.IsModified)
        return true;
    const Answer answer = m_prompts.message(texts::SaveChangesFirst, Buttons::YesNo, Icon::Question, texts::SaveChangesTitle);
    if (answer != Answer::Yes) {
        m_recovery->discard(); // the command goes on and the edits are given up
        return true;
    }
    const bool nothingSaved = SaveTable();
    yield();
    return !nothingSaved;
}

// Returns whether the window may close. A close the user did not start is never blocked.
bool Workbench::closePrompt(bool startedByUser)
{
    if (!m_state.IsModified) {
        m_recovery->discard(); // nothing unsaved: a normal close leaves no journal behind
        return true;
    }
    if (!startedByUser)
        return true; // the journal keeps the edits for the next start
    switch (m_prompts.message(texts::SaveChangesFirst, Buttons::YesNoCancel, Icon::Question, texts::SaveChangesTitle)) {
    case Answer::Yes:
        // Closing goes on only if the save wrote something.
        return !SaveTable();
    case Answer::No:
        m_recovery->discard();
        return true;
    // Cancel, or any other answer, keeps the window open with its edits.
    default:
        return false;
    }
}

// The command's pointer, for example a busy one, is restored once the box is dismissed.
void Workbench::critical(const QString &text, const Caption &caption)
{
    // A message box always shows the ordinary pointer, whatever the command is doing.
    const MousePointer pointer = m_table.mousePointer();
    m_table.setMousePointer(MousePointer::Default);
    m_prompts.message(text, Buttons::Ok, Icon::Critical, caption);
    m_table.setMousePointer(pointer);
}

void Workbench::information(const QString &text, const Caption &caption)
{
    const MousePointer pointer = m_table.mousePointer();
    m_table.setMousePointer(MousePointer::Default);
    m_prompts.message(text, Buttons::Ok, Icon::Information, caption);
    m_table.setMousePointer(pointer);
}

} // namespace lng
