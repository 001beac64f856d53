/*
 * Tests the language-choice logic behind the settings command: the sorted name list, which row is
 * preselected, the password check for the edited language, the writing of the settings file, and
 * how the settings command clears and reloads the table around a dialog callback. Each test builds
 * a fresh BenchFixture whose scripted prompts supply password entries and record every message
 * shown. A test can then check the returned result, the prompts, the state fields and the file
 * contents left behind.
 */
#include "Fixtures.h"

#include "commands/SettingsChoice.h"
#include "settings/SettingsFile.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

TEST(SettingsChoice, ListsSortCommentsFirstAndKeepBothItalians)
{
    LanguageCatalogue catalogue;
    catalogue.fill();
    // sortedNames puts "[Comments]" first and keeps both Italian entries, so the list has 19 names
    // with one duplicate.
    const QStringList names = settingsChoice::sortedNames(catalogue);
    EXPECT_EQ(names, (QStringList {"[Comments]", "Catalan", "Chinese", "Czech", "Danish", "Dutch", "English", "Finnish",
                                   "French", "German", "Italian", "Italian", "Japanese", "Norwegian", "Portuguese",
                                   "Russian", "Slovak", "Spanish", "Swedish"}));
    // preselectedRow matches exactly and returns the first match, so "Italian" gets 10, the first
    // of its two rows. Empty, unknown or differently cased names fall back to row 0.
    EXPECT_EQ(settingsChoice::preselectedRow(names, "German"), 9);
    EXPECT_EQ(settingsChoice::preselectedRow(names, "Italian"), 10);
    EXPECT_EQ(settingsChoice::preselectedRow(names, ""), 0);
    EXPECT_EQ(settingsChoice::preselectedRow(names, "Klingon"), 0);
    EXPECT_EQ(settingsChoice::preselectedRow(names, "german"), 0);
}

TEST(SettingsChoice, PasswordPathsForTheEditedLanguage)
{
    // One row per password path. The entry field holds the scripted reply to the password prompt.
    struct Case {
        const char *name;
        const char *edited;
        std::optional<QString> entry; // nullopt: no prompt expected
        bool confirmed;
        bool passwordGiven;
    };
    const Case cases[] = {
        {"French, right password", "French", QString("PLX4MOTE"), true, true},
        {"English, wrong password", "English", QString("plx4mote"), false, false},
        {"English, cancelled", "English", QString(""), false, false},
        {"comments, right password", "[Comments]", QString("PLX4MOTE"), true, false},
        {"German needs none", "German", std::nullopt, true, false},
    };
    // A new fixture per case, so no password flag or settings file carries over from one case to
    // the next.
    for (const Case &c : cases) {
        BenchFixture f;
        if (c.entry)
            f.prompts.inputs = {*c.entry};
        // The second language is English in every case, so only the edited language decides
        // whether a prompt appears.
        EXPECT_EQ(settingsChoice::confirm(*f.bench, "English", c.edited), c.confirmed) << c.name;
        // Only the French case sets IsPasswordGiven; the accepted Comments password leaves it
        // false.
        EXPECT_EQ(f.state.IsPasswordGiven, c.passwordGiven) << c.name;
        if (c.entry) {
            ASSERT_GE(f.prompts.shown.size(), 1u) << c.name;
            EXPECT_EQ(f.prompts.shown[0].caption, QString("Password?"));
        }
        // On success the second-language field becomes 2 for English, and the file written to disk
        // reads back with the edited name.
        if (c.confirmed) {
            EXPECT_EQ(f.state.EditedLanguageName, c.edited);
            EXPECT_EQ(f.state.SecondLanguageField, 2);
            LanguageSelection written;
            ASSERT_TRUE(SettingsFile::read(f.bench->settingsPath(), &written, nullptr));
            EXPECT_EQ(written.editedName, c.edited) << c.name;
        } else {
            // Failure ends with a critical message box that has no caption, leaves the edited name
            // empty and writes no file. An empty entry, as from cancelling, is refused like a
            // wrong one.
            EXPECT_EQ(f.prompts.last().text, "Wrong password!") << c.name;
            EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
            EXPECT_EQ(f.prompts.last().caption, std::nullopt);
            EXPECT_TRUE(f.state.EditedLanguageName.isEmpty()) << c.name;
            EXPECT_TRUE(readFile(f.bench->settingsPath()).isEmpty()) << c.name; // not written
        }
    }
}

