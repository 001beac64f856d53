/*
 * Tests SourceScan::scan, which reads a raw byte listing, finds the lines that call TXL with a
 * given message number, and writes a report into column 1 of an output sheet. The texts come from
 * the message table: numbers in column 1, texts in column 5. The report is a count row, then for
 * each matching line a blank row, the line, the line with its calls replaced by quoted texts, and
 * one row per replaced text. The last test covers contextCommand, which reports a missing listing
 * file and otherwise calls its callback.
 */
#include "Fixtures.h"

#include "commands/ContextCommand.h"
#include "context/SourceScan.h"
#include "context/SourceScan.h"

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// A message table with a few messages: 123 Open, 456 Close, 5 Five, 7 Seven.
void fillTable(Sheet &table)
{
    const std::pair<int, const char *> messages[] = {{123, "Open"}, {456, "Close"}, {5, "Five"}, {7, "Seven"}};
    // Messages go in rows 1 to 4, so a row with no number (row 9 in one test) is still inside the
    // row limit of 10.
    int row = 1;
    for (const auto &[number, text] : messages) {
        table.SetCellNumber(row, 1, number);
        table.SetCellText(row, 5, text);
        ++row;
    }
    table.SetRowLimit(10);
}

// Reads column 1 down to the last used row, so blank separator rows are kept as empty strings.
QStringList column1(const Sheet &out)
{
    QStringList rows;
    for (int row = 1; row <= out.LastUsedRow(); ++row)
        rows << out.CellText(row, 1);
    return rows;
}

const QString k10 = QString(10, ' ');
const QString k20 = QString(20, ' ');
} // namespace

TEST(SourceScan, ListsEachMatchingLineWithItsCallsResolved)
{
    struct Case {
        const char *name;
        double message;
        QByteArray listing;
        QStringList rows;
    };
    // The resolved line is padded with ten blanks for each call it replaced: k10 for one call, k20
    // for two. A line matches only when one of its calls names the message exactly: TXL(1234) does
    // not match 123, and "TXL( 123)" with a blank does not match.
    const std::vector<Case> cases {
        {"no matching line", 123, "a = 1\r\nb = TXL(456)\r\nc = TXL(1234)\r\n", {"0 MESSAGE(S) FOUND"}},
        {"two calls, one line", 123, "Dim a\r\nTitle = TXL(123) & TXL(456)\r\nEnd\r\n",
         {"1 MESSAGE(S) FOUND", "", "Title = TXL(123) & TXL(456)", "Title = \"Open\" & \"Close\"" + k20, "Open", "Close"}},
        {"the message twice: listed once", 123, "x = TXL(123) + TXL(123)\r\n",
         {"1 MESSAGE(S) FOUND", "", "x = TXL(123) + TXL(123)", "x = \"Open\" + \"Open\"" + k20, "Open", "Open"}},
        {"a number not in the table ends the line", 5, "a TXL(5) b TXL(999) c TXL(7)\r\n",
         {"1 MESSAGE(S) FOUND", "", "a TXL(5) b TXL(999) c TXL(7)", "a \"Five\" b TXL(999) c TXL(7)" + k10, "Five"}},
        {"any letter case, but no blank", 123, "txl(123)\r\nTXL( 123)\r\nTxL(123)\r\n",
         {"2 MESSAGE(S) FOUND", "", "txl(123)", "\"Open\"" + k10, "Open", "", "TxL(123)", "\"Open\"" + k10, "Open"}},
        {"groups start at rows 3 and 8", 7, "A TXL(7) TXL(5)\nB TXL(7)\n",
         {"2 MESSAGE(S) FOUND", "", "A TXL(7) TXL(5)", "A \"Seven\" \"Five\"" + k20, "Seven", "Five", "", "B TXL(7)",
          "B \"Seven\"" + k10, "Seven"}},
        {"a call without its parenthesis ends the line", 123, "TXL(123) TXL(12345678901) TXL(7)\r\n",
         {"1 MESSAGE(S) FOUND", "", "TXL(123) TXL(12345678901) TXL(7)", "\"Open\" TXL(12345678901) TXL(7)" + k10, "Open"}},
        {"a number that does not read ends the line", 123, "TXL(123) TXL(abc) TXL(7)\r\n",
         {"1 MESSAGE(S) FOUND", "", "TXL(123) TXL(abc) TXL(7)", "\"Open\" TXL(abc) TXL(7)" + k10, "Open"}},
        {"no line end at all", 456, "only TXL(456)", {"1 MESSAGE(S) FOUND", "", "only TXL(456)", "only \"Close\"" + k10, "Close"}},
    };
    // Each case gets a fresh table and output sheet, so no rows carry over from one case to the
    // next.
    for (const Case &c : cases) {
        Sheet table(5);
        fillTable(table);
        Sheet out(3);
        SourceScan::scan(c.listing.constData(), c.listing.size(), c.message, table, out);
        EXPECT_EQ(column1(out), c.rows) << c.name;
    }
}

