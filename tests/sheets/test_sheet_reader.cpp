// The sheet reader on real files written here: .xls by our BIFF8 writer, .xlsx by
// libxlsxwriter, CSV in every encoding the reader takes. The same rows in every format read as
// the same cells.

#include "store/export/Biff8Writer.h"
#include "store/sheets/SheetReader.h"

#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace tavenor::store {
namespace {

// Writes a QString as its UTF-8 text in double quotes, the form of a GoogleTest PrintTo hook, so
// that a mismatching cell is shown as readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// What every format holds: titles, then two rows of a date, a name, a code, an amount, a note.
struct Row {
    QDateTime when; // invalid: the title row
    QString name;
    // A double, so that every format stores the code as a number cell; 6901234567890 does not fit
    // in 32 bits but is held exactly by a double.
    double code;
    double amount;
    QString note;
};
// Row 0 of every format, written as plain text cells.
const QStringList kTitles = {QStringLiteral("日期"), QStringLiteral("名称"), QStringLiteral("编号"),
                             QStringLiteral("金额"), QStringLiteral("备注")};
// The first moment is at midnight and is written with a date-only style, so it shows as
// "2024-03-05". The second has a time and shows as "2024-03-06 08:30:00". The first note holds a
// comma and quotes so that CSV quoting is exercised; the second note is empty.
const QList<Row> kRows = {
    {QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC), QStringLiteral("苹果"), 100001, 12.5,
     QStringLiteral("红富士, \"甜\"")},
    {QDateTime(QDate(2024, 3, 6), QTime(8, 30), Qt::UTC), QStringLiteral("联通卡"), 6901234567890,
     100, QString()},
};
// The rows as the reader shows them.
const QList<QStringList> kShown = {
    kTitles,
    {QStringLiteral("2024-03-05"), QStringLiteral("苹果"), QStringLiteral("100001"), QStringLiteral("12.5"),
     QStringLiteral("红富士, \"甜\"")},
    {QStringLiteral("2024-03-06 08:30:00"), QStringLiteral("联通卡"), QStringLiteral("6901234567890"),
     QStringLiteral("100")},
};

// Each cell becomes its shown text and each row keeps its own length, so a row that was written
// without a note compares equal to the four-field row in kShown.
QList<QStringList> shown(const SheetData& sheet) {
    QList<QStringList> out;
    for (const auto& row : sheet.rows) {
        QStringList texts;
        for (const SheetCell& c : row)
            texts << c.shown();
        out << texts;
    }
    return out;
}

