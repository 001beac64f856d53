// lngtool glossary: the product's glossary to and from TBX and CSV files.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "db/MessageDatabase.h"
#include "glossary/Glossary.h"
#include "glossary/GlossaryFiles.h"

namespace lng::cli {

namespace {

class GlossaryCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("glossary"); }
    QString synopsis() const override { return QStringLiteral("glossary import|export FILE"); }
    QString purpose() const override { return QStringLiteral("read the product's glossary from a TBX or CSV file, or write it to one"); }
    QString help() const override
    {
        return QStringLiteral(
            "usage: lngtool glossary [--folder DIR] import FILE [--author NAME]\n"
            "       lngtool glossary [--folder DIR] export FILE\n"
            "\n"
            "The glossary of the database: English terms, their agreed translation per language, a\n"
            "note, and whether a term stays as it is (\"do not translate\") or its translations are\n"
            "forbidden. The file's ending gives its format:\n"
            "  .tbx  TBX-Basic: one termEntry per term, a langSet per language; a forbidden\n"
            "        translation has the administrative status deprecatedTerm-admn-sts, a term that\n"
            "        stays as it is the usage note \"do not translate\"\n"
            "  .csv  columns English, Note, Do not translate, Forbidden (yes or empty) and one per\n"
            "        language, named as the catalogue names it\n"
            "\n"
            "import adds the terms the glossary lacks and updates those it has (a term's agreed\n"
            "translations, note and flag); nothing is deleted. export writes every term.\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--author")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int GlossaryCommand::run(Tool &tool, const Arguments &args)
{
    // Exactly two words are needed: the action, import or export, and the file.
    if (args.positional.size() != 2 || (args.positional[0] != QLatin1String("import") && args.positional[0] != QLatin1String("export")))
        return tool.usage(QStringLiteral("say import FILE or export FILE"));
    const QString &file = args.positional[1];
    // The language catalogue is passed to both the reading and the writing file functions.
    const LanguageCatalogue names = catalogue();
    MessageDatabase db;
    Glossary glossary;
    QString cause;
    // Export only reads, so the database is opened read-only and no transaction is begun.
    if (args.positional[0] == QLatin1String("export")) {
        std::vector<GlossaryEntry> entries;
        if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause) || !db.readGlossary(&entries, &cause)) {
            tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
            return 1;
        }
        if (!writeGlossaryFile(file, names, entries, &cause)) {
            tool.error(cause);
            return 1;
        }
        // The count is the number of entries read from the database's glossary, all of which were
        // written.
        tool.print(QStringLiteral("%1 glossary term(s) written to %2\n").arg(entries.size()).arg(file));
        return 0;
    }
    GlossaryFileContents contents;
    // The file is read before the database is opened, so a file that fails leaves the database
    // untouched.
    if (!readGlossaryFile(file, names, &contents, &cause)) {
        tool.error(cause);
        return 1;
    }
    // Each failure after the file was read rolls back, so the glossary never keeps half an import.
    const auto failed = [&] {
        db.rollback();
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause + QStringLiteral("; nothing was imported"));
        return 1;
    };
    // Order matters here. The transaction is begun and other writers are kept out before the
    // current glossary is read, so the merge works on data that cannot change before the commit.
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadWrite, &cause) || !db.isWritable(&cause) || !db.begin(&cause)
        || !db.keepOthersFromWriting(&cause) || !glossary.read(db, &cause))
        return failed();
    // merge compares the file's entries with the glossary read above. Only toWrite is written, and
    // merge also reports how many terms were added and updated.
    Glossary::Merged merged = glossary.merge(contents.entries);
    if (!db.writeGlossary(&merged.toWrite, tool.author(args), &cause) || !db.commit(&cause))
        return failed();
    // Entries that were neither added nor updated count as left as they were. For example, 10
    // entries with 3 added and 2 updated print 5.
    tool.print(QStringLiteral("%1: %2 term(s) added, %3 updated, %4 as they were\n")
                   .arg(file)
                   .arg(merged.added)
                   .arg(merged.updated)
                   .arg(static_cast<int>(contents.entries.size()) - merged.added - merged.updated));
    // Left-out entries and unknown languages are only reported; the import still ends with 0.
    if (contents.skippedEntries > 0)
        tool.print(QStringLiteral("%1: %2 entr(ies) without an English term left out\n").arg(file).arg(contents.skippedEntries));
    if (!contents.unknownLanguages.isEmpty())
        tool.print(QStringLiteral("%1: languages the catalogue lacks left out: %2\n").arg(file, contents.unknownLanguages.join(QStringLiteral(", "))));
    return 0;
}
} // namespace

std::unique_ptr<Command> glossaryCommand()
{
    return std::make_unique<GlossaryCommand>();
}

} // namespace lng::cli
