/*
 * Imports goods or income and expense records from a spreadsheet in two steps. loadWorkTable reads
 * the last sheet, matches title cells to the template columns by name, and recreates the import
 * work table with the row number, the template columns, any extra sheet columns and a problem
 * column. The problem column holds each row's first failing check. postWorkTable reads the
 * template columns back and checks every row again with RowChecker. It refuses the whole import on
 * the earliest failing check, and otherwise posts all rows in one transaction through postGoods or
 * postRecords. Value lists everywhere are indexed by the GoodsColumn and RecordColumn positions,
 * which follow importTitles().
 */
#include "SheetImport.h"

#include "Goods.h"
#include "GoodsTypes.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/FinaItems.h"
#include "ledger/LedgerText.h"
#include "store/AmountInput.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/PickLists.h"
#include "store/export/Biff8Writer.h"
#include "store/sheets/SheetReader.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace tavenor::trade {

using store::exec;
using store::scalar;

namespace {

// The 类别 texts that map to the income and expense kinds; any other text gives kind 0, which
// checkRecord refuses.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Column positions in importTitles().
enum GoodsColumn {
    // Must stay in the order of importTitles' goods list, since value lists are indexed by these
    // positions.
    gNo, gName, gType, gNum, gUnit, gSpecifi, gPlace, gPriceIn, gPriceOut, gPriceBatch,
    gPriceMember, gColor, gLevel, gMaterial, gBarcode, gUnit2, gUnitTran, gWeight, gRemark
};
// Likewise follows the records titles' order.
enum RecordColumn { rDate, rAccount, rKind, rItem, rAmount, rMemo };

// The goods columns that read 0 when empty.
bool isGoodsNumberColumn(int column) {
    return column == gNum || column == gPriceIn || column == gPriceOut || column == gPriceBatch ||
           column == gPriceMember || column == gUnitTran || column == gWeight;
}

// Empty goods number columns read "0" and an empty type becomes kUndecidedTypeName; every other
// empty cell, including all record cells, stays empty.
QString emptyValue(ImportKind kind, int column) {
    if (kind == ImportKind::Goods) {
        if (isGoodsNumberColumn(column))
            return QStringLiteral("0");
        if (column == gType)
            return kUndecidedTypeName;
    }
    return QStringLiteral("");
}

// 2024-03-05, 2024/3/5 or 2024年3月5日, with an optional time of day hh:mm[:ss].
std::optional<store::Moment> parseImportDate(const QString& text) {
    // Groups 2–3, 4–5 and 6–7 hold month and day for the dash, slash and 年月日 forms, and groups
    // 8–10 hold hour, minute and optional second. The whole trimmed text must match.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})(?:-(\\d{1,2})-(\\d{1,2})|/(\\d{1,2})/(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)"
        "(?:\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    int month = 0, day = 0;
    // Only one alternative can match, so exactly one pair is captured.
    for (int at : {2, 4, 6})
        if (m.hasCaptured(at)) {
            month = m.captured(at).toInt();
            day = m.captured(at + 1).toInt();
        }
    // The pattern takes any one- or two-digit numbers, so month 13, a 31st in a 30-day month or
    // hour 25 are refused here by the QDate and QTime validity checks. A missing time means
    // midnight.
    const QDate date(year, month, day);
    const QTime time = m.hasCaptured(8) ? QTime(m.captured(8).toInt(), m.captured(9).toInt(),
                                               m.hasCaptured(10) ? m.captured(10).toInt() : 0)
                                        : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return store::Moment::of(date, time);
}

// Zero and negative amounts are refused because the sign comes from the 类别 column, which
// postRecords applies.
store::AmountRules importAmountRules() {
    store::AmountRules rules = store::entryAmountRules();
    rules.allowZero = false;
    rules.allowNegative = false;
    return rules;
}

// Copies text by column position, leaving number parsing to checkGoodsDraft and addGoods; v must
// hold every goods column.
GoodsDraft goodsDraftOf(const QStringList& v) {
    GoodsDraft d;
    d.goodsNo = v[gNo];
    d.goodsName = v[gName];
    d.stock = v[gNum];
    d.unit = v[gUnit];
    d.specifi = v[gSpecifi];
    d.place = v[gPlace];
    d.priceIn = v[gPriceIn];
    d.priceOut = v[gPriceOut];
    d.priceOutBatch = v[gPriceBatch];
    d.priceOutMember = v[gPriceMember];
    d.color = v[gColor];
    d.goodsLevel = v[gLevel];
    d.material = v[gMaterial];
    d.barcode = v[gBarcode];
    d.unit2 = v[gUnit2];
    d.unitTran = v[gUnitTran];
    d.weight = v[gWeight];
    d.remark = v[gRemark];
    return d;
}

// A row's first failing check: its place in the order of checks, the message and the value
// the row is listed with.
struct Problem {
    // Lower numbers are earlier checks; postWorkTable refuses on the lowest one found.
    int check = 0;
    QString message;
    QString value;
};

// The rows' checks against the books, with the candidates read once.
class RowChecker {
public:
    // Candidates are keyed by trimmed name with every holder kept, so a name held twice can be
    // seen as ambiguous; cellValue trims cells too, so keys and values match. Records read the
    // active accounts and the items of both kinds, indexed by kind number. Goods read every type
    // except the root.
    RowChecker(const QSqlDatabase& db, ImportKind kind) : kind_(kind) {
        if (kind == ImportKind::Records) {
            for (const ledger::AccountRow& a : ledger::activeAccounts(db, ledger::accountTypes()))
                accounts_[a.name.trimmed()] << a;
            for (int k : {ledger::kFinaGetKind, ledger::kFinaPayKind})
                for (const ledger::FinaItemRow& item : ledger::itemList(db, k))
                    items_[k][item.name.trimmed()] << item.finaItemId;
        } else {
            for (const GoodsTypeRow& t : goodsTypesInTreeOrder(db))
                if (!t.isRoot())
                    types_[t.name.trimmed()] << t.id;
        }
    }

