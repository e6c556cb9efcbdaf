#include "ItemQueries.h"

#include "AccountQueries.h"
#include "ConvertedAmounts.h"
#include "QuickDates.h"
#include "ledger/BusinessTypes.h"
#include "ledger/LedgerText.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace tavenor::reports {

using store::ColumnKind;
using store::FooterKind;
using store::GridColumn;
using store::GridStatement;

namespace {

GridColumn column(const char* field, const char* title, ColumnKind kind, int width, const char* format = "",
                  FooterKind footer = FooterKind::None, bool visible = true) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.width = width;
    c.format = QString::fromUtf8(format);
    c.footer = footer;
    c.visible = visible;
    return c;
}

QString dayString(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// " 从2025-03-01到2025-03-31"
QString periodText(const QDate& from, const QDate& to) {
    return QStringLiteral(" 从") + dayString(from) + QStringLiteral("到") + dayString(to);
}

// Newest first, by BusiDate and then BatchNo. The grid reads its rows in blocks by a sort column
// and one unique tie-break column; RowKey is that column: it orders as BatchNo and is unique
// because the row's own ID fills the low 32 bits (IDs and BatchNos stay far below 2^31).
GridStatement newestFirst(QString sql, QVariantList binds) {
    GridStatement s;
    s.sql = std::move(sql);
    s.binds = std::move(binds);
    s.sort = {QStringLiteral("BusiDate"), true};
    s.tieBreak = QStringLiteral("RowKey");
    s.keyField = QStringLiteral("RowKey");
    return s;
}

} // namespace

// ---- 指定科目查询 ------------------------------------------------------------------------

