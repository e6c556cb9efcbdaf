/*
 * Exports a RowSource's rows in one of six formats. Xls goes through Biff8Writer, xlsx through
 * libxlsxwriter, and HTML, RTF, tab-separated text and CSV through one text writer. exportRows
 * checks the target, takes the shown columns and dispatches; the helpers after it map the save
 * dialog's filter index and a path's suffix to a format through kFormats. Each writer reads the
 * source once with next() and writes beside the target. QSaveFile commits the text and xls files,
 * while xlsx is checked and renamed into place. The ExportOutcome carries success, the number of
 * data rows and an error text.
 */
#include "GridExport.h"

#include "store/ScratchFiles.h"

#include "Biff8Writer.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

namespace tavenor::store {

namespace {

struct FormatInfo {
    ExportFormat format;
    const char* extension;
    const char* filterName;
};

// The order of the save dialog's filters.
const FormatInfo kFormats[] = {
    {ExportFormat::Xls, "xls", "Excel表格"},
    {ExportFormat::Xlsx, "xlsx", "Excel 2007表格"},
    {ExportFormat::Htm, "htm", "HTML文档"},
    {ExportFormat::Rtf, "rtf", "RTF格式"},
    {ExportFormat::Txt, "txt", "纯文本文件"},
    {ExportFormat::Csv, "csv", "逗号分隔文本格式"},
};

const QByteArray kBom("\xEF\xBB\xBF");

// Example: base "Sales" gives "Sales" for sheet 1 and "Sales(2)" for sheet 2. Cutting to 25 leaves
// room for suffixes up to "(9999)" within 31 characters. An empty base gives Sheet1, then
// Sheet(2).
QString sheetNameFor(const QString& base, int number) {
    const QString name = base.isEmpty() ? QStringLiteral("Sheet") : base;
    if (number == 1)
        return base.isEmpty() ? QStringLiteral("Sheet1") : name.left(31);
    return name.left(25) + QStringLiteral("(%1)").arg(number);
}

// Sends the titles and then each row's visible cells to the writer.
template <typename Title, typename Cell, typename RowEnd>
qint64 forEachCell(RowSource& source, const QList<int>& shown, Title title, Cell cell,
                   RowEnd rowEnd, const bool& stop) {
    // `title` runs once per shown column, then rowEnd(-1) closes the title row. Each source row
    // then calls `cell` per column and rowEnd with its zero-based number. `stop` is read by
    // reference before every row. The return value counts data rows only.
    const QList<ExportColumn>& cols = source.columns();
    for (int i = 0; i < shown.size(); ++i)
        title(i, cols[shown[i]]);
    rowEnd(-1);
    qint64 rows = 0;
    while (!stop && source.next()) {
        for (int i = 0; i < shown.size(); ++i)
            cell(rows, i, source.value(shown[i]), cols[shown[i]].kind);
        rowEnd(rows);
        ++rows;
    }
    return rows;
}

// ---- Text formats --------------------------------------------------------------------------

QString csvField(const QString& text) {
    // A field is quoted only when it holds a comma, quote or line break, and inner quotes are
    // doubled. Example: say "hi", now becomes "say ""hi"", now".
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
    if (plain)
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A tab or a line break inside a cell would break the rows apart: they become spaces.
QString txtField(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// Characters past ASCII as \uN with "?" for readers without Unicode; each run of them in a
// group of its own, so that a reader that skips too much after the fallback (unrtf does)
// meets the group's end instead of the next character.
QString rtfText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    bool inRun = false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x80) {
            if (!inRun)
                out += QLatin1Char('{');
            inRun = true;
            out += QStringLiteral("\\u%1?").arg(int(qint16(u))); // one per UTF-16 unit
            continue;
        }
        if (inRun)
            out += QLatin1Char('}');
        inRun = false;
        // Outside a run, backslash and braces are escaped, \n becomes \line, and CR and tab become
        // spaces.
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\n')
            out += QStringLiteral("\\line ");
        else if (u == '\r' || u == '\t')
            out += QLatin1Char(' ');
        else
            out += c;
    }
    if (inRun)
        out += QLatin1Char('}');
    return out;
}

// These kinds are right-aligned in HTML and RTF, and the workbooks write them as numbers when the
// value converts.
bool isNumberKind(ExportKind kind) {
    return kind == ExportKind::Money || kind == ExportKind::Integer || kind == ExportKind::Number;
}

// Each row is built as a QString and appended to a byte buffer, which is written once it reaches
// 64 KiB, so memory stays bounded. commit() replaces the target only if no write failed.
ExportOutcome writeText(RowSource& source, const QList<int>& shown, const QString& path,
                        ExportFormat format, const QString& title) {
    ExportOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    QByteArray buffer;
    bool failed = false; // a write failed: the rest is not worth reading
    // After the first failed write the save is cancelled and later buffers are dropped. `failed`
    // is also forEachCell's stop flag, so reading ends after the current row.
    auto flush = [&](bool force) {
        if (buffer.size() < (1 << 16) && !force)
            return;
        if (!failed && file.write(buffer) != buffer.size()) {
            failed = true;
            outcome.error = file.errorString(); // "No space left on device"
            file.cancelWriting();
        }
        buffer.clear();
    };
    QString line;
    const QString eol = QStringLiteral("\r\n");
    const int columns = int(shown.size());

    if (format != ExportFormat::Rtf)
        buffer += kBom;
    // Rich text: a table row definition with equal cells over a landscape-wide line.
    QString rowDef;
    if (format == ExportFormat::Rtf) {
        buffer += "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                  "\\fs20\r\n";
        rowDef = QStringLiteral("\\trowd\\trgaph60");
        // Cells share 13,000 twips equally, at least 600 each. Four columns give right edges at
        // 3250, 6500, 9750 and 13000; thirty columns get 600 each and run wider.
        const int width = columns > 0 ? std::max(600, 13000 / columns) : 600;
        for (int i = 0; i < columns; ++i)
            rowDef += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs"
                                     "\\cellx%1")
                          .arg(width * (i + 1));
    } else if (format == ExportFormat::Htm) {
        // The sheet name becomes the page title, HTML-escaped.
        buffer += QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=utf-8\">\r\n<title>%1</title>\r\n"
                                 "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" "
                                 "cellpadding=\"2\">\r\n")
                      .arg(title.toHtmlEscaped())
                      .toUtf8();
    }

    // Each row restarts from the RTF row definition or "<tr>"; CSV and text rows start empty.
    auto startRow = [&] {
        line.clear();
        if (format == ExportFormat::Rtf)
            line = rowDef + QStringLiteral("\r\n");
        else if (format == ExportFormat::Htm)
            line = QStringLiteral("<tr>");
    };
    // Headings are <th> in HTML and bold in RTF. An empty HTML cell gets &nbsp;, and line breaks
    // inside HTML become <br>.
    auto add = [&](int index, const QString& text, bool heading, bool number) {
        switch (format) {
        case ExportFormat::Csv:
            if (index > 0)
                line += QLatin1Char(',');
            line += csvField(text);
            break;
        case ExportFormat::Txt:
            if (index > 0)
                line += QLatin1Char('\t');
            line += txtField(text);
            break;
        case ExportFormat::Htm: {
            const QString tag = heading ? QStringLiteral("th") : QStringLiteral("td");
            line += QLatin1Char('<') + tag + (number ? QStringLiteral(" align=\"right\">")
                                                     : QStringLiteral(">"));
            line += text.isEmpty() ? QStringLiteral("&nbsp;")
                                   : text.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                  QStringLiteral("<br>"));
            line += QStringLiteral("</") + tag + QLatin1Char('>');
            break;
        }
        case ExportFormat::Rtf:
            line += QStringLiteral("\\pard\\intbl") + (number ? QStringLiteral("\\qr ")
                                                               : QStringLiteral("\\ql "));
            line += heading ? QStringLiteral("{\\b ") + rtfText(text) + QLatin1Char('}')
                            : rtfText(text);
            line += QStringLiteral("\\cell ");
            break;
        // Xls and Xlsx never reach this writer.
        default:
            break;
        }
    };
    // The title row also ends here, with -1. Every line ends in CRLF. RTF lines are ASCII after
    // rtfText's escapes, so toLatin1 keeps them whole.
    auto endRow = [&](qint64) {
        if (format == ExportFormat::Rtf)
            line += QStringLiteral("\\row");
        else if (format == ExportFormat::Htm)
            line += QStringLiteral("</tr>");
        line += eol;
        buffer += format == ExportFormat::Rtf ? line.toLatin1() : line.toUtf8();
        flush(false);
        startRow();
    };

    startRow();
    outcome.rows = forEachCell(
        source, shown,
        [&](int i, const ExportColumn& c) { add(i, c.title, true, false); },
        [&](qint64, int i, const QVariant& v, ExportKind kind) {
            add(i, cellText(v, kind), false, isNumberKind(kind));
        },
        endRow, failed);
    if (format == ExportFormat::Rtf)
        buffer += "\\pard\\par\r\n}\r\n";
    else if (format == ExportFormat::Htm)
        buffer += "</table>\r\n</body>\r\n</html>\r\n";
    // The last, possibly short, buffer is written by force. If a write failed, commit() fails
    // after cancelWriting, and the first write error is kept rather than the commit's.
    flush(true);
    if (!file.commit()) {
        if (!failed)
            outcome.error = file.errorString();
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

// ---- Workbooks ----------------------------------------------------------------------------

// A date column holds whole days, so that a workbook filters and groups it by day.
QDateTime workbookMoment(const QVariant& v, ExportKind kind) {
    const QDateTime m = cellMoment(v);
    // A date keeps only its day at midnight UTC, so excelSerial gives a whole number. An invalid
    // moment is passed back for the caller to write as text.
    return kind == ExportKind::Date && m.isValid() ? QDateTime(m.date(), QTime(0, 0), Qt::UTC) : m;
}

// Other kinds are sized by their title: two per character plus four, kept within 10-30. A
// 4-character title gives 12, and a 20-character one gives 44, clamped to 30.
int columnWidth(const ExportColumn& c) {
    switch (c.kind) {
    case ExportKind::Date: return 12;
    case ExportKind::DateTime: return 20;
    case ExportKind::Money: return 14;
    default: break;
    }
    return std::clamp(int(c.title.size()) * 2 + 4, 10, 30);
}

ExportOutcome writeXls(RowSource& source, const QList<int>& shown, const QString& path,
                       const QString& sheetBase) {
    ExportOutcome outcome;
    const QString folder = QFileInfo(path).absolutePath();
    Biff8Writer book(folder);
    if (!book.isOpen()) {
        outcome.error = QStringLiteral("cannot make a scratch file in %1").arg(folder);
        return outcome;
    }
    const QList<ExportColumn>& cols = source.columns();
    int sheetNo = 0;
    int row = Biff8Writer::kRowsPerSheet; // forces the first sheet
    // Columns past 256 are dropped. The title is row 0, so each sheet holds 65,535 data rows.
    const int usable = std::min<int>(int(shown.size()), Biff8Writer::kColumnsPerSheet);
    // addSheet comes first because it clears the previous sheet's widths; each sheet then repeats
    // the widths and the bold title row.
    auto newSheet = [&] {
        book.addSheet(sheetNameFor(sheetBase, ++sheetNo));
        for (int i = 0; i < usable; ++i)
            book.setColumnWidth(i, columnWidth(cols[shown[i]]));
        for (int i = 0; i < usable; ++i)
            book.writeText(0, i, cols[shown[i]].title, Biff8Writer::Style::Title);
        row = 1;
    };
    // Called before reading, so a source with no rows still yields a sheet of titles.
    newSheet();
    while (source.next()) {
        if (row >= Biff8Writer::kRowsPerSheet)
            newSheet();
        for (int i = 0; i < usable; ++i) {
            const ExportKind kind = cols[shown[i]].kind;
            const QVariant v = source.value(shown[i]);
            // Null and invalid values leave the cell empty.
            if (v.isNull() || !v.isValid())
                continue;
            bool numeric = false;
            // A numeric kind whose value does not convert to a double falls through to text.
            // Example: a Money "n/a" is written as a label.
            const double d = v.toDouble(&numeric);
            if (kind == ExportKind::Money && numeric)
                book.writeNumber(row, i, d, Biff8Writer::Style::Money);
            else if (kind == ExportKind::Integer && numeric)
                book.writeNumber(row, i, d, Biff8Writer::Style::Integer);
            else if (kind == ExportKind::Number && numeric)
                book.writeNumber(row, i, d, Biff8Writer::Style::General);
            else if (kind == ExportKind::Date || kind == ExportKind::DateTime) {
                // A date or datetime value that yields no valid moment is written as its raw
                // string.
                const QDateTime m = workbookMoment(v, kind);
                if (m.isValid())
                    book.writeNumber(row, i, Biff8Writer::excelSerial(m),
                                     kind == ExportKind::Date ? Biff8Writer::Style::Date
                                                              : Biff8Writer::Style::DateTime);
                else
                    book.writeText(row, i, v.toString());
            } else {
                book.writeText(row, i, cellText(v, kind));
            }
        }
        ++row;
        ++outcome.rows;
    }
    // The workbook is only now streamed into a QSaveFile beside the target; commit() replaces the
    // target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    if (!book.finish(file)) {
        // A failed finish without a file error comes from the scratch file side, such as ok_ or a
        // read, hence the general message. cancelWriting leaves the old target.
        outcome.error = file.error() != QFileDevice::NoError
                            ? file.errorString()
                            : QStringLiteral("writing the workbook failed (is the disk full?)");
        file.cancelWriting();
        return outcome;
    }
    if (!file.commit()) {
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

// Reads a little-endian 32-bit zip field; callers check the bounds before reading.
quint32 le32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// The tail of a deflated (or stored) archive member, inflated from the file in pieces.
std::optional<QByteArray> memberTail(QFile& zip, quint32 localHeader, quint16 method,
                                     quint32 compressedSize) {
    // Finds the data after the local header's name and extra field, using the lengths the local
    // header gives at offsets 26 and 28. Only the last 64 bytes of output are kept, so a member of
    // any size needs just two 64 KiB buffers.
    if (!zip.seek(localHeader))
        return std::nullopt;
    const QByteArray local = zip.read(30);
    if (local.size() != 30 || le32(local, 0) != 0x04034b50)
        return std::nullopt;
    if (!zip.seek(localHeader + 30 + le16(local, 26) + le16(local, 28)))
        return std::nullopt;
    QByteArray tail;
    auto keep = [&](const char* data, qsizetype n) {
        tail.append(data, n);
        if (tail.size() > 64)
            tail = tail.right(64);
    };
    // A stored member's last 64 bytes are read directly.
    if (method == 0) {
        if (compressedSize > 64 && !zip.seek(zip.pos() + compressedSize - 64))
            return std::nullopt;
        const QByteArray rest = zip.read(std::min<quint32>(compressedSize, 64));
        keep(rest.constData(), rest.size());
        return tail;
    }
    // Methods other than stored (0) and deflate (8) count as incomplete.
    if (method != 8)
        return std::nullopt;
    z_stream z{};
    // Negative window bits select raw deflate without a zlib header, as zip members hold it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    char out[1 << 16];
    int status = Z_OK;
    // Input arrives in 64 KiB pieces. inflate runs until output room is left over or the stream
    // ends; Z_BUF_ERROR only means no progress was possible.
    for (quint32 left = compressedSize; status != Z_STREAM_END;) {
        QByteArray in = zip.read(std::min<quint32>(left, 1 << 16));
        left -= quint32(in.size());
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                inflateEnd(&z);
                return std::nullopt;
            }
            keep(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0 && status != Z_STREAM_END);
        // An empty read before the end marker means the data stops short, so the member counts as
        // incomplete.
        if (in.isEmpty() && status != Z_STREAM_END) {
            inflateEnd(&z);
            return std::nullopt;
        }
    }
    inflateEnd(&z);
    return tail;
}

// libxlsxwriter does not notice a failed write to its scratch files (a full disk): the
// archive then holds cut-off parts. Every XML part must end in a closing tag, and every sheet
// in </worksheet>.
bool xlsxPartsComplete(const QString& path) {
    QFile zip(path);
    if (!zip.open(QIODevice::ReadOnly) || zip.size() < 22)
        return false;
    // The end record is 22 bytes plus a comment of at most 65,535 bytes, so it lies within the
    // last 65,557 bytes. The scan runs backwards from the last place it can start.
    const qint64 tailSize = std::min<qint64>(zip.size(), 65557);
    zip.seek(zip.size() - tailSize);
    const QByteArray end = zip.read(tailSize);
    qsizetype eocd = -1;
    for (qsizetype i = end.size() - 22; i >= 0; --i)
        if (le32(end, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        return false;
    // The entry count, directory size and directory offset sit at offsets 10, 12 and 16 of that
    // record.
    const quint16 entries = le16(end, eocd + 10);
    const quint32 dirSize = le32(end, eocd + 12), dirOffset = le32(end, eocd + 16);
    if (!zip.seek(dirOffset))
        return false;
    const QByteArray dir = zip.read(dirSize);
    if (dir.size() != qsizetype(dirSize))
        return false;
    qsizetype at = 0;
    // Each entry is 46 bytes plus its name, extra field and comment. Only .xml and .rels parts are
    // inflated and checked.
    for (int e = 0; e < entries; ++e) {
        if (at + 46 > dir.size() || le32(dir, at) != 0x02014b50)
            return false;
        const quint16 method = le16(dir, at + 10);
        const quint32 compressed = le32(dir, at + 20);
        const quint16 nameLength = le16(dir, at + 28);
        const qsizetype next = at + 46 + nameLength + le16(dir, at + 30) + le16(dir, at + 32);
        const QString name = QString::fromUtf8(dir.mid(at + 46, nameLength));
        const quint32 local = le32(dir, at + 42);
        at = next;
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        const std::optional<QByteArray> tail = memberTail(zip, local, method, compressed);
        if (!tail)
            return false;
        // Trailing whitespace is trimmed first, so "</worksheet>\n" passes, while a part cut
        // mid-tag fails.
        const QByteArray closing = tail->trimmed();
        if (!closing.endsWith('>'))
            return false;
        if (name.startsWith(QLatin1String("xl/worksheets/sheet")) &&
            !closing.endsWith("</worksheet>"))
            return false;
    }
    return true;
}

// Row 0 holds the titles, so an xlsx sheet holds 1,048,575 data rows.
constexpr int kXlsxRowsPerSheet = 1048576;
constexpr int kXlsxMaxText = 32767;

// The file gets the target's permission bits, or 0666 less the umask for a new target; umask is
// read by setting it and setting it back. Example: umask 022 gives 0644. errno survives close()
// for the caller's strerror.
bool settleScratchFile(const QByteArray& scratch, const QString& target) {
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const int fd = ::open(scratch.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

ExportOutcome writeXlsx(RowSource& source, const QList<int>& shown, const QString& path,
                        const QString& sheetBase) {
    // libxlsxwriter writes a path of its own. A QTemporaryFile therefore reserves a unique name
    // beside the target and is closed, and the library writes to that name with its scratch files
    // in the same folder.
    ExportOutcome outcome;
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // libxlsxwriter writes the named file itself: it gets a fresh name beside the target.
    QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral(".tavenor-xlsx-XXXXXX")));
    if (!reserve.open()) {
        outcome.error = reserve.errorString();
        return outcome;
    }
    const QByteArray tempName = QFile::encodeName(reserve.fileName());
    const QByteArray tempDir = QFile::encodeName(folder);
    reserve.close();
    // Noted while it lives, so a start after a kill removes it.
    const ScratchFile noted(reserve.fileName());

    lxw_workbook_options options{};
    // In constant-memory mode rows go to disk as they are written; the loop writes each row once,
    // in order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        outcome.error = QStringLiteral("libxlsxwriter could not start the workbook");
        return outcome;
    }
    // Formats are made once and shared by every sheet.
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00##");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* moment = workbook_add_format(book);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
    lxw_format* whole = workbook_add_format(book);
    format_set_num_format(whole, "0");

    const QList<ExportColumn>& cols = source.columns();
    // 16,384 is the column limit of an xlsx sheet.
    const int usable = std::min<int>(int(shown.size()), 16384);
    lxw_worksheet* sheet = nullptr;
    lxw_error failure = LXW_NO_ERROR;
    // Only the first error is kept, so later ones do not hide its cause.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };
    int sheetNo = 0, row = 0;
    // A refused name falls back to SheetN. If that also fails, `sheet` stays null, which ends the
    // loop and is reported below.
    auto newSheet = [&] {
        const QByteArray name = sheetNameFor(sheetBase, ++sheetNo).toUtf8();
        sheet = workbook_add_worksheet(book, name.constData());
        if (!sheet) { // a name libxlsxwriter refuses: fall back to a plain one
            const QByteArray plain = QStringLiteral("Sheet%1").arg(sheetNo).toUtf8();
            sheet = workbook_add_worksheet(book, plain.constData());
        }
        for (int i = 0; sheet && i < usable; ++i) {
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), columnWidth(cols[shown[i]]),
                                 nullptr);
            const QByteArray t = cols[shown[i]].title.toUtf8();
            check(worksheet_write_string(sheet, 0, lxw_col_t(i), t.constData(), bold));
        }
        row = 1;
    };
    newSheet();
    while (sheet && source.next()) {
        if (row >= kXlsxRowsPerSheet) {
            newSheet();
            if (!sheet)
                break;
        }
        for (int i = 0; i < usable; ++i) {
            const ExportKind kind = cols[shown[i]].kind;
            const QVariant v = source.value(shown[i]);
            if (v.isNull() || !v.isValid())
                continue;
            bool numeric = false;
            const double d = v.toDouble(&numeric);
            const lxw_col_t c = lxw_col_t(i);
            if (isNumberKind(kind) && numeric) {
                check(worksheet_write_number(sheet, lxw_row_t(row), c, d,
                                             kind == ExportKind::Money     ? money
                                             : kind == ExportKind::Integer ? whole
                                                                           : nullptr));
            } else if (const QDateTime m = kind == ExportKind::Date || kind == ExportKind::DateTime
                                               ? workbookMoment(v, kind)
                                               : QDateTime();
                       m.isValid()) {
                check(worksheet_write_number(sheet, lxw_row_t(row), c, Biff8Writer::excelSerial(m),
                                             kind == ExportKind::Date ? date : moment));
            } else {
                // Cut to 32,767 UTF-16 units before encoding as UTF-8.
                const QByteArray t = cellText(v, kind).left(kXlsxMaxText).toUtf8();
                check(worksheet_write_string(sheet, lxw_row_t(row), c, t.constData(), nullptr));
            }
        }
        ++row;
        ++outcome.rows;
    }
    // A null sheet means a worksheet could not be added, reported with the library's
    // memory-failure text.
    if (!sheet)
        failure = LXW_ERROR_MEMORY_MALLOC_FAILED;
    // workbook_close always runs once the book exists; its error counts only when nothing failed
    // earlier.
    const lxw_error closed = workbook_close(book);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(reserve.fileName());
        outcome.error = QString::fromUtf8(lxw_strerror(failure));
        return outcome;
    }
    // The archive is read back and checked before it replaces anything.
    if (!xlsxPartsComplete(reserve.fileName())) {
        QFile::remove(reserve.fileName());
        outcome.error = QStringLiteral("the workbook came out incomplete (is the disk full?)");
        return outcome;
    }
    // The finished file gets the target's permissions (or the ones a new file gets), not the
    // private ones of a scratch file, and is on disk before it takes the target's place, as
    // QSaveFile does for the other formats.
    if (!settleScratchFile(tempName, path)) {
        outcome.error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(reserve.fileName());
        return outcome;
    }
    // rename(2) replaces the target in one step; an older file stays until then.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        outcome.error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(reserve.fileName());
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace

// Example: the Xlsx entry becomes "Excel 2007表格(*.XLSX *.xlsx)". The order follows kFormats, so
// exportFormatAt maps a filter's index back.
QStringList exportFilters() {
    QStringList filters;
    for (const FormatInfo& f : kFormats) {
        const QString ext = QString::fromLatin1(f.extension);
        filters << QString::fromUtf8(f.filterName) + QStringLiteral("(*.") + ext.toUpper() +
                       QStringLiteral(" *.") + ext + QLatin1Char(')');
    }
    return filters;
}

// An index outside the table, such as -1, gives Xls.
ExportFormat exportFormatAt(int filterIndex) {
    if (filterIndex < 0 || filterIndex >= int(std::size(kFormats)))
        return ExportFormat::Xls;
    return kFormats[filterIndex].format;
}

QString exportExtension(ExportFormat format) {
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return QString::fromLatin1(f.extension);
    return QStringLiteral("xls");
}

// The check ignores case: "Report.XLSX" stays as it is for Xlsx, while "Report.txt" becomes
// "Report.txt.xlsx".
QString withExportExtension(const QString& fileName, ExportFormat format) {
    const QString suffix = QLatin1Char('.') + exportExtension(format);
    if (fileName.endsWith(suffix, Qt::CaseInsensitive))
        return fileName;
    return fileName + suffix;
}

// The suffix is lowered before matching, so "A.CSV" gives Csv; an unknown suffix gives nothing.
std::optional<ExportFormat> exportFormatForPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatInfo& f : kFormats)
        if (suffix == QLatin1String(f.extension))
            return f.format;
    return std::nullopt;
}

ExportOutcome exportRows(RowSource& source, const QString& path, ExportFormat format,
                         const QString& sheetName) {
    // An existing target must be a writable regular file; a folder or read-only file is refused
    // before any row is read. A missing target passes.
    const QFileInfo target(path);
    // A file the user may not change is not replaced behind its back.
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        return {false, 0, QStringLiteral("%1 is not a writable file").arg(path)};
    // The shown indexes are taken once and handed to whichever writer runs.
    const QList<int> shown = shownColumnIndexes(source);
    switch (format) {
    case ExportFormat::Xls: return writeXls(source, shown, path, sheetName);
    case ExportFormat::Xlsx: return writeXlsx(source, shown, path, sheetName);
    default: break;
    }
    // Htm, Rtf, Txt and Csv all go through writeText, with the sheet name used as the HTML title.
    return writeText(source, shown, path, format, sheetName);
}

} // namespace tavenor::store
