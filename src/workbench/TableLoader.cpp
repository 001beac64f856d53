/*
 * Loads the message table from the database. It opens the database and takes the two language
 * fields and names from the settings file. It reads every record's comments, English and both
 * language texts, and only then fills the sheet, so a failure before that leaves the table
 * untouched. Null comments and English are replaced by empty texts when the database can be
 * written; otherwise the load goes on read-only and says so at the end. It then resets the
 * snapshot later saves compare against, hands the review bases on, and reports records it could
 * not show.
 */
#include "TableLoader.h"

#include "TableReview.h"
#include "Workbench.h"
#include "core/Texts.h"
#include "db/MessageDatabase.h"
#include "settings/SettingsFile.h"

#include <optional>
#include <vector>

namespace lng {

namespace {
bool isTextField(int field)
{
    // Field 0 is not a language field; anything from FieldCount on is refused too.
    return field >= 1 && field < MessageDatabase::FieldCount;
}
} // namespace

bool loadTable(Workbench &bench)
{
    Sheet &table = bench.table();
    SharedState &state = bench.state();
    BusyPointer busy(table);

    const QString dbPath = bench.databasePath();
    MessageDatabase db;
    QString error;
    if (!bench.openDatabase(db, &error)) {
        bench.critical(texts::cannotLoadDatabase(dbPath, error));
        return false;
    }

    LanguageSelection selection;
    if (!SettingsFile::read(bench.settingsPath(), &selection, &error)) {
        bench.critical(texts::cannotReadSettings(bench.settingsPath(), error));
        return false;
    }
    // Both fields are checked before any state or heading is set, so a bad settings file changes
    // nothing.
    for (int field : {selection.secondField, selection.editedField}) {
        if (!isTextField(field)) {
            bench.critical(texts::cannotReadSettings(
                bench.settingsPath(),
                QStringLiteral("field %1 is not a language field; fields 1 to %2 hold texts").arg(field).arg(MessageDatabase::FieldCount - 1)));
            return false;
        }
    }
    state.SecondLanguageField = selection.secondField;
    state.EditedLanguageField = selection.editedField;
    state.SecondLanguageName = selection.secondName;
    state.EditedLanguageName = selection.editedName;
    table.SetColumnHeading(SecondColumn, state.SecondLanguageName);
    table.SetColumnHeading(EditedColumn, state.EditedLanguageName);

    // Everything is read before the table is touched, so a failing database leaves the table
    // as it was.
    MessageDatabase::Records records;
    RecordVersions versions;
    // Read in this order, so field(i, 0) to field(i, 3) below are comments, English, second and
    // edited language.
    if (!db.readRecords({1, 2, selection.secondField, selection.editedField}, &records, &error, &versions)) {
        bench.critical(texts::cannotLoadDatabase(dbPath, error));
        return false;
    }
    // Where the edited language's translations stand; without them the table is still shown.
    TranslationBases bases;
    QString basesError;
    // Only fields from FirstTranslationField on have bases. A failed read empties them and is only
    // shown in the status bar, so the table loads as though no bases were kept.
    if (selection.editedField >= MessageTableLayout::FirstTranslationField && !bases.read(db, {selection.editedField}, &basesError)) {
        bases = {};
        bench.status(QStringLiteral("The review states cannot be read: %1").arg(basesError));
    }
    bool nullComments = false;
    bool nullEnglish = false;
    // Notes whether any record has Null comments or English, so replaceNullByEmpty runs only for a
    // field that has one.
    for (int i = 0; i < records.size(); ++i) {
        nullComments = nullComments || !records.field(i, 0);
        nullEnglish = nullEnglish || !records.field(i, 1);
    }
    // A database that cannot be written is still shown: its Null texts stay Null, and the user
    // learns before typing that edits cannot be saved.
    QString readOnly;
    bool nullsReplaced = false;
    if (!db.isWritable(&readOnly)) {
        // said once the table is shown
    } else if ((nullComments && !db.replaceNullByEmpty(1, &error)) || (nullEnglish && !db.replaceNullByEmpty(2, &error))) {
        // A failure that stops writing makes the load read-only with that cause; any other failure
        // ends the load.
        if (!db.lastErrorStopsWriting()) {
            bench.critical(texts::cannotLoadDatabase(dbPath, error));
            return false;
        }
        readOnly = error;
    } else {
        nullsReplaced = true;
    }

    int highestRow = 0;
    QStringList leftOut;
    const MessageNumbers numbers = messageNumbers(records);
    for (int i = 0; i < records.size(); ++i) {
        const double n = records.number(i);
        const std::optional<QString> &comments = records.field(i, 0);
        const std::optional<QString> &english = records.field(i, 1);
        const std::optional<QString> &second = records.field(i, 2);
        const std::optional<QString> &edited = records.field(i, 3);
        // A number no row can show is listed for the user instead of placed.
        if (!isTableMessageNumber(n)) {
            leftOut << records.shownNumber(i);
            continue;
        }
        const int row = rowOfMessage(static_cast<std::int64_t>(n));
        table.SetCellNumber(row, PositionColumn, n);
        // Null comments or English leave the cell unset, while the language columns get an empty
        // text for Null.
        if (english)
            table.SetCellText(row, EnglishColumn, *english);
        if (comments)
            table.SetCellText(row, CommentsColumn, *comments);
        table.SetCellText(row, SecondColumn, second.value_or(QString()));
        table.SetCellText(row, EditedColumn, edited.value_or(QString()));
        highestRow = std::max(highestRow, row);
    }

    // What the database now holds for every record (Null comments and English became "").
    StoredSnapshot &snapshot = bench.storedSnapshot();
    const std::vector<int> fields {1, 2, selection.secondField, selection.editedField};
    snapshot.reset(fields);
    // The versions as read: records whose Null texts were just replaced have new ones, which
    // the first save reads back.
    snapshot.versions() = std::move(versions);
    snapshot.heldTwice().insert(numbers.heldTwice.begin(), numbers.heldTwice.end());
    // For comments and English (f < 2), Null is recorded as an empty text only when the
    // replacement succeeded, matching what the database now holds.
    for (int i = 0; i < records.size(); ++i) {
        const std::optional<std::int64_t> number = wholeNumber(records.number(i));
        if (!number)
            continue; // no row can show it, and no save can name it
        for (int f = 0; f < 4; ++f) {
            const std::optional<QString> &value = records.field(i, f);
            snapshot.set(*number, fields[static_cast<std::size_t>(f)],
                         f < 2 && !value && nullsReplaced ? std::optional<QString>(QString()) : value);
        }
    }

    state.IsModified = false;
    // Locked, the rows stop at the highest filled one, at least 1; unlocked, every row of the
    // table is open for new messages.
    table.SetRowLimit(state.IsUnlocked ? TableRows : std::max(highestRow, 1));
    table.SetTopVisibleRow(1);
    table.SetActiveRow(1);
    table.SetLeftVisibleColumn(1);
    table.SetActiveColumn(1);
    bench.IsLoaded = true;
    // take also drops the pending review commands of the previous load.
    bench.review().take(std::move(bases));

    if (!leftOut.isEmpty())
        bench.information(texts::recordsLeftOut(leftOut));
    if (!numbers.heldTwice.empty())
        bench.information(texts::recordsNotUsed(numbers.heldTwice, {}).join(QLatin1Char('\n'))
                          + QStringLiteral(".\n\nThe table shows the last of each; a save leaves their records as they are."));
    if (!readOnly.isEmpty())
        bench.prompts().message(texts::databaseReadOnly(dbPath, readOnly), Buttons::Ok, Icon::Exclamation, NoTitle);
    return true;
}

} // namespace lng