    std::optional<Problem> check(const QStringList& v) const {
        return kind_ == ImportKind::Goods ? checkGoods(v) : checkRecord(v);
    }

    // Records: the resolved row (after check() found nothing).
    struct Record {
        int finaId = 0;
        int curType = 0;
        int kind = 0;
        int finaItemId = 0;
        store::Moment date;
        Money amount;
    };
    // Only for rows check() passed: it takes the single account and item and the parsed date and
    // amount without checking again.
    Record record(const QStringList& v) const {
        Record r;
        const ledger::AccountRow& account = accounts_.value(v[rAccount]).first();
        r.finaId = account.finaId;
        r.curType = account.curType;
        r.kind = kindOf(v[rKind]);
        r.finaItemId = items_[r.kind].value(v[rItem]).first();
        r.date = *parseImportDate(v[rDate]);
        r.amount = store::parseAmount(v[rAmount], importAmountRules()).value;
        return r;
    }
    // Goods: the type row of a name, 0 when no type has it.
    qint64 typeOf(const QString& name) const {
        const QList<qint64> ids = types_.value(name);
        return ids.size() == 1 ? ids.first() : 0;
    }

private:
    static int kindOf(const QString& text) {
        return text == kIncome ? ledger::kFinaGetKind : text == kExpense ? ledger::kFinaPayKind : 0;
    }

    // The first failure is returned. With an unknown kind, the item is counted across both kinds,
    // so an item known nowhere reports as missing (check 2) before the wrong kind (check 3). An
    // item that exists but comes with an unknown kind text reports the kind. An item name held
    // twice within its kind is refused after the kind check, still as check 2.
    std::optional<Problem> checkRecord(const QStringList& v) const {
        const QList<ledger::AccountRow> accounts = accounts_.value(v[rAccount]);
        if (accounts.isEmpty())
            return Problem{1, kMsgImportAccountNotFound, v[rAccount]};
        if (accounts.size() > 1)
            return Problem{1, kMsgImportNameTwice.arg(QStringLiteral("账户")), v[rAccount]};
        // The item among the kind's items; of either kind while the kind itself is wrong.
        const int kind = kindOf(v[rKind]);
        const int items = kind ? int(items_[kind].value(v[rItem]).size())
                               : int(items_[1].value(v[rItem]).size() + items_[2].value(v[rItem]).size());
        if (items == 0)
            return Problem{2, kMsgImportItemNotFound, v[rItem]};
        if (kind == 0)
            return Problem{3, kMsgImportKindWrong, v[rKind]};
        if (items > 1)
            return Problem{2, kMsgImportNameTwice.arg(QStringLiteral("科目")), v[rItem]};
        if (!parseImportDate(v[rDate]))
            return Problem{4, kMsgImportDateWrong, v[rDate]};
        const store::ParsedAmount amount = store::parseAmount(v[rAmount], importAmountRules());
        if (!amount.ok())
            return Problem{5, store::amountProblemText(amount.problem, importAmountRules()), v[rAmount]};
        if (ledger::characterCount(v[rMemo]) > ledger::kMemoMaxChars)
            return Problem{6, ledger::kMsgMemoTooLong.arg(ledger::kMemoMaxChars), v[rMemo].left(20)};
        return std::nullopt;
    }

