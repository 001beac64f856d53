/*
 * Tests translation-file exchange: reading and writing PO and XLIFF files, planning an import
 * against the table's current English and translation for each message number, and the tool and
 * window paths built on these. Most tests compare one whole rendered result string, so any change
 * in wording, order or counts shows up; planned() and plannedXliff() turn a file into that string.
 * Round trips through msgfmt, msgcat, po2xliff and xliff2po check that those tools read the files
 * written here and that their rewrites import back unchanged.
 */
#include "Fixtures.h"

#include "core/TextRules.h"
#include "cat/CatPlan.h"
#include "commands/CatExchange.h"
#include "settings/SettingsFile.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace lng;
using namespace lng::test;

namespace {
// The table that planned() compares each import with: the English text and current Spanish
// translation for each message number. Message 102 has no translation, and 104 holds quotes.
const std::map<std::int64_t, CurrentText> kCurrent {
    {101, {"File", "Archivo"}}, {102, {"Edit", ""}}, {103, {"View", "Ver"}}, {104, {"Open \"it\"", "Abrir 'lo'"}},
};

QString planned(const CatFile &file)
{
    // A refusal returns early and shows no counts. Otherwise the summary comes first, then one
    // number=text pair per update in plan order, then the listed details, all joined with " | ".
    const CatPlan plan = planCatImport(file, "Spanish", kCurrent);
    if (!plan.refused.isEmpty())
        return "refused: " + plan.refused;
    QStringList lines {plan.summary()};
    for (const CatPlan::Update &u : plan.updates)
        lines << QStringLiteral("%1=%2").arg(u.number).arg(u.text);
    lines << plan.details();
    return lines.join(" | ");
}

} // namespace