class SheetReaderTest : public ::testing::Test {
protected:
    // Every file lives in the fixture's temporary directory, so repeated names within one test
    // overwrite each other.
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    void writeBytes(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        // ASSERT_TRUE inside a void helper returns from this helper only; the calling test then
        // reads whatever is on disk.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // An .xls by our writer: sheets "甲", "乙" before the data sheet `last` when `extraSheets`.
    QString writeXls(const QString& last, bool extraSheets) {
        // Always the same name, so within a test only the latest book is kept.
        const QString file = path("book.xls");
        Biff8Writer book(dir_.path());
        // The extra sheets come first and hold different text, so matching cells prove that the
        // reader took the last sheet.
        if (extraSheets)
            for (const char* other : {"甲", "乙"}) {
                book.addSheet(QString::fromUtf8(other));
                book.writeText(0, 0, QStringLiteral("不是这张"));
            }
        book.addSheet(last);
        for (int c = 0; c < kTitles.size(); ++c)
            book.writeText(0, c, kTitles[c], Biff8Writer::Style::Title);
        for (int r = 0; r < kRows.size(); ++r) {
            const Row& row = kRows[r];
            // The style follows the time of day: row 1 (midnight) gets Date and row 2 (08:30) gets
            // DateTime, which gives the two shown forms in kShown.
            book.writeNumber(r + 1, 0, Biff8Writer::excelSerial(row.when),
                             row.when.time() == QTime(0, 0) ? Biff8Writer::Style::Date
                                                            : Biff8Writer::Style::DateTime);
            book.writeText(r + 1, 1, row.name);
            // Integer style, so the code shows as "6901234567890" with no decimals.
            book.writeNumber(r + 1, 2, row.code, Biff8Writer::Style::Integer);
            book.writeNumber(r + 1, 3, row.amount, Biff8Writer::Style::Money);
            // An empty note writes no cell, which leaves row 2 with four cells.
            if (!row.note.isEmpty())
                book.writeText(r + 1, 4, row.note);
        }
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // EXPECT rather than ASSERT: a failed finish is recorded but the path is still returned,
        // and the read that follows then fails on its own.
        EXPECT_TRUE(book.finish(out));
        return file;
    }

    // An .xlsx by libxlsxwriter, the same way.
    QString writeXlsx(const QString& last, bool extraSheets, const char* dateFormat = "yyyy-mm-dd") {
        const QString file = path("book.xlsx");
        // The path is passed in the local 8-bit file name encoding that the C library opens.
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        if (extraSheets)
            for (const char* other : {"甲", "乙"})
                worksheet_write_string(workbook_add_worksheet(wb, other), 0, 0, "不是这张", nullptr);
        // Added last, so it is the sheet the reader must return.
        lxw_worksheet* ws = workbook_add_worksheet(wb, last.toUtf8().constData());
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, dateFormat);
        lxw_format* moment = workbook_add_format(wb);
        // This format has no seconds, yet the expected text is "2024-03-06 08:30:00". The shown
        // form therefore comes from the stored value, not from the wording of the format.
        format_set_num_format(moment, "yyyy/m/d h:mm");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        for (int c = 0; c < kTitles.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), kTitles[c].toUtf8().constData(), nullptr);
        for (int r = 0; r < kRows.size(); ++r) {
            const Row& row = kRows[r];
            const QDate d = row.when.date();
            const QTime t = row.when.time();
            lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
            // Midnight takes the date format, as in writeXls.
            worksheet_write_datetime(ws, lxw_row_t(r + 1), 0, &dt, t == QTime(0, 0) ? date : moment);
            worksheet_write_string(ws, lxw_row_t(r + 1), 1, row.name.toUtf8().constData(), nullptr);
            // No format, so the cell must read as a plain number.
            worksheet_write_number(ws, lxw_row_t(r + 1), 2, row.code, nullptr);
            // The amount as a formula with its saved result.
            worksheet_write_formula_num(ws, lxw_row_t(r + 1), 3, "=0+0", money, row.amount);
            if (!row.note.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), 4, row.note.toUtf8().constData(), nullptr);
        }
        // Closing is what writes the file to disk; a failure here leaves nothing for the reader.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }

    // The rows as CSV text.
    static QString csvText(QChar separator) {
        // A field that holds a quote or the separator is wrapped in quotes with inner quotes
        // doubled: 红富士, "甜" becomes "红富士, ""甜""". It stays quoted with tabs too, because of the
        // quotes.
        QString text;
        for (const QStringList& row : kShown) {
            QStringList fields;
            for (const QString& f : row)
                fields << (f.contains(QLatin1Char('"')) || f.contains(separator)
                               ? QLatin1Char('"') + QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                                     QLatin1Char('"')
                               : f);
            // Rows end in CRLF. The third row has four fields, so only three separators.
            text += fields.join(separator) + QStringLiteral("\r\n");
        }
        return text;
    }

    // The directory and every file written into it are removed when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(SheetReaderTest, XlsGivesTheLastSheetAsTypedCells) {
    // Written with the two extra sheets, so the name 收支 can only come from the last sheet.
    const SheetRead r = readLastSheet(writeXls(QStringLiteral("收支"), true));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.sheet.format, SheetFormat::Xls);
    EXPECT_EQ(r.sheet.name, QStringLiteral("收支"));
    EXPECT_EQ(shown(r.sheet), kShown);
    EXPECT_EQ(r.sheet.rows[1][0].kind, SheetCell::Kind::Date);
    EXPECT_EQ(r.sheet.rows[2][0].moment.toString(), QStringLiteral("2024-03-06 08:30:00"));
    EXPECT_EQ(r.sheet.rows[1][2].kind, SheetCell::Kind::Number);
    EXPECT_EQ(r.sheet.rows[1][1].kind, SheetCell::Kind::Text);
}