    // The draft's own checks come first, as check 1, then the type name. A name held by several
    // types is refused. The root's name is refused only when no other type carries it, since the
    // root is not in types_. An unknown name passes here and is created at posting.
    std::optional<Problem> checkGoods(const QStringList& v) const {
        const GoodsDraft draft = goodsDraftOf(v);
        if (const QString message = checkGoodsDraft(draft); !message.isEmpty())
            return Problem{1, message, offendingValue(draft, v, message)};
        const QString& type = v[gType];
        const qsizetype holders = types_.value(type).size();
        if (holders > 1)
            return Problem{2, kMsgImportNameTwice.arg(QStringLiteral("分类")), type};
        if (holders == 0 && type == kRootTypeName)
            return Problem{2, kMsgGoodsUnderRoot, type};
        return std::nullopt;
    }

    // The value of the field the draft's message is about: the first field that fails alone
    // with the same message.
    static QString offendingValue(const GoodsDraft& draft, const QStringList& v, const QString& message) {
        // To name the offending cell, each other column is tried alone in a row with a placeholder
        // name, so the name check passes. The first column whose lone value gives the same message
        // is reported, with the goods name as the fallback.
        if (message == kMsgGoodsNameEmpty)
            return v[gName];
        for (int column = 0; column < v.size(); ++column) {
            if (column == gName || column == gType)
                continue;
            QStringList alone(v.size());
            alone[gName] = QStringLiteral("名");
            alone[column] = v[column];
            if (checkGoodsDraft(goodsDraftOf(alone)) == message)
                return v[column];
        }
        return draft.goodsName;
    }

