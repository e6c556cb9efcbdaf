#include "SheetReader.h"

#include "store/uFunc.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <freexl.h>
#include <ixion/cell.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/types.hpp>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace tavenor::store {

namespace {

const QByteArray kOle2Magic("\xD0\xCF\x11\xE0", 4);
const QByteArray kZipMagic("PK\x03\x04", 4);

// A cell's number as a date, counted from the workbook's day 0.
Moment serialMoment(QDate origin, double serial) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) // up to 9999-12-31
        return {};
    const std::int64_t seconds = std::llround(serial * 86400.0);
    return Moment::startOf(origin).addSecs(seconds);
}

// A row as the reader hands it: empty cells at its end left out.
QList<SheetCell> withoutTrailingEmpty(QList<SheetCell> cells) {
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// ---- .xls ----------------------------------------------------------------------------------

// Encrypted Office files of every kind are OLE2 containers holding this stream.
bool holdsEncryptedPackage(const QByteArray& bytes) {
    static const QByteArray name = [] {
        QByteArray n;
        for (char c : QByteArrayLiteral("EncryptedPackage"))
            if (c)
                n.append(c).append('\0');
        return n;
    }();
    return bytes.contains(name);
}

struct FreexlHandle {
    const void* handle = nullptr;
    ~FreexlHandle() {
        if (handle)
            freexl_close(handle);
    }
};

SheetRead readXls(const QString& path, const QByteArray& bytes) {
    SheetRead r;
    r.sheet.format = SheetFormat::Xls;
    if (holdsEncryptedPackage(bytes)) {
        r.message = kMsgSheetEncrypted;
        return r;
    }
    FreexlHandle h;
    if (freexl_open(QFile::encodeName(path).constData(), &h.handle) != FREEXL_OK) {
        r.message = kMsgSheetDamaged;
        return r;
    }
    unsigned int info = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        r.message = kMsgSheetEncrypted;
        return r;
    }
    unsigned int count = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        r.message = kMsgSheetDamaged;
        return r;
    }
    if (count == 0) {
        r.message = kMsgSheetNoSheets;
        return r;
    }
    const unsigned short last = static_cast<unsigned short>(count - 1);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(h.handle, last, &name) != FREEXL_OK ||
        freexl_select_active_worksheet(h.handle, last) != FREEXL_OK) {
        r.message = kMsgSheetDamaged;
        return r;
    }
    r.sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(h.handle, &rows, &columns) != FREEXL_OK) {
        r.message = kMsgSheetDamaged;
        return r;
    }
    r.sheet.rows.reserve(rows);
    for (unsigned int row = 0; row < rows; ++row) {
        QList<SheetCell> cells;
        cells.reserve(columns);
        for (unsigned short col = 0; col < columns; ++col) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h.handle, row, col, &v) != FREEXL_OK) {
                r.message = kMsgSheetDamaged;
                return r;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                cells << SheetCell::ofNumber(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cells << SheetCell::ofNumber(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cells << SheetCell::ofText(QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                // libfreexl hands dates over as "yyyy-mm-dd[ hh:mm:ss]" in the workbook's system.
                if (const auto m = Moment::parse(QString::fromUtf8(v.value.text_value)))
                    cells << SheetCell::ofDate(*m);
                else
                    cells << SheetCell::ofText(QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_TIME:
                cells << SheetCell::ofText(QString::fromUtf8(v.value.text_value));
                break;
            default:
                cells << SheetCell();
            }
        }
        r.sheet.rows << withoutTrailingEmpty(std::move(cells));
    }
    return r;
}

// ---- .xlsx ---------------------------------------------------------------------------------

// Whether a number format code shows a date or a time: y, m, d, h or s outside quoted text,
// escaped characters and bracketed parts ("[Red]", "[$-804]"), but an elapsed "[h]" counts.
bool isDateFormatCode(std::string_view code) {
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            break;
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is shown or padded, not a code
            break;
        case '[': {
            const size_t end = code.find(']', i);
            const std::string_view inner = code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            if (inner == "h" || inner == "hh" || inner == "m" || inner == "mm" || inner == "s" ||
                inner == "ss")
                return true;
            if (end == std::string_view::npos)
                return false;
            i = end;
            break;
        }
        default:
            switch (c | 0x20) { // either letter case
            case 'y':
            case 'm':
            case 'd':
            case 'h':
            case 's':
                return true;
            }
        }
    }
    return false;
}

