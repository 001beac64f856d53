// Reads the cell values of a BIFF8 workbook's first sheet, trusting no length in the file.
#include "BiffReader.h"

#include "CompoundFile.h"
#include "grid/Sheet.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <optional>

namespace lng {

namespace {

// These are the record types the reader acts on; every other type reaches a default branch and is
// skipped.
enum RecordType : std::uint16_t {
    FORMULA = 0x0006, EOFRecord = 0x000A, FILEPASS = 0x002F, CONTINUE = 0x003C, BOUNDSHEET = 0x0085,
    MULRK = 0x00BD, MULBLANK = 0x00BE, RSTRING = 0x00D6, SST = 0x00FC, LABELSST = 0x00FD, BLANK = 0x0201,
    NUMBER = 0x0203, LABEL = 0x0204, BOOLERR = 0x0205, ARRAY = 0x0221, RK = 0x027E, SHRFMLA = 0x04BC,
    BOF = 0x0809,
};
// A BOF record must carry kBiff8 as its version, and the first sheet's BOF must carry kWorksheet
// as its type. The row and column limits bound the 1-based positions that check accepts.
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kWorksheet = 0x0010;
constexpr int kSheetRows = 65536;
constexpr int kSheetColumns = 256;

// A record of the stream: its type, its number (from 1, for messages) and its body.
struct Record {
    std::uint16_t type = 0;
    int number = 0;
    qsizetype offset = 0; // of the body, in the stream
    qsizetype length = 0;
};

// Every check in the reader throws this, and only readBiffCells catches it, turning its cause into
// the returned error.
class Failure {
public:
    explicit Failure(QString cause) : m_cause(std::move(cause)) {}
    const QString &cause() const { return m_cause; }

private:
    QString m_cause;
};

// Walks the records of the stream from a given offset, checking each one lies inside it.
class RecordWalker {
public:
    RecordWalker(const QByteArray &stream, qsizetype at, int number) : m_stream(stream), m_at(at), m_number(number) {}