    ImportKind kind_;
    QHash<QString, QList<ledger::AccountRow>> accounts_;
    QHash<QString, QList<int>> items_[3];
    QHash<QString, QList<qint64>> types_;
};

// The text of a cell for its column.
QString cellValue(const store::SheetCell& cell) {
    // Trimming makes a cell of spaces count as empty.
    return cell.shown().trimmed();
}

// A row with no cells counts as blank too.
bool rowIsBlank(const QList<store::SheetCell>& row) {
    for (const store::SheetCell& c : row)
        if (!cellValue(c).isEmpty())
            return false;
    return true;
}

struct WorkRow {
    // The work table's ID; row below is the 1-based sheet row stored at loading.
    qint64 id = 0;
    int row = 0;
    QStringList values; // in importTitles() order
};

// Reads only the template columns, by quoted title, in ID order, which is sheet order; the extra
// and problem columns are ignored. Without a work table it returns no rows, which postWorkTable
// reports as no data.
QList<WorkRow> readWorkRows(const QSqlDatabase& db, ImportKind kind) {
    QList<WorkRow> rows;
    if (!store::tableExists(db, kImportWorkTable))
        return rows;
    QStringList columns;
    for (const QString& title : importTitles(kind))
        columns << store::quoteIdentifier(title);
    QSqlQuery q = exec(db, QStringLiteral("SELECT ID, %1, %2 FROM %3 ORDER BY ID")
                               .arg(store::quoteIdentifier(kImportRowColumn), columns.join(QStringLiteral(", ")),
                                    kImportWorkTable));
    q.setForwardOnly(true);
    while (q.next()) {
        WorkRow r;
        r.id = q.value(0).toLongLong();
        r.row = q.value(1).toInt();
        for (int i = 0; i < columns.size(); ++i)
            r.values << q.value(i + 2).toString();
        rows << r;
    }
    return rows;
}

ImportOutcome refusedFor(const QString& message, const QList<RefusedRow>& rows) {
    ImportOutcome o;
    o.refusal = message;
    o.refused = rows;
    return o;
}

// Runs in one transaction. The first pass resolves each distinct type name once, either to an
// existing type or to a new one under the root. If adding a type fails, every row naming it is
// listed and nothing is committed. The second pass adds the goods without touching pick-lists.
// result is 2 when a type was created, else 1.
ImportOutcome postGoods(const QSqlDatabase& db, const QList<WorkRow>& rows, const RowChecker& checker) {
    ImportOutcome outcome;
    store::Transaction tx(db);
    // New types first, once per name, in the order the sheet names them.
    QHash<QString, qint64> typeIds;
    const qint64 root = ensureRootType(db);
    for (const WorkRow& r : rows) {
        const QString& name = r.values[gType];
        if (typeIds.contains(name))
            continue;
        qint64 id = checker.typeOf(name);
        if (id == 0) {
            const ActionResult added = addGoodsType(db, root, name);
            if (!added.ok()) {
                QList<RefusedRow> named;
                for (const WorkRow& other : rows)
                    if (other.values[gType] == name)
                        named << RefusedRow{other.row, name};
                return refusedFor(added.message, named);
            }
            id = added.key;
            ++outcome.typesCreated;
        }
        typeIds.insert(name, id);
    }
    store::PickLists untouched; // the import remembers nothing in the pick-lists
    for (const WorkRow& r : rows) {
        const ActionResult added = addGoods(db, typeIds.value(r.values[gType]), goodsDraftOf(r.values), untouched);
        if (!added.ok())
            return refusedFor(added.message, {{r.row, r.values[gName]}});
        outcome.imported << ImportedRow{r.row, int(added.key), r.values[gType]};
    }
    tx.commit();
    outcome.result = outcome.typesCreated > 0 ? 2 : 1;
    return outcome;
}

// Before any write, each row is resolved, and each account keeps its earliest date and net signed
// change; accountsTouched holds the accounts in first-seen order. Example: income 100 and expense
// 30 on one account give added 70. A sum that overflows refuses the import, naming the row that
// overflowed.
ImportOutcome postRecords(const QSqlDatabase& db, const QList<WorkRow>& rows, const RowChecker& checker) {
    ImportOutcome outcome;
    QList<RowChecker::Record> records;
    records.reserve(rows.size());
    struct Touch {
        store::Moment from;
        Money added;
    };
    QHash<int, Touch> touched;
    for (const WorkRow& r : rows) {
        const RowChecker::Record rec = checker.record(r.values);
        records << rec;
        auto it = touched.find(rec.finaId);
        if (it == touched.end()) {
            touched.insert(rec.finaId, {rec.date, Money()});
            outcome.accountsTouched << rec.finaId;
            it = touched.find(rec.finaId);
        }
        it->from = std::min(it->from, rec.date);
        const std::optional<Money> sum =
            it->added.checkedAdd(rec.kind == ledger::kFinaGetKind ? rec.amount : -rec.amount);
        if (!sum)
            return refusedFor(ledger::kMsgBalanceOutOfRange, {{r.row, r.values[rAccount]}});
        it->added = *sum;
    }
    store::Transaction tx(db);
    for (int finaId : outcome.accountsTouched) {
        const Money balance = Money::fromVariant(
            scalar(db, QStringLiteral("SELECT CurBal FROM dFinaInfo WHERE FinaID = ?"), {finaId}));
        // Each account's current balance plus its net change must fit; otherwise every row of that
        // account is listed and nothing is committed.
        if (!balance.checkedAdd(touched.value(finaId).added)) {
            QList<RefusedRow> named;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (records[i].finaId == finaId)
                    named << RefusedRow{rows[i].row, rows[i].values[rAccount]};
            return refusedFor(ledger::kMsgBalanceOutOfRange, named);
        }
    }
    // One batch number per row, used as firstBatchNo + i, so the block from nextIds is taken as
    // consecutive.
    const int firstBatchNo = store::nextIds(db, QStringLiteral("BatchNo"), int(rows.size()));
    QSqlQuery batch(db);
    batch.prepare(QStringLiteral(
        "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, OccurBal, "
        "CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, 0)"));
    QSqlQuery detail(db);
    detail.prepare(QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                  "VALUES(1, ?, ?, ?, '')"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RowChecker::Record& rec = records[i];
        const int batchNo = firstBatchNo + int(i);
        // The sheet date fills both OccurDate and BusiDate, and the item's text as typed becomes
        // the BatchName.
        const QString when = rec.date.toString();
        const Money signedAmount = rec.kind == ledger::kFinaGetKind ? rec.amount : -rec.amount;
        batch.addBindValue(batchNo);
        batch.addBindValue(when);
        batch.addBindValue(when);
        batch.addBindValue(rec.finaId);
        batch.addBindValue(rec.kind);
        batch.addBindValue(rows[i].values[rItem]);
        batch.addBindValue(signedAmount.toStored());
        batch.addBindValue(rows[i].values[rMemo]);
        batch.addBindValue(rec.curType);
        // A failed insert throws DbError before commit, so no rows are committed.
        if (!batch.exec())
            throw store::DbError(batch.lastError().text());
        // The detail holds the amount without sign, as the entry dialogs write it.
        detail.addBindValue(batchNo);
        detail.addBindValue(rec.finaItemId);
        detail.addBindValue(rec.amount.toStored());
        if (!detail.exec())
            throw store::DbError(detail.lastError().text());
        // For records the imported key is the batch number, and the type is left empty.
        outcome.imported << ImportedRow{rows[i].row, batchNo, {}};
    }
    // Each account's new batches and everything after the first of them, in one pass.
    for (int finaId : outcome.accountsTouched)
        ledger::InsertedBatchesBal(db, finaId, touched.value(finaId).from, touched.value(finaId).added);
    tx.commit();
    outcome.result = 1;
    return outcome;
}

} // namespace

