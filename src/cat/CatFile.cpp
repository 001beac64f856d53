#include "CatFile.h"

#include "CharsetDecoder.h"
#include "PoLibrary.h"
#include "core/Devices.h"
#include "core/TextRules.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace lng {

namespace {
const QString kXliffNamespace = QStringLiteral("urn:oasis:names:tc:xliff:document:1.2");

bool fail(QString *error, const QString &cause)
{
    if (error)
        *error = cause;
    return false;
}

// A message number as a file names it: a whole number from 1 on.
bool numberFrom(const QString &text, std::int64_t *number)
{
    bool ok = false;
    *number = text.trimmed().toLongLong(&ok);
    return ok && *number > 0 && *number < 1'000'000'000;
}

bool checkSize(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(error, QStringLiteral("the file does not exist"));
    if (info.size() > LargestCatFile)
        return fail(error, QStringLiteral("the file is larger than %1 MiB").arg(LargestCatFile >> 20));
    return true;
}

// Replaces the file at `path` in one step with what `write` puts on its device.
bool replaceFile(const QString &path, const std::function<bool(QIODevice &, QString *)> &write, QString *error)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    if (!write(out, error))
        return false; // the save file is dropped: the old file stays
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}

bool checkDuplicates(const CatFile &file, QString *error)
{
    std::map<std::int64_t, int> seen;
    for (const CatEntry &entry : file.entries) {
        const auto [it, added] = seen.emplace(entry.number, entry.line);
        if (!added)
            return fail(error, QStringLiteral("line %1: message %2 appears twice (first on line %3)").arg(entry.line).arg(entry.number).arg(it->second));
    }
    return true;
}
} // namespace

QString languageCode(const QString &language)
{
    static const std::map<QString, QString> codes {
        {QStringLiteral("English"), QStringLiteral("en")},  {QStringLiteral("French"), QStringLiteral("fr")},
        {QStringLiteral("Danish"), QStringLiteral("da")},   {QStringLiteral("Dutch"), QStringLiteral("nl")},
        {QStringLiteral("Finnish"), QStringLiteral("fi")},  {QStringLiteral("German"), QStringLiteral("de")},
        {QStringLiteral("Italian"), QStringLiteral("it")},  {QStringLiteral("Japanese"), QStringLiteral("ja")},
        {QStringLiteral("Norwegian"), QStringLiteral("nb")}, {QStringLiteral("Portuguese"), QStringLiteral("pt")},
        {QStringLiteral("Spanish"), QStringLiteral("es")},  {QStringLiteral("Swedish"), QStringLiteral("sv")},
        {QStringLiteral("Catalan"), QStringLiteral("ca")},  {QStringLiteral("Chinese"), QStringLiteral("zh-CN")},
        {QStringLiteral("Russian"), QStringLiteral("ru")},  {QStringLiteral("Czech"), QStringLiteral("cs")},
        {QStringLiteral("Slovak"), QStringLiteral("sk")},
    };
    const auto it = codes.find(language);
    return it == codes.end() ? QString() : it->second;
}

bool catFormatOf(const QString &fileName, CatFormat *format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xlf") || suffix == QLatin1String("xliff")) {
        *format = CatFormat::Xliff;
        return true;
    }
    if (suffix == QLatin1String("po")) {
        *format = CatFormat::Po;
        return true;
    }
    return false;
}

// --- XLIFF -----------------------------------------------------------------------------------

namespace {
bool isXmlCharacter(char32_t ch)
{
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD)
           || (ch >= 0x10000 && ch <= 0x10FFFF);
}