    // The next record, or nullopt at the stream's end; throws when a record runs past it.
    std::optional<Record> next()
    {
        // The stream ends cleanly only when the offset reaches its size; if 1 to 3 bytes are left,
        // a record header is cut off.
        if (m_at >= m_stream.size())
            return std::nullopt;
        if (m_at + 4 > m_stream.size())
            throw Failure(QStringLiteral("the workbook is truncated: record %1 is cut off").arg(m_number + 1));
        Record record;
        // Each header is two little-endian 16-bit words, the type and then the body length, so a
        // body is at most 65535 bytes.
        const auto word = [this](qsizetype at) {
            return static_cast<std::uint16_t>(static_cast<std::uint8_t>(m_stream[at]) | static_cast<std::uint8_t>(m_stream[at + 1]) << 8);
        };
        record.type = word(m_at);
        record.length = word(m_at + 2);
        record.offset = m_at + 4;
        // Numbers count on from the number the walker was built with, so a walker started at 0
        // gives its first record number 1.
        record.number = ++m_number;
        if (record.offset + record.length > m_stream.size())
            throw Failure(QStringLiteral("the workbook is truncated: record %1 is cut off").arg(record.number));
        m_at = record.offset + record.length;
        return record;
    }
    // The record that follows, without moving past it.
    std::optional<Record> peek() const { return RecordWalker(*this).next(); }
    int number() const { return m_number; }

private:
    const QByteArray &m_stream;
    qsizetype m_at;
    int m_number;
};

QString damaged(const Record &record, const QString &what)
{
    return QStringLiteral("the workbook is damaged at record %1: %2").arg(record.number).arg(what);
}

// Reads little-endian values from the body of one record, never past its end.
class Body {
public:
    // Keeps a reference to the record, so the record must outlive the body. Every read goes
    // through need.
    Body(const QByteArray &stream, const Record &record) : m_data(stream.constData() + record.offset), m_record(record) {}
    qsizetype left() const { return m_record.length - m_at; }
    bool atEnd() const { return m_at >= m_record.length; }
    std::uint8_t u8() { return *need(1); }
    std::uint16_t u16() { return qFromLittleEndian<std::uint16_t>(need(2)); }
    std::uint32_t u32() { return qFromLittleEndian<std::uint32_t>(need(4)); }
    double f64()
    {
        // The bits are copied rather than cast through a pointer. NaN and infinities pass through
        // here and are refused later, by addNumber.
        const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(need(8));
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const char *bytes(qsizetype count) { return need(count); }
    void skip(qsizetype count) { need(count); }
    const Record &record() const { return m_record; }

private:
    // A read that asks for more bytes than the body has left throws a damaged-record failure
    // instead of reading beyond the record's length.
    const char *need(qsizetype count)
    {
        if (count < 0 || count > left())
            throw Failure(damaged(m_record, QStringLiteral("it is shorter than its contents")));
        const char *at = m_data + m_at;
        m_at += count;
        return at;
    }
    const char *m_data;
    const Record &m_record;
    qsizetype m_at = 0;
};

// Characters of a BIFF8 string: one byte each (the low byte of UTF-16) or two.
void appendChars(QString &text, const char *data, qsizetype count, bool wide)
{
    // Wide text takes count little-endian 16-bit units, 2 * count bytes. Narrow text takes count
    // bytes, each read as the Latin-1 character of that value.
    if (wide) {
        for (qsizetype i = 0; i < count; ++i)
            text.append(QChar(qFromLittleEndian<std::uint16_t>(data + 2 * i)));
    } else {
        text.append(QString::fromLatin1(data, count));
    }
}

// The shared string table: the SST record's body and its CONTINUE records, read as one run of
// bytes in which a string's characters may go on in the next record after a new flags byte.
class SharedStrings {
public:
    void read(const QByteArray &stream, const Record &sst, RecordWalker &walker)
    {
        // The CONTINUE records right after the SST are taken through the walker itself, so the
        // globals loop resumes at the first record that is not one.
        std::vector<Record> parts {sst};
        while (const std::optional<Record> next = walker.peek()) {
            if (next->type != CONTINUE)
                break;
            parts.push_back(*walker.next());
        }
        Reader reader(stream, parts);
        reader.skip(4); // the number of texts in the workbook
        const std::uint32_t unique = reader.u32();
        // The declared count is not trusted for memory: every string takes at least 3 bytes.
        for (std::uint32_t i = 0; i < unique && !reader.atEnd(); ++i)
            m_strings.push_back(reader.string());
    }

    const QString *at(std::uint32_t index) const { return index < m_strings.size() ? &m_strings[index] : nullptr; }

private:
    class Reader {
    public:
        Reader(const QByteArray &stream, const std::vector<Record> &parts) : m_stream(stream), m_parts(parts) {}

        // Steps over used-up parts first, so a part of length zero never counts as data. It is
        // true only once every part is consumed.
        bool atEnd()
        {
            while (m_part < m_parts.size() && m_at >= m_parts[m_part].length)
                nextPart();
            return m_part >= m_parts.size();
        }
        std::uint8_t u8() { return static_cast<std::uint8_t>(*take(1)); }
        // Values are built from single bytes, each taken from whichever part still has one, so the
        // two bytes of a value may lie in different parts.
        std::uint16_t u16()
        {
            const std::uint16_t low = u8();
            return static_cast<std::uint16_t>(low | u8() << 8);
        }
        std::uint32_t u32()
        {
            const std::uint32_t low = u16();
            return low | static_cast<std::uint32_t>(u16()) << 16;
        }
        // Skipping crosses part boundaries, and skipping past the last part throws through part().
        void skip(qsizetype count)
        {
            while (count > 0) {
                const qsizetype here = std::min(count, available());
                m_at += here;
                count -= here;
            }
        }

