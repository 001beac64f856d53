// Writes the BIFF8 records of a one-sheet workbook and wraps them in an OLE2 compound file.
#include "CompoundFile.h"
#include "XlsFile.h"
#include "core/Texts.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace lng {

namespace {

// The largest data part of one record; Stream::record asserts it, and writeSst starts a CONTINUE
// record rather than go past it.
constexpr int kMaxRecordData = 8224;
// Rows past this bound, and columns past 256 below, are left out of the sheet without any report.
constexpr int kMaxRows = 65536;
// Index of the one cell XF. workbookStream writes fifteen style XFs (indices 0 to 14) and then the
// cell XF, which lands at index 15; every cell record and every COLINFO refers to it.
constexpr std::uint16_t kCellXf = 15;

enum RecordType : std::uint16_t {
    BOF = 0x0809, EOFRecord = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D, FONT = 0x0031, XF = 0x00E0,
    STYLE = 0x0293, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C, EXTSST = 0x00FF, DIMENSIONS = 0x0200,
    COLINFO = 0x007D, LABELSST = 0x00FD, RK = 0x027E, NUMBER = 0x0203, WINDOW2 = 0x023E, INTERFACEHDR = 0x00E1,
    MMS = 0x00C1, INTERFACEEND = 0x00E2, DSF = 0x0161, TABID = 0x013D, WINDOWPROTECT = 0x0019, PROTECT = 0x0012,
    PASSWORD = 0x0013, BACKUP = 0x0040, HIDEOBJ = 0x008D, DATE1904 = 0x0022, CALCPRECISION = 0x000E,
    BOOKBOOL = 0x00DA, COUNTRY = 0x008C, CALCMODE = 0x000D, CALCCOUNT = 0x000C, REFMODE = 0x000F,
    ITERATION = 0x0011, DELTA = 0x0010, SAVERECALC = 0x005F, PRINTHEADERS = 0x002A, PRINTGRIDLINES = 0x002B,
    GRIDSET = 0x0082, GUTS = 0x0080, DEFAULTROWHEIGHT = 0x0225, WSBOOL = 0x0081, DEFCOLWIDTH = 0x0055,
    SELECTION = 0x001D,
};

// Little-endian record data.
class Bytes {
public:
    // Each writer appends and returns *this, so a record's fields chain in the order they are
    // written, as in Bytes().u16(a).u16(b).
    Bytes &u8(std::uint8_t v)
    {
        m_data.append(static_cast<char>(v));
        return *this;
    }
    Bytes &u16(std::uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
        return *this;
    }
    Bytes &u32(std::uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        // The double's bits are copied into an integer so they can be put in little-endian order
        // like u32, giving the 8 bytes NUMBER and DELTA records carry.
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    const QByteArray &data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

private:
    QByteArray m_data;
};

// Appends whole records, each a 4-byte header (type, then data length) followed by the data.
// position() is the offset where the next record will start, which writeSst uses for EXTSST
// offsets and workbookStream uses for BOUNDSHEET.
class Stream {
public:
    void record(std::uint16_t type, const QByteArray &data)
    {
        // Q_ASSERT is compiled out of release builds, so callers must keep data within
        // kMaxRecordData themselves, as writeSst does by splitting.
        Q_ASSERT(data.size() <= kMaxRecordData);
        Bytes header;
        header.u16(type).u16(static_cast<std::uint16_t>(data.size()));
        m_out.append(header.data()).append(data);
    }
    void record(std::uint16_t type, const Bytes &data) { record(type, data.data()); }
    void record(std::uint16_t type) { record(type, QByteArray()); }
    qsizetype position() const { return m_out.size(); }
    // Mutable access lets sheetStream append the prebuilt cell records and lets workbookStream
    // patch the BOUNDSHEET offset in place.
    QByteArray &bytes() { return m_out; }

private:
    QByteArray m_out;
};

// Characters of a string as written: one byte each when every unit fits, otherwise UTF-16LE.
struct SstString {
    const QString *text;
    bool wide;
};

// A single unit above 0xFF makes the whole string wide: "café" stays one byte per unit, while any
// surrogate pair (units from 0xD800 up) forces two bytes per unit.
bool needsWide(const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() > 0xFF)
            return true;
    }
    return false;
}

