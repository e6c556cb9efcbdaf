#pragma once
// The spreadsheet import of goods and of income and expense records.
//
// Loading: the last sheet of a workbook or CSV file (store/sheets/SheetReader.h) becomes the
// work table tmpImportTable of the data file: ID, 行 (the row's number in the sheet, the titles
// being row 1), the template's columns in template order, any other titled columns after them
// (shown, never imported) and 问题, the reason the row would be refused (empty when it would be
// imported). Titles are the first non-empty row, matched trimmed and in any order; a required
// title missing refuses the file, other missing titles read as empty. Rows whose cells are all
// empty or blank are skipped. Cells become texts: numbers as their integer text when whole
// ("100001", never "1.0E+05"), dates as "yyyy-MM-dd" (with the time when there is one), texts
// trimmed. Empty cells: the goods' number columns read "0", 分类 reads "未定", others "".
//
// Posting, one transaction per import: a refused row refuses the whole import and nothing is
// written. The refusal names the first failing check (in check order) and every row failing it.
//
// Goods: each row is a new goods with its stock row, filed under the type named by 分类 (matched
// by name among every type but the root "所有分类"; a name no type has becomes a new level-1
// type, made once; two types of one name cannot be told apart and refuse the row). The checks
// and the stored values are those of the goods window (Goods.h): 品名 required, texts no longer
// than their columns, numbers exact.
//
// Records: 账户 is one of the accounts the entry dialogs offer (normal, of the four kinds),
// 类别 is "收入" or "支出", 科目 one of the items the dialog offers for that kind (level 2, not
// deleted); 日期 is a date cell or text as 2024-03-05, 2024/3/5 or 2024年3月5日, optionally with
// hh:mm[:ss]; 金额 is positive with at most three decimals (read exactly: "1,234.5" and
// full-width digits are taken). Each row becomes a batch (BatchName = 科目, BusiDate = OccurDate
// = 日期, MyMemo = 备注, OccurBal signed by the kind) with one detail (the amount unsigned, empty
// note); the running balances are brought up to date once per touched account, from its earliest
// imported date. Pick-lists are not touched.

#include "ledger/Posting.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tavenor::trade {

enum class ImportKind { Goods, Records };

inline const QString kImportWorkTable = QStringLiteral("tmpImportTable");
inline const QString kImportRowColumn = QStringLiteral("行");
inline const QString kImportProblemColumn = QStringLiteral("问题");
inline const QString kUndecidedTypeName = QStringLiteral("未定");

inline const QString kMsgImportNoData = QStringLiteral("没有可导入的数据");
inline const QString kMsgImportTitleMissing = QStringLiteral("缺少[%1]列，请按模板的列标题填写！");
inline const QString kMsgImportTitleTwice = QStringLiteral("[%1]列出现了两次，请只保留一列！");
inline const QString kMsgImportAccountNotFound = QStringLiteral("账户名称没有找到!");
inline const QString kMsgImportItemNotFound = QStringLiteral("科目名称没有找到!");
inline const QString kMsgImportKindWrong = QStringLiteral("类别名称不对, 只能是收入或支出!");
inline const QString kMsgImportDateWrong =
    QStringLiteral("日期不对，只能是日期，或写成2024-03-05、2024/3/5、2024年3月5日（可带时间 08:30）!");
inline const QString kMsgImportNameTwice = QStringLiteral("有两个同名的%1，不能确定是哪一个!");
// A refused row in a refusal's list: "第3行：钱包".
inline const QString kImportRowLine = QStringLiteral("第%1行：%2");

// The titles of the template, in order, and those a sheet must have.
const QStringList& importTitles(ImportKind kind);
const QStringList& requiredImportTitles(ImportKind kind);
// The template's sheet name: 商品 or 收支.
QString importSheetName(ImportKind kind);
// The template's file name: 商品模板.xls or 收支模板.xls.
QString importTemplateName(ImportKind kind);

// Writes the template workbook (.xls): the titles, and for records the example row (today as a
// date cell, "钱包", "支出", "食品", 100.00 as a number and the note). Written under a temporary
// name and renamed; an older file is replaced. Returns the message when it failed.
QString writeImportTemplate(ImportKind kind, const QString& path, QDate today = QDate::currentDate());

struct WorkTableLoad {
    QString message;  // empty when loaded
    QString sheetName;
    int rows = 0;     // rows in the work table
    int refused = 0;  // rows with a problem
    bool ok() const { return message.isEmpty(); }
};

// Replaces the work table by the last sheet of the file at `path`, each row checked against the
// books. The work table is kept even when the sheet has no rows (the preview shows it empty);
// a refused file leaves no work table.
WorkTableLoad loadWorkTable(const QSqlDatabase& db, ImportKind kind, const QString& path);

// The columns of the work table as the preview shows them (ID left out), in order.
QStringList workTableColumns(const QSqlDatabase& db);

struct ImportedRow {
    int row = 0;        // the sheet's row number
    int key = 0;        // BatchNo or GoodsID
    QString typeName;   // goods: the type filed under
};

struct RefusedRow {
    int row = 0;
    QString value;
    bool operator==(const RefusedRow&) const = default;
};

struct ImportOutcome {
    QString refusal;            // empty when imported
    QList<RefusedRow> refused;  // the rows failing the refusal's check
    int result = 0;             // 0 nothing imported, 1 rows imported, 2 goods and new types
    QList<ImportedRow> imported;
    QList<int> accountsTouched; // records: FinaIDs, each once
    int typesCreated = 0;
    bool ok() const { return refusal.isEmpty(); }
    // The refusal with one line per refused row (at most `maxRows` of them, then how many
    // more; all when negative).
    QString refusalText(int maxRows = -1) const;
};

// Posts the rows of the work table (in ID order) in one transaction.
ImportOutcome postWorkTable(const QSqlDatabase& db, ImportKind kind);

} // namespace tavenor::trade