// This order fixes the enum positions above, the work table's column order and the template's
// header row.
const QStringList& importTitles(ImportKind kind) {
    static const QStringList goods = {
        QStringLiteral("编号"),   QStringLiteral("品名"),   QStringLiteral("分类"),    QStringLiteral("数量"),
        QStringLiteral("单位"),   QStringLiteral("规格"),   QStringLiteral("产地"),    QStringLiteral("进价"),
        QStringLiteral("零售价"), QStringLiteral("批发价"), QStringLiteral("会员价"),  QStringLiteral("颜色"),
        QStringLiteral("级别"),   QStringLiteral("材质"),   QStringLiteral("条码"),    QStringLiteral("包装单位"),
        QStringLiteral("包装数量"), QStringLiteral("单位重量"), QStringLiteral("备注")};
    static const QStringList records = {QStringLiteral("日期"), QStringLiteral("账户"), QStringLiteral("类别"),
                                        QStringLiteral("科目"), QStringLiteral("金额"), QStringLiteral("备注")};
    return kind == ImportKind::Goods ? goods : records;
}

// Goods need only 品名; records need every column except 备注.
const QStringList& requiredImportTitles(ImportKind kind) {
    static const QStringList goods = {QStringLiteral("品名")};
    static const QStringList records = {QStringLiteral("日期"), QStringLiteral("账户"), QStringLiteral("类别"),
                                        QStringLiteral("科目"), QStringLiteral("金额")};
    return kind == ImportKind::Goods ? goods : records;
}

QString importSheetName(ImportKind kind) {
    return kind == ImportKind::Goods ? QStringLiteral("商品") : QStringLiteral("收支");
}

QString importTemplateName(ImportKind kind) {
    return kind == ImportKind::Goods ? QStringLiteral("商品模板.xls") : QStringLiteral("收支模板.xls");
}

