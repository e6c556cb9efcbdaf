/*
 * Builds an Excel 97-2003 workbook in two passes. First, addSheet, setColumnWidth and the write
 * calls append BIFF8 records to a scratch file, and each Sheet entry records where its records
 * start and how far its used range reaches. Then finish() puts the workbook globals in front and
 * wraps everything as the one Workbook stream of a compound file. The column widths and a
 * placeholder DIMENSIONS record are written lazily before a sheet's first cell, and endSheet
 * patches that placeholder once the sheet is closed. A failed write in record or endSheet clears
 * ok_, and finish() checks ok_ before it writes any output.
 */
#include "Biff8Writer.h"

#include <QDateTime>
#include <QDir>
#include <QtEndian>
#include <cstring>

namespace tavenor::store {

namespace {

// Record types.
constexpr quint16 kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D,
                  kDateMode = 0x0022, kFont = 0x0031, kFormat = 0x041E, kXf = 0x00E0,
                  kStyle = 0x0293, kBoundSheet = 0x0085, kColInfo = 0x007D,
                  kDimensions = 0x0200, kWindow2 = 0x023E, kLabel = 0x0204, kNumber = 0x0203;
// A record body holds at most 8224 bytes; a text cell is cut to what fits.
constexpr int kMaxLabelChars = (8224 - 9) / 2;

// Compound-file sector markers.
constexpr quint32 kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                  kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
// Sectors are 512 bytes, matching the sector shift of 9 in the header. Each FAT sector therefore
// holds 512 / 4 = 128 entries, the figure finish() divides by.
constexpr int kSector = 512;

// Custom number formats and the cell styles (XF indexes) that use them. XFs 0-14 are the
// style records Excel expects, 15 the default cell style.
constexpr quint16 kFmtDate = 164, kFmtDateTime = 165, kFmtMoney = 166;
// These indexes are positions in the order finish() writes its XF records, so changing one needs
// the same change there.
constexpr quint16 kXfGeneral = 15, kXfTitle = 16, kXfMoney = 17, kXfDate = 18, kXfDateTime = 19,
                  kXfInteger = 20;

// Appends little-endian fields to a byte array. Each method returns *this so that a record body is
// built as one chain.
class Bytes {
public:
    Bytes& u8(quint8 v) { data.append(char(v)); return *this; }
    Bytes& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    // The double's bit pattern is copied rather than converted, so the eight bytes are its IEEE
    // value in little-endian order.
    Bytes& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
        return *this;
    }
    Bytes& zeros(int n) { data.append(QByteArray(n, '\0')); return *this; }
    // Characters as UTF-16 (flag 1); `wideCount` says whether the count takes 2 bytes.
    Bytes& text(const QString& s, bool wideCount) {
        // The count is of UTF-16 units, as QString::size gives them, and it is cast to one or two
        // bytes. Callers keep strings short enough: labels are cut to kMaxLabelChars and sheet
        // names to 31.
        if (wideCount)
            u16(quint16(s.size()));
        else
            u8(quint8(s.size()));
        u8(0x01);
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    QByteArray data;
};

// Maps a cell style to the XF index finish() writes. General, and any value not listed, gets
// kXfGeneral.
quint16 styleXf(Biff8Writer::Style style) {
    switch (style) {
    case Biff8Writer::Style::Title: return kXfTitle;
    case Biff8Writer::Style::Money: return kXfMoney;
    case Biff8Writer::Style::Date: return kXfDate;
    case Biff8Writer::Style::DateTime: return kXfDateTime;
    case Biff8Writer::Style::Integer: return kXfInteger;
    case Biff8Writer::Style::General: break;
    }
    return kXfGeneral;
}

// A record is a 2-byte type, a 2-byte body length and then the body itself.
QByteArray recordBytes(quint16 type, const QByteArray& body) {
    Bytes b;
    b.u16(type).u16(quint16(body.size()));
    b.data.append(body);
    return b.data;
}

// The body comes to 20 bytes: 2+2+2+1+1+1+1+4+4+2. `usedAttributes` goes in the byte after the
// alignment bytes.
QByteArray xfBody(quint16 font, quint16 format, bool styleXf, quint8 usedAttributes) {
    Bytes b;
    b.u16(font).u16(format);
    b.u16(styleXf ? 0xFFF5 : 0x0001); // style XF: parent none, locked; cell XF: parent 0
    b.u8(0x20);                       // bottom aligned
    b.u8(0).u8(0).u8(usedAttributes);
    b.u32(0).u32(0);                  // no borders
    b.u16(0x20C0);                    // default pattern colours
    return b.data;
}

// The height of 200 is in twentieths of a point, giving 10 pt; a weight of 700 instead of 400
// makes the bold font. The name has a one-byte count.
QByteArray fontBody(bool bold) {
    Bytes b;
    b.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0x86).u8(0);
    b.text(QStringLiteral("宋体"), false);
    return b.data;
}

// Sheet names: at most 31 characters, none of []:*?/\ .
QString sheetName(const QString& wanted, int number) {
    // Replacement comes first, then trimming, then the cut to 31. Example: "a/b?" becomes "a_b_",
    // while a name of only spaces trims to empty and becomes "Sheet3" for number 3.
    QString name = wanted;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Sheet%1").arg(number);
    return name.left(31);
}

} // namespace