TEST(SourceScan, FillsAndViewPosition)
{
    Sheet table(5);
    fillTable(table);
    Sheet out(3);
    // The active cell starts away from A1 so the test can see scan move it back to row 1, column
    // 1, with row 1 at the top.
    out.setActiveCell(9, 2);
    const QByteArray listing = "Title = TXL(123) & TXL(456)\r\n";
    SourceScan::scan(listing.constData(), listing.size(), 123, table, out);
    // The count row and the text rows share one fill, the original line has another, and the blank
    // and resolved rows have none.
    EXPECT_EQ(out.CellFill(1, 1), ContextTextFill);
    EXPECT_EQ(out.CellFill(2, 1), std::nullopt);
    EXPECT_EQ(out.CellFill(3, 1), ContextLineFill);
    EXPECT_EQ(out.CellFill(4, 1), std::nullopt);
    EXPECT_EQ(out.CellFill(5, 1), ContextTextFill);
    EXPECT_EQ(out.CellFill(6, 1), ContextTextFill);
    EXPECT_EQ(out.ActiveRow(), 1);
    EXPECT_EQ(out.ActiveColumn(), 1);
    EXPECT_EQ(out.TopVisibleRow(), 1);
    EXPECT_GE(out.ColumnWidth(1), 82 * 256); // a wide first column
}

TEST(SourceScan, AtMostFiftyStepsAndTheTailIsCut)
{
    Sheet table(5);
    fillTable(table);
    Sheet out(3);
    // Row 4 is message 7, so each replaced text brings another TXL(7) to resolve, and only the
    // limit of fifty stops it.
    table.SetCellText(4, 5, "again TXL(7)"); // a text that calls itself never runs out of calls
    const QByteArray selfCalling = "TXL(7)\r\n";
    SourceScan::scan(selfCalling.constData(), selfCalling.size(), 7, table, out);
    EXPECT_EQ(out.LastUsedRow(), 4 + 50); // count, blank, line, resolved, 50 texts
    EXPECT_TRUE(out.CellText(4, 1).contains("TXL(7)"));

    Sheet cut(3);
    // Of the 300 x characters after the replaced call, the resolved line keeps only 254.
    const QByteArray longTail = "TXL(5) " + QByteArray(300, 'x') + "\r\n";
    SourceScan::scan(longTail.constData(), longTail.size(), 5, table, cut);
    EXPECT_EQ(cut.CellText(4, 1), "\"Five\" " + QString(254, 'x'));
}

TEST(SourceScan, TheEmptyPositionCellLooksForMessageZero)
{
    Sheet table(5);
    fillTable(table);
    table.SetCellText(9, 5, "Zero row"); // row 9 has no number: it reads as 0
    Sheet out(3);
    const QByteArray listing = "a TXL(0)\r\n";
    // Row 20 lies past the filled rows, and its empty number cell reads as 0, so the scan looks
    // for TXL(0).
    SourceScan::scan(listing.constData(), listing.size(), table.CellNumber(20, 1), table, out);
    EXPECT_EQ(column1(out).mid(0, 3), (QStringList {"1 MESSAGE(S) FOUND", "", "a TXL(0)"}));
}

TEST(SourceScan, ListingsThatAreNotUtf8AreReadAsWindows1252)
{
    Sheet table(5);
    fillTable(table);
    Sheet out(3);
    // These bytes are not valid UTF-8, so scan falls back to Windows-1252, where they read as é
    // and €; the second listing is valid UTF-8 and is kept as it is.
    const QByteArray latin = "caf\xE9 \x80 TXL(123)\r\n";
    SourceScan::scan(latin.constData(), latin.size(), 123, table, out);
    EXPECT_EQ(out.CellText(3, 1), QString::fromUtf8("café € TXL(123)"));

    Sheet utf8(3);
    const QByteArray unicode = "Заголовок TXL(123)\r\n";
    SourceScan::scan(unicode.constData(), unicode.size(), 123, table, utf8);
    EXPECT_EQ(utf8.CellText(3, 1), QString::fromUtf8("Заголовок TXL(123)"));
}

TEST(SourceScan, NulBytesAndHugeLinesNeitherCrashNorFlood)
{
    Sheet table(5);
    fillTable(table);
    Sheet out(3);
    // The explicit length keeps the NUL byte, which the scan must carry into the cell text.
    QByteArray odd("a\0b TXL(123)\r\n", 14);
    // The second line is 300000 y characters plus " TXL(123)", 300009 in all, which is the count
    // the shortened row must name.
    odd += QByteArray(300'000, 'y') + " TXL(123)";
    SourceScan::scan(odd.constData(), odd.size(), 123, table, out);
    EXPECT_EQ(out.CellText(1, 1), "2 MESSAGE(S) FOUND");
    EXPECT_EQ(out.CellText(3, 1), QString::fromLatin1("a\0b TXL(123)", 12));
    // Row 7 is the second group's original line: rows 3 to 5 hold the first group and row 6 is its
    // blank separator.
    const QString shortened = out.CellText(7, 1);
    EXPECT_LT(shortened.size(), 100'200);
    EXPECT_TRUE(shortened.endsWith("[line shortened for display: 300009 characters in all]")) << shortened.right(80).toStdString();
}

TEST(ContextCommand, AMissingListingIsNamed)
{
    BenchFixture f;
    bool shown = false;
    // Without GhostSources.bin in the bench's folder, the callback is not called and one critical
    // prompt names the path.
    contextCommand(*f.bench, [&shown] { shown = true; });
    EXPECT_FALSE(shown);
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.last().text, "Cannot find " + f.folder() + "/GhostSources.bin");
    EXPECT_EQ(f.prompts.last().icon, Icon::Critical);
    EXPECT_EQ(f.prompts.last().caption, QString(""));

    // Once any file exists at that path, even a one-line listing, the command goes on and calls
    // the callback.
    writeFile(f.folder() + "/GhostSources.bin", "x\r\n");
    contextCommand(*f.bench, [&shown] { shown = true; });
    EXPECT_TRUE(shown);
}
