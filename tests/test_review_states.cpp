// Where a translation stands against today's English.
#include "Fixtures.h"

#include "db/MessageDatabase.h"
#include "db/Migration.h"
#include "settings/SettingsFile.h"
#include "review/ReviewStates.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

TEST(ReviewStates, FollowTheBasisAndTheMarks)
{
    const auto basis = [](std::optional<QString> english, ReviewMark mark = ReviewMark::None) {
        return TranslationBasis {101, 12, std::move(english), mark, "Ana", 0};
    };
    struct Case {
        QString translation;
        std::optional<QString> english;
        std::optional<TranslationBasis> kept;
        ReviewState state;
    };
    for (const Case &c : std::vector<Case> {
             {"", "File", basis("File"), ReviewState::Untranslated},
             {" \u200b", "File", basis("Old"), ReviewState::Untranslated}, // blank by the one rule
             {"Archivo", "File", std::nullopt, ReviewState::Translated},     // nothing kept beside it
             {"Archivo", "File", basis("File"), ReviewState::Translated},
             {"Archivo", "Files", basis("File"), ReviewState::NeedsReview}, // English changed
             {"Archivo", "file", basis("File"), ReviewState::NeedsReview},  // letter case is a change too
             {"Archivo", std::nullopt, basis(QString("")), ReviewState::Translated}, // Null and empty English alike
             {"Archivo", "File", basis("File", ReviewMark::Review), ReviewState::NeedsReview},
             {"Archivo", "File", basis("File", ReviewMark::Reviewed), ReviewState::Reviewed},
             {"Archivo", "Files", basis("File", ReviewMark::Reviewed), ReviewState::NeedsReview}, // reviewed against old English
         }) {
        EXPECT_EQ(stateName(reviewStateOf(c.translation, c.english, c.kept ? &*c.kept : nullptr)), stateName(c.state))
            << c.translation.toStdString() << " / " << c.english.value_or("Null").toStdString();
    }
}


// The first save keeps every translation's basis; an edit is made against the English the
// table shows; English changed by another program leaves the translation needing review until
// an import brings one made against the new English.
TEST(ReviewStates, SavesAndImportsKeepTheBasesOfWhatTheyWrite)
{
    BenchFixture f;
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
    const int e = 12;
    f.loadWith({{101, {{2, "File"}, {e, "Archivo"}}}, {102, {{2, "Edit"}}}});
    f.state.IsPasswordGiven = true;
    f.table().userSetText(2, EditedColumn, "Editar");
    ASSERT_FALSE(f.bench->SaveTable()) << f.prompts.texts().join('|').toStdString();
    auto bases = basesAt(f.dbPath());
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_EQ(bases.at({e, 101}).basis, QString("File"));
    EXPECT_EQ(bases.at({e, 102}).basis, QString("Edit"));
    EXPECT_EQ(bases.at({e, 102}).author, f.bench->author());

    QString out;
    const auto spanishStats = [&] {
        EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"stats", "--csv", "--folder", f.folder()}, &out), 0) << out.toStdString();
        const qsizetype at = out.indexOf("\nSpanish,");
        return out.mid(at + 1, out.indexOf('\n', at + 1) - at - 1);
    };
    EXPECT_EQ(spanishStats(), "Spanish,2,2,0,100.0,0,0,yes");
    execSql(f.dbPath(), "UPDATE Languages SET English = 'Files' WHERE Number = 101");
    EXPECT_EQ(reviewStateOf("Archivo", QString("Files"), &basesAt(f.dbPath()).at({e, 101})), ReviewState::NeedsReview);
    EXPECT_EQ(spanishStats(), "Spanish,2,2,0,100.0,1,0,no");
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"check", "Spanish", "--checks", "outdated", "--folder", f.folder()}, &out), 0);
    EXPECT_TRUE(out.startsWith("Spanish\t101\toutdated\twarning\tmade for \"File\"; the English is now \"Files\"\n")) << out.toStdString();
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"build", "Spanish", "--folder", f.folder()}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.endsWith(" was built\nSpanish: 1 translations need review\n")) << out.toStdString();

    const QString po = f.folder() + "/edited.po";
    writeFile(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                  "msgctxt \"101\"\nmsgid \"Files\"\nmsgstr \"Archivos\"\n");
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", po, "--author", "Kim", "--folder", f.folder()}, &out), 0)
        << out.toStdString();
    bases = basesAt(f.dbPath());
    EXPECT_EQ(bases.at({e, 101}).basis, QString("Files"));
    EXPECT_EQ(bases.at({e, 101}).author, "Kim");
    EXPECT_EQ(reviewStateOf("Archivos", QString("Files"), &bases.at({e, 101})), ReviewState::Translated);
    EXPECT_EQ(spanishStats(), "Spanish,2,2,0,100.0,0,0,yes");
}