// The scratch file sits in scratchFolder under a hidden pattern name. ok_ starts as the result of
// opening it, so a failed open also makes finish() return false. QTemporaryFile removes the file
// when the writer goes.
Biff8Writer::Biff8Writer(const QString& scratchFolder)
    : cells_(std::make_unique<QTemporaryFile>(QDir(scratchFolder).filePath(
          QStringLiteral(".tavenor-xls-XXXXXX")))) {
    ok_ = cells_->open();
}

Biff8Writer::~Biff8Writer() = default;

bool Biff8Writer::isOpen() const { return cells_->isOpen(); }

// Uses the moment's own date and time with no zone conversion. Example: 06:00 two days after the
// epoch gives 2 + 21,600,000 / 86,400,000 = 2.25.
double Biff8Writer::excelSerial(const QDateTime& moment) {
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(moment.date()));
    return days + double(moment.time().msecsSinceStartOfDay()) / 86400000.0;
}

// Writes at the scratch file's current position. A short write only clears ok_, so writing carries
// on and the failure shows at finish().
void Biff8Writer::record(quint16 type, const QByteArray& body) {
    const QByteArray bytes = recordBytes(type, body);
    if (cells_->write(bytes) != bytes.size())
        ok_ = false;
}

// The previous sheet is closed first, so its WINDOW2, EOF and patched DIMENSIONS land before the
// new BOF. `start` is the BOF offset in the scratch file. widths_ is reset here, so setColumnWidth
// belongs after addSheet and before the first cell.
void Biff8Writer::addSheet(const QString& name) {
    if (!sheets_.empty())
        endSheet();
    Sheet sheet;
    sheet.name = sheetName(name, int(sheets_.size()) + 1);
    sheet.start = cells_->pos();
    sheets_.push_back(sheet);
    widths_.clear();
    sheetHeaderWritten_ = false;
    Bytes bof;
    bof.u16(0x0600).u16(0x0010).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
    record(kBof, bof.data);
}

// Only queued here; ensureSheetHeader writes the widths, so a width set after a sheet's first cell
// is not written for that sheet.
void Biff8Writer::setColumnWidth(int column, int characters) {
    widths_.emplace_back(column, characters);
}

// Column widths and the used range (filled in at the end) go in front of the first cell.
void Biff8Writer::ensureSheetHeader() {
    // A cell written before any addSheet starts an unnamed sheet, which sheetName turns into
    // Sheet1.
    if (sheets_.empty())
        addSheet({});
    if (sheetHeaderWritten_)
        return;
    for (auto [col, chars] : widths_) {
        Bytes info;
        // The width is in 1/256 of a character after bounding to 1-255 characters: 12 characters
        // give 3072.
        info.u16(quint16(col)).u16(quint16(col)).u16(quint16(qBound(1, chars, 255) * 256));
        info.u16(kXfGeneral).u16(0).u16(0);
        record(kColInfo, info.data);
    }
    // The +4 skips the record's type and length, so dimensionsAt points at the 14-byte body that
    // endSheet overwrites; the zeros hold its place.
    sheets_.back().dimensionsAt = cells_->pos() + 4;
    record(kDimensions, QByteArray(14, '\0'));
    sheetHeaderWritten_ = true;
}

void Biff8Writer::writeText(int row, int column, const QString& text, Style style) {
    ensureSheetHeader();
    Sheet& sheet = sheets_.back();
    // A label of no characters makes readers (libfreexl) refuse the whole workbook; an empty
    // text is an empty cell, as a null is.
    if (text.isEmpty()) {
        // An empty text still widens the used range, just as a written cell does.
        sheet.rows = std::max(sheet.rows, row + 1);
        sheet.columns = std::max(sheet.columns, column + 1);
        return;
    }
    Bytes b;
    b.u16(quint16(row)).u16(quint16(column)).u16(styleXf(style));
    // Cut so the body fits in 8224 bytes: 9 bytes of row, column, XF, count and flag plus 2 × 4107
    // = 8223.
    b.text(text.left(kMaxLabelChars), true);
    record(kLabel, b.data);
    sheet.rows = std::max(sheet.rows, row + 1);
    sheet.columns = std::max(sheet.columns, column + 1);
}