// Writes a text so that it reads back as it stands: a carriage return as a character
// reference (a reader would turn a raw one and its line feed into one line feed).
void writeXmlText(QXmlStreamWriter &xml, const QString &text)
{
    const QString written = xliffText(text);
    qsizetype from = 0;
    for (qsizetype cr = written.indexOf(QLatin1Char('\r')); cr >= 0; cr = written.indexOf(QLatin1Char('\r'), from)) {
        xml.writeCharacters(QStringView(written).mid(from, cr - from).toString());
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(from == 0 ? written : written.mid(from));
}

void writeXmlTextElement(QXmlStreamWriter &xml, const QString &name, const QString &text)
{
    xml.writeStartElement(name);
    writeXmlText(xml, text);
    xml.writeEndElement();
}

// Reads the text of the element just started, to its end, without recursion. <g> and <mrk>
// wrap text and <ph> holds a placeholder's own text: that text is kept. Any other inline
// code (<x/>, <bpt>, <ept>, <bx/>, <ex/>, <it>, <sub>, markup inside <ph>) cannot be kept in
// a plain text: `inlineCodes` says so. Nesting deeper than DeepestXmlNesting is an error.
void readInlineText(QXmlStreamReader &xml, QString *text, bool *inlineCodes)
{
    int depth = 0;
    int inPlaceholder = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            *text += xml.text();
            break;
        case QXmlStreamReader::StartElement: {
            if (++depth > DeepestXmlNesting) {
                xml.raiseError(QStringLiteral("elements are nested more than %1 deep").arg(DeepestXmlNesting));
                return;
            }
            const QStringView name = xml.name();
            const bool placeholder = name == QLatin1String("ph");
            if (inPlaceholder > 0 || !(placeholder || name == QLatin1String("g") || name == QLatin1String("mrk")))
                *inlineCodes = true;
            if (inPlaceholder > 0 || placeholder)
                ++inPlaceholder;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 0)
                return;
            --depth;
            if (inPlaceholder > 0)
                --inPlaceholder;
            break;
        case QXmlStreamReader::EntityReference:
            xml.raiseError(QStringLiteral("the entity \"%1\" is not allowed").arg(xml.name()));
            return;
        default:
            break;
        }
    }
}

// The states of XLIFF 1.2 that leave a translation unfinished.
bool isUnfinishedState(QStringView state)
{
    static const QStringList states {QStringLiteral("new"), QStringLiteral("needs-translation"), QStringLiteral("needs-adaptation"),
                                     QStringLiteral("needs-l10n"), QStringLiteral("needs-review-translation"),
                                     QStringLiteral("needs-review-adaptation"), QStringLiteral("needs-review-l10n")};
    return states.contains(state);
}
} // namespace

QString xliffText(const QString &text)
{
    // Nearly every text holds only characters from U+0020 to U+D7FF, tabs and line breaks.
    const auto plain = [](char16_t u) { return (u >= 0x20 && u < 0xD800) || u == u'\t' || u == u'\n' || u == u'\r'; };
    if (std::all_of(text.utf16(), text.utf16() + text.size(), plain))
        return text;
    QString written;
    written.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            written += text[i];
            written += text[++i];
        } else {
            written += isXmlCharacter(text[i].unicode()) ? text[i] : QChar(QLatin1Char(' '));
        }
    }
    return written;
}

bool writeXliff(const QString &path, const CatFile &file, QString *error)
{
    return replaceFile(path, [&](QIODevice &device, QString *cause) { return writeXliff(device, file, cause); }, error);
}