// A migration takes the bases with the messages, exactly; a database without them gives none.
TEST(ReviewStates, AMigrationCarriesTheBases)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("from.Lng");
    createDatabase(from, {{101, {{2, "File"}, {12, "Archivo"}}}, {102, {{2, "Edit"}, {7, "Bearbeiten"}}}});
    MigrationReport report;
    QString error;
    ASSERT_TRUE(migrateDatabase(from, dir.filePath("plain.Lng"), &report, &error)) << error.toStdString();
    EXPECT_EQ(report.bases, 0);
    {
        MessageDatabase db;
        bool made = false;
        ASSERT_TRUE(db.open(from, MessageDatabase::Access::ReadWrite, &error) && db.begin(&error) && db.ensureBases("Ana", &made, &error)
                    && db.beginChangeSet({"Kim", ChangeVia::Window}, &error)
                    && db.writeBases({{101, 12, QString("Old file"), ReviewMark::Reviewed, "Kim", 1800000000}}, &error)
                    && db.addToChangeSet({stateChange(101, 12, ReviewState::Translated, ReviewState::Reviewed)}, &error) && db.commit(&error))
            << error.toStdString();
    }
    const auto was = basesAt(from);
    ASSERT_TRUE(migrateDatabase(from, dir.filePath("to.Lng"), &report, &error, "Mover")) << error.toStdString();
    EXPECT_EQ(report.bases, 2);
    const auto is = basesAt(dir.filePath("to.Lng"));
    EXPECT_EQ(is, was);
    // The history of the states goes with them.
    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"history", "--database", dir.filePath("to.Lng"), "--format", "csv"}, &out), 0);
    EXPECT_TRUE(out.contains(R"(101,"Spanish","translated","reviewed","Kim",)")) << out.toStdString();
}

// lngtool keep, after a typo fix of English: the translations stand against the new English
// and no longer need review; a reviewed one stays reviewed; an unknown number is named.
TEST(ReviewStates, KeepMakesTodaysEnglishTheBasis)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {{2, "Flie"}, {12, "Archivo"}, {7, "Datei"}, {3, " "}}}, {102, {{2, "Edit"}, {12, "Editar"}}}});
    {
        MessageDatabase db;
        QString error;
        bool made = false;
        ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.begin(&error) && db.ensureBases("Ana", &made, &error)
                    && db.writeBases({{101, 7, QString("Flie"), ReviewMark::Reviewed, "Kim", 1800000000}}, &error) && db.commit(&error))
            << error.toStdString();
    }
    execSql(path, "UPDATE Languages SET English = 'File' WHERE Number = 101");
    QString out;
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"keep", "101", "999", "--author", "Lee", "--folder", dir.path()}, &out), 1);
    EXPECT_EQ(out, "101: 2 translation(s) stand against its English as it is now\n999: no such message\n");
    const auto bases = basesAt(path);
    EXPECT_EQ(reviewStateOf("Archivo", QString("File"), &bases.at({12, 101})), ReviewState::Translated);
    EXPECT_EQ(reviewStateOf("Datei", QString("File"), &bases.at({7, 101})), ReviewState::Reviewed);
    EXPECT_EQ(bases.at({12, 101}).author, "Lee");
    EXPECT_EQ(bases.at({12, 102}).author, "Ana"); // not named, not touched

    // The history names the translations whose state the keeping changed, and nothing else.
    EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"history", "--folder", dir.path(), "--format", "csv"}, &out), 0);
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[0], "message,language,before,after,author,time,via,set,kind");
    for (QString &line : lines)
        line.replace(QRegularExpression(",\\d{4}-\\d\\d-\\d\\dT[0-9:]+Z,"), ",TIME,");
    EXPECT_EQ(lines.mid(1), QStringList({R"(101,"Spanish","needs review","translated","Lee",TIME,keep,1,state)",
                                         R"(101,"German","needs review","reviewed","Lee",TIME,keep,1,state)"}));
}

