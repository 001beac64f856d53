/*
 * Reads and writes the glossary as TBX or CSV, chosen by the file name's suffix. readGlossaryFile
 * opens the file and passes it to readTbx or readCsv. These map language tags or column names to
 * catalogue fields and fill GlossaryFileContents with entries, unknown languages and a count of
 * skipped entries. writeGlossaryFile builds the whole file in memory with tbxOf or csvOf and saves
 * it through QSaveFile. Errors come back as text that begins with the path.
 */
#include "GlossaryFiles.h"

#include "cat/CatFile.h"
#include "core/Csv.h"
#include "core/SharedState.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <set>

namespace lng {

namespace {
// The field of the English term; readers keep it out of translations, and writers keep it out of
// language columns.
constexpr int kEnglish = MessageTableLayout::EnglishField;
const QString kDoNotTranslate = QStringLiteral("do not translate");
// Written as the status of every forbidden translation; because it begins with "deprecated",
// readTbx reads it back as forbidden.
const QString kForbidden = QStringLiteral("deprecatedTerm-admn-sts");
// The fixed CSV columns, in this order. readCsv codes the column at index i as -1 - i, so English
// is -1 and Forbidden is -4.
const QStringList kCsvColumns {QStringLiteral("English"), QStringLiteral("Note"), QStringLiteral("Do not translate"),
                               QStringLiteral("Forbidden")};

enum class Format { Tbx, Csv, Unknown };
Format formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix test ignores letter case: "Terms.TBX" reads as TBX, and "terms.txt" as Unknown.
    return suffix == QLatin1String("tbx") ? Format::Tbx : suffix == QLatin1String("csv") ? Format::Csv : Format::Unknown;
}

// The languages of the catalogue that hold translations, in field order, without the
// second slot of a field ("Italian" stands twice).
std::vector<std::pair<int, QString>> languagesOf(const LanguageCatalogue &catalogue, const std::vector<GlossaryEntry> &entries)
{
    // std::set keeps fields in ascending order, which fixes the order of the CSV language columns.
    std::set<int> used;
    for (const GlossaryEntry &entry : entries)
        for (const auto &[field, text] : entry.translations)
            used.insert(field);
    std::vector<std::pair<int, QString>> languages;
    for (const int field : used) {
        // English, and fields without a catalogue name, get no column, so csvOf leaves out their
        // translations.
        if (const QString name = catalogue.nameOf(field); !name.isEmpty() && field != kEnglish)
            languages.emplace_back(field, name);
    }
    return languages;
}

// The field of a language tag ("fr", "fr-FR", "pt_BR", "nb"), through the catalogue's names.
std::optional<int> fieldOfTag(const LanguageCatalogue &catalogue, QString tag)
{
    // Example: "pt_BR" becomes "pt-br" with primary subtag "pt".
    tag = tag.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString primary = tag.section(QLatin1Char('-'), 0, 0);
    for (const QString &name : catalogue.names()) {
        const QString code = languageCode(name).toLower();
        if (code.isEmpty())
            continue;
        const QString codePrimary = code.section(QLatin1Char('-'), 0, 0);
        // The first catalogue name whose code equals the tag or shares its primary subtag wins, so
        // the order of names() can pick a different code before an exact match. "no" and "nn" fall
        // to a code whose primary subtag is "nb".
        if (code == tag || codePrimary == primary || (codePrimary == QLatin1String("nb") && (primary == QLatin1String("no") || primary == QLatin1String("nn"))))
            return catalogue.fieldOf(name);
    }
    return std::nullopt;
}

bool isYes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    // Only these four spellings count after trimming; "y" or "on" read as no.
    return v == QLatin1String("yes") || v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("x");
}