// Returns empty on success, else a message. Titles go in row 0, with 备注 at width 40 and the rest
// at 12. The records template adds one sample row dated today, written as a spreadsheet serial at
// midnight UTC. QSaveFile replaces the target only on commit, and a failed finish cancels the
// write.
QString writeImportTemplate(ImportKind kind, const QString& path, QDate today) {
    const QString failed = QStringLiteral("文件不能写入！");
    store::Biff8Writer book(QFileInfo(path).absolutePath());
    if (!book.isOpen())
        return failed;
    book.addSheet(importSheetName(kind));
    const QStringList& titles = importTitles(kind);
    for (int c = 0; c < titles.size(); ++c) {
        book.setColumnWidth(c, titles[c] == QStringLiteral("备注") ? 40 : 12);
        book.writeText(0, c, titles[c], store::Biff8Writer::Style::Title);
    }
    if (kind == ImportKind::Records) {
        book.writeNumber(1, rDate, store::Biff8Writer::excelSerial(QDateTime(today, QTime(0, 0), Qt::UTC)),
                         store::Biff8Writer::Style::Date);
        book.writeText(1, rAccount, QStringLiteral("钱包"));
        book.writeText(1, rKind, kExpense);
        book.writeText(1, rItem, QStringLiteral("食品"));
        book.writeNumber(1, rAmount, 100.00, store::Biff8Writer::Style::Money);
        book.writeText(1, rMemo, QStringLiteral("这是导入模板参考数据, 请依此类似填写并导入"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed + file.errorString();
    if (!book.finish(file)) {
        file.cancelWriting();
        return failed;
    }
    return file.commit() ? QString() : failed + file.errorString();
}

// Takes the first non-blank row as titles. It refuses an empty sheet, a repeated title, a missing
// required title, or a sheet with no data row after the titles. Otherwise the work table is
// recreated in one transaction, with one row per non-blank sheet row and that row's first problem
// recorded.
WorkTableLoad loadWorkTable(const QSqlDatabase& db, ImportKind kind, const QString& path) {
    WorkTableLoad load;
    const store::SheetRead read = store::readLastSheet(path);
    if (!read.ok()) {
        load.message = read.message;
        return load;
    }
    load.sheetName = read.sheet.name;
    const QList<QList<store::SheetCell>>& rows = read.sheet.rows;
    qsizetype titleRow = 0;
    while (titleRow < rows.size() && rowIsBlank(rows[titleRow]))
        ++titleRow;
    if (titleRow == rows.size()) {
        load.message = kMsgImportNoData;
        return load;
    }
    // Titles: the template's columns by name, the others after them.
    const QStringList& titles = importTitles(kind);
    // -1 marks a template column the sheet lacks; its values read empty and then take emptyValue.
    QList<int> sourceOf(titles.size(), -1); // template column -> sheet column
    QStringList extraTitles;
    QList<int> extraSource;
    QSet<QString> seen;
    const QSet<QString> reserved = {QStringLiteral("id"), kImportRowColumn, kImportProblemColumn};
    for (qsizetype c = 0; c < rows[titleRow].size(); ++c) {
        const QString title = cellValue(rows[titleRow][c]);
        if (title.isEmpty())
            continue;
        // Repeats are compared ignoring case, so "Remark" and "remark" refuse the sheet, while
        // matching to the template titles uses exact text.
        if (seen.contains(title.toLower())) {
            load.message = kMsgImportTitleTwice.arg(title);
            return load;
        }
        seen.insert(title.toLower());
        if (const qsizetype at = titles.indexOf(title); at >= 0) {
            sourceOf[at] = int(c);
        } else {
            QString name = title;
            // A title clashing with a reserved column gets underscores appended: "ID" becomes
            // "ID_".
            while (reserved.contains(name.toLower()) || titles.contains(name))
                name += QLatin1Char('_');
            extraTitles << name;
            extraSource << int(c);
        }
    }
    QStringList missing;
    for (const QString& required : requiredImportTitles(kind))
        if (sourceOf[titles.indexOf(required)] < 0)
            missing << required;
    if (!missing.isEmpty()) {
        load.message = kMsgImportTitleMissing.arg(missing.join(QStringLiteral("、")));
        return load;
    }
    bool anyRow = false;
    for (qsizetype r = titleRow + 1; r < rows.size() && !anyRow; ++r)
        anyRow = !rowIsBlank(rows[r]);
    if (!anyRow) {
        load.message = kMsgImportNoData;
        return load;
    }

    // Built once before writing, so every row is checked against the same reading of accounts,
    // items and types.
    const RowChecker checker(db, kind);
    store::Transaction tx(db);
    // Each load drops the previous work table, so only the last loaded sheet can be posted.
    exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kImportWorkTable));
    QStringList columns{store::quoteIdentifier(kImportRowColumn)};
    for (const QString& t : titles + extraTitles)
        columns << store::quoteIdentifier(t);
    columns << store::quoteIdentifier(kImportProblemColumn);
    // Definitions follow the column list: the row number as INTEGER, then template titles, extra
    // titles and the problem column as TEXT.
    QStringList definitions{QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), columns.first() + QStringLiteral(" INTEGER")};
    for (qsizetype i = 1; i < columns.size(); ++i)
        definitions << columns[i] + QStringLiteral(" TEXT");
    exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(kImportWorkTable, definitions.join(QStringLiteral(", "))));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)")
                       .arg(kImportWorkTable, columns.join(QStringLiteral(", ")),
                            QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    auto valueAt = [](const QList<store::SheetCell>& row, int column) {
        return column >= 0 && column < row.size() ? cellValue(row[column]) : QString();
    };
    // Reused across rows; each entry is overwritten for every row.
    QStringList values(titles.size());
    for (qsizetype r = titleRow + 1; r < rows.size(); ++r) {
        const QList<store::SheetCell>& row = rows[r];
        if (rowIsBlank(row))
            continue;
        for (int t = 0; t < titles.size(); ++t) {
            values[t] = valueAt(row, sourceOf[t]);
            if (values[t].isEmpty())
                values[t] = emptyValue(kind, t);
        }
        const std::optional<Problem> problem = checker.check(values);
        // Binds follow the column order: the 1-based sheet row, the template values, the extra
        // values, then the problem message or an empty string.
        insert.addBindValue(int(r + 1));
        for (const QString& v : values)
            insert.addBindValue(v);
        for (int source : extraSource)
            insert.addBindValue(valueAt(row, source));
        insert.addBindValue(problem ? problem->message : QStringLiteral(""));
        if (!insert.exec())
            throw store::DbError(insert.lastError().text());
        // rows counts stored rows and refused counts those with a problem; blank rows are skipped
        // without counting.
        ++load.rows;
        if (problem)
            ++load.refused;
    }
    tx.commit();
    return load;
}