QList<ItemChoice> itemChoices(const QSqlDatabase& db) {
    QList<ItemChoice> choices{{ItemChoice::Kind::All, 0, QStringLiteral("所有")}};
    QSqlQuery q = store::exec(
        db, QStringLiteral("SELECT a.FinaItemID, a.FinaItemName, a.FinaItemLevel,\n"
                           "  iif(b.ID IS NULL, a.ID, b.ID) AS PID\n"
                           "FROM dFinaItemInfo a LEFT JOIN dFinaItemInfo b ON a.FinaItemGroup = b.FinaItemID\n"
                           "WHERE a.IsDel = 0\n"
                           "ORDER BY PID, a.FinaItemLevel, a.RecNo, a.ID"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QString name = q.value(1).toString();
        if (q.value(2).toInt() == 1)
            choices << ItemChoice{ItemChoice::Kind::Group, id, name};
        else
            choices << ItemChoice{ItemChoice::Kind::Item, id, QStringLiteral("    ") + name};
    }
    return choices;
}

GridStatement itemQueryStatement(const ItemChoice& item, const QDate& from, const QDate& to,
                                 const QString& memoText) {
    const DayRange range = filterRange(from, to);
    QVariantList binds;
    QString itemCondition = QStringLiteral("1=1");
    if (item.kind == ItemChoice::Kind::Group) {
        itemCondition = QStringLiteral("c.FinaItemGroup = ?");
        binds << item.finaItemId;
    } else if (item.kind == ItemChoice::Kind::Item) {
        itemCondition = QStringLiteral("c.FinaItemID = ?");
        binds << item.finaItemId;
    }
    binds << dayText(range.from) << dayText(range.toExclusive);
    QString memoCondition = QStringLiteral("1=1");
    const QString memo = memoText.trimmed();
    if (!memo.isEmpty()) {
        memoCondition = QStringLiteral("b.MyMemo LIKE ? ESCAPE '\\'");
        binds << containsPattern(memo);
    }
    const QString get = QStringLiteral("a.FinaItemType IN (1,3,5,7,9)");
    const QString pay = QStringLiteral("a.FinaItemType IN (2,4,6,8,10)");
    const QString converted = unitsToAmountSql(convertedUnitsSql(QStringLiteral("b.OccurBal")));
    // Within a batch its lines keep the order they were written in (ascending detail ID).
    // "tFinaBatch a CROSS JOIN tFinaDetail b" reaches the lines from the period's batches (a range
    // on the date index): left to itself the planner starts from the chosen item's lines of
    // every year, many times slower on ten years of books. The "+" keeps the item's value from
    // choosing the lines by their item index as well: each batch's lines are read by BatchNo.
    QString sql =
        QStringLiteral("SELECT a.BatchNo * 4294967296 + (4294967295 - b.ID) AS RowKey, b.ID AS DetailID,\n"
                       "  a.BatchNo, a.BatchName, a.BusiDate, c.FinaItemName, b.OccurBal, b.MyMemo, d.FinaName,\n"
                       "  a.CurBal, a.FinaItemType, a.CurType, b.RecNo,\n"
                       "  iif(%1, b.OccurBal, NULL) AS AmtGet, iif(%1, %3, NULL) AS AmtGet2,\n"
                       "  iif(%2, b.OccurBal, NULL) AS AmtPay, iif(%2, %3, NULL) AS AmtPay2\n"
                       "FROM tFinaBatch a CROSS JOIN tFinaDetail b ON a.BatchNo = b.BatchNo\n"
                       "  INNER JOIN dFinaItemInfo c ON +b.FinaItemID = c.FinaItemID\n"
                       "  INNER JOIN dFinaInfo d ON a.FinaID = d.FinaID\n"
                       "  LEFT JOIN ")
            .arg(get, pay, converted) +
        currencyRatesTable() +
        QStringLiteral(" r ON a.CurType = r.CurType\n"
                       "WHERE ") +
        itemCondition + QStringLiteral(" AND a.BusiDate >= ? AND a.BusiDate < ? AND ") + memoCondition;
    return newestFirst(sql, binds);
}

// A column of amounts in their accounts' currencies whose footer adds them in 元.
static GridColumn convertedFooter(GridColumn c, const char* convertedField) {
    c.footerField = QString::fromLatin1(convertedField);
    return c;
}

QList<GridColumn> itemQueryColumns() {
    using K = ColumnKind;
    return {column("BusiDate", "日期", K::Date, 86),
            column("BatchName", "项目", K::Text, 120),
            column("FinaItemName", "科目", K::Text, 100),
            column("MyMemo", "说明", K::Text, 160),
            convertedFooter(column("AmtGet", "收入", K::Money, 90, "", FooterKind::Sum), "AmtGet2"),
            convertedFooter(column("AmtPay", "支出", K::Money, 90, "", FooterKind::Sum), "AmtPay2"),
            column("FinaName", "结算账户", K::Text, 100),
            column("CurBal", "余额", K::Money, 96, "0.00"),
            column("AmtGet2", "收入(元)", K::Money, 90, "", FooterKind::Sum, false),
            column("AmtPay2", "支出(元)", K::Money, 90, "", FooterKind::Sum, false)};
}

std::optional<QString> itemQuerySumText(qint64 rows, Money get2, Money pay2) {
    if (rows <= 0)
        return std::nullopt;
    return QStringLiteral("收入:%1元 支出:%2元 结余:%3元")
        .arg(ledger::plainAmount(get2), ledger::plainAmount(pay2 < Money() ? -pay2 : pay2),
             ledger::plainAmount(get2 - pay2));
}

QString itemQuerySubtitle(const QString& itemText, const QDate& from, const QDate& to, const QString& memoText) {
    QString text = QStringLiteral("科目：") + itemText + periodText(from, to);
    const QString memo = memoText.trimmed();
    if (!memo.isEmpty())
        text += QStringLiteral(" 查询说明：") + memo;
    return text;
}

// ---- 按业务查询 --------------------------------------------------------------------------

const QList<BusinessChoice>& businessChoices() {
    static const QList<BusinessChoice> choices{
        {QStringLiteral("收入"), 1},     {QStringLiteral("支出"), 2},     {QStringLiteral("存款"), 3},
        {QStringLiteral("取款"), 4},     {QStringLiteral("借出"), 5},     {QStringLiteral("借入"), 6},
        {QStringLiteral("收款"), 7},     {QStringLiteral("付款"), 8},     {QStringLiteral("投资卖出"), 9},
        {QStringLiteral("投资买入"), 10}, {QStringLiteral("销售"), 11},    {QStringLiteral("采购"), 12},
        {QStringLiteral("系统"), 0},
    };
    return choices;
}

static QString businessChoiceCondition(int value) {
    // The loan choices list each business once, by its batch on the user's own account; the
    // choice's value is a code of the list above, never user text.
    switch (value) {
    case 5: return ledger::countedBatchSql(6); // 借出
    case 6: return ledger::countedBatchSql(5); // 借入
    case 7: return ledger::countedBatchSql(7); // 收款
    case 8: return ledger::countedBatchSql(8); // 付款
    default: return QStringLiteral("a.FinaItemType = %1").arg(value);
    }
}

GridStatement businessQueryStatement(int finaItemType, const QDate& from, const QDate& to) {
    const DayRange range = filterRange(from, to);
    const QString sql =
        QStringLiteral("SELECT a.BatchNo * 4294967296 + a.ID AS RowKey, a.ID, a.BatchNo, a.BatchName, a.BusiDate,\n"
                       "  b.FinaName, a.OccurBal, a.CurBal, a.CurType, a.MyMemo,\n  ") +
        unitsToAmountSql(convertedUnitsSql(QStringLiteral("a.OccurBal"))) +
        QStringLiteral(" AS OccurBalTran\n"
                       "FROM tFinaBatch a INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID\n"
                       "  LEFT JOIN ") +
        currencyRatesTable() +
        QStringLiteral(" r ON a.CurType = r.CurType\n"
                       "WHERE ") +
        businessChoiceCondition(finaItemType) + QStringLiteral(" AND a.BusiDate >= ? AND a.BusiDate < ?");
    return newestFirst(sql, {dayText(range.from), dayText(range.toExclusive)});
}

QList<GridColumn> businessQueryColumns() {
    using K = ColumnKind;
    return {column("BusiDate", "日期", K::Date, 86),
            column("BatchName", "项目", K::Text, 120),
            column("FinaName", "账户", K::Text, 100),
            convertedFooter(column("OccurBal", "金额", K::Money, 96, "", FooterKind::Sum), "OccurBalTran"),
            column("CurBal", "余额", K::Money, 96),
            column("MyMemo", "备注", K::Text, 160),
            column("OccurBalTran", "金额(元)", K::Money, 96, "", FooterKind::Sum, false)};
}

QString businessQuerySumText(Money total) {
    return QStringLiteral("合计金额: %1 元").arg(ledger::plainAmount(total));
}

QString businessQuerySubtitle(const QString& businessText, const QDate& from, const QDate& to) {
    return QStringLiteral("业务：") + businessText + periodText(from, to);
}

} // namespace tavenor::reports
