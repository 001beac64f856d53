/*
 * Links the translation table to catalogue files. Export collects each numbered row into a
 * `CatFile` and writes it as XLIFF or PO. Import reads a file and takes each message's current
 * English and edited text from the table. `planCatImport` then decides per entry whether to update
 * it, count it unchanged, or refuse it with a reason. The updates are written inside one history
 * change, and a summary is shown. `subtags` and `sameLanguage` decide whether a file's language
 * fits the edited one.
 */
#include "CatExchange.h"

#include "core/TextRules.h"
#include "core/Texts.h"
#include "app/Workbench.h"
#include "db/TableSaver.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace lng {

namespace {
// A language tag's subtags, lower case: "pt_BR" and "pt-br" are {"pt", "br"}.
QStringList subtags(const QString &code)
{
    // `SkipEmptyParts` drops empty pieces, so "en--US" gives {"en", "us"} and an empty code gives
    // an empty list.
    return code.toLower().replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

// Whether a file's language is the edited one. The same language with a region or script is
// the same (es-ES, pt_BR for Spanish and Portuguese), except for Chinese, whose catalogue
// language is the simplified script: zh-TW, zh-HK and zh-Hant are another written language.
bool sameLanguage(const QString &file, const QString &edited)
{
    const QStringList fileTags = subtags(file);
    const QStringList editedTags = subtags(edited);
    // An empty tag list never matches, even against another empty one.
    if (fileTags.isEmpty() || editedTags.isEmpty() || fileTags.front() != editedTags.front())
        return false;
    if (fileTags.front() != QLatin1String("zh"))
        return true;
    static const QStringList traditional {QStringLiteral("tw"), QStringLiteral("hk"), QStringLiteral("mo"), QStringLiteral("hant")};
    // The check skips the primary subtag. "zh-CN" matches, while "zh-Hant-CN" and "zh-TW" do not.
    return std::none_of(fileTags.begin() + 1, fileTags.end(), [](const QString &tag) { return traditional.contains(tag); });
}
} // namespace

QString CatPlan::summary() const
{
    const QLocale english(QLocale::English);
    // Counts use English digit grouping (1234 shows as "1,234"). Only the update count takes a
    // plural "s", for example "1 translation updated, 0 unchanged, 2 not applied (see list)".
    QString text = QStringLiteral("%1 translation%2 updated, %3 unchanged, %4 not applied")
                       .arg(english.toString(static_cast<qlonglong>(updates.size())), updates.size() == 1 ? QString() : QStringLiteral("s"),
                            english.toString(unchanged), english.toString(static_cast<qlonglong>(notApplied.size())));
    if (!notApplied.empty())
        text += QStringLiteral(" (see list)");
    return text;
}

QStringList CatPlan::details() const
{
    QStringList lines;
    // The note comes first, followed by one line per refused entry in file order.
    if (!note.isEmpty())
        lines << note;
    for (const NotApplied &entry : notApplied)
        lines << QStringLiteral("message %1 (line %2): %3").arg(entry.number).arg(entry.line).arg(entry.reason);
    return lines;
}

CatPlan planCatImport(const CatFile &file, const QString &language, const std::map<std::int64_t, CurrentText> &current)
{
    CatPlan plan;
    const QString code = languageCode(language);
    // A file that names no language (some tools leave it out) is taken as the edited one's.
    if (code.isEmpty() || (!file.targetLanguage.isEmpty() && !sameLanguage(file.targetLanguage, code))) {
        plan.refused = QStringLiteral("the file is in \"%1\", the edited language is %2 (%3)")
                           .arg(shownText(file.targetLanguage), language, code.isEmpty() ? QStringLiteral("no code") : code);
        return plan;
    }
    // The note is added when `sameLanguage` accepted tags that still differ, such as a file in
    // "pt-BR" for an edited "pt".
    if (!file.targetLanguage.isEmpty() && subtags(file.targetLanguage) != subtags(code))
        plan.note = QStringLiteral("The file is in \"%1\", taken as %2 (%3).").arg(file.targetLanguage, language, code);
    // Checks run in order and the first that matches decides. A fuzzy entry for a number missing
    // from the table is therefore reported as missing.
    for (const CatEntry &entry : file.entries) {
        const auto now = current.find(entry.number);
        const auto refuse = [&](const QString &reason) { plan.notApplied.push_back({entry.number, entry.line, reason}); };
        if (now == current.end()) {
            refuse(QStringLiteral("no such message in the table"));
        } else if (now->second.heldTwice) {
            refuse(QStringLiteral("more than one record of the database holds this number"));
        } else if (!entry.unusable.isEmpty()) {
            refuse(entry.unusable);
        } else if (entry.english != now->second.english && entry.english != xliffText(now->second.english)) {
            refuse(QStringLiteral("the English text changed since the export: the file has \"%1\", the table \"%2\"")
                       .arg(shownText(entry.english), shownText(now->second.english)));
        } else if (entry.fuzzy) {
            refuse(QStringLiteral("marked fuzzy"));
        } else if (isUntranslated(entry.target)) {
            // An empty translation in the file counts as unchanged only if the table is
            // untranslated too. Otherwise it is refused, so an import never blanks a translation.
            if (isUntranslated(now->second.text))
                ++plan.unchanged; // untranslated in both
            else
                refuse(entry.unfinished.isEmpty() ? QStringLiteral("the file leaves it untranslated")
                                                  : QStringLiteral("the file leaves it untranslated (%1)").arg(entry.unfinished));
        } else if (!entry.unfinished.isEmpty()) {
            refuse(QStringLiteral("unfinished (%1)").arg(entry.unfinished));
        } else if (CleanText(entry.target) == CleanText(now->second.text)) {
            ++plan.unchanged;
        } else {
            plan.updates.push_back({entry.number, entry.target});
        }
    }
    return plan;
}

QString suggestedCatFileName(const QString &language, CatFormat format)
{
    // For example, German as PO gives "Tesmora-de.po", and Chinese as XLIFF gives
    // "Tesmora-zh-CN.xlf".
    return QStringLiteral("Tesmora-%1.%2").arg(languageCode(language), format == CatFormat::Po ? QStringLiteral("po") : QStringLiteral("xlf"));
}

namespace {
std::map<std::int64_t, int> messageRows(const Sheet &table)
{
    std::map<std::int64_t, int> rows;
    // Only rows whose position cell holds a positive number are taken. The cast drops any
    // fraction, and `emplace` keeps the first row when a number repeats.
    for (int row = 1; row <= TableRows; ++row) {
        if (table.CellTypeAt(row, PositionColumn) == CellType::Number && table.CellNumber(row, PositionColumn) > 0)
            rows.emplace(static_cast<std::int64_t>(table.CellNumber(row, PositionColumn)), row);
    }
    return rows;
}
} // namespace

void exportForTranslation(Workbench &bench, const QString &path)
{
    const SharedState &state = bench.state();
    CatFormat format;
    if (!catFormatOf(path, &format)) {
        bench.critical(texts::CannotWriteTo + path + QStringLiteral("\n\nthe name must end in .xlf, .xliff or .po"));
        return;
    }
    CatFile file;
    file.targetLanguage = languageCode(state.EditedLanguageName);
    // English, and any language `languageCode` does not know, are refused before the table is
    // read.
    if (file.targetLanguage.isEmpty() || state.EditedLanguageName == QLatin1String("English")) {
        bench.critical(texts::CannotWriteTo + path + QStringLiteral("\n\n%1 is not a language to translate into").arg(state.EditedLanguageName));
        return;
    }
    const Sheet &table = bench.table();
    // `messageRows` is a map, so entries go out in ascending message number.
    for (const auto &[number, row] : messageRows(table)) {
        // A translation that holds nothing visible goes out untranslated, as every count here sees it.
        const QString &edited = table.CellText(row, EditedColumn);
        file.entries.push_back({number, table.CellText(row, EnglishColumn), isUntranslated(edited) ? QString() : edited,
                                table.CellText(row, CommentsColumn)});
    }
    QString error;
    if (!writeCatFile(path, format, file, &error)) {
        bench.critical(texts::CannotWriteTo + path + QStringLiteral("\n\n") + error);
        return;
    }
    bench.information(QStringLiteral("%1 messages were written to %2.").arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(file.entries.size())), path));
}