// A number cell holds an 8-byte double. Amounts, dates and integers differ only in the XF index,
// which selects the display format.
void Biff8Writer::writeNumber(int row, int column, double value, Style style) {
    ensureSheetHeader();
    Sheet& sheet = sheets_.back();
    Bytes b;
    b.u16(quint16(row)).u16(quint16(column)).u16(styleXf(style)).f64(value);
    record(kNumber, b.data);
    sheet.rows = std::max(sheet.rows, row + 1);
    sheet.columns = std::max(sheet.columns, column + 1);
}

void Biff8Writer::endSheet() {
    // ensureSheetHeader runs first so that a sheet with no cells still has a DIMENSIONS
    // placeholder to patch.
    ensureSheetHeader();
    Sheet& sheet = sheets_.back();
    Bytes window;
    const bool first = sheets_.size() == 1;
    window.u16(first ? 0x06B6 : 0x04B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0);
    record(kWindow2, window.data);
    record(kEof, {});
    // Fill in the used range now that it is known.
    const qint64 end = cells_->pos();
    Bytes dims;
    dims.u32(0).u32(quint32(sheet.rows)).u16(0).u16(quint16(sheet.columns)).u16(0);
    if (!cells_->seek(sheet.dimensionsAt) || cells_->write(dims.data) != dims.data.size() ||
        !cells_->seek(end))
        ok_ = false;
}