// The exports carry the states, and the translators' tools see them: exactly the translations
// that need review are fuzzy (msgattrib), with the English they were made for as the
// previous msgid; in XLIFF they need review and are not approved, a reviewed one is signed off;
// importing the file again applies none of them.
TEST(ReviewStates, ExportsMarkTheTranslationsThatNeedReview)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    createDatabase(path, {{101, {{2, "Open the file"}, {12, "Abrir el archivo"}}}, {102, {{2, "Close"}, {12, "Cerrar"}}},
                          {103, {{2, "Save"}, {12, "Guardar"}}}, {104, {{2, "Help"}}}});
    {
        MessageDatabase db;
        QString error;
        bool made = false;
        ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.begin(&error) && db.ensureBases("Ana", &made, &error)
                    && db.writeBases({{103, 12, QString("Save"), ReviewMark::Reviewed, "Kim", 1800000000}}, &error) && db.commit(&error))
            << error.toStdString();
    }
    execSql(path, "UPDATE Languages SET English = 'Open a file\nfrom the disk' WHERE Number = 101");
    QString out;
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"export", "Spanish", "--format", "po", "--output", dir.filePath("es.po"), "--folder", dir.path()}, &out), 0);
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"export", "Spanish", "--format", "xliff", "--output", dir.filePath("es.xlf"), "--folder", dir.path()}, &out), 0);

    const QString po = QString::fromUtf8(readFile(dir.filePath("es.po")));
    EXPECT_TRUE(po.contains("#: 101\n#, fuzzy\n#| msgid \"Open the file\"\nmsgctxt \"101\"\n")) << po.toStdString();
    EXPECT_EQ(runProgram("msgfmt", {"-c", "-o", dir.filePath("es.mo"), dir.filePath("es.po")}, &out), 0) << out.toStdString();
    ASSERT_EQ(runProgram("msgattrib", {"--only-fuzzy", "--no-wrap", dir.filePath("es.po")}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.count("msgctxt"), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("msgctxt \"101\"")) << out.toStdString();

    const QString xliff = QString::fromUtf8(readFile(dir.filePath("es.xlf")));
    EXPECT_EQ(xliff.count("state=\"needs-review-translation\""), 1) << xliff.toStdString();
    EXPECT_EQ(xliff.count("state=\"signed-off\""), 1);
    EXPECT_EQ(xliff.count("approved=\"yes\""), 2); // Cerrar and Guardar
    // translate-toolkit reads the same: from our XLIFF only 101 comes out fuzzy, and from our
    // PO only 101 goes into XLIFF unapproved.
    ASSERT_EQ(runProgram("xliff2po", {dir.filePath("es.xlf"), dir.filePath("from-xliff.po")}, &out), 0) << out.toStdString();
    ASSERT_EQ(runProgram("msgattrib", {"--only-fuzzy", "--no-wrap", dir.filePath("from-xliff.po")}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.count("\nmsgid \""), 2) << out.toStdString(); // the header and 101
    EXPECT_TRUE(out.contains("#: 101\n#, fuzzy\n")) << out.toStdString();
    ASSERT_EQ(runProgram("po2xliff", {dir.filePath("es.po"), dir.filePath("from-po.xlf")}, &out), 0) << out.toStdString();
    const QString fromPo = QString::fromUtf8(readFile(dir.filePath("from-po.xlf")));
    EXPECT_EQ(fromPo.count("approved=\"no\"><source>"), 1) << fromPo.toStdString(); // the header's unit aside
    EXPECT_TRUE(fromPo.contains("approved=\"no\"><source>Open a file")) << fromPo.toStdString();
    for (const char *file : {"es.po", "es.xlf"}) {
        ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", dir.filePath(file), "--folder", dir.path()}, &out), 1);
        EXPECT_TRUE(out.contains("message 101")) << out.toStdString();
    }
}

// The bases of the messages asked, whether a few are looked up or many read in one pass; a
// number that names no message, or one asked twice, changes nothing.
TEST(ReviewStates, TheBasesReadAreThoseOfTheMessagesAskedFewOrMany)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AllLanguages.Lng");
    std::vector<Message> messages;
    for (std::int64_t number = 1; number <= 1200; ++number)
        messages.push_back({number, {{2, QStringLiteral("Text %1").arg(number)}, {12, QStringLiteral("Texto %1").arg(number)}}});
    createDatabase(path, messages);
    MessageDatabase db;
    QString error;
    bool made = false;
    ASSERT_TRUE(db.open(path, MessageDatabase::Access::ReadWrite, &error) && db.begin(&error) && db.ensureBases("Ana", &made, &error)
                && db.commit(&error))
        << error.toStdString();

    for (const std::int64_t step : {400, 2}) { // 3 numbers asked, then 600
        std::vector<std::int64_t> asked {5000, 7};
        for (std::int64_t number = 1; number <= 1200; number += step)
            asked.push_back(number);
        TranslationBases bases;
        ASSERT_TRUE(bases.read(db, {12}, &error, asked)) << error.toStdString();
        for (std::int64_t number = 1; number <= 1200; ++number) {
            const bool wanted = number % step == 1 || number == 7;
            const TranslationBasis *basis = bases.of(number, 12);
            ASSERT_EQ(basis != nullptr, wanted) << number << " of every " << step;
            if (basis) {
                EXPECT_EQ(basis->basis, QStringLiteral("Text %1").arg(number));
            }
        }
        EXPECT_EQ(bases.of(5000, 12), nullptr);
    }
}