bool writeXliff(QIODevice &device, const CatFile &file, QString *error)
{
    // Written into a string and encoded once: much quicker than encoding every piece.
    QString text;
    text.reserve(static_cast<qsizetype>(file.entries.size()) * 200);
    // A string has no encoding of its own, so the declaration naming UTF-8 is ours to write.
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    // The elements are in the XLIFF namespace as the default one: named without it, as
    // looking it up for every element would cost a good part of the export.
    xml.writeStartElement(QStringLiteral("xliff"));
    xml.writeDefaultNamespace(kXliffNamespace);
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(QStringLiteral("file"));
    xml.writeAttribute(QStringLiteral("original"), QStringLiteral("AllLanguages.Lng"));
    xml.writeAttribute(QStringLiteral("source-language"), QStringLiteral("en"));
    xml.writeAttribute(QStringLiteral("target-language"), file.targetLanguage);
    xml.writeAttribute(QStringLiteral("datatype"), QStringLiteral("plaintext"));
    xml.writeStartElement(QStringLiteral("body"));
    for (const CatEntry &entry : file.entries) {
        const QString id = QString::number(entry.number);
        xml.writeStartElement(QStringLiteral("trans-unit"));
        xml.writeAttribute(QStringLiteral("id"), id);
        xml.writeAttribute(QStringLiteral("resname"), id);
        xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        // A translation is approved (translators' tools take any other as fuzzy) unless its
        // English changed since it was made: then it needs review.
        const bool translated = !isUntranslated(entry.target);
        if (translated && !entry.fuzzy)
            xml.writeAttribute(QStringLiteral("approved"), QStringLiteral("yes"));
        writeXmlTextElement(xml, QStringLiteral("source"), entry.english);
        xml.writeStartElement(QStringLiteral("target"));
        xml.writeAttribute(QStringLiteral("state"), !translated   ? QStringLiteral("needs-translation")
                                                    : entry.fuzzy ? QStringLiteral("needs-review-translation")
                                                    : entry.reviewed ? QStringLiteral("signed-off")
                                                                     : QStringLiteral("translated"));
        writeXmlText(xml, entry.target);
        xml.writeEndElement();
        if (!entry.comment.isEmpty())
            writeXmlTextElement(xml, QStringLiteral("note"), entry.comment);
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return writeAll(device, text.toUtf8(), error);
}

bool readXliff(const QString &path, CatFile *file, QString *error)
{
    *file = {};
    if (!checkSize(path, error))
        return false;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in.errorString());
    const QByteArray content = in.readAll();
    QXmlStreamReader xml(content);
    const auto at = [&](const QString &what) {
        return fail(error, QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(what));
    };
    CatEntry entry;
    QString unitName;
    QString unitId;
    QString unitReference;
    bool inUnit = false;
    bool sawFile = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return at(QStringLiteral("a document type declaration is not allowed"));
        case QXmlStreamReader::EntityReference:
            return at(QStringLiteral("the entity \"%1\" is not allowed").arg(xml.name()));
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (name == QLatin1String("file")) {
                if (sawFile)
                    return at(QStringLiteral("a second <file>; one is expected"));
                sawFile = true;
                file->targetLanguage = xml.attributes().value(QStringLiteral("target-language")).toString();
            } else if (name == QLatin1String("trans-unit")) {
                entry = {};
                entry.line = static_cast<int>(xml.lineNumber());
                const QXmlStreamAttributes attributes = xml.attributes();
                unitName = attributes.value(QStringLiteral("resname")).toString();
                unitId = attributes.value(QStringLiteral("id")).toString();
                unitReference.clear();
                if (attributes.value(QStringLiteral("translate")) == QLatin1String("no"))
                    entry.unfinished = QStringLiteral("translate=\"no\"");
                // A PO file's header, as converters carry it over, is no message.
                inUnit = attributes.value(QStringLiteral("restype")) != QLatin1String("x-gettext-domain-header");
            } else if (inUnit && name == QLatin1String("alt-trans")) {
                xml.skipCurrentElement(); // other tools' suggestions: never applied, never compared
            } else if (inUnit && name == QLatin1String("context")
                       && xml.attributes().value(QStringLiteral("context-type")) == QLatin1String("sourcefile")) {
                // Tools that convert from PO keep the message number as the reference.
                unitReference = xml.readElementText();
            } else if (inUnit && (name == QLatin1String("source") || name == QLatin1String("target"))) {
                const bool source = name == QLatin1String("source");
                if (!source) {
                    const QStringView state = xml.attributes().value(QStringLiteral("state"));
                    if (isUnfinishedState(state) && entry.unfinished.isEmpty())
                        entry.unfinished = state.toString();
                }
                bool inlineCodes = false;
                readInlineText(xml, source ? &entry.english : &entry.target, &inlineCodes);
                if (inlineCodes)
                    entry.unusable = QStringLiteral("contains inline codes");
            } else if (inUnit && name == QLatin1String("note")) {
                bool inlineCodes = false;
                readInlineText(xml, &entry.comment, &inlineCodes);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("trans-unit") && inUnit) {
                const QString id = !unitName.isEmpty() ? unitName : !unitReference.isEmpty() ? unitReference : unitId;
                if (!numberFrom(id, &entry.number)) {
                    xml.raiseError(QStringLiteral("\"%1\" is not a message number").arg(shownText(id)));
                    break;
                }
                file->entries.push_back(entry);
                inUnit = false;
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return at(xml.errorString());
    if (!sawFile)
        return fail(error, QStringLiteral("the file holds no XLIFF <file> element"));
    return checkDuplicates(*file, error);
}

// --- PO --------------------------------------------------------------------------------------

namespace {
// The first line of every entry of a PO text, in file order (the header and entries set
// aside included): its comments, msgctxt and msgid.
std::vector<int> poEntryLines(const QByteArray &content)
{
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(content.size() / 32));
    const char *p = content.constData();
    const char *const end = p + content.size();
    while (p < end) {
        const char *next = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        next = next ? next + 1 : end;
        lines.emplace_back(p, static_cast<std::size_t>(next - p));
        p = next;
    }
    const auto startsWith = [&](std::size_t k, std::string_view prefix) { return lines[k].substr(0, prefix.size()) == prefix; };
    std::vector<int> starts;
    for (std::size_t m = 0; m < lines.size(); ++m) {
        if (!startsWith(m, "msgid ") && !startsWith(m, "msgid\"") && !startsWith(m, "#~ msgid "))
            continue;
        std::size_t start = m;
        // msgctxt, perhaps continued over several lines
        std::size_t k = m;
        while (k > 0 && (startsWith(k - 1, "\"") || startsWith(k - 1, "#~ \"")))
            --k;
        if (k > 0 && (startsWith(k - 1, "msgctxt") || startsWith(k - 1, "#~ msgctxt")))
            start = k - 1;
        // then the comments before it
        while (start > 0 && startsWith(start - 1, "#") && !startsWith(start - 1, "#~ msgstr") && !startsWith(start - 1, "#~ \""))
            --start;
        starts.push_back(static_cast<int>(start) + 1);
    }
    return starts;
}

QString poLanguage(const QString &code)
{
    QString language = code;
    return language.replace(QLatin1Char('-'), QLatin1Char('_'));
}

// A PO string: quoted, with the escapes gettext reads, and one line of the file for each line
// of the text.
void appendPoString(QByteArray &out, const char *keyword, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out += keyword;
    out += ' ';
    if (utf8.contains('\n') && utf8.indexOf('\n') < utf8.size() - 1)
        out += "\"\"\n\""; // more than one line: each on its own
    else
        out += '"';
    for (char ch : utf8) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n\"\n\""; break;
        default: out += ch; break;
        }
    }
    if (out.endsWith("\n\""))
        out.chop(1); // a text ending in a line break needs no empty string after it
    else
        out += '"';
    if (!out.endsWith('\n'))
        out += '\n';
}

} // namespace