bool readTbx(QFile &file, const LanguageCatalogue &catalogue, GlossaryFileContents *contents, QString *error)
{
    QXmlStreamReader xml(&file);
    struct Term {
        QString text;
        QString status;
        bool doNotTranslate = false;
    };
    std::vector<std::pair<int, Term>> terms; // of the entry being read, by field (-1: unknown)
    QString note, language;
    Term term;
    // inEntry limits note capture to elements inside an entry.
    bool inEntry = false;
    const auto isName = [&](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (xml.name() == QLatin1String(name))
                return true;
        return false;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (isName({"termEntry", "conceptEntry"})) {
                inEntry = true;
                terms.clear();
                note.clear();
            } else if (isName({"langSet", "langSec"})) {
                // Every term read until the next langSet takes this language.
                language = xml.attributes().value(QLatin1String("xml:lang")).toString();
            } else if (isName({"tig", "ntig", "termSec"})) {
                // Each term element starts fresh, so a status or usage note does not carry over to
                // the next term.
                term = {};
            } else if (isName({"term"})) {
                // IncludeChildElements keeps the text of inline markup inside the term.
                term.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (isName({"termNote"})) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                // Only these two termNote types count, and a usageNote must say "do not translate"
                // in any letter case.
                if (type == QLatin1String("administrativeStatus"))
                    term.status = value;
                else if (type == QLatin1String("usageNote") && value.compare(kDoNotTranslate, Qt::CaseInsensitive) == 0)
                    term.doNotTranslate = true;
            } else if (inEntry && note.isEmpty() && (isName({"note"}) || (isName({"descrip"}) && xml.attributes().value(QLatin1String("type")) == QLatin1String("definition")))) {
                // Only the entry's first note, or first definition descrip, is kept.
                note = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            }
        } else if (xml.isEndElement()) {
            // A term with no text adds nothing. An unknown language is listed once, and its term
            // is kept with field -1, which the end of the entry ignores.
            if (isName({"tig", "ntig", "termSec"}) && !term.text.isEmpty()) {
                const std::optional<int> field = fieldOfTag(catalogue, language);
                if (!field && !contents->unknownLanguages.contains(language))
                    contents->unknownLanguages << language;
                terms.emplace_back(field.value_or(-1), term);
            } else if (isName({"termEntry", "conceptEntry"})) {
                inEntry = false;
                GlossaryEntry agreed, forbidden;
                forbidden.forbidden = true;
                for (const auto &[field, t] : terms) {
                    // A status beginning with "deprecated" or "superseded" marks a term as
                    // forbidden.
                    const bool deprecated = t.status.startsWith(QLatin1String("deprecated")) || t.status.startsWith(QLatin1String("superseded"));
                    if (field == kEnglish) {
                        // The entry's term is the first English term that is not deprecated; later
                        // English terms, with their do-not-translate notes, are ignored.
                        if (!deprecated && agreed.term.isEmpty()) {
                            agreed.term = t.text;
                            agreed.doNotTranslate = t.doNotTranslate;
                        }
                    } else if (field > 0) {
                        GlossaryEntry &into = deprecated ? forbidden : agreed;
                        into.translations.emplace(field, t.text); // the first of a language is its agreed one
                    }
                }
                // An entry without a usable English term is counted as skipped and dropped, its
                // translations with it.
                if (agreed.term.isEmpty()) {
                    ++contents->skippedEntries;
                    continue;
                }
                agreed.note = note;
                forbidden.term = agreed.term;
                // With only forbidden translations and no reason to keep the agreed entry, the
                // forbidden entry alone is stored and takes the note. This is how tbxOf's output
                // for a forbidden entry reads back.
                if (!forbidden.translations.empty() && agreed.translations.empty() && !agreed.doNotTranslate) {
                    forbidden.note = note;
                    contents->entries.push_back(forbidden);
                    continue;
                }
                // Otherwise the agreed entry comes first, and any forbidden translations follow as
                // a second entry of the same term, without the note.
                contents->entries.push_back(agreed);
                if (!forbidden.translations.empty())
                    contents->entries.push_back(forbidden);
            }
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

bool readCsv(QFile &file, const LanguageCatalogue &catalogue, GlossaryFileContents *contents, QString *error)
{
    std::vector<QStringList> records;
    // The whole file is decoded as UTF-8 before parsing.
    if (!parseCsv(QString::fromUtf8(file.readAll()), &records, error))
        return false;
    // The header must hold "English" exactly, with no spaces around it, although the column
    // lookups below trim.
    if (records.empty() || !records.front().contains(QStringLiteral("English"))) {
        if (error)
            *error = QStringLiteral("the first line must name the columns, one of them \"English\"");
        return false;
    }
    const QStringList &header = records.front();
    std::vector<int> fields; // per column: the field, or -1 .. -4 for the columns of kCsvColumns
    for (const QString &column : header) {
        if (const qsizetype known = kCsvColumns.indexOf(column.trimmed()); known >= 0) {
            fields.push_back(-1 - static_cast<int>(known));
        } else if (const std::optional<std::int16_t> field = catalogue.fieldOf(column.trimmed()); field && *field > kEnglish) {
            fields.push_back(*field);
        } else {
            if (error)
                *error = QStringLiteral("unknown column \"%1\"; the columns are English, Note, Do not translate, Forbidden and the catalogue's languages")
                             .arg(column);
            return false;
        }
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
        GlossaryEntry entry;
        // Cells past the header's columns are dropped, and missing cells leave the entry's
        // defaults, so short rows still read.
        for (qsizetype c = 0; c < records[r].size() && c < static_cast<qsizetype>(fields.size()); ++c) {
            const QString value = records[r][c];
            switch (fields[static_cast<std::size_t>(c)]) {
            // Example: header "English,Note,French" gives fields [-1, -2, the French field], and
            // the row "File,,fichier" yields term "File", an empty note and French "fichier".
            case -1: entry.term = value.trimmed(); break;
            case -2: entry.note = value; break;
            case -3: entry.doNotTranslate = isYes(value); break;
            case -4: entry.forbidden = isYes(value); break;
            default:
                // An empty translation cell adds no translation.
                if (!value.trimmed().isEmpty())
                    entry.translations[fields[static_cast<std::size_t>(c)]] = value.trimmed();
            }
        }
        // A row without an English term is counted as skipped.
        if (entry.term.isEmpty())
            ++contents->skippedEntries;
        else
            contents->entries.push_back(std::move(entry));
    }
    return true;
}

QByteArray tbxOf(const LanguageCatalogue &catalogue, const std::vector<GlossaryEntry> &entries)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE martif SYSTEM \"TBXBasiccoreStructV02.dtd\">"));
    xml.writeStartElement(QStringLiteral("martif"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("TBX-Basic"));
    xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
    xml.writeStartElement(QStringLiteral("martifHeader"));
    xml.writeStartElement(QStringLiteral("fileDesc"));
    xml.writeStartElement(QStringLiteral("sourceDesc"));
    xml.writeTextElement(QStringLiteral("p"), QStringLiteral("The Tesmora glossary"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("encodingDesc"));
    xml.writeStartElement(QStringLiteral("p"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("XCSURI"));
    xml.writeCharacters(QStringLiteral("TBXBasicXCSV02.xcs"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement(); // martifHeader
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeStartElement(QStringLiteral("body"));
    // Writes each term as one langSet holding one tig; its status and do-not-translate flag become
    // termNotes that readTbx reads back.
    const auto writeTerm = [&](const QString &language, const QString &text, const QString &status, bool doNotTranslate) {
        xml.writeStartElement(QStringLiteral("langSet"));
        xml.writeAttribute(QStringLiteral("xml:lang"), language);
        xml.writeStartElement(QStringLiteral("tig"));
        xml.writeTextElement(QStringLiteral("term"), text);
        if (!status.isEmpty()) {
            xml.writeStartElement(QStringLiteral("termNote"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("administrativeStatus"));
            xml.writeCharacters(status);
            xml.writeEndElement();
        }
        if (doNotTranslate) {
            xml.writeStartElement(QStringLiteral("termNote"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("usageNote"));
            xml.writeCharacters(kDoNotTranslate);
            xml.writeEndElement();
        }
        xml.writeEndElement(); // tig
        xml.writeEndElement(); // langSet
    };
    int id = 0;
    for (const GlossaryEntry &entry : entries) {
        xml.writeStartElement(QStringLiteral("termEntry"));
        // ids count from t1 in output order and are not read back.
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("t%1").arg(++id));
        if (!entry.note.isEmpty()) {
            // The note goes out as a definition descrip, which readTbx takes as the entry's note.
            xml.writeStartElement(QStringLiteral("descrip"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("definition"));
            xml.writeCharacters(entry.note);
            xml.writeEndElement();
        }
        // The English term never carries a status, so a forbidden entry's term reads back as a
        // term, while its translations carry kForbidden.
        writeTerm(QStringLiteral("en"), entry.term, QString(), entry.doNotTranslate);
        for (const auto &[field, text] : entry.translations) {
            // Translations whose field has no language code are left out of the file.
            if (const QString code = languageCode(catalogue.nameOf(field)); !code.isEmpty() && field != kEnglish)
                writeTerm(code, text, entry.forbidden ? kForbidden : QString(), false);
        }
        xml.writeEndElement(); // termEntry
    }
    xml.writeEndDocument();
    return out;
}

QByteArray csvOf(const LanguageCatalogue &catalogue, const std::vector<GlossaryEntry> &entries)
{
    const auto languages = languagesOf(catalogue, entries);
    QStringList header = kCsvColumns;
    for (const auto &[field, name] : languages)
        header << name;
    QString out;
    const auto line = [&](const QStringList &fields) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted << csvField(field);
        // Every field goes through csvField, and each line ends in CR LF.
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    line(header);
    for (const GlossaryEntry &entry : entries) {
        // Flags are written as "yes" or left empty, and isYes reads "yes" back as true.
        QStringList fields {entry.term, entry.note, entry.doNotTranslate ? QStringLiteral("yes") : QString(),
                            entry.forbidden ? QStringLiteral("yes") : QString()};
        for (const auto &[field, name] : languages) {
            const auto found = entry.translations.find(field);
            // A missing translation leaves an empty cell, which readCsv ignores.
            fields << (found == entry.translations.end() ? QString() : found->second);
        }
        line(fields);
    }
    return out.toUtf8();
}
} // namespace

namespace {
// Says why, naming the file; answers false.
bool failed(const QString &path, const QString &cause, QString *error)
{
    // error may be null, in which case only the false result reports the failure.
    if (error)
        *error = path + QStringLiteral(": ") + cause;
    return false;
}

const QString kNotAGlossary = QStringLiteral("not a glossary file; its name must end in .tbx or .csv");
} // namespace

bool readGlossaryFile(const QString &path, const LanguageCatalogue &catalogue, GlossaryFileContents *contents, QString *error)
{
    *contents = {};
    const Format format = formatOf(path);
    if (format == Format::Unknown)
        return failed(path, kNotAGlossary, error);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(path, file.errorString(), error);
    QString cause;
    // The reader's cause comes back with the path in front of it.
    if (!(format == Format::Tbx ? readTbx(file, catalogue, contents, &cause) : readCsv(file, catalogue, contents, &cause)))
        return failed(path, cause, error);
    return true;
}

bool writeGlossaryFile(const QString &path, const LanguageCatalogue &catalogue, const std::vector<GlossaryEntry> &entries,
                       QString *error)
{
    const Format format = formatOf(path);
    if (format == Format::Unknown)
        return failed(path, kNotAGlossary, error);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString(), error);
    const QByteArray bytes = format == Format::Tbx ? tbxOf(catalogue, entries) : csvOf(catalogue, entries);
    // A short write and a failed commit both report file.errorString().
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed(path, file.errorString(), error);
    return true;
}

} // namespace lng
