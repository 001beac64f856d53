/*
 * Writes and reads CSV fields. parseCsv walks the text once with a quoted flag, building fields
 * into records. It counts line breaks, those inside quotes too, only to name the line where a
 * quote was left open.
 */
#include "Csv.h"

namespace lng {

QString csvField(QString text)
{
    // He said "hi" becomes "He said ""hi""", including the outer quotes.
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool parseCsv(const QString &text, std::vector<QStringList> *records, QString *error)
{
    records->clear();
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1, quoteLine = 0;
    const auto endRecord = [&] {
        // A record is kept once any field has begun, so a blank line gives none, while a line
        // holding only "" gives one empty field.
        if (fieldStarted || !record.isEmpty() || !field.isEmpty()) {
            record << field;
            records->push_back(record);
        }
        record.clear();
        field.clear();
        fieldStarted = false;
    };
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote; a single quote ends the
                // quoting, and any text after it joins the same field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                line += c == QLatin1Char('\n');
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            // The comma marks a field begun, so "a," gives two fields: a and an empty one.
            record << field;
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF counts as one break; a lone CR or LF also ends a record.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        if (error)
            *error = QStringLiteral("line %1: a quoted field is not closed").arg(quoteLine);
        return false;
    }
    endRecord();
    return true;
}

} // namespace lng