// Written here rather than through the PO library, which takes longer for a large file than
// msgfmt needs to compile it; msgfmt -c judges the result in the tests.
bool writePo(const QString &path, const CatFile &file, QString *error)
{
    return replaceFile(path, [&](QIODevice &device, QString *cause) { return writePo(device, file, cause); }, error);
}

bool writePo(QIODevice &device, const CatFile &file, QString *error)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(file.entries.size()) * 120);
    out += "msgid \"\"\nmsgstr \"\"\n";
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm+0000"));
    for (const QString &field : {QStringLiteral("Project-Id-Version: Tesmora"), QStringLiteral("POT-Creation-Date: ") + now,
                                 QStringLiteral("PO-Revision-Date: ") + now, QStringLiteral("Last-Translator: "),
                                 QStringLiteral("Language-Team: "), QStringLiteral("Language: ") + poLanguage(file.targetLanguage),
                                 QStringLiteral("MIME-Version: 1.0"), QStringLiteral("Content-Type: text/plain; charset=UTF-8"),
                                 QStringLiteral("Content-Transfer-Encoding: 8bit")})
        out += '"' + field.toUtf8() + "\\n\"\n";
    for (const CatEntry &entry : file.entries) {
        out += '\n';
        for (const QString &line : entry.comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out += "#. " + line.toUtf8() + '\n';
        // The number as a reference too: tools that drop msgctxt (po2xliff) keep references.
        const QByteArray number = QByteArray::number(entry.number);
        out += "#: " + number + '\n';
        // A translation whose English changed is fuzzy, with the English it was made for as
        // the previous msgid, as msgmerge writes it.
        if (entry.fuzzy && !isUntranslated(entry.target)) {
            out += "#, fuzzy\n";
            if (entry.previousEnglish) {
                QByteArray previous;
                appendPoString(previous, "msgid", *entry.previousEnglish);
                for (const QByteArray &line : previous.split('\n')) {
                    if (!line.isEmpty())
                        out += "#| " + line + '\n';
                }
            }
        }
        out += "msgctxt \"" + number + "\"\n";
        appendPoString(out, "msgid", entry.english);
        appendPoString(out, "msgstr", entry.target);
    }
    return writeAll(device, out, error);
}