// The shared string table, split into SST and CONTINUE records without ever cutting a
// string's header, a character or a surrogate pair.
void writeSst(Stream &stream, const std::vector<QString> &strings, std::uint32_t total)
{
    // EXTSST has one entry per bucket of perBucket strings, with at least 8 strings per bucket.
    // 100 strings give max(8, 1) = 8, so 13 entries; 5000 strings give max(8, 40) = 40, so 125
    // entries.
    const std::uint16_t perBucket = static_cast<std::uint16_t>(std::max<std::size_t>(8, (strings.size() + 127) / 128));
    Bytes extsst;
    extsst.u16(perBucket);

    QByteArray record;
    Bytes head;
    // SST opens with the count of text cells (duplicates included) and then the count of distinct
    // strings.
    head.u32(total).u32(static_cast<std::uint32_t>(strings.size()));
    record = head.data();
    std::uint16_t type = SST;
    // Writes the record built so far and makes every later part a CONTINUE. It runs once more
    // after the loop, so the last part is always written; an empty table still writes the bare
    // 8-byte SST head.
    const auto flush = [&] {
        stream.record(type, record);
        record.clear();
        type = CONTINUE;
    };

    for (std::size_t i = 0; i < strings.size(); ++i) {
        const QString &text = strings[i];
        const bool wide = needsWide(text);
        const int charSize = wide ? 2 : 1;
        // A string's 3-byte header (length, flags) and its first character must share one record.
        // With 8220 bytes used and a wide string, 8220 + 3 + 2 > 8224, so the string starts a new
        // CONTINUE record.
        if (record.size() + 3 + charSize > kMaxRecordData)
            flush();
        // This runs after the possible flush, so the offsets name the record the header really
        // lands in. That record is not written yet and will start at stream.position(); the 4
        // counts its record header.
        if (i % perBucket == 0) {
            const qsizetype offset = record.size() + 4;
            extsst.u32(static_cast<std::uint32_t>(stream.position() + offset)).u16(static_cast<std::uint16_t>(offset)).u16(0);
        }
        Bytes header;
        header.u16(static_cast<std::uint16_t>(text.size())).u8(wide ? 1 : 0);
        record.append(header.data());
        qsizetype done = 0;
        // Writes as many characters as fit. When the record is full, the string goes on in a
        // CONTINUE record that repeats the flags byte, while the length written above stays the
        // total unit count.
        while (done < text.size()) {
            // Only whole characters fit: with 5 bytes left, a wide string fits 2 units and a
            // narrow one fits 5.
            qsizetype fit = (kMaxRecordData - record.size()) / charSize;
            // When the record has room for just one unit and that unit is a high surrogate, the
            // record is flushed early so the pair goes whole into the next record.
            if (fit <= 0 || (wide && fit == 1 && text[done].isHighSurrogate())) {
                flush();
                record.append(static_cast<char>(wide ? 1 : 0)); // a continued string's flags byte
                continue;
            }
            qsizetype count = std::min(fit, text.size() - done);
            // count shrinks here only when fit is at least 2 (fit 1 with a high surrogate was
            // handled above), so at least one unit is still written and the loop keeps moving.
            if (wide && done + count < text.size() && text[done + count - 1].isHighSurrogate())
                --count; // keep a surrogate pair together
            if (wide) {
                QByteArray units(count * 2, Qt::Uninitialized);
                for (qsizetype k = 0; k < count; ++k)
                    qToLittleEndian(text[done + k].unicode(), units.data() + 2 * k);
                record.append(units);
            } else {
                // Narrow strings hold only units up to 0xFF, so each unit's low byte is the whole
                // character.
                for (qsizetype k = 0; k < count; ++k)
                    record.append(static_cast<char>(text[done + k].unicode()));
            }
            done += count;
        }
    }
    flush();
    stream.record(EXTSST, extsst);
}

// Every FONT record in the workbook is this same one; the 5 is the length of the name that
// follows.
Bytes font()
{
    Bytes b;
    b.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0);
    b.u8(5).u8(0).raw("Arial");
    return b;
}

// The same layout serves style XFs and the cell XF; only the parent field and one flags byte
// differ between them.
Bytes xf(std::uint16_t fontIndex, bool style)
{
    Bytes b;
    b.u16(fontIndex).u16(0);
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
    b.u8(0x20).u8(0).u8(0).u8(style ? 0xF4 : 0x00);
    b.u32(0).u32(0).u16(0x20C0);
    return b;
}