        // Flag bit 0x01 chooses 2-byte characters. Bit 0x08 adds a 16-bit count of 4-byte
        // formatting runs, and bit 0x04 adds a 32-bit count of extra bytes. Both are skipped after
        // the characters, so only the text is kept.
        QString string()
        {
            const std::uint16_t length = u16();
            const std::uint8_t flags = u8();
            bool wide = flags & 0x01;
            const qsizetype runs = (flags & 0x08) ? u16() : 0;
            const qsizetype extended = (flags & 0x04) ? u32() : 0;
            QString text;
            text.reserve(length);
            qsizetype left = length;
            while (left > 0) {
                if (m_at >= part().length) {
                    // The characters go on in the next record, which starts with their flags.
                    nextPart();
                    wide = u8() & 0x01;
                    continue;
                }
                const qsizetype size = wide ? 2 : 1;
                // Takes as many whole characters as fit in this part. With 5 wide characters left
                // and 6 bytes in the part, count is min(5, 3) = 3, and the other 2 come from the
                // next part, after its flags byte.
                const qsizetype count = std::min(left, (part().length - m_at) / size);
                // When reading wide characters, a single byte left before a part's end cannot hold
                // a character, so the text is refused.
                if (count == 0)
                    throw Failure(damaged(part(), QStringLiteral("a character is split between two records")));
                appendChars(text, m_stream.constData() + part().offset + m_at, count, wide);
                m_at += count * size;
                left -= count;
            }
            skip(runs * 4 + extended);
            return text;
        }

    private:
        const Record &part() const
        {
            // Reaching past the last part means the table declared data that is not there; the
            // message names the last record.
            if (m_part >= m_parts.size())
                throw Failure(damaged(m_parts.back(), QStringLiteral("the table of texts ends inside a text")));
            return m_parts[m_part];
        }
        void nextPart()
        {
            ++m_part;
            m_at = 0;
        }
        qsizetype available()
        {
            while (m_at >= part().length)
                nextPart();
            return part().length - m_at;
        }
        const char *take(qsizetype count)
        {
            if (available() < count)
                throw Failure(damaged(part(), QStringLiteral("a value is split between two records")));
            const char *at = m_stream.constData() + part().offset + m_at;
            m_at += count;
            return at;
        }

        const QByteArray &m_stream;
        const std::vector<Record> &m_parts;
        std::size_t m_part = 0;
        qsizetype m_at = 0;
    };