// Entries are matched by message number only, whatever their order; what cannot be applied
// safely is listed, and a file of another language is refused whole.
TEST(CatImport, RulesByMessageNumber)
{
    struct Case {
        const char *name;
        CatFile file;
        const char *result;
    };
    // Each file gives its language, then for each message its number, English, target, an unnamed
    // field, the fuzzy flag, a state and the line the details quote. In "untranslated over a
    // translation", 101 would blank the table's Archivo and is listed, while 102 is blank on both
    // sides and counts as unchanged.
    const Case cases[] = {
        {"re-ordered", {"es", {{103, "View", "Vista", {}, false, {}, 9}, {102, "Edit", "Editar", {}, false, {}, 5}}},
         "2 translations updated, 0 unchanged, 0 not applied | 103=Vista | 102=Editar"},
        {"changed English", {"es", {{101, "Files", "Archivos", {}, false, {}, 4}}},
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 101 (line 4): the English text changed since the export: "
         "the file has \"Files\", the table \"File\""},
        {"fuzzy", {"es", {{103, "View", "Vista", {}, true, {}, 7}}},
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 7): marked fuzzy"},
        {"unknown number", {"es", {{999, "Gone", "Ido", {}, false, {}, 3}}},
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 999 (line 3): no such message in the table"},
        {"untranslated over a translation", {"es", {{101, "File", "", {}, false, "needs-translation", 2}, {102, "Edit", "", {}, false, "needs-translation", 6}}},
         "0 translations updated, 1 unchanged, 1 not applied (see list) | message 101 (line 2): the file leaves it untranslated (needs-translation)"},
        {"only cleaning differs", {"es", {{104, "Open \"it\"", "  Abrir \"lo\"", {}, false, {}, 1}}}, "0 translations updated, 1 unchanged, 0 not applied"},
        {"no language named", {"", {{102, "Edit", "Editar", {}, false, {}, 1}}}, "1 translation updated, 0 unchanged, 0 not applied | 102=Editar"},
        {"another language", {"fr", {{102, "Edit", "Éditer", {}, false, {}, 1}}},
         "refused: the file is in \"fr\", the edited language is Spanish (es)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(planned(c.file), QString::fromUtf8(c.result)) << c.name;
}

// Malformed files are refused with the line and the cause; no entity is resolved.
TEST(CatImport, MalformedFilesAreRefusedWithLineAndCause)
{
    QTemporaryDir dir;
    const QByteArray unit = "<trans-unit id=\"101\"><source>File</source><target>Archivo</target></trans-unit>\n";
    const QByteArray head = "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
                            "<file target-language=\"es\"><body>\n";
    const QByteArray tail = "</body></file></xliff>\n";
    struct Case {
        const char *name;
        const char *file;
        QByteArray content;
        const char *cause;
    };
    // An empty cause only checks that the error starts with "line ", for cases whose exact wording
    // is not pinned.
    const Case cases[] = {
        {"broken XML", "a.xlf", head + "<trans-unit id=\"101\"><source>File</target>\n" + tail, "line 4: Opening and ending tag mismatch."},
        {"external entity", "b.xlf",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<xliff><file><body>&e;</body></file></xliff>",
         "line 2: a document type declaration is not allowed"},
        {"duplicate", "c.xlf", head + unit + unit + tail, "line 5: message 101 appears twice (first on line 4)"},
        {"not a number", "d.xlf", head + "<trans-unit id=\"abc\"><source>x</source></trans-unit>\n" + tail, "line 4: \"abc\" is not a message number"},
        {"PO syntax", "e.po", "msgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Archivo\"\n\nmsgctxt \"102\"\nmsgid \"Edit\nmsgstr \"x\"\n", ""},
        {"PO invalid UTF-8", "f.po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Arch\xFF\"\n", ""},
        {"PO duplicate", "g.po", "msgctxt \"101\"\nmsgid \"File\"\nmsgstr \"A\"\n\nmsgctxt \"101\"\nmsgid \"Files\"\nmsgstr \"B\"\n",
         "line 5: message 101 appears twice (first on line 1)"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.file);
        writeFile(path, c.content);
        CatFormat format;
        ASSERT_TRUE(catFormatOf(path, &format));
        CatFile file;
        QString error;
        EXPECT_FALSE(readCatFile(path, format, &file, &error)) << c.name;
        if (*c.cause)
            EXPECT_EQ(error, c.cause) << c.name;
        else
            EXPECT_TRUE(error.startsWith("line ")) << c.name << ": " << error.toStdString();
    }
    QFile big(dir.filePath("big.po"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes a file one byte past the limit without writing content. The expected error is
    // the size message, so the size check must come before any parsing.
    ASSERT_TRUE(big.resize(LargestCatFile + 1));
    big.close();
    CatFile file;
    QString error;
    EXPECT_FALSE(readPo(big.fileName(), &file, &error));
    EXPECT_EQ(error, "the file is larger than 100 MiB");
}

// The real tools are the judges: msgfmt accepts every PO we write; files msgcat, po2xliff and
// xliff2po rewrite import back to the same texts; an export imported again changes nothing.
TEST(CatImport, PeerToolsReadOurFilesAndWeReadTheirs)
{
    // A missing tool fails the test rather than skipping it, so a machine without these tools
    // cannot pass silently.
    for (const char *tool : {"msgfmt", "msgcat", "po2xliff", "xliff2po"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
    QTemporaryDir dir;
    // There are six records. Field 12 holds the Spanish texts read back below, 103 has none and
    // 105 has no English, so every import must report 6 unchanged.
    createDatabase(dir.filePath("AllLanguages.Lng"),
                   {{101, {{1, "Main menu"}, {2, "File"}, {12, "Archivo"}}}, {102, {{2, "Edit"}, {12, "Editar \"así\""}}},
                    {103, {{2, "View"}}}, {104, {{2, "File"}, {12, "Fichero"}}}, {105, {{2, ""}, {12, "sin inglés"}}},
                    {106, {{2, "Line\tbreak"}, {12, "100% \\ barra"}}}});
    const QString folder = dir.path();
    const QString tool = LNG_TOOL_PATH;
    QString out;
    ASSERT_EQ(runProgram(tool, {"export", "Spanish", "--format", "po", "--folder", folder}, &out), 0) << out.toStdString();
    ASSERT_EQ(runProgram(tool, {"export", "Spanish", "--format", "xliff", "--folder", folder}, &out), 0) << out.toStdString();
    const QString po = dir.filePath("Tesmora-es.po");
    const QString xlf = dir.filePath("Tesmora-es.xlf");
    EXPECT_EQ(runProgram("msgfmt", {"-c", "-o", dir.filePath("es.mo"), po}, &out), 0) << out.toStdString();
    ASSERT_EQ(runProgram("msgcat", {po, "-o", dir.filePath("msgcat.po")}), 0);
    ASSERT_EQ(runProgram("po2xliff", {po, dir.filePath("tt.xlf")}), 0);
    ASSERT_EQ(runProgram("xliff2po", {xlf, dir.filePath("tt.po")}), 0);
    for (const QString &file : {po, xlf, dir.filePath("msgcat.po"), dir.filePath("tt.xlf"), dir.filePath("tt.po")}) {
        EXPECT_EQ(runProgram(tool, {"import", "Spanish", file, "--folder", folder}, &out), 0) << file.toStdString() << ": " << out.toStdString();
        EXPECT_TRUE(out.startsWith("0 translations updated, 6 unchanged, 0 not applied")) << file.toStdString() << ": " << out.toStdString();
    }
    // A translator's change through a converted file lands in its message only.
    QString text = QString::fromUtf8(readFile(dir.filePath("tt.po")));
    // Messages 101 and 104 share the English "File", but only 104's translation is edited, which
    // shows that entries match by number and not by English text.
    text.replace("msgstr \"Fichero\"", "msgstr \"Archivo nuevo\"");
    writeFile(dir.filePath("tt.po"), text.toUtf8());
    // The dry run must leave the database as it was; the real import after it then updates 1
    // message and leaves 5 unchanged.
    EXPECT_EQ(runProgram(tool, {"import", "Spanish", dir.filePath("tt.po"), "--dry-run", "--folder", folder}, &out), 0);
    EXPECT_EQ(readField(dir.filePath("AllLanguages.Lng"), 104, 12), QString("Fichero")) << "a dry run writes nothing";
    EXPECT_EQ(runProgram(tool, {"import", "Spanish", dir.filePath("tt.po"), "--folder", folder}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.startsWith("1 translation updated, 5 unchanged, 0 not applied")) << out.toStdString();
    EXPECT_EQ(readField(dir.filePath("AllLanguages.Lng"), 104, 12), QString("Archivo nuevo"));
    EXPECT_EQ(readField(dir.filePath("AllLanguages.Lng"), 101, 12), QString("Archivo"));
    // Exit status 1 marks the refusal of a file in es when French is the edited language.
    EXPECT_EQ(runProgram(tool, {"import", "French", po, "--folder", folder}, &out), 1);
    EXPECT_TRUE(out.contains("is refused: the file is in \"es\", the edited language is French (fr)")) << out.toStdString();
}

// In the window an import is the user's edit: one undo step, nothing saved, one summary.
TEST(CatImport, TheWindowsImportIsOneUndoableEdit)
{
    BenchFixture f;
    // The settings written before loading make Spanish the edited language, so the export and the
    // import below work on field 12.
    ASSERT_TRUE(SettingsFile::write(f.bench->settingsPath(), {3, 12, "French", "Spanish"}, nullptr));
    f.loadWith({{101, {{2, "File"}, {12, "Archivo"}}}, {102, {{2, "Edit"}}}});
    const QString path = f.folder() + "/" + suggestedCatFileName("Spanish", CatFormat::Po);
    // For Spanish as PO, the suggested name ends in -es.po inside the application folder.
    EXPECT_EQ(path, f.folder() + "/Tesmora-es.po");
    exportForTranslation(*f.bench, path);
    EXPECT_EQ(f.prompts.last().text, "2 messages were written to " + path + ".");
    CatFile file;
    QString error;
    ASSERT_TRUE(readPo(path, &file, &error)) << error.toStdString();
    // entries[1] is message 102, which has no translation yet, so the import updates it and leaves
    // 101 unchanged.
    file.entries[1].target = "Editar.";
    ASSERT_TRUE(writePo(path, file, &error));
    // Running the checks first gives a baseline of 1 message, so the later count of 2 shows that
    // the import re-checked message 102.
    f.bench->findings().runAll();
    EXPECT_EQ(f.bench->findings().summary(), "0 errors, 0 warnings in 1 message");
    importTranslation(*f.bench, path);
    EXPECT_EQ(f.prompts.last().text, "1 translation updated, 1 unchanged, 0 not applied\nChanged: message 102.");
    EXPECT_EQ(f.table().CellText(2, 5), "Editar.");
    EXPECT_EQ(f.bench->findings().summary(), "0 errors, 1 warning in 2 messages") << "the import re-checks what it changed";
    EXPECT_TRUE(f.state.IsModified);
    // The import marks the session modified but writes nothing, so field 12 of 102 stays Null
    // until a save.
    EXPECT_EQ(readField(f.dbPath(), 102, 12), std::nullopt) << "nothing saved";
    EXPECT_EQ(f.bench->history().stack().undoText(), "import of Tesmora-es.po");
    // One undo step reverts the whole import, clears the modified mark and brings the findings
    // back to the baseline.
    f.bench->history().undo();
    EXPECT_EQ(f.table().CellText(2, 5), "");
    EXPECT_FALSE(f.state.IsModified);
    EXPECT_EQ(f.bench->findings().summary(), "0 errors, 0 warnings in 1 message") << "and so does its undo";
}

// One rule decides what is untranslated: nothing but white space and format characters.
TEST(Untranslated, OneRuleForEveryCount)
{
    struct Case {
        const char *name;
        QString text;
        bool untranslated;
    };
    // Format characters such as the zero-width space count as blank; one letter, full stop or
    // emoji among them makes a text translated.
    const Case cases[] = {
        {"empty", "", true},
        {"spaces", "   ", true},
        {"tab and line break", "\t\r\n", true},
        {"no-break space", QString(QChar(0x00A0)), true},
        {"ideographic space", QString(QChar(0x3000)), true},
        {"zero-width space", QString(QChar(0x200B)), true},
        {"line separator", QString(QChar(0x2028)), true},
        {"a letter among spaces", QString(QChar(0x00A0)) + "a ", false},
        {"a full stop", ".", false},
        {"an emoji", QString::fromUtf8("\xF0\x9F\x98\x80"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isUntranslated(c.text), c.untranslated) << c.name;
        const QByteArray bytes = c.text.toUtf8();
        // The byte form must give the same answer for the UTF-8 the database stores, so both paths
        // keep one rule.
        EXPECT_EQ(isUntranslatedUtf8(bytes.constData(), bytes.size()), c.untranslated) << c.name << " as stored";
    }
}

// lngtool's stats and check, and the export and import, agree on blank translations: our own
// unchanged export imports back cleanly, and a blank text is not exported as translated.
TEST(Untranslated, StatsCheckExportAndImportAgree)
{
    QTemporaryDir dir;
    createDatabase(dir.filePath("AllLanguages.Lng"),
                   {{101, {{2, "File"}, {12, "\t"}}}, {102, {{2, "Edit"}, {12, QString(QChar(0x00A0))}}},
                    {103, {{2, "View"}, {12, QString(QChar(0x200B))}}}, {104, {{2, "Open"}, {12, "Abrir"}}}});
    const QString folder = dir.path();
    QString out;
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"stats", "--csv", "--folder", folder}, &out), 0) << out.toStdString();
    // Of 4 messages only 104 is translated, and the three blank ones count as untranslated: 1 of 4
    // gives the 25.0 percent.
    EXPECT_TRUE(out.contains("\nSpanish,4,1,3,25.0,0,0,no\n")) << out.toStdString();
    ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"export", "Spanish", "--format", "xliff", "--folder", folder}, &out), 0) << out.toStdString();
    const QString xliff = QString::fromUtf8(readFile(dir.filePath("Tesmora-es.xlf")));
    // The XLIFF marks only the one real translation approved and marks the three blank ones as
    // needing translation.
    EXPECT_EQ(xliff.count("approved=\"yes\""), 1) << xliff.toStdString();
    EXPECT_EQ(xliff.count("state=\"needs-translation\""), 3) << xliff.toStdString();
    for (const char *format : {"xliff", "po"}) {
        ASSERT_EQ(runProgram(LNG_TOOL_PATH, {"export", "Spanish", "--format", format, "--folder", folder}, &out), 0);
        const QString file = dir.filePath(QStringLiteral("Tesmora-es.") + (QString(format) == "po" ? "po" : "xlf"));
        EXPECT_EQ(runProgram(LNG_TOOL_PATH, {"import", "Spanish", file, "--folder", folder}, &out), 0) << out.toStdString();
        // Each unchanged export imports back with all 4 messages unchanged, the blank ones
        // included.
        EXPECT_TRUE(out.startsWith("0 translations updated, 4 unchanged, 0 not applied")) << format << ": " << out.toStdString();
    }
}

namespace {
// What an import of an XLIFF file holding `units` would do, or why the file is refused.
QString plannedXliff(const QByteArray &units, const QByteArray &language = "es")
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xlf");
    writeFile(path, "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
                    "<file target-language=\"" + language + "\"><body>\n" + units + "\n</body></file></xliff>\n");
    CatFile file;
    QString error;
    if (!readXliff(path, &file, &error))
        return "error: " + error;
    return planned(file);
}
} // namespace

// Units as other translators' tools write them: suggestions in <alt-trans> are never applied
// nor compared; unfinished states are not applied; inline codes a plain text cannot keep are
// listed, never altered; a region or script of the edited language is that language.
TEST(CatImport, XliffUnitsAsOtherToolsWriteThem)
{
    const QByteArray unit = "<trans-unit id=\"103\"><source>View</source>";
    struct Case {
        const char *name;
        QByteArray units;
        const char *result;
    };
    // The "g and ph of plain text" case keeps the text of both elements, giving Vista %s. A ph
    // holding markup, or any x, bpt or ept element, is listed instead of applied. 60000 nested g
    // elements stop at the depth limit of 64.
    const Case cases[] = {
        {"alt-trans", unit + "<target>Vista</target><alt-trans><source>View</source><target>Ver TM</target></alt-trans></trans-unit>",
         "1 translation updated, 0 unchanged, 0 not applied | 103=Vista"},
        {"alt-trans of another source", unit + "<target>Vista</target><alt-trans><source>Views</source><target>Ver</target></alt-trans></trans-unit>",
         "1 translation updated, 0 unchanged, 0 not applied | 103=Vista"},
        {"state new", unit + "<target state=\"new\">Vista</target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): unfinished (new)"},
        {"needs review", unit + "<target state=\"needs-review-translation\">Vista</target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): unfinished (needs-review-translation)"},
        {"not approved, needs l10n", "<trans-unit id=\"103\" approved=\"no\"><source>View</source><target state=\"needs-l10n\">Vista</target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): unfinished (needs-l10n)"},
        {"translate no", "<trans-unit id=\"103\" translate=\"no\"><source>View</source><target>Vista</target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): unfinished (translate=\"no\")"},
        {"x", unit + "<target>Vis<x id=\"1\"/>ta</target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): contains inline codes"},
        {"bpt and ept", unit + "<target><bpt id=\"1\">&lt;b&gt;</bpt>Vista<ept id=\"1\">&lt;/b&gt;</ept></target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): contains inline codes"},
        {"g and ph of plain text", unit + "<target><g id=\"1\">Vista</g> <ph id=\"2\">%s</ph></target></trans-unit>",
         "1 translation updated, 0 unchanged, 0 not applied | 103=Vista %s"},
        {"markup inside ph", unit + "<target>Vista <ph id=\"2\"><sub>x</sub></ph></target></trans-unit>",
         "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 4): contains inline codes"},
        {"deep nesting", unit + "<target>" + QByteArray("<g>").repeated(60000) + "</target></trans-unit>",
         "error: line 4: elements are nested more than 64 deep"},
        {"region", unit + "<target>Vista</target></trans-unit>", "1 translation updated, 0 unchanged, 0 not applied | 103=Vista"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plannedXliff(c.units), QString::fromUtf8(c.result)) << c.name;
    const QByteArray vista = unit + "<target>Vista</target></trans-unit>";
    // A region or script variant of Spanish is taken as Spanish, with a note after the details,
    // while pt-BR is refused.
    EXPECT_EQ(plannedXliff(vista, "es-ES"),
              "1 translation updated, 0 unchanged, 0 not applied | 103=Vista | The file is in \"es-ES\", taken as Spanish (es).");
    EXPECT_EQ(plannedXliff(vista, "es_419"),
              "1 translation updated, 0 unchanged, 0 not applied | 103=Vista | The file is in \"es_419\", taken as Spanish (es).");
    EXPECT_EQ(plannedXliff(vista, "pt-BR"), "refused: the file is in \"pt-BR\", the edited language is Spanish (es)");
    // For Chinese, whose tag is zh-CN, zh_TW is refused while zh-Hans is accepted; an accepted
    // file has an empty refused text.
    EXPECT_EQ(planCatImport({"zh_TW", {}}, "Chinese", {}).refused, "the file is in \"zh_TW\", the edited language is Chinese (zh-CN)");
    EXPECT_EQ(planCatImport({"zh-Hans", {}}, "Chinese", {}).refused, "");
    EXPECT_EQ(planCatImport({"pt_BR", {}}, "Portuguese", {}).note, "The file is in \"pt_BR\", taken as Portuguese (pt).");

    // A long bad line is quoted short, whatever it holds.
    const QByteArray longEnglish = QByteArray("x").repeated(1000000);
    // An English text of a million characters is quoted as its first 80 characters plus an
    // ellipsis, which keeps the whole refusal under 400 characters.
    const QString longRefusal = plannedXliff("<trans-unit id=\"103\"><source>" + longEnglish + "</source><target>Vista</target></trans-unit>");
    EXPECT_LT(longRefusal.size(), 400) << longRefusal.left(400).toStdString();
    EXPECT_TRUE(longRefusal.contains("the file has \"" + QString(80, 'x') + QChar(0x2026) + "\", the table \"View\"")) << longRefusal.left(400).toStdString();
}

// Our own XLIFF imports back whatever the English holds: a carriage return goes out as a
// character reference, a character XML cannot hold as a space; messages show what one cannot see.
TEST(CatImport, OurXliffOfInvisibleCharactersImportsBack)
{
    // The English holds a carriage return, the control character U+0001, which XML 1.0 cannot
    // carry, and a trailing tab.
    const QString english = QString("cr\r\nlf") + QChar(0x0001) + "end\t";
    CatFile out {"es", {{101, english, "cr lf", {}}}};
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xlf");
    QString error;
    ASSERT_TRUE(writeXliff(path, out, &error)) << error.toStdString();
    // The carriage return is written as &#13; and the control character as a space.
    EXPECT_TRUE(readFile(path).contains("cr&#13;\nlf end\t"));
    CatFile in;
    ASSERT_TRUE(readXliff(path, &in, &error)) << error.toStdString();
    ASSERT_EQ(in.entries.size(), 1u);
    EXPECT_EQ(in.entries[0].english, QString("cr\r\nlf end\t"));
    const std::map<std::int64_t, CurrentText> current {{101, {english, "cr lf"}}};
    // The English read back differs from the table's by that space, yet the plan counts the
    // message as unchanged.
    EXPECT_EQ(planCatImport(in, "Spanish", current).summary(), "0 translations updated, 1 unchanged, 0 not applied");
    const std::map<std::int64_t, CurrentText> changed {{101, {"cr\nlf", "x"}}};
    EXPECT_EQ(planCatImport(in, "Spanish", changed).details(),
              QStringList {"message 101 (line 5): the English text changed since the export: the file has \"cr\\r\\nlf end\\t\", "
                           "the table \"cr\\nlf\""});
}

// PO files: a text in the charset the header names is read in it (or refused with its line);
// plural entries are listed, not cut to their first form; every entry names its own line.
TEST(CatImport, PoCharsetsPluralsAndLines)
{
    QTemporaryDir dir;
    const auto read = [&](const QByteArray &content) {
        const QString path = dir.filePath("t.po");
        writeFile(path, content);
        CatFile file;
        QString error;
        if (!readPo(path, &file, &error))
            return "error: " + error;
        return planned(file);
    };
    const QByteArray latin1Header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n";
    // Under the ISO-8859-1 header, byte F3 is read as ó, giving Visión.
    EXPECT_EQ(read(latin1Header + "msgctxt \"103\"\nmsgid \"View\"\nmsgstr \"Visi\xf3n\"\n"),
              QString::fromUtf8("1 translation updated, 0 unchanged, 0 not applied | 103=Visión"));
    const QByteArray eucHeader = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EUC-JP\\n\"\n\n";
    EXPECT_EQ(read(eucHeader + "msgctxt \"101\"\nmsgid \"File\"\nmsgstr \"A\"\n\nmsgctxt \"103\"\nmsgid \"View\"\nmsgstr \"\xa4\xff\"\n"),
              "error: line 10: invalid multibyte sequence");
    // A file on which GNU gettext's own reader ends its process (msgfmt too): refused, never a crash.
    EXPECT_EQ(read("msgid \"\"\nmsgstr \"Language: es\\nContent-Type: text/plain; charset=CP1255\\n#, fuzzy\n\"\n\nmsgctxt \"101\"\n"
                   "msgid \"File\"\nmsgstr \"Archivo \xa4\xe9\xff\x80\"\n"),
              "error: the file is damaged: the PO library stopped on it (msgfmt -c shows where)");
    // A plural entry is listed as not applied at its first line rather than reduced to its first
    // form.
    EXPECT_EQ(read("msgctxt \"103\"\nmsgid \"View\"\nmsgid_plural \"Views\"\nmsgstr[0] \"Vista\"\nmsgstr[1] \"Vistas\"\n"),
              "0 translations updated, 0 unchanged, 1 not applied (see list) | message 103 (line 1): plural forms are not supported");
    EXPECT_EQ(read("# a comment\nmsgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Archivo\"\n\nmsgid \"View\"\nmsgstr \"Vista\"\n"),
              "error: line 6: \"\" is not a message number (msgctxt)");
    EXPECT_EQ(read("#, fuzzy\nmsgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Fichero\"\n\n#. note\nmsgctxt \"103\"\nmsgid \"Views\"\nmsgstr \"Vistas\"\n"),
              "0 translations updated, 0 unchanged, 2 not applied (see list) | message 101 (line 1): marked fuzzy | message 103 (line 6): "
              "the English text changed since the export: the file has \"Views\", the table \"View\"");
}

namespace {
// A device that takes `room` bytes and then fails as a full disk does.
class FullDevice : public QIODevice {
public:
    // The device opens itself for writing, so writers receive it ready to use.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Each write takes whatever room is left: with room 10, a first write of 20 bytes takes 10
        // and the next write fails.
        const qint64 taken = std::min(size, m_room - static_cast<qint64>(written.size()));
        if (taken <= 0) {
            // This error string is the cause that every writer must pass on unchanged.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written.append(data, taken);
        return taken;
    }

private:
    qint64 m_room;
};
} // namespace

// A device that stops taking bytes is a failure with its cause, for every writer that takes a
// device; with room enough the same writers succeed.
TEST(Writers, AFullDeviceIsAFailureWithItsCause)
{
    CatFile file;
    file.targetLanguage = "de";
    file.entries.push_back({101, "File", "Datei", "menu"});
    const LanguageSelection selection {3, 7, "French", "German"};
    const std::vector<std::pair<const char *, std::function<bool(QIODevice &, QString *)>>> writers {
        {"xliff", [&](QIODevice &d, QString *e) { return writeCatFile(d, CatFormat::Xliff, file, e); }},
        {"po", [&](QIODevice &d, QString *e) { return writeCatFile(d, CatFormat::Po, file, e); }},
        {"settings", [&](QIODevice &d, QString *e) { return SettingsFile::write(d, selection, e); }},
    };
    for (const auto &[name, write] : writers) {
        // Room 0 fails on the first write and room 10 part way through; both must end in failure
        // with the device's cause.
        for (const qint64 room : {qint64(0), qint64(10)}) {
            FullDevice full(room);
            QString error;
            EXPECT_FALSE(write(full, &error)) << name << " with room for " << room;
            EXPECT_EQ(error, "No space left on device") << name;
        }
        // 1 MiB is enough for all three writers, so a failure here comes from the writer and not
        // from lack of room.
        FullDevice roomy(1 << 20);
        QString error;
        EXPECT_TRUE(write(roomy, &error)) << name << ": " << error.toStdString();
        EXPECT_FALSE(roomy.written.isEmpty()) << name;
    }
}
