// lngtool context: the source lines that call a message.
#include "Command.h"
#include "Tool.h"
#include "ToolArguments.h"
#include "context/SourceScan.h"
#include "core/TableLayout.h"
#include "db/MessageDatabase.h"
#include "grid/Sheet.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>

namespace lng::cli {

namespace {

// The context command lists the listing's lines that call one message, each shown as read and then
// resolved. Texts come from --language, or otherwise from the edited field in the settings file.
class ContextCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("context"); }
    QString synopsis() const override { return QStringLiteral("context NUMBER [--language L]"); }
    QString purpose() const override { return QStringLiteral("source lines calling a message, with calls resolved"); }
    QString help() const override
    {
        return QStringLiteral(
        "usage: lngtool context [--folder DIR] NUMBER [--language LANGUAGE]\n"
        "\n"
        "Lists the lines of GhostSources.bin that call message NUMBER, each followed by the line\n"
        "with its calls replaced by the language's texts (default: the edited language of\n"
        "KdsSettings.ini, or English).\n");
    }
    QStringList valueOptions() const override { return {QStringLiteral("--language")}; }
    int run(Tool &tool, const Arguments &args) override;
};

int ContextCommand::run(Tool &tool, const Arguments &args)
{
    if (args.positional.size() != 1)
        return tool.usage(QStringLiteral("name one message number"));
    bool ok = false;
    // Only a whole number is accepted; it is passed on to the scan without a range check.
    const int number = args.positional.first().toInt(&ok);
    if (!ok)
        return tool.usage(QStringLiteral("\"%1\" is not a message number").arg(args.positional.first()));
    int field = 0;
    if (args.values.count(QStringLiteral("--language"))) {
        const QString language = tool.languageName(args.values.at(QStringLiteral("--language")));
        if (language.isEmpty())
            return 2;
        field = *catalogue().fieldOf(language);
    } else {
        LanguageSelection selection;
        QString cause;
        const QString settings = tool.pathInFolder(SettingsFile::FileName);
        if (!SettingsFile::read(settings, &selection, &cause)) {
            tool.error(settings + QStringLiteral(": ") + cause);
            return 1;
        }
        field = selection.editedField;
        // The settings file's field must lie between 1 and FieldCount - 1; 0 and anything higher
        // are rejected with status 1.
        if (field < 1 || field >= MessageDatabase::FieldCount) {
            tool.error(settings + QStringLiteral(": field %1 is not a language field").arg(field));
            return 1;
        }
    }
    const QString listing = tool.pathInFolder(SourceListingName);
    // The listing is checked before the database is opened, so a missing listing fails without
    // reading any records.
    if (!QFileInfo(listing).isFile()) {
        tool.error(QStringLiteral("cannot find ") + listing);
        return 1;
    }
    MessageDatabase db;
    MessageDatabase::Records records;
    QString cause;
    if (!db.open(tool.databasePath(), MessageDatabase::Access::ReadOnly, &cause) || !db.readRecords({field}, &records, &cause)) {
        tool.error(tool.shownDatabase() + QStringLiteral(": ") + cause);
        return 1;
    }
    // The message table as the window would show it, for resolving the calls.
    Sheet table(5);
    // Only numbers from FirstMessageNumber to LastMessageNumber are placed. Each goes in its row
    // from rowOfMessage, with the number in PositionColumn and the text of the single field read
    // in EditedColumn.
    for (int r = 0; r < records.size(); ++r) {
        const double n = records.number(r);
        if (n >= FirstMessageNumber && n <= LastMessageNumber) {
            const int row = rowOfMessage(static_cast<std::int64_t>(n));
            table.SetCellNumber(row, PositionColumn, n);
            table.SetCellText(row, EditedColumn, records.field(r, 0).value_or(QString()));
        }
    }
    // The row limit is set after the table is filled.
    table.SetRowLimit(TableRows);
    QFile file(listing);
    if (!file.open(QIODevice::ReadOnly)) {
        tool.error(listing + QStringLiteral(": ") + file.errorString());
        return 1;
    }
    const QByteArray content = file.readAll();
    Sheet out(1);
    SourceScan::scan(content.constData(), static_cast<std::size_t>(content.size()), number, table, out);
    // The count line, then per line: the line as read, the resolved line, and a blank line.
    tool.print(out.CellText(1, 1) + QLatin1Char('\n'));
    // The scan puts its count line in row 1, column 1, and its lines from row 3 on.
    const int last = out.LastUsedRow();
    for (int row = 3; row <= last; ++row) {
        // Reading row + 1 relies on each as-read line, marked by ContextLineFill, being directly
        // followed by its resolved line.
        if (out.CellFill(row, 1) == ContextLineFill) // a line as read; its resolved line follows
            tool.print(QLatin1Char('\n') + out.CellText(row, 1) + QLatin1Char('\n') + out.CellText(row + 1, 1) + QLatin1Char('\n'));
    }
    // The status is 0 even when no line calls the message.
    return 0;
}
} // namespace

std::unique_ptr<Command> contextCommand()
{
    return std::make_unique<ContextCommand>();
}

} // namespace lng::cli