std::optional<std::int32_t> rkInteger(double value)
{
    // Fractions, and values outside the signed 30-bit span that survives the two-bit shift, go to
    // NUMBER. NaN fails the first test (it never equals itself) and infinities fail the range
    // test.
    if (value != std::floor(value) || value < -536870912.0 || value > 536870911.0)
        return std::nullopt;
    const auto whole = static_cast<std::int32_t>(value);
    // The shift is done on uint32 so negative values shift cleanly. Example: 5 gives (5 << 2) | 2
    // = 22, and -1 gives 0xFFFFFFFE.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole) << 2 | 0x2);
}

// The worksheet substream, with its texts gathered into the shared string table.
QByteArray sheetStream(const Sheet &sheet, std::vector<QString> &strings, std::uint32_t &textCells)
{
    // Maps each distinct text to its position in strings, so repeated texts share one SST entry
    // while textCells counts every cell.
    std::unordered_map<QString, std::uint32_t> index;
    // Cell records are collected apart from s because DIMENSIONS and COLINFO, which need lastRow
    // and lastCol, must come before them in the substream.
    Stream cells;
    int lastRow = 0;
    int lastCol = 0;
    const int rows = std::min(sheet.LastUsedRow(), kMaxRows);
    for (int row = 1; row <= rows; ++row) {
        const int cols = std::min(sheet.LastUsedColumnInRow(row), 256);
        for (int col = 1; col <= cols; ++col) {
            // The sheet counts from 1, and the records count from 0.
            const auto r = static_cast<std::uint16_t>(row - 1);
            const auto c = static_cast<std::uint16_t>(col - 1);
            switch (sheet.CellTypeAt(row, col)) {
            // Empty cells skip the bounds update below, so trailing empty cells do not widen
            // DIMENSIONS.
            case CellType::Empty:
                continue;
            case CellType::Number: {
                const double value = sheet.CellNumber(row, col);
                Bytes b;
                b.u16(r).u16(c).u16(kCellXf);
                if (const auto rk = rkInteger(value)) {
                    b.u32(static_cast<std::uint32_t>(*rk));
                    cells.record(RK, b);
                } else {
                    b.f64(value);
                    cells.record(NUMBER, b);
                }
                break;
            }
            case CellType::Text: {
                // Texts are cut before the lookup, so two long texts that agree up to the cut
                // share one SST entry.
                const QString text = sheet.CellText(row, col).left(XlsCodec::MaxTextLength);
                if (text.isEmpty())
                    continue; // an empty string makes some readers refuse the file
                auto [it, added] = index.try_emplace(text, static_cast<std::uint32_t>(strings.size()));
                if (added)
                    strings.push_back(text);
                ++textCells;
                Bytes b;
                b.u16(r).u16(c).u16(kCellXf).u32(it->second);
                cells.record(LABELSST, b);
                break;
            }
            }
            // lastRow and lastCol stay 1-based, so each equals one past the last 0-based index. A
            // text in A1 alone gives DIMENSIONS rows 0 to 1 and columns 0 to 1; a sheet with no
            // cells gives all zeros.
            lastRow = std::max(lastRow, row);
            lastCol = std::max(lastCol, col);
        }
    }

    Stream s;
    s.record(BOF, Bytes().u16(0x0600).u16(0x0010).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06));
    s.record(CALCMODE, Bytes().u16(1));
    s.record(CALCCOUNT, Bytes().u16(100));
    s.record(REFMODE, Bytes().u16(1));
    s.record(ITERATION, Bytes().u16(0));
    s.record(DELTA, Bytes().f64(0.001));
    s.record(SAVERECALC, Bytes().u16(1));
    s.record(PRINTHEADERS, Bytes().u16(0));
    s.record(PRINTGRIDLINES, Bytes().u16(0));
    s.record(GRIDSET, Bytes().u16(1));
    s.record(GUTS, Bytes().u16(0).u16(0).u16(0).u16(0));
    s.record(DEFAULTROWHEIGHT, Bytes().u16(0).u16(255));
    s.record(WSBOOL, Bytes().u16(0x04C1));
    s.record(DEFCOLWIDTH, Bytes().u16(8));
    for (int col = 1; col <= std::max(lastCol, 2); ++col) {
        // Widths are clamped to 256..65280 (255 * 256), so a width of 0 is written as 256. At
        // least two COLINFO records are written, even for an empty sheet.
        const int width = std::clamp(sheet.ColumnWidth(col), 256, 255 * 256);
        s.record(COLINFO, Bytes().u16(static_cast<std::uint16_t>(col - 1)).u16(static_cast<std::uint16_t>(col - 1))
                              .u16(static_cast<std::uint16_t>(width)).u16(kCellXf).u16(0).u16(0));
    }
    s.record(DIMENSIONS, Bytes().u32(0).u32(static_cast<std::uint32_t>(lastRow)).u16(0).u16(static_cast<std::uint16_t>(lastCol)).u16(0));
    s.bytes().append(cells.bytes());
    s.record(WINDOW2, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
    s.record(SELECTION, Bytes().u8(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0));
    s.record(EOFRecord);
    return s.bytes();
}

} // namespace

