/*
 * Builds what the statistics page's shared grid runs and shows: SQL statements, column lists and
 * label texts. Most statements read the batch table tFinaBatch, joined where needed to its detail
 * lines tFinaDetail and to the item table dFinaItemInfo. They left-join the rates table on the
 * batch currency, sum converted units and turn the sums back into amounts with the
 * ConvertedAmounts helpers. ordered wraps each text and its binds with RowNo as the sort.
 * pieSlices folds chart amounts into slices, and the balance-row builders produce the dates that
 * balanceSeriesStatement turns into a VALUES list.
 */
#include "Statistics.h"

#include <QHash>

#include "ConvertedAmounts.h"
#include "QuickDates.h"
#include "ledger/LedgerText.h"

#include <QLocale>
#include <algorithm>

namespace tavenor::reports {

using store::ColumnKind;
using store::FooterKind;
using store::GridColumn;
using store::GridStatement;

namespace {

// Computed once and spliced into the statements as the table aliased r; every join to it is a LEFT
// JOIN, so a currency without a rate row keeps its batches.
const QString kRates = currencyRatesTable();

QString convertedUnits(const QString& column) { return convertedUnitsSql(column); }

// Detail lines are reached from the period's batches: "tFinaBatch a CROSS JOIN tFinaDetail b"
// keeps that order (a range on the batches' date index, then the details of each batch); left
// to itself the planner walks every detail of the books in item order to spare a sort.

QString fromUnits(const QString& units) { return unitsToAmountSql(units); }

// The period's range on a.BusiDate and its two bound days.
QString periodCondition() { return QStringLiteral("a.BusiDate >= ? AND a.BusiDate < ?"); }
// `to` is the last day and is included: filterRange binds the day after it, so a period from the
// 1st to the 31st binds the 1st and the 1st of the following month.
QVariantList periodBinds(const QDate& from, const QDate& to) {
    const DayRange r = filterRange(from, to);
    return {dayText(r.from), dayText(r.toExclusive)};
}

// Fields are read as Latin-1, and titles and formats as UTF-8; format defaults to empty and footer
// to none.
GridColumn column(const char* field, const char* title, ColumnKind kind, int width, const char* format = "",
                  FooterKind footer = FooterKind::None) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.width = width;
    c.format = QString::fromUtf8(format);
    c.footer = footer;
    return c;
}

// Every statement is read whole into the grid's snapshot, in the order of its RowNo.
GridStatement ordered(QString sql, QVariantList binds) {
    // Only RowNo is set for ordering, and the tie-break and key fields are cleared, so the
    // row_number each statement computes in SQL fixes the shown order.
    GridStatement s;
    s.sql = std::move(sql);
    s.binds = std::move(binds);
    s.sort = {QStringLiteral("RowNo"), false};
    s.tieBreak.clear();
    s.keyField.clear();
    return s;
}

// Odd business types are the income side and even ones the expense side, including the goods types
// 11 and 12.
QString typeList(StatKind kind) {
    return kind == StatKind::Income ? QStringLiteral("1,3,5,7,9,11") : QStringLiteral("2,4,6,8,10,12");
}

QString dayString(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

constexpr char kPeriodFormat[] = "#.##;#.##";

// The thirteen columns of the month and year statistics: field, title, condition on batch `a`.
struct PeriodColumn {
    const char* field;
    const char* title;
    const char* condition;
};
// Array order fixes the order of the SQL sums; periodStatColumns looks entries up by field, so the
// shown order can differ.
const PeriodColumn kPeriodColumns[] = {
    {"Bal0", "系统", "a.FinaItemType = 0"},
    {"Bal1", "科目|收入", "a.FinaItemType = 1"},
    {"Bal2", "科目|支出", "a.FinaItemType = 2"},
    {"Bal3", "转账|转入", "a.FinaItemType = 3 AND a.BatchName = '存款业务'"},
    {"Bal4", "转账|转出", "a.FinaItemType = 4 AND a.BatchName = '取款业务'"},
    // Loans and repayments once each, by their batch on the user's own account
    // (ledger::countedBatchSql): what was lent left it, what was borrowed reached it.
    {"Bal5", "借贷|借出", "a.FinaItemType = 6 AND a.BatchName = '借出业务'"},
    {"Bal6", "借贷|借入", "a.FinaItemType = 5 AND a.BatchName = '借入业务'"},
    {"Bal7", "借贷|收款", "a.FinaItemType = 7 AND a.BatchName = '收款业务'"},
    {"Bal8", "借贷|付款", "a.FinaItemType = 8 AND a.BatchName = '付款业务'"},
    {"Bal9", "投资|支出", "a.FinaItemType = 10"},
    {"Bal10", "投资|收入", "a.FinaItemType = 9"},
    {"Bal11", "商品|采购", "a.FinaItemType = 12"},
    {"Bal12", "商品|销售", "a.FinaItemType = 11"},
};

// One pass over the batches of [from, to) (and one account): a conditional sum per column,
// grouped by `groupExpr` named `groupName`. A row exists for each group with a batch that one of
// the columns counts.
GridStatement periodStatement(const QDate& from, const QDate& toExclusive, int finaId,
                              const QString& groupExpr, const QString& groupName) {
    QStringList sums, conditions;
    // Each column becomes a CASE sum over the converted units u, and its condition is also ORed
    // into the inner WHERE, so a batch that no column counts is dropped before grouping; a type-3
    // batch with any other name, for instance, adds to no row.
    for (const PeriodColumn& c : kPeriodColumns) {
        sums << fromUnits(QStringLiteral("sum(CASE WHEN %1 THEN u ELSE 0 END)").arg(QString::fromUtf8(c.condition))) +
                    QStringLiteral(" AS ") + QString::fromLatin1(c.field);
        conditions << QStringLiteral("(%1)").arg(QString::fromUtf8(c.condition));
    }
    // %1 appears twice: the group expression both orders the window and is selected under the name
    // %2, so RowNo follows the day or the month.
    QString sql = QStringLiteral("SELECT row_number() OVER (ORDER BY %1) AS RowNo, %1 AS %2,\n  ")
                      .arg(groupExpr, groupName) +
                  sums.join(QStringLiteral(",\n  ")) +
                  QStringLiteral("\nFROM (SELECT a.BusiDate, a.FinaItemType, a.BatchName, ") +
                  convertedUnits(QStringLiteral("a.OccurBal")) +
                  QStringLiteral(" AS u\n  FROM tFinaBatch a LEFT JOIN ") + kRates +
                  QStringLiteral(" r ON a.CurType = r.CurType\n  WHERE a.BusiDate >= ? AND a.BusiDate < ?");
    // Bound without filterRange, because callers already pass the first day after the period.
    QVariantList binds{dayString(from), dayString(toExclusive)};
    // 0 stands for every account, so the account condition and its bind are added only for other
    // numbers; the binds stay in text order: start, end, account.
    if (finaId != 0) {
        sql += QStringLiteral(" AND a.FinaID = ?");
        binds << finaId;
    }
    sql += QStringLiteral("\n    AND (") + conditions.join(QStringLiteral(" OR ")) +
           QStringLiteral(")) a\nGROUP BY ") + groupExpr;
    return ordered(sql, binds);
}

} // namespace

QString statKindText(StatKind kind) {
    return kind == StatKind::Income ? QStringLiteral("收入") : QStringLiteral("支出");
}

// ---- 收支科目统计 ------------------------------------------------------------------------

GridStatement itemStatStatement(StatKind kind, const QDate& from, const QDate& to) {
    // s: the period's detail lines by item, read once: their count, their converted sum, and
    // the part of the sum on batches of the kind's business type (the total the ratios divide
    // by; every line counts there, whatever its item).
    const QString sql =
        QStringLiteral("WITH s AS (\n"
                       "  SELECT FinaItemID, count(*) AS n, sum(u) AS units, sum(iif(BatchType = ?, u, 0)) AS kunits\n"
                       "  FROM (SELECT a.FinaItemType AS BatchType, b.FinaItemID, ") +
        convertedUnits(QStringLiteral("b.OccurBal")) +
        QStringLiteral(" AS u\n"
                       "    FROM tFinaBatch a CROSS JOIN tFinaDetail b ON a.BatchNo = b.BatchNo\n"
                       "      LEFT JOIN ") +
        kRates +
        QStringLiteral(" r ON a.CurType = r.CurType\n"
                       "    WHERE ") +
        periodCondition() +
        QStringLiteral(")\n"
                       "  GROUP BY FinaItemID),\n"
                       "t AS (SELECT iif(ifnull(sum(kunits), 0) < 1, 10000, sum(kunits)) AS divisor FROM s),\n"
                       "c AS (SELECT a.FinaItemID, a.FinaItemLevel, a.FinaItemName, a.RecNo, a.FinaItemType, a.IsDel,\n"
                       "        g.RecNo AS pRecNo, g.FinaItemID AS GroupID, g.FinaItemLevel AS GroupLevel,\n"
                       "        g.FinaItemName AS GroupName, g.FinaItemType AS GroupType\n"
                       "      FROM dFinaItemInfo a INNER JOIN dFinaItemInfo g ON a.FinaItemGroup = g.FinaItemID),\n"
                       "stat AS (\n"
                       "  SELECT c.pRecNo, c.RecNo, c.FinaItemID, c.FinaItemLevel, c.FinaItemName,\n"
                       "    ifnull(s.n, 0) AS OccurCount, s.units\n"
                       "  FROM c LEFT JOIN s ON s.FinaItemID = c.FinaItemID\n"
                       "  WHERE c.FinaItemType = ? AND c.IsDel = 0\n"
                       "  UNION ALL\n"
                       "  SELECT c.pRecNo, c.pRecNo, c.GroupID, c.GroupLevel, c.GroupName,\n"
                       "    sum(ifnull(s.n, 0)), sum(s.units)\n"
                       "  FROM c LEFT JOIN s ON s.FinaItemID = c.FinaItemID\n"
                       "  WHERE c.GroupType = ? AND c.IsDel = 0\n"
                       "  GROUP BY c.pRecNo, c.GroupID, c.GroupLevel, c.GroupName)\n"
                       "SELECT row_number() OVER (ORDER BY stat.pRecNo, stat.FinaItemLevel, stat.RecNo, stat.FinaItemID) AS RowNo,\n"
                       "  stat.pRecNo, stat.RecNo, stat.FinaItemID, stat.FinaItemLevel, stat.FinaItemName, stat.OccurCount,\n"
                       "  stat.units / 10000.0 AS OccurBal, stat.units * 100.0 / t.divisor AS Ratio\n"
                       "FROM stat, t");
    // Worked ratio: with item units 25000 and kind units 100000, Ratio is 25000 × 100 / 100000 =
    // 25; a kind total below 1 unit divides by 10000 units, one whole amount. The kind's number is
    // bound three times: for the batch type inside s, the item type and the group type.
    const int k = int(kind);
    // filterRange makes `to` inclusive; its two bounds come second and third, after the kind bound
    // used inside s.
    const DayRange r = filterRange(from, to);
    // Bound in the order of the "?" in the text.
    return ordered(sql, {k, dayText(r.from), dayText(r.toExclusive), k, k});
}

QList<GridColumn> itemStatColumns() {
    return {column("FinaItemName", "收支科目", ColumnKind::Text, 160),
            column("OccurCount", "交易次数", ColumnKind::Int, 70),
            column("OccurBal", "交易金额", ColumnKind::Money, 110),
            column("Ratio", "占比", ColumnKind::Number, 70, "#0%")};
}

// Level 1 rows are the groups that stat emits; any other level is indented as an item.
QString itemStatNameText(int level, const QString& name) {
    return level == 1 ? name : QStringLiteral("    ") + name;
}

// ---- 收支对比分析 ------------------------------------------------------------------------

GridStatement compareStatement(const QDate& from, const QDate& to) {
    // One converted sum is spliced three times: whole into OccurBal, and into AmtGet or AmtPay by
    // the type's parity list, so types 11 and 12 leave both of those NULL.
    const QString sum = QStringLiteral("sum(") + convertedUnits(QStringLiteral("b.OccurBal")) + QLatin1Char(')');
    const QString sql =
        QStringLiteral("SELECT row_number() OVER (ORDER BY a.FinaItemType, c.FinaItemID, c.FinaItemName) AS RowNo,\n"
                       "  a.FinaItemType, c.FinaItemID, c.FinaItemName, count(*) AS OccurCount,\n  ") +
        fromUnits(sum) + QStringLiteral(" AS OccurBal,\n  iif(a.FinaItemType IN (1,3,5,7,9), ") + fromUnits(sum) +
        QStringLiteral(", NULL) AS AmtGet,\n  iif(a.FinaItemType IN (2,4,6,8,10), ") + fromUnits(sum) +
        QStringLiteral(", NULL) AS AmtPay\n"
                       "FROM tFinaBatch a CROSS JOIN tFinaDetail b ON a.BatchNo = b.BatchNo\n"
                       "  INNER JOIN dFinaItemInfo c ON b.FinaItemID = c.FinaItemID\n"
                       "  LEFT JOIN ") +
        kRates + QStringLiteral(" r ON a.CurType = r.CurType\nWHERE ") + periodCondition() +
        QStringLiteral("\nGROUP BY a.FinaItemType, c.FinaItemID, c.FinaItemName");
    return ordered(sql, periodBinds(from, to));
}

QList<GridColumn> compareColumns() {
    return {column("FinaItemType", "分类", ColumnKind::Int, 60),
            column("FinaItemName", "科目", ColumnKind::Text, 140),
            column("OccurCount", "笔数", ColumnKind::Int, 60),
            column("AmtGet", "收入金额", ColumnKind::Money, 110, "", FooterKind::Sum),
            column("AmtPay", "支出金额", ColumnKind::Money, 110, "", FooterKind::Sum)};
}

// The balance is income minus expense as Money, and all three figures are formatted by
// plainAmount.
QString compareSumText(const QDate& from, const QDate& to, Money income, Money expense) {
    return QStringLiteral("从%1至%2 收入:%3元 支出:%4元 结余:%5元")
        .arg(dayString(from), dayString(to), ledger::plainAmount(income), ledger::plainAmount(expense),
             ledger::plainAmount(income - expense));
}

// ---- 收入分配分析 / 支出分配分析 ----------------------------------------------------------

GridStatement distributionStatement(StatKind kind, DistributionMode mode, const QDate& from, const QDate& to) {
    // The FROM and WHERE text shared by both modes. It ends with a newline so chart mode can
    // append GROUP BY. The type list is spliced into the text, which leaves only the two period
    // binds.
    const QString from_ = QStringLiteral("FROM tFinaBatch a CROSS JOIN tFinaDetail b ON a.BatchNo = b.BatchNo\n"
                                         "  INNER JOIN dFinaItemInfo c ON b.FinaItemID = c.FinaItemID\n"
                                         "  LEFT JOIN ") +
                          kRates + QStringLiteral(" r ON a.CurType = r.CurType\nWHERE ") + periodCondition() +
                          QStringLiteral(" AND a.FinaItemType IN (") + typeList(kind) + QStringLiteral(")\n");
    const QString units = convertedUnits(QStringLiteral("b.OccurBal"));
    // Table mode gives one row per detail line, ordered by day, item name and detail ID, so lines
    // with equal days and names still keep a fixed order.
    if (mode == DistributionMode::Table)
        return ordered(QStringLiteral("SELECT row_number() OVER (ORDER BY a.BusiDate, c.FinaItemName, b.ID) AS RowNo,\n"
                                      "  b.ID AS DetailID, a.BatchName, a.BusiDate, c.FinaItemGroup, c.FinaItemName,\n  ") +
                           fromUnits(units) + QStringLiteral(" AS OccurBal, b.MyMemo\n") + from_,
                       periodBinds(from, to));
    // The biggest amounts first: the order the pie takes its slices in.
    const QString sum = QStringLiteral("sum(") + units + QLatin1Char(')');
    // Chart mode: the empty BatchName and MyMemo and the constant BusiDate fill the fields that
    // table mode selects, so distributionColumns serves both modes.
    return ordered(QStringLiteral("SELECT row_number() OVER (ORDER BY ") + sum +
                       QStringLiteral(" DESC, c.FinaItemGroup, c.FinaItemName) AS RowNo,\n"
                                      "  '' AS BatchName, '2001-01-01' AS BusiDate, c.FinaItemGroup, c.FinaItemName,\n  ") +
                       fromUnits(sum) + QStringLiteral(" AS OccurBal, '' AS MyMemo\n") + from_ +
                       QStringLiteral("GROUP BY c.FinaItemGroup, c.FinaItemName"),
                   periodBinds(from, to));
}

// Only the title of the amount column depends on the kind.
QList<GridColumn> distributionColumns(StatKind kind) {
    return {column("BusiDate", "日期", ColumnKind::Date, 86),
            column("BatchName", "项目", ColumnKind::Text, 120),
            column("FinaItemName", "科目", ColumnKind::Text, 100),
            column("MyMemo", "说明", ColumnKind::Text, 160),
            column("OccurBal", kind == StatKind::Income ? "收入金额" : "支出金额", ColumnKind::Money, 110, "",
                   FooterKind::Sum)};
}

QString distributionSumText(StatKind kind, const QDate& from, const QDate& to, Money total) {
    return QStringLiteral("从%1至%2 %3:%4元 ")
        .arg(dayString(from), dayString(to),
             kind == StatKind::Income ? QStringLiteral("总收入") : QStringLiteral("总支出"),
             ledger::plainAmount(total));
}

QString distributionTitle(StatKind kind) {
    return kind == StatKind::Income ? QStringLiteral("收入分配分析") : QStringLiteral("支出分配分析");
}

QList<PieSlice> pieSlices(const QList<PieSlice>& amounts, double minShare, int maxSlices) {
    // Non-positive amounts are dropped before the whole is summed, so shares are measured against
    // the positive total: amounts 60, 30, 10 and −5 give a whole of 100.
    QList<PieSlice> positive;
    double whole = 0;
    for (const PieSlice& s : amounts)
        if (s.value > 0) {
            positive << s;
            whole += s.value;
        }
    // The stable sort keeps the input order among equal amounts.
    std::stable_sort(positive.begin(), positive.end(),
                     [](const PieSlice& a, const PieSlice& b) { return a.value > b.value; });
    QList<PieSlice> kept, small;
    // An item itself named "其他" joins the gathered slice rather than stand beside it.
    for (const PieSlice& s : positive)
        (s.value < whole * minShare || s.label == kOtherSlice ? small : kept) << s;
    // Beyond the most slices a pie can label, the smallest join the others too.
    if (kept.size() + (small.isEmpty() ? 0 : 1) > maxSlices) {
        // With maxSlices 10, twelve kept slices and no small ones give 12 > 10, so the three
        // smallest move into small; nine named slices and one gathered slice remain. prepend keeps
        // small ordered biggest first, and the floor of 1 keeps at least one named slice.
        while (kept.size() > std::max(maxSlices - 1, 1))
            small.prepend(kept.takeLast());
    }
    // A lone small slice keeps its own label rather than forming a gathered slice of one.
    if (small.size() == 1)
        kept << small.first();
    else if (!small.isEmpty()) {
        // The gathered slice comes last, after every named slice.
        PieSlice other{kOtherSlice, 0};
        for (const PieSlice& s : small)
            other.value += s.value;
        kept << other;
    }
    return kept;
}

// ---- 月份收支统计 / 年度收支统计 ----------------------------------------------------------

GridStatement monthStatStatement(int year, int month, int finaId) {
    // The group expression cuts the stored text to its day, so each day with a counted batch gives
    // one row.
    const QDate first(year, month, 1);
    return periodStatement(first, first.addMonths(1), finaId, QStringLiteral("substr(a.BusiDate, 1, 10)"),
                           QStringLiteral("BusiDate"));
}

GridStatement yearStatStatement(int year, int finaId) {
    const QDate first(year, 1, 1);
    // Characters 6 and 7 of the stored text are the month; casting them to an integer orders the
    // rows 1..12 as numbers.
    return periodStatement(first, first.addYears(1), finaId,
                           QStringLiteral("CAST(substr(a.BusiDate, 6, 2) AS INTEGER)"), QStringLiteral("BusiMonth"));
}

QList<GridColumn> periodStatColumns(bool month) {
    QList<GridColumn> columns{month ? column("BusiDate", "日期", ColumnKind::Date, 86)
                                    : column("BusiMonth", "月份", ColumnKind::Int, 50)};
    // The first column carries the footer label, and the Money columns after it carry the sums.
    columns.first().footerLabel = QStringLiteral("合计");
    // Every listed field is in kPeriodColumns, so find_if always finds an entry; this list's
    // order, not the array's, is the shown order.
    for (const char* field : {"Bal0", "Bal1", "Bal2", "Bal3", "Bal4", "Bal5", "Bal6", "Bal7", "Bal8", "Bal10", "Bal9",
                              "Bal11", "Bal12"}) {
        const PeriodColumn& c = *std::find_if(std::begin(kPeriodColumns), std::end(kPeriodColumns),
                                              [&](const PeriodColumn& p) { return qstrcmp(p.field, field) == 0; });
        // The goods columns keep the plain form of their field.
        const bool goods = qstrcmp(field, "Bal11") == 0 || qstrcmp(field, "Bal12") == 0;
        columns << column(c.field, c.title, ColumnKind::Money, 80, goods ? "" : kPeriodFormat, FooterKind::Sum);
    }
    return columns;
}

QStringList statYearItems() {
    QStringList items;
    for (int y = 2005; y <= 2030; ++y)
        items << QStringLiteral("%1年").arg(y);
    return items;
}

QStringList statMonthItems() {
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << QStringLiteral("%1月").arg(m, 2);
    return items;
}

// Trimming drops the padding: " 1" gives 1 and "12" gives 12; an item without digits there gives
// 0.
int monthOfItem(const QString& item) { return item.left(2).trimmed().toInt(); }

// ---- 当月余额变化 / 当年余额变化 ----------------------------------------------------------

QList<BalanceRow> monthBalanceRows(const QDateTime& now) {
    const QDate today = now.date();
    // addMonths clamps to the shorter month: on the 31st after a 30-day month, the series starts
    // on the 30th.
    const QDate b = today.addMonths(-1);
    QList<BalanceRow> rows;
    for (QDate d = b; d <= today; d = d.addDays(1))
        rows << BalanceRow{d, d.addDays(1), QString::number(d.day())};
    return rows;
}

QList<BalanceRow> yearBalanceRows(const QDateTime& now) {
    const QDate today = now.date();
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    const QDateTime s(monthEnd.addYears(-1), QTime(23, 59, 59));
    // Whole months: how many times a month can be added to s without passing now.
    int n = 0;
    // Worked case: before the current month's last day at 23:59:59, s plus 11 months has passed
    // and s plus 12 months has not, so n is 11 and the loop makes 13 rows.
    while (s.addMonths(n + 1) <= now)
        ++n;
    QList<BalanceRow> rows;
    QHash<int, int> monthCount;
    // With n at 11, the rows run from the month after the current one a year ago to the month
    // after the current one, so that month number occurs twice.
    for (int i = 1; i <= n + 2; ++i) {
        // The day of s, clamped where the month is shorter (30 June gives 30 July, 28 February).
        const QDate d = s.date().addMonths(i);
        // The cut-off is the first day of the following month, so a row covers its whole month
        // whatever its day.
        rows << BalanceRow{d, QDate(d.year(), d.month(), 1).addMonths(1), QString()};
        ++monthCount[d.month()];
    }
    // A month that comes in both years carries its year, so the two points read apart.
    for (BalanceRow& r : rows)
        r.showX = monthCount.value(r.date.month()) > 1
                      ? QStringLiteral("%1年%2月").arg(r.date.year()).arg(r.date.month())
                      : QStringLiteral("%1月").arg(r.date.month());
    return rows;
}

GridStatement balanceSeriesStatement(const QList<BalanceRow>& rows, int finaId) {
    QStringList values;
    QVariantList binds;
    for (int i = 0; i < rows.size(); ++i) {
        values << QStringLiteral("(?, ?, ?, ?)");
        binds << i + 1 << dayString(rows[i].date) << dayString(rows[i].cutOff) << rows[i].showX;
    }
    // With no rows, one all-NULL row keeps the VALUES list valid; the WHERE on s.ID drops it, so
    // the result is empty.
    if (values.isEmpty())
        values << QStringLiteral("(NULL, NULL, NULL, NULL)");
    binds << finaId;
    // The account's number is the last bound value; "?" values bind in the order of the text.
    QString text = QStringLiteral("WITH s(ID, BusiDate, CutOff, ShowX) AS (VALUES ") +
                   values.join(QStringLiteral(", ")) +
                   QStringLiteral(")\n"
                                  "SELECT s.ID AS RowNo, s.ID, s.BusiDate,\n"
                                  "  ifnull((SELECT b.CurBal FROM tFinaBatch b WHERE b.FinaID = ? AND b.BusiDate < s.CutOff\n"
                                  "          ORDER BY b.BusiDate DESC, b.ID DESC LIMIT 1), 0) AS CurBal, s.ShowX\n"
                                  "FROM s WHERE s.ID IS NOT NULL");
    // The subquery takes CurBal from the account's latest batch before the cut-off, and the higher
    // ID wins when BusiDate values are equal. A stored text on the cut-off day sorts after the
    // bare day text, so that day's batches are left out.
    return ordered(text, binds);
}

QList<GridColumn> balanceColumns(bool month) {
    return {month ? column("BusiDate", "日期", ColumnKind::Date, 120) : column("BusiDate", "月份", ColumnKind::Date, 80),
            column("CurBal", "余额", ColumnKind::Money, 120, "###,0.00##")};
}

QString balanceDayText(const QDate& day) {
    // The weekday name comes from the Chinese locale in its long form, whatever the system locale
    // is.
    return day.toString(QStringLiteral("MM-dd")) + QLatin1Char('(') +
           QLocale(QLocale::Chinese, QLocale::China).dayName(day.dayOfWeek(), QLocale::LongFormat) +
           QLatin1Char(')');
}

} // namespace tavenor::reports