TEST(SettingsChoice, CommentsAskTheirPasswordEveryTime)
{
    BenchFixture f;
    // Two entries are scripted because the Comments password is not remembered between
    // confirmations.
    f.prompts.inputs = {"PLX4MOTE", "PLX4MOTE"};
    EXPECT_TRUE(settingsChoice::confirm(*f.bench, "French", "[Comments]"));
    EXPECT_TRUE(settingsChoice::confirm(*f.bench, "French", "[Comments]"));
    EXPECT_EQ(f.prompts.shown.size(), 2u);
    EXPECT_EQ(f.prompts.shown[1].text, "Enter password to edit Comments:");
    // Comments are kept in field 1.
    EXPECT_EQ(f.state.EditedLanguageField, 1);
}

TEST(SettingsChoice, ItalianAlwaysMeansFieldEightAndTheSameLanguageTwiceIsAccepted)
{
    BenchFixture f;
    // The same language may fill both roles, and editing Italian raises no prompt.
    EXPECT_TRUE(settingsChoice::confirm(*f.bench, "Italian", "Italian"));
    EXPECT_EQ(f.state.SecondLanguageField, 8);
    EXPECT_EQ(f.state.EditedLanguageField, 8);
    // The file holds the two field numbers padded with spaces, then the two names, each line
    // ending in CRLF.
    EXPECT_EQ(readFile(f.bench->settingsPath()), QByteArray(" 8 \r\n 8 \r\nItalian\r\nItalian\r\n"));
    EXPECT_TRUE(f.prompts.shown.empty()); // English as second language needs no password either
    // Spanish as the edited language needs no password either.
    EXPECT_TRUE(settingsChoice::confirm(*f.bench, "English", "Spanish"));
    EXPECT_TRUE(f.prompts.shown.empty());
}

TEST(SettingsChoice, AnUnwritableSettingsFileKeepsThePreviousLanguages)
{
    BenchFixture f;
    // After this load the state names English in field 2 as the edited language; the failed write
    // must leave that untouched.
    f.loadWith({{101, {{2, "File"}, {7, "Datei"}}}});
    // A directory where the file should be: the write fails for every user.
    ASSERT_TRUE(QDir(f.folder()).mkdir("KdsSettings.ini"));
    EXPECT_FALSE(settingsChoice::confirm(*f.bench, "French", "German"));
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    // The message begins with the settings path, so it names the file that could not be written.
    EXPECT_TRUE(f.prompts.last().text.startsWith("Cannot write " + f.bench->settingsPath())) << f.prompts.last().text.toStdString();
    EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
    EXPECT_EQ(f.state.EditedLanguageName, "English");
    EXPECT_EQ(f.state.EditedLanguageField, 2);
}

TEST(SettingsCommand, ConfirmedChoiceClearsAndReloads)
{
    BenchFixture f;
    f.loadWith({{101, {{2, "File"}, {3, "Fichier"}, {7, "Datei"}}}});
    // Row 500 has no record in the loaded data, so text typed there should vanish on reload.
    f.table().SetCellText(500, 5, "typed into a row without record");
    // The callback takes the dialog's place. Setting SettingsResult to "Ok" is what makes the
    // command reload, and the command empties it again afterwards.
    settingsCommand(*f.bench, [&f] {
        ASSERT_TRUE(settingsChoice::confirm(*f.bench, "French", "German"));
        f.state.SettingsResult = "Ok";
    });
    EXPECT_EQ(f.table().CellText(500, 5), QString());
    // Row 1 now shows the German text in column 5 and the heading follows, so column 5 shows the
    // edited language.
    EXPECT_EQ(f.table().CellText(1, 5), "Datei");
    EXPECT_EQ(f.table().ColumnHeading(5), "German");
    EXPECT_TRUE(f.state.SettingsResult.isEmpty());
}

TEST(SettingsCommand, CancelledOrRefusedDialogKeepsTheTable)
{
    BenchFixture f;
    f.loadWith({{101, {{2, "File"}}}});
    f.table().SetCellText(500, 5, "typed");
    // A callback that leaves SettingsResult empty leaves the typed text in place.
    settingsCommand(*f.bench, [] {});
    EXPECT_EQ(f.table().CellText(500, 5), "typed");

    // With unsaved changes the command first offers to save. Answering Yes starts a save that asks
    // for a password, and the refusal stops the command before the dialog runs.
    f.state.IsModified = true;
    f.prompts.answers = {Answer::Yes};
    f.prompts.inputs = {"wrong"}; // the save's password: refused, so no dialog
    bool shown = false;
    settingsCommand(*f.bench, [&shown] { shown = true; });
    EXPECT_FALSE(shown);
}