// Builds the user message that counts the messages cut at MaxTextLength, with texts::firstFew
// listing some of them.
QString XlsCodec::longTextWarning(const QStringList &messages)
{
    return QStringLiteral("%1 message(s) are longer than %2 characters, the most a spreadsheet cell holds (messages %3). "
                          "Their texts were cut at that length in the workbook; keep them out of the round trip.")
        .arg(messages.size())
        .arg(MaxTextLength)
        .arg(texts::firstFew(messages));
}

QByteArray XlsCodec::workbookStream(const Sheet &from)
{
    std::vector<QString> strings;
    std::uint32_t textCells = 0;
    // The sheet is built first because it fills strings and textCells, which the globals' SST
    // needs.
    const QByteArray sheet = sheetStream(from, strings, textCells);

    Stream g;
    g.record(BOF, Bytes().u16(0x0600).u16(0x0005).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06));
    g.record(INTERFACEHDR, Bytes().u16(0x04B0));
    g.record(MMS, Bytes().u8(0).u8(0));
    g.record(INTERFACEEND);
    g.record(CODEPAGE, Bytes().u16(1200));
    g.record(DSF, Bytes().u16(0));
    g.record(TABID, Bytes().u16(1));
    g.record(WINDOWPROTECT, Bytes().u16(0));
    g.record(PROTECT, Bytes().u16(0));
    g.record(PASSWORD, Bytes().u16(0));
    g.record(WINDOW1, Bytes().u16(0x0168).u16(0x001E).u16(0x3FD8).u16(0x2454).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    g.record(BACKUP, Bytes().u16(0));
    g.record(HIDEOBJ, Bytes().u16(0));
    g.record(DATE1904, Bytes().u16(0));
    g.record(CALCPRECISION, Bytes().u16(1));
    g.record(BOOKBOOL, Bytes().u16(0));
    for (int i = 0; i < 4; ++i)
        g.record(FONT, font());
    for (int i = 0; i < 15; ++i)
        g.record(XF, xf(i == 1 || i == 2 ? 1 : (i == 3 || i == 4 ? 2 : 0), true));
    g.record(XF, xf(0, false));
    g.record(STYLE, Bytes().u16(0x8000).u8(0).u8(0xFF));
    // Offset of the BOUNDSHEET header. Its first data field, 4 bytes further on, is written as 0
    // and patched once the length of the globals is known.
    const qsizetype boundsheet = g.position();
    g.record(BOUNDSHEET, Bytes().u32(0).u8(0).u8(0).u8(6).u8(0).raw("Sheet1"));
    g.record(COUNTRY, Bytes().u16(1).u16(1));
    writeSst(g, strings, textCells);
    g.record(EOFRecord);

    // The sheet's BOF follows the globals directly; BOUNDSHEET must point exactly at it.
    QByteArray stream = g.bytes();
    // Example: if the globals, EOF included, take 1200 bytes, the sheet's BOF starts at 1200, and
    // 1200 replaces the placeholder.
    qToLittleEndian(static_cast<std::uint32_t>(stream.size()), stream.data() + boundsheet + 4);
    stream.append(sheet);
    return stream;
}

bool XlsCodec::write(const QString &path, const Sheet &from, QString *error) const
{
    const CompoundFileBackend *compound = compoundFiles(error);
    // Nothing is built or written when no compound file backend is available.
    if (!compound)
        return false;
    const QByteArray stream = workbookStream(from);
    // Written next to the target and renamed over it only when complete.
    const QString temporary = path + QStringLiteral(".part");
    if (!compound->writeWorkbookFile(temporary, stream, error)) {
        // The partial temporary file is removed, and the target path keeps whatever it held
        // before.
        QFile::remove(temporary);
        return false;
    }
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace lng
