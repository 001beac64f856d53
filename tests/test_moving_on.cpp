/*
 * Checks how the user is moved on through the table and what the tools report. The tests cover the
 * search for the next untranslated row with its single wrap-around, the TranslationProgress counts
 * that follow edits and undo, and the status text after a save. They also check that the row
 * filters hide rows through the sheet's own flags, so Search passes over the hidden rows. Some
 * tests use a bare Sheet, others a loaded BenchFixture and its dispatcher.
 */
#include "Fixtures.h"
#include "settings/SettingsFile.h"

#include "tools/FindEngine.h"
#include "commands/MovingOn.h"
#include "tools/RowFilter.h"
#include "tools/TranslationProgress.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

TEST(MovingOn, NextUntranslatedMessageWrapsOnceAndSkipsRowsWithoutNumbers)
{
    Sheet t(5);
    t.SetRowLimit(9999);
    // A message row has its number in column 1 (row plus 100) and its text in column 5.
    const auto message = [&](int row, const QString &text) {
        t.SetCellNumber(row, 1, row + 100);
        t.SetCellText(row, 5, text);
    };
    message(1, "done");
    message(2, "   "); // only spaces: untranslated
    message(4, "done");
    message(6, "");
    // Row 5 has a text cell but no number, and row 3 has nothing at all; both are skipped.
    t.SetCellText(5, 5, ""); // no number: not a message
    EXPECT_EQ(nextUntranslatedRow(t, 1), 2);
    // From row 2 the search passes 3, 4 (done) and 5 and stops at 6.
    EXPECT_EQ(nextUntranslatedRow(t, 2), 6);
    EXPECT_EQ(nextUntranslatedRow(t, 6), 2) << "wraps round";
    message(2, "done");
    // Only row 6 is left, so a search from it goes all the way round and returns to row 6.
    EXPECT_EQ(nextUntranslatedRow(t, 6), 6) << "the row itself, after a whole round";
    message(6, "done");
    // With no untranslated row left, it gives no row at all.
    EXPECT_EQ(nextUntranslatedRow(t, 1), std::nullopt);

    BenchFixture f;
    f.loadWith({{101, {{2, "File"}}}});
    f.bench->dispatcher().dispatch("ID_NextUntranslated");
    // The only message has its English text, so the command finds nothing and says so on the
    // status bar.
    EXPECT_EQ(f.bench->lastStatus(), "No untranslated message is left in English");
}

TEST(Progress, CountsMessagesAndTranslationsAndFollowsEdits)
{
    BenchFixture f;
    std::vector<Message> messages;
    for (int n = 101; n <= 1300; ++n)
        messages.push_back({n, n <= 1101 ? std::map<int, QString> {{2, "text"}} : std::map<int, QString> {{2, " "}}});
    f.loadWith(messages);
    const TranslationProgress &progress = f.bench->progress();
    EXPECT_EQ(progress.summary("English"), "English: 1,001 of 1,200 messages translated (83.4 %)");
    f.state.IsPasswordGiven = true;
    // Row 1200 (message 1300) gains a text and row 1 loses one, so the count stays at 1001.
    f.table().userSetText(1200, 5, "now translated");
    f.table().userSetText(1, 5, "");
    EXPECT_EQ(progress.translated(), 1001);
    f.table().userSetText(1199, 5, "and this");
    EXPECT_EQ(progress.translated(), 1002);
    // Undo takes back only the last edit, the one on row 1199.
    f.bench->history().undo();
    EXPECT_EQ(progress.translated(), 1001);
}

// After a save the table shows what was stored, and the status bar says what the save did.
TEST(Progress, ASaveShowsTheStoredTextsAndSaysWhatItDid)
{
    BenchFixture f;
    f.state.IsPasswordGiven = true;
    f.loadWith({{101, {{2, "File"}}}, {102, {{2, "Edit"}}}});
    // Outer spaces are trimmed, the double quotes become apostrophes and the tab becomes a space.
    f.table().userSetText(1, 5, "  Open \"this\"\tfile ");
    f.table().userSetText(2, 5, "Edit it");
    // SaveTable gives false when the save goes through, as in the other tests.
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_EQ(f.table().CellText(1, 5), "Open 'this' file");
    // Only row 1's text was changed on its way in, so one text now shows what was stored.
    EXPECT_TRUE(QRegularExpression("^Saved 2 changes at \\d\\d:\\d\\d; 1 text\\(s\\) now show what was stored")
                    .match(f.bench->lastStatus())
                    .hasMatch())
        << f.bench->lastStatus().toStdString();
    EXPECT_FALSE(f.state.IsModified);
}