    std::vector<QString> m_strings;
};

// An RK value: a number packed into 30 bits, either an integer or the top of a double, and
// possibly divided by 100.
double rkValue(std::uint32_t rk)
{
    // Bit 0x02 marks a signed 30-bit integer in the upper bits. Otherwise the upper 30 bits become
    // the top of a double's 64 bits, with the rest zero. Bit 0x01 divides the result by 100: an rk
    // of 0x0B has both bits set and gives 11 >> 2 = 2, then 0.02.
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// A string stored in a cell record: 16-bit length, flags, characters.
QString cellString(Body &body)
{
    // The length counts characters, so a wide text of length 3 takes 6 bytes. bytes throws when
    // the body holds fewer than that.
    const std::uint16_t length = body.u16();
    const bool wide = body.u8() & 0x01;
    QString text;
    appendChars(text, body.bytes(length * (wide ? 2 : 1)), length, wide);
    return text;
}

class SheetReader {
public:
    SheetReader(const QByteArray &stream, std::vector<WorkbookCell> &cells) : m_stream(stream), m_cells(cells) {}

    void readGlobals()
    {
        // The globals start at offset 0 and must open with a BOF whose first word is the BIFF8
        // version.
        RecordWalker walker(m_stream, 0, 0);
        const std::optional<Record> bof = walker.next();
        if (!bof || bof->type != BOF || bof->length < 4)
            throw Failure(QStringLiteral("the file is not an Excel 97-2003 workbook: its workbook stream does not begin as one"));
        Body head(m_stream, *bof);
        if (head.u16() != kBiff8)
            throw Failure(QStringLiteral("the workbook is of an Excel version before 97; save it as an Excel 97-2003 workbook"));
        while (const std::optional<Record> record = walker.next()) {
            Body body(m_stream, *record);
            switch (record->type) {
            case FILEPASS:
                throw Failure(QStringLiteral("the workbook is protected by a password; save it without one"));
            case BOUNDSHEET: {
                // The stream offset of this sheet's BOF, which readFirstSheet checks before using
                // it.
                const std::uint32_t at = body.u32();
                body.skip(1); // visibility
                if (body.u8() == 0 && !m_sheet) // the first worksheet, not a chart or macro sheet
                    m_sheet = std::make_pair(static_cast<qsizetype>(at), record->number);
                break;
            }
            case SST:
                m_strings.read(m_stream, *record, walker);
                break;
            case EOFRecord:
                // The sheet's walker numbers its records on from here, so messages about the sheet
                // continue the count from the globals' last record.
                m_globalsEnd = walker.number();
                return;
            default:
                break;
            }
        }
        // Running out of records before the EOF record counts as truncation.
        throw Failure(QStringLiteral("the workbook is truncated: its end record is missing"));
    }

    void readFirstSheet()
    {
        if (!m_sheet)
            throw Failure(QStringLiteral("the workbook holds no sheet"));
        const auto [at, boundSheet] = *m_sheet;
        // The offset comes from the file, so it is checked against the stream before anything is
        // read there. The 8 bytes are a 4-byte header plus the 4 body bytes the BOF check needs.
        if (at < 0 || at + 8 > m_stream.size())
            throw Failure(QStringLiteral("the workbook is damaged at record %1: the first sheet lies outside the file").arg(boundSheet));
        RecordWalker walker(m_stream, at, m_globalsEnd);
        const std::optional<Record> bof = walker.next();
        if (!bof || bof->type != BOF || bof->length < 4 || Body(m_stream, *bof).u16() != kBiff8)
            throw Failure(QStringLiteral("the workbook is damaged at record %1: it does not point at the first sheet").arg(boundSheet));
        Body head(m_stream, *bof);
        // Skips the version word, which was already checked through a separate Body.
        head.skip(2);
        if (head.u16() != kWorksheet)
            throw Failure(QStringLiteral("the first sheet is not a worksheet"));
        // Every record up to the sheet's EOF goes to readCell, which passes over the types it does
        // not import.
        while (const std::optional<Record> record = walker.next()) {
            if (record->type == EOFRecord)
                return;
            readCell(*record);
        }
        throw Failure(QStringLiteral("the workbook is truncated: the first sheet's end record is missing"));
    }

private:
    void readCell(const Record &record)
    {
        Body body(m_stream, record);
        switch (record.type) {
        case NUMBER: {
            const auto [row, col] = position(body);
            body.skip(2);
            addNumber(record, row, col, body.f64());
            break;
        }
        case RK: {
            const auto [row, col] = position(body);
            body.skip(2);
            addNumber(record, row, col, rkValue(body.u32()));
            break;
        }
        case MULRK: {
            const auto [row, first] = position(body);
            // xf and value for each column, then the last column.
            const qsizetype count = (body.left() - 2) / 6;
            for (qsizetype i = 0; i < count; ++i) {
                body.skip(2);
                addNumber(record, row, first + static_cast<int>(i), rkValue(body.u32()));
            }
            break;
        }
        case LABELSST: {
            const auto [row, col] = position(body);
            body.skip(2);
            // An index past the table fails rather than giving an empty cell. This includes an
            // index into a table that ended before its declared count.
            const std::uint32_t index = body.u32();
            const QString *text = m_strings.at(index);
            if (!text)
                throw Failure(damaged(record, QStringLiteral("cell %1 names text %2, which the table of texts does not hold")
                                                  .arg(cellName(row, col)).arg(index)));
            addText(record, row, col, *text);
            break;
        }
        case LABEL:
        case RSTRING: {
            const auto [row, col] = position(body);
            body.skip(2);
            addText(record, row, col, cellString(body));
            break;
        }
        case BOOLERR: {
            const auto [row, col] = position(body);
            body.skip(2);
            // The value byte is followed by a byte that is 0 for a boolean; any other value marks
            // an error cell, which is refused. Booleans become the texts TRUE and FALSE.
            const std::uint8_t value = body.u8();
            if (body.u8() != 0)
                throw Failure(QStringLiteral("cell %1 holds an error value; only numbers and texts can be imported")
                                  .arg(cellName(row, col)));
            addText(record, row, col, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        }
        case FORMULA:
        case ARRAY:
        case SHRFMLA: {
            // Formula cells are refused rather than read, so a workbook with computed cells must
            // first be saved with plain values.
            const auto [row, col] = position(body);
            throw Failure(QStringLiteral("cell %1 holds a formula; only values can be imported. Replace the formulas by their "
                                         "values and save the workbook again.")
                              .arg(cellName(row, col)));
        }
        case BLANK:
        case MULBLANK:
        default:
            break; // formatting, layout and empty cells
        }
    }

    static std::pair<int, int> position(Body &body)
    {
        // Positions are made 1-based, so the first cell is row 1, column 1.
        const int row = body.u16() + 1;
        const int col = body.u16() + 1;
        return {row, col};
    }

    void check(const Record &record, int row, int col)
    {
        // The limits are 1-based like the positions, so a column of 257 or more is refused.
        if (row > kSheetRows || col > kSheetColumns)
            throw Failure(damaged(record, QStringLiteral("a cell lies outside the sheet")));
    }
    void addNumber(const Record &record, int row, int col, double value)
    {
        check(record, row, col);
        // NaN and infinities are refused. The third member of a cell is true for a number and
        // false for a text.
        if (!std::isfinite(value))
            throw Failure(damaged(record, QStringLiteral("cell %1 holds no valid number").arg(cellName(row, col))));
        m_cells.push_back({row, col, true, value, {}});
    }
    void addText(const Record &record, int row, int col, const QString &text)
    {
        check(record, row, col);
        m_cells.push_back({row, col, false, 0, text});
    }

    const QByteArray &m_stream;
    std::vector<WorkbookCell> &m_cells;
    SharedStrings m_strings;
    std::optional<std::pair<qsizetype, int>> m_sheet; // (offset, BOUNDSHEET record number)
    // The number of the globals' EOF record; it stays 0 until readGlobals reaches that record.
    int m_globalsEnd = 0;
};

} // namespace

bool readBiffCells(const QByteArray &stream, std::vector<WorkbookCell> *cells, QString *error)
{
    // Cells are cleared both before reading and after a failure, so the caller gets either every
    // cell of the first sheet or none.
    cells->clear();
    try {
        SheetReader reader(stream, *cells);
        // The globals must be read first, because they give the sheet's offset, the shared texts
        // and the record number the sheet counts from.
        reader.readGlobals();
        reader.readFirstSheet();
        return true;
    } catch (const Failure &failure) {
        cells->clear();
        if (error)
            *error = failure.cause();
        return false;
    }
}

bool readWorkbookCells(const QByteArray &file, std::vector<WorkbookCell> *cells, QString *error)
{
    cells->clear();
    const auto fail = [error](const QString &cause) {
        if (error)
            *error = cause;
        return false;
    };
    static const char kCompoundFile[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The file must begin with the eight bytes in kCompoundFile and hold at least a 512-byte
    // header before the workbook stream is looked for.
    if (!file.startsWith(QByteArrayView(kCompoundFile, 8)))
        return fail(QStringLiteral("the file is not an Excel 97-2003 workbook"));
    if (file.size() < 512)
        return fail(QStringLiteral("the workbook is truncated: the file ends inside its header"));
    // error is passed to both calls, and this function adds no cause of its own when either fails.
    // A null backend also makes it return false.
    const CompoundFileBackend *compound = compoundFiles(error);
    QByteArray bytes;
    if (!compound || !compound->readWorkbookStream(file, &bytes, error))
        return false;
    return readBiffCells(bytes, cells, error);
}

} // namespace lng