bool readPo(const QString &path, CatFile *file, QString *error)
{
    *file = {};
    if (!checkSize(path, error))
        return false;
    PoFileBytes po;
    if (!readPoBytes(path, &po, error))
        return false;
    file->targetLanguage = QString::fromUtf8(po.language).trimmed().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QByteArray charset = poHeaderCharset(po.contentType.isNull() ? nullptr : po.contentType.constData());
    CharsetDecoder decoder(charset);
    if (!decoder.isValid())
        return fail(error, QStringLiteral("the character set \"%1\" the file names is not known").arg(shownText(QString::fromLatin1(charset))));
    // The library tells no entry's line: each entry's first line is found in the text, in the
    // order the library gives the entries.
    std::vector<int> entryLines;
    {
        QFile text(path);
        const QByteArray content = text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray();
        entryLines = poEntryLines(content);
    }
    for (std::size_t index = 0; index < po.messages.size(); ++index) {
        const PoMessageBytes &message = po.messages[index];
        const int line = index < entryLines.size() ? entryLines[index] : 0;
        if (message.obsolete || (message.msgid.isEmpty() && !message.hasContext))
            continue; // the header, and entries the tools set aside
        CatEntry entry;
        entry.line = line;
        const auto decoded = [&](const QByteArray &bytes, QString *text) {
            return decoder.decode(bytes.constData(), text)
                   || fail(error, QStringLiteral("line %1: the text is not valid %2").arg(line).arg(QString::fromLatin1(charset)));
        };
        // The number is the msgctxt; tools that drop it keep it as the reference ("#: 101").
        QString number;
        if (!decoded(message.hasContext ? message.context : message.reference, &number))
            return false;
        if (!numberFrom(number, &entry.number))
            return fail(error, QStringLiteral("line %1: \"%2\" is not a message number (msgctxt)").arg(line).arg(shownText(number)));
        if (!decoded(message.msgid, &entry.english) || !decoded(message.msgstr, &entry.target) || !decoded(message.comments, &entry.comment))
            return false;
        entry.comment = entry.comment.trimmed();
        entry.fuzzy = message.fuzzy;
        if (message.plural)
            entry.unusable = QStringLiteral("plural forms are not supported");
        file->entries.push_back(std::move(entry));
    }
    return checkDuplicates(*file, error);
}

bool writeCatFile(QIODevice &device, CatFormat format, const CatFile &file, QString *error)
{
    return format == CatFormat::Xliff ? writeXliff(device, file, error) : writePo(device, file, error);
}

bool writeCatFile(const QString &path, CatFormat format, const CatFile &file, QString *error)
{
    return format == CatFormat::Xliff ? writeXliff(path, file, error) : writePo(path, file, error);
}

bool readCatFile(const QString &path, CatFormat format, CatFile *file, QString *error)
{
    return format == CatFormat::Xliff ? readXliff(path, file, error) : readPo(path, file, error);
}

} // namespace lng