// The save counts the texts the user changed; Null fields it stores as empty texts (the table
// showed them empty all along) are said apart. The unsaved count before it says the same.
TEST(Progress, ASaveCountsTheUsersChangesNotTheNullsItFills)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
    f.loadWith({{101, {{2, "File"}}}, {102, {{2, "Edit"}}}, {103, {{2, "View"}}}});
    // Row 2 is set twice and row 3's edit is undone, so three steps remain but only rows 1 and 2
    // differ from the database.
    f.table().userSetText(1, 5, "Archivo");
    f.table().userSetText(2, 5, "Editar");
    f.table().userSetText(2, 5, "Edición");
    f.table().userSetText(3, 5, "Ver");
    f.bench->history().undo();
    EXPECT_EQ(f.bench->history().unsavedCells(), 2) << "two texts differ from the stored ones, over three steps";
    EXPECT_FALSE(f.bench->SaveTable());
    EXPECT_TRUE(QRegularExpression("^Saved 2 changes at \\d\\d:\\d\\d; 1 empty field stored as empty text$")
                    .match(f.bench->lastStatus())
                    .hasMatch())
        << f.bench->lastStatus().toStdString();
    EXPECT_EQ(f.bench->history().unsavedCells(), 0);
}

// Each filter hides the rows it leaves out with the sheet's own flags, so Search passes over
// them; a load shows all rows again.
TEST(RowFilter, EachModeHidesWhatItLeavesOutAndSearchSkipsIt)
{
    BenchFixture f;
    f.state.IsPasswordGiven = true;
    // There is no message 103, so row 3 is not a message; rows 2 and 5 hold only spaces or
    // nothing.
    f.loadWith({{101, {{2, "File"}, {1, "menu"}}}, {102, {{2, "  "}}}, {104, {{2, "Open file"}}}, {105, {{2, ""}}}});
    struct Case {
        RowFilter filter;
        QString shown; // rows 1..5 shown
    };
    // Containing ignores case and also matches the comment and the number; an empty text hides
    // nothing; WithFindings shows only the listed rows.
    const Case cases[] = {
        {{RowFilterMode::AllRows, {}, {}}, "1 2 3 4 5"},
        {{RowFilterMode::MessagesOnly, {}, {}}, "1 2 4 5"},
        {{RowFilterMode::Untranslated, {}, {}}, "2 5"},
        {{RowFilterMode::Containing, "FILE", {}}, "1 4"},
        {{RowFilterMode::Containing, "MENU", {}}, "1"},
        {{RowFilterMode::Containing, "102", {}}, "2"},
        {{RowFilterMode::Containing, "", {}}, "1 2 3 4 5"},
        {{RowFilterMode::WithFindings, {}, {2, 4}}, "2 4"},
    };
    for (const Case &c : cases) {
        applyRowFilter(f.table(), c.filter);
        QStringList shown;
        for (int row = 1; row <= 5; ++row) {
            if (!f.table().RowHidden(row))
                shown << QString::number(row);
        }
        EXPECT_EQ(shown.join(' '), c.shown) << c.filter.text.toStdString();
    }

    applyRowFilter(f.table(), {RowFilterMode::Untranslated, {}, {}});
    FindOptions options;
    options.text = "file";
    f.table().setActiveCell(2, 5);
    // Under Untranslated only rows 2 and 5 are shown and neither holds file, so the search finds
    // no match.
    EXPECT_EQ(FindSearch::run(f.table(), options, [] {}, [] { return false; }).outcome, FindSearch::Outcome::NoMatch);
    f.bench->dispatcher().dispatch("ID_FilterAll");
    // With every row shown again, the search from row 2 finds row 4.
    EXPECT_EQ(FindSearch::run(f.table(), options, [] {}, [] { return false; }).row, 4);

    f.bench->dispatcher().dispatch("ID_FilterMessages");
    // The reload drops the messages-only filter that was just set.
    ASSERT_TRUE(f.bench->LoadTable());
    EXPECT_FALSE(f.table().RowHidden(3)) << "a load shows every row";
    EXPECT_EQ(f.bench->rowFilter.mode, RowFilterMode::AllRows);
}