void importTranslation(Workbench &bench, const QString &path)
{
    CatFormat format;
    CatFile file;
    QString error;
    if (!catFormatOf(path, &format))
        error = QStringLiteral("the name must end in .xlf, .xliff or .po");
    else
        readCatFile(path, format, &file, &error);
    if (!error.isEmpty()) {
        bench.critical(texts::CannotRead + path + QStringLiteral("\n\n") + error);
        return;
    }
    Sheet &table = bench.table();
    // The rows are kept to write updates back by number. `rows.at` finds each one, because updates
    // only name numbers taken from `current`, which is built from these rows.
    const std::map<std::int64_t, int> rows = messageRows(table);
    std::map<std::int64_t, CurrentText> current;
    for (const auto &[number, row] : rows)
        current.emplace(number, CurrentText {table.CellText(row, EnglishColumn), table.CellText(row, EditedColumn)});
    const CatPlan plan = planCatImport(file, bench.state().EditedLanguageName, current);
    if (!plan.refused.isEmpty()) {
        bench.critical(texts::CannotRead + path + QStringLiteral("\n\n") + plan.refused);
        return;
    }
    // The writes run inside `recordChange`, named after the file and covering the edited column of
    // all rows. The lambda writes every planned update and reports success.
    bench.history().recordChange(QStringLiteral("import of ") + QFileInfo(path).fileName(), TableRows, {EditedColumn}, [&] {
        for (const CatPlan::Update &update : plan.updates)
            table.SetCellText(rows.at(update.number), EditedColumn, update.text);
        return true;
    });
    QString text = plan.summary();
    if (!plan.updates.empty()) {
        QStringList changed;
        // At most 11 numbers are passed to `texts::firstFew`.
        for (std::size_t i = 0; i < plan.updates.size() && i < 11; ++i)
            changed << QString::number(plan.updates[i].number);
        text += QStringLiteral("\nChanged: message %1.").arg(texts::firstFew(changed));
    }
    const QStringList details = plan.details();
    if (!details.isEmpty())
        text += QStringLiteral("\n\n") + details.mid(0, 20).join(QLatin1Char('\n')) + (details.size() > 20 ? QStringLiteral("\n...") : QString());
    bench.information(text);
}

} // namespace lng