bool Biff8Writer::finish(QIODevice& target) {
    // A writer with no sheets still gets one. endSheet here closes the last sheet.
    if (sheets_.empty())
        addSheet({});
    endSheet();
    // The flush makes cells_->size() below count everything written.
    if (!ok_ || !cells_->flush())
        return false;

    // The workbook globals; their size does not depend on the sheet offsets they carry.
    auto globals = [&](qint64 base) {
        QByteArray g;
        Bytes bof;
        bof.u16(0x0600).u16(0x0005).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
        g += recordBytes(kBof, bof.data);
        g += recordBytes(kCodepage, Bytes().u16(1200).data);
        Bytes win;
        win.u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
        g += recordBytes(kWindow1, win.data);
        g += recordBytes(kDateMode, Bytes().u16(0).data);
        // Five fonts: Excel never reads font index 4, so the bold one is the sixth.
        for (int i = 0; i < 5; ++i)
            g += recordBytes(kFont, fontBody(false));
        g += recordBytes(kFont, fontBody(true));
        g += recordBytes(kFormat, Bytes().u16(kFmtDate).text(QStringLiteral("yyyy\\-mm\\-dd"), true).data);
        g += recordBytes(kFormat, Bytes().u16(kFmtDateTime)
                                      .text(QStringLiteral("yyyy\\-mm\\-dd hh:mm:ss"), true).data);
        g += recordBytes(kFormat, Bytes().u16(kFmtMoney).text(QStringLiteral("#,##0.00##"), true).data);
        for (int i = 0; i < 15; ++i)
            g += recordBytes(kXf, xfBody(0, 0, true, i == 0 ? 0x00 : 0xF4));
        g += recordBytes(kXf, xfBody(0, 0, false, 0x00));        // 15 general
        g += recordBytes(kXf, xfBody(5, 0, false, 0x08));        // 16 title: bold
        g += recordBytes(kXf, xfBody(0, kFmtMoney, false, 0x04)); // 17 amounts
        g += recordBytes(kXf, xfBody(0, kFmtDate, false, 0x04));  // 18 dates
        g += recordBytes(kXf, xfBody(0, kFmtDateTime, false, 0x04)); // 19 moments
        g += recordBytes(kXf, xfBody(0, 1, false, 0x04));         // 20 whole numbers ("0")
        g += recordBytes(kStyle, Bytes().u16(0x8000).u8(0).u8(0xFF).data);
        for (const Sheet& s : sheets_) {
            Bytes bs;
            bs.u32(quint32(base + s.start)).u8(0).u8(0).text(s.name, false);
            g += recordBytes(kBoundSheet, bs.data);
        }
        g += recordBytes(kEof, {});
        return g;
    };
    const qint64 globalsSize = globals(0).size();
    const QByteArray head = globals(globalsSize);

    const qint64 cellsSize = cells_->size();
    const qint64 streamSize = globalsSize + cellsSize;
    // Streams under 4096 bytes would belong in the mini stream; a padded stream keeps one path.
    const qint64 paddedSize = std::max<qint64>(streamSize, 4096);
    // Workbooks of 2 GiB or more fail here, which keeps sector numbers and the 32-bit sizes in
    // range.
    if (paddedSize >= (qint64(1) << 31))
        return false;
    // The number of data sectors: a 10,000-byte stream gives (10,000 + 511) / 512 = 20.
    const quint32 n = quint32((paddedSize + kSector - 1) / kSector);
    quint32 fat = 1, difat = 0;
    // The FAT must cover the data sectors, itself, the DIFAT and the one directory sector, and
    // adding FAT sectors can require more of them. The loop repeats until the counts settle. The
    // header lists 109 FAT sectors, and each DIFAT sector lists 127 more. Example: n = 20 gives a
    // total of 22, so one FAT sector and no DIFAT.
    for (;;) {
        const quint32 total = n + fat + difat + 1;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    // The sectors lie in order: data 0..n-1, then the FAT, then the DIFAT, then the directory.
    const quint32 firstFat = n, firstDifat = n + fat, dirSector = n + fat + difat;

    auto put = [&](const QByteArray& bytes) { return target.write(bytes) == bytes.size(); };

    // The header comes to 512 bytes: 76 bytes of fields plus 109 FAT sector numbers. The 0x1000
    // field is the 4096-byte mini-stream cutoff that the padding above keeps the stream from
    // falling under.
    Bytes header;
    header.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.zeros(16).u16(0x003E).u16(0x0003).u16(0xFFFE).u16(9).u16(6).zeros(6);
    header.u32(0).u32(fat).u32(dirSector).u32(0).u32(0x1000).u32(kEndOfChain).u32(0);
    header.u32(difat ? firstDifat : kEndOfChain).u32(difat);
    for (quint32 i = 0; i < 109; ++i)
        header.u32(i < fat ? firstFat + i : kFreeSect);
    if (!put(header.data) || !put(head))
        return false;

    // Copied in pieces of at most 1 MiB. An empty read before the count is reached fails the
    // export.
    if (!cells_->seek(0))
        return false;
    QByteArray chunk;
    for (qint64 left = cellsSize; left > 0;) {
        chunk = cells_->read(std::min<qint64>(left, 1 << 20));
        if (chunk.isEmpty() || !put(chunk))
            return false;
        left -= chunk.size();
    }
    // Zeros fill the rest of the last data sector: 20 sectors for 10,000 bytes get 240 bytes.
    if (!put(QByteArray(int(qint64(n) * kSector - streamSize), '\0')))
        return false;

    // The sector chain, one 512-byte sector at a time.
    for (quint32 s = 0; s < fat; ++s) {
        Bytes sector;
        for (quint32 i = s * 128; i < (s + 1) * 128; ++i) {
            quint32 v = kFreeSect;
            if (i + 1 < n)
                v = i + 1;
            else if (i + 1 == n)
                v = kEndOfChain;
            else if (i < firstDifat)
                v = kFatSect;
            else if (i < dirSector)
                v = kDifSect;
            else if (i == dirSector)
                v = kEndOfChain;
            sector.u32(v);
        }
        if (!put(sector.data))
            return false;
    }
    // DIFAT sector d lists FAT sectors from 109 + 127·d onward. Its last word links to the next
    // DIFAT sector or ends the chain.
    for (quint32 d = 0; d < difat; ++d) {
        Bytes sector;
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 fatIndex = 109 + d * 127 + i;
            sector.u32(fatIndex < fat ? firstFat + fatIndex : kFreeSect);
        }
        sector.u32(d + 1 < difat ? firstDifat + d + 1 : kEndOfChain);
        if (!put(sector.data))
            return false;
    }

    // Each entry is 128 bytes. The name length counts the terminating zero in bytes, so "Workbook"
    // gives (8 + 1) · 2 = 18.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        for (int i = 0; i < 32; ++i)
            e.u16(i < name.size() ? name[i].unicode() : 0);
        e.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.u8(type).u8(1); // black
        e.u32(kNoStream).u32(kNoStream).u32(child);
        e.zeros(16).u32(0).zeros(16);
        e.u32(start).u32(size).u32(0);
        return e.data;
    };
    QByteArray dir;
    // Four entries fill the directory sector: the root, whose child 1 is the Workbook stream at
    // sector 0, and two empty entries.
    dir += entry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += entry(QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(paddedSize));
    dir += entry({}, 0, kNoStream, 0, 0);
    dir += entry({}, 0, kNoStream, 0, 0);
    return put(dir);
}

} // namespace tavenor::store