TEST_F(SheetReaderTest, XlsxGivesTheLastSheetWithDatesAndSavedFormulaResults) {
    const SheetRead r = readLastSheet(writeXlsx(QStringLiteral("商品"), true));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.sheet.format, SheetFormat::Xlsx);
    EXPECT_EQ(r.sheet.name, QStringLiteral("商品"));
    EXPECT_EQ(shown(r.sheet), kShown);
    EXPECT_EQ(r.sheet.rows[1][0].kind, SheetCell::Kind::Date);
    // The formula cell carries a money format; its kind must stay Number.
    EXPECT_EQ(r.sheet.rows[1][3].kind, SheetCell::Kind::Number); // "#,##0.00" is no date
    EXPECT_EQ(r.sheet.rows[2][3].number, 100);
}

// Built-in date formats by id, and custom codes: letters inside quotes or brackets are no date.
TEST_F(SheetReaderTest, XlsxDateFormatsAreToldByTheirCodes) {
    // Every case gets its own format and one row, in order, all holding the same value 45356.5.
    const QString file = path("formats.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "格式");
    const struct {
        const char* code;
        int builtIn;
        bool date;
    } cases[] = {{nullptr, 14, true},     {nullptr, 22, true},           {nullptr, 4, false},
                 {"yyyy\"年\"m\"月\"d\"日\"", 0, true}, {"[Red]0.00", 0, false}, {"0.00\" days\"", 0, false},
                 {"[h]:mm", 0, true},     {"[$-804]0.0", 0, false},      {"hh:mm", 0, true}};
    int row = 0;
    for (const auto& c : cases) {
        lxw_format* f = workbook_add_format(wb);
        // A null code selects the built-in format by its index instead of a custom code.
        if (c.code)
            format_set_num_format(f, c.code);
        else
            format_set_num_format_index(f, uint8_t(c.builtIn));
        worksheet_write_number(ws, lxw_row_t(row++), 0, 45356.5, f);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const SheetRead r = readLastSheet(file);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // One row per case, each with a single cell in column 0.
    ASSERT_EQ(r.sheet.rows.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SheetCell& cell = r.sheet.rows[qsizetype(i)][0];
        EXPECT_EQ(cell.kind == SheetCell::Kind::Date, cases[i].date) << i;
        // Date cells must show the value as 2024-03-05 12:00:00; all other cells show the raw
        // number.
        if (cases[i].date)
            EXPECT_EQ(cell.shown(), QStringLiteral("2024-03-05 12:00:00")) << i;
        else
            EXPECT_EQ(cell.shown(), QStringLiteral("45356.5")) << i;
    }
}

// The same rows as CSV text in every encoding the reader takes.
struct CsvCase {
    const char* name;
    QByteArray (*encode)(const QString&);
    QChar separator;
};

QByteArray utf8(const QString& t) { return t.toUtf8(); }
// Prefixes the UTF-8 byte order mark.
QByteArray utf8Bom(const QString& t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }
// Encoded with the GB18030 codec.
QByteArray gbk(const QString& t) { return QStringEncoder("GB18030").encode(t); }
// WriteBom puts a byte order mark in front of the UTF-16 text.
QByteArray utf16le(const QString& t) { return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(t); }
QByteArray utf16be(const QString& t) { return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(t); }

// Found by argument-dependent lookup in this namespace, so a failing case is printed by its name.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

// Inherits the fixture to get the temporary directory and writeBytes.
class CsvEncodingTest : public SheetReaderTest, public ::testing::WithParamInterface<CsvCase> {};

TEST_P(CsvEncodingTest, GivesTheSameRows) {
    const CsvCase& c = GetParam();
    const QString file = path("records.txt"); // the name's extension says nothing
    writeBytes(file, c.encode(csvText(c.separator)));
    const SheetRead r = readLastSheet(file);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.sheet.format, SheetFormat::Csv);
    // For CSV the sheet name is the file's base name, without the extension.
    EXPECT_EQ(r.sheet.name, QStringLiteral("records"));
    EXPECT_EQ(shown(r.sheet), kShown);
}

// The last argument turns each case's name into the test name, so the suffixes read Utf8, Gbk and
// so on.
INSTANTIATE_TEST_SUITE_P(Encodings, CsvEncodingTest,
                         ::testing::Values(CsvCase{"Utf8", utf8, QLatin1Char(',')},
                                           CsvCase{"Utf8Bom", utf8Bom, QLatin1Char(',')},
                                           CsvCase{"Gbk", gbk, QLatin1Char(',')},
                                           CsvCase{"Utf16LeTabs", utf16le, QLatin1Char('\t')},
                                           CsvCase{"Utf16BeTabs", utf16be, QLatin1Char('\t')},
                                           CsvCase{"Utf8Tabs", utf8, QLatin1Char('\t')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SheetTextTest, Utf8IsTriedBeforeGbk) {
    // Output parameter of decodeSheetText; its content is not checked here.
    QString message;
    // "日期" in UTF-8 also decodes as GBK ("鏃ユ湡"): UTF-8 wins.
    EXPECT_EQ(decodeSheetText(QStringLiteral("日期").toUtf8(), message), QStringLiteral("日期"));
    // GBK "联通" (C1 AA CD A8) is no valid UTF-8.
    EXPECT_EQ(decodeSheetText(QByteArray("\xC1\xAA\xCD\xA8"), message), QStringLiteral("联通"));
}

TEST(SheetTextTest, QuotesFollowRfc4180) {
    // A bare "\n" ends row 0, "\r\n" ends row 1, and the final "\n" yields an empty third row. The
    // newline inside the quotes stays in the field.
    const auto rows = parseCsvRows(QStringLiteral("a,\"b,c\",\"d\"\"e\"\n\"line\nbreak\",,\"\"\r\n\n"));
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(rows[0].size(), 3);
    EXPECT_EQ(rows[0][1].text, QStringLiteral("b,c"));
    EXPECT_EQ(rows[0][2].text, QStringLiteral("d\"e"));
    ASSERT_EQ(rows[1].size(), 3);
    EXPECT_EQ(rows[1][0].text, QStringLiteral("line\nbreak"));
    EXPECT_TRUE(rows[1][1].isEmpty());
    // A quoted empty field keeps the kind Text.
    EXPECT_EQ(rows[1][2].kind, SheetCell::Kind::Text);
    EXPECT_TRUE(rows[2].isEmpty());
}

// Files that are no sheet are refused with their own message.
struct BadFile {
    const char* name;
    QByteArray bytes;
    QString message;
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BadSheetTest : public SheetReaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSheetTest, IsRefused) {
    // Every case is saved as bad.xls whatever its bytes, so the reader has to judge by the
    // content, not by the extension.
    const QString file = path("bad.xls");
    writeBytes(file, GetParam().bytes);
    const SheetRead r = readLastSheet(file);
    EXPECT_EQ(r.message, GetParam().message);
}

QByteArray encryptedOle2() {
    // The same eight leading bytes as the DamagedXls case, padded with zeros to 512 bytes.
    QByteArray b("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    b += QByteArray(504, '\0');
    // The name is appended with a zero byte after each nonzero character, followed by 1024 zero
    // bytes.
    for (char c : QByteArrayLiteral("EncryptedPackage"))
        if (c)
            b.append(c).append('\0');
    return b + QByteArray(1024, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSheetTest,
    ::testing::Values(
        BadFile{"DamagedXls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'),
                kMsgSheetDamaged},
        BadFile{"EncryptedOffice", encryptedOle2(), kMsgSheetEncrypted},
        BadFile{"DamagedXlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, '\x01'), kMsgSheetDamaged},
        BadFile{"Picture", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), kMsgSheetNotText},
        BadFile{"NeitherUtf8NorGbk", QByteArray("日期,金额\n2024-01-01,1\n\xFF\xFF\xFF,2\n"),
                kMsgSheetBadEncoding.arg(3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetReaderTest, AMissingFileCannotBeOpened) {
    EXPECT_EQ(readLastSheet(path("none.xls")).message, kMsgSheetUnreadable);
    // A directory path is refused with the same message as a file that does not exist.
    EXPECT_EQ(readLastSheet(dir_.path()).message, kMsgSheetUnreadable);
}

} // namespace
} // namespace tavenor::store