bool isBuiltInDateFormat(size_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

class XlsxDateFormats {
public:
    explicit XlsxDateFormats(const orcus::spreadsheet::styles& styles) : styles_(styles) {}
    bool isDate(size_t xf) {
        if (const auto it = byXf_.find(xf); it != byXf_.end())
            return it->second;
        bool date = false;
        if (const orcus::spreadsheet::cell_format_t* f = styles_.get_cell_format(xf)) {
            const size_t id = f->number_format;
            date = isBuiltInDateFormat(id);
            if (!date)
                for (size_t i = 0; i < styles_.get_number_format_count(); ++i) {
                    const orcus::spreadsheet::number_format_t* nf = styles_.get_number_format(i);
                    if (nf && nf->identifier == id) {
                        date = isDateFormatCode(nf->format_string);
                        break;
                    }
                }
        }
        byXf_.emplace(xf, date);
        return date;
    }

private:
    const orcus::spreadsheet::styles& styles_;
    std::unordered_map<size_t, bool> byXf_;
};

SheetRead readXlsx(const QString& path) {
    using namespace orcus::spreadsheet;
    SheetRead r;
    r.sheet.format = SheetFormat::Xlsx;
    auto doc = std::make_unique<document>(range_size_t{1048576, 16384});
    try {
        import_factory factory(*doc);
        orcus::orcus_xlsx filter(&factory);
        filter.read_file(std::string(QFile::encodeName(path).constData()));
    } catch (const std::exception&) {
        r.message = kMsgSheetDamaged;
        return r;
    }
    const size_t count = doc->get_sheet_count();
    if (count == 0) {
        r.message = kMsgSheetNoSheets;
        return r;
    }
    const sheet_t index = sheet_t(count - 1);
    const sheet* sh = doc->get_sheet(index);
    r.sheet.name = QString::fromUtf8(doc->get_sheet_name(index).data(),
                                     qsizetype(doc->get_sheet_name(index).size()));
    const orcus::date_time_t originDate = doc->get_origin_date();
    const QDate origin(originDate.year, originDate.month, originDate.day);
    XlsxDateFormats dates(doc->get_styles());
    const ixion::model_context& cxt = doc->get_model_context();
    const ixion::abs_range_t range = sh->get_data_range();
    if (!range.valid())
        return r;
    for (ixion::row_t row = 0; row <= range.last.row; ++row) {
        QList<SheetCell> cells;
        for (ixion::col_t col = 0; col <= range.last.column; ++col) {
            const ixion::cell_access ca = cxt.get_cell_access(ixion::abs_address_t(index, row, col));
            auto number = [&](double value) {
                return dates.isDate(sh->get_cell_format(row, col)) ? SheetCell::ofDate(serialMoment(origin, value))
                                                                    : SheetCell::ofNumber(value);
            };
            switch (ca.get_type()) {
            case ixion::celltype_t::string: {
                const std::string_view s = ca.get_string_value();
                cells << SheetCell::ofText(QString::fromUtf8(s.data(), qsizetype(s.size())));
                break;
            }
            case ixion::celltype_t::numeric:
                cells << number(ca.get_numeric_value());
                break;
            case ixion::celltype_t::boolean:
                cells << SheetCell::ofNumber(ca.get_boolean_value() ? 1 : 0);
                break;
            case ixion::celltype_t::formula: {
                const ixion::formula_cell* fc = ca.get_formula_cell();
                try {
                    const ixion::formula_result& result =
                        fc->get_raw_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                    switch (result.get_type()) {
                    case ixion::formula_result::result_type::value:
                        cells << number(result.get_value());
                        break;
                    case ixion::formula_result::result_type::string: {
                        const std::string& s = result.get_string();
                        cells << SheetCell::ofText(QString::fromUtf8(s.data(), qsizetype(s.size())));
                        break;
                    }
                    default:
                        r.message = kMsgSheetFormulaError.arg(row + 1).arg(col + 1);
                        return r;
                    }
                } catch (const std::exception&) {
                    r.message = kMsgSheetFormulaWithoutResult.arg(row + 1).arg(col + 1);
                    return r;
                }
                break;
            }
            default:
                cells << SheetCell();
            }
        }
        r.sheet.rows << withoutTrailingEmpty(std::move(cells));
    }
    return r;
}

// ---- CSV -----------------------------------------------------------------------------------

// The number of the line (from 1) holding byte `at`.
int lineOf(const QByteArray& bytes, qsizetype at) {
    return int(QByteArrayView(bytes).first(std::min(at, bytes.size())).count('\n')) + 1;
}

bool decodes(QStringDecoder& decoder, QByteArrayView bytes, QString& out) {
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QString SheetCell::shown() const {
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Number:
        return numberText(number);
    case Kind::Date:
        return moment.time() == QTime(0, 0) ? moment.dateText() : moment.toString();
    case Kind::Empty:
        break;
    }
    return {};
}

SheetFormat sheetFormatOf(const QByteArray& head) {
    if (head.startsWith(kOle2Magic))
        return SheetFormat::Xls;
    if (head.startsWith(kZipMagic))
        return SheetFormat::Xlsx;
    return SheetFormat::Csv;
}

std::optional<QString> decodeSheetText(const QByteArray& bytes, QString& message) {
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(QByteArrayView(bytes).sliced(3));
        return text;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        text = utf16.decode(QByteArrayView(bytes).sliced(2));
        return text;
    }
    // A text file holds no NUL bytes; a picture or a program does.
    if (bytes.contains('\0')) {
        message = kMsgSheetNotText;
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (decodes(utf8, bytes, text))
        return text;
    QStringDecoder gbk("GB18030", QStringDecoder::Flag::Stateless);
    if (!gbk.isValid())
        gbk = QStringDecoder("GBK", QStringDecoder::Flag::Stateless);
    if (decodes(gbk, bytes, text))
        return text;
    // Name the first line that is neither.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        QString ignored;
        QStringDecoder u(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QStringDecoder g("GB18030", QStringDecoder::Flag::Stateless);
        if (!decodes(u, line, ignored) && !decodes(g, line, ignored))
            break;
        start = end + 1;
    }
    message = kMsgSheetBadEncoding.arg(lineOf(bytes, start));
    return std::nullopt;
}

QList<QList<SheetCell>> parseCsvRows(const QString& text) {
    // The separator: a tab when the first non-empty line has tabs and no comma.
    QChar separator = QLatin1Char(',');
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains(QLatin1Char('\t')) && !line.contains(QLatin1Char(',')))
            separator = QLatin1Char('\t');
        break;
    }
    QList<QList<SheetCell>> rows;
    QList<SheetCell> row;
    QString field;
    bool quoted = false;     // inside quotes
    bool wasQuoted = false;  // the field had quotes (an empty "" is an empty text)
    auto endField = [&] {
        if (field.isEmpty() && !wasQuoted)
            row << SheetCell();
        else
            row << SheetCell::ofText(field);
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        rows << withoutTrailingEmpty(std::move(row));
        row.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            continue; // the \n ends the row
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endRow();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || wasQuoted || !row.isEmpty())
        endRow();
    return rows;
}

SheetRead readLastSheet(const QString& path) {
    SheetRead r;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        r.message = kMsgSheetUnreadable;
        return r;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    switch (sheetFormatOf(bytes)) {
    case SheetFormat::Xls:
        return readXls(path, bytes);
    case SheetFormat::Xlsx:
        return readXlsx(path);
    case SheetFormat::Csv:
        break;
    }
    r.sheet.format = SheetFormat::Csv;
    r.sheet.name = QFileInfo(path).completeBaseName();
    const std::optional<QString> text = decodeSheetText(bytes, r.message);
    if (!text)
        return r;
    r.sheet.rows = parseCsvRows(*text);
    return r;
}

} // namespace tavenor::store