QStringList workTableColumns(const QSqlDatabase& db) {
    QStringList columns = store::columnNames(db, kImportWorkTable);
    // Leaves the row number, the titles, the extras and the problem column.
    columns.removeAll(QStringLiteral("ID"));
    return columns;
}

// The refusal message comes first, and a negative maxRows lists every row. The check counts the
// message line, so with maxRows 3 and five refused rows, three rows are listed and then "……等共5行".
// With maxRows 0 only that summary follows.
QString ImportOutcome::refusalText(int maxRows) const {
    QStringList lines{refusal};
    for (const RefusedRow& r : refused) {
        if (maxRows >= 0 && lines.size() > maxRows) {
            lines << QStringLiteral("……等共%1行").arg(refused.size());
            break;
        }
        lines << kImportRowLine.arg(r.row).arg(r.value);
    }
    return lines.join(QLatin1Char('\n'));
}

// Every row is checked again against the books as they are now; the stored problem column is not
// consulted. The lowest check number wins, with ties going to the earliest row, and every row
// failing with that same message is listed. Example: row 5 failing check 4 and row 9 failing check
// 1 refuse with row 9's message. Rows are posted only when none fails.
ImportOutcome postWorkTable(const QSqlDatabase& db, ImportKind kind) {
    const QList<WorkRow> rows = readWorkRows(db, kind);
    if (rows.isEmpty())
        return refusedFor(kMsgImportNoData, {});
    const RowChecker checker(db, kind);
    // The first failing check in check order refuses the import, listing every row it fails.
    std::optional<Problem> first;
    QList<std::pair<int, Problem>> problems;
    for (const WorkRow& r : rows)
        if (std::optional<Problem> p = checker.check(r.values)) {
            if (!first || p->check < first->check)
                first = p;
            problems << std::pair{r.row, *p};
        }
    if (first) {
        QList<RefusedRow> listed;
        for (const auto& [row, p] : problems)
            if (p.message == first->message)
                listed << RefusedRow{row, p.value};
        return refusedFor(first->message, listed);
    }
    return kind == ImportKind::Goods ? postGoods(db, rows, checker) : postRecords(db, rows, checker);
}

} // namespace tavenor::trade
