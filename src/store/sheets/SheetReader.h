#pragma once
// Reading the last worksheet of a workbook, or a CSV text file, as typed cells: what the
// imports (goods, income and expense, contacts) bring in.
//
// The format comes from the content, never from the file name: an OLE2 compound file
// (D0 CF 11 E0) is an Excel 97-2003 workbook, read by libfreexl; a zip archive (PK 03 04) is an
// .xlsx workbook, read by liborcus; anything else is CSV text. Of a workbook the last sheet in
// workbook order is read. A formula gives the result the workbook saved with it; one without a
// saved result is refused, since nothing here recalculates. A number shown with a date format
// (a built-in date format, or a code with y, m, d, h or s outside quotes and brackets) is a date,
// counted from 1899-12-30 (from 1904-01-01 when the workbook says so).
//
// CSV text: a byte-order mark decides (EF BB BF UTF-8; FF FE or FE FF UTF-16, which is what
// Excel's "Unicode 文本" writes, with tabs); without one, a file that is valid UTF-8 throughout is
// UTF-8, else one that decodes as GB18030 (a superset of GBK) without error is GBK, else it is
// refused naming the first line that is neither. UTF-8 is tried first because UTF-8 Chinese
// often decodes as GBK without error ("日期" → "鏃ユ湡"), while GBK text almost never passes as
// strict UTF-8. Fields are separated by commas, or by tabs when the first non-empty line has
// tabs and no comma; quotes follow RFC 4180. Every CSV field is text; an empty field is empty.

#include "store/Moment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tavenor::store {

inline const QString kMsgSheetUnreadable = QStringLiteral("文件不能打开！");
inline const QString kMsgSheetDamaged = QStringLiteral("EXCEL文件已损坏或格式不对，不能读取！");
inline const QString kMsgSheetEncrypted =
    QStringLiteral("EXCEL文件设有密码，请在EXCEL中取消密码并保存后再导入！");
inline const QString kMsgSheetNoSheets = QStringLiteral("EXCEL文件中没有工作表！");
inline const QString kMsgSheetNotText =
    QStringLiteral("文件不是EXCEL工作簿，也不是CSV文本文件，不能导入！");
inline const QString kMsgSheetBadEncoding =
    QStringLiteral("第%1行的文字既不是UTF-8也不是GBK编码，不能导入！");
inline const QString kMsgSheetFormulaWithoutResult =
    QStringLiteral("第%1行第%2列的公式没有保存计算结果，请在EXCEL中重新计算并保存后再导入！");
inline const QString kMsgSheetFormulaError = QStringLiteral("第%1行第%2列的公式计算出错，不能导入！");

struct SheetCell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;   // Text
    double number = 0; // Number
    Moment moment;  // Date (a time of day of 0 for a plain date)

    static SheetCell ofText(QString t) { return {Kind::Text, std::move(t), 0, {}}; }
    static SheetCell ofNumber(double n) { return {Kind::Number, {}, n, {}}; }
    static SheetCell ofDate(Moment m) { return {Kind::Date, {}, 0, m}; }
    bool isEmpty() const { return kind == Kind::Empty; }
    // What the cell shows as text: the text; a number as its integer text when whole
    // ("100001", "6901234567890"), else up to fifteen significant digits; a date as
    // "yyyy-MM-dd", with " HH:mm:ss" when it has a time of day.
    QString shown() const;
};

enum class SheetFormat { Xls, Xlsx, Csv };

struct SheetData {
    SheetFormat format = SheetFormat::Csv;
    QString name; // the sheet's name; a CSV file's base name
    // rows[0] is the sheet's row 1; trailing empty cells of a row may be missing.
    QList<QList<SheetCell>> rows;
};

struct SheetRead {
    QString message; // empty when read
    SheetData sheet;
    bool ok() const { return message.isEmpty(); }
};

SheetFormat sheetFormatOf(const QByteArray& head);

// Reads the last sheet of the workbook (or the CSV file) at `path`.
SheetRead readLastSheet(const QString& path);

// CSV text of a whole file, decoded by the rules above; `message` set when refused.
std::optional<QString> decodeSheetText(const QByteArray& bytes, QString& message);
// The rows of decoded CSV text.
QList<QList<SheetCell>> parseCsvRows(const QString& text);

} // namespace tavenor::store
