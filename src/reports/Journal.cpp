/*
 * Builds the journal grid in two styles and everything the grid needs around it: the statement,
 * the columns, the totals text, the cell colours and the key of a row's business. Both statements
 * take their period from dateCondition. That condition is either the filter's day range, business
 * group and account, or a quick-view tag's range counted from `today`. The account style lists
 * tFinaBatch rows one by one. The business style UNIONs three branches: goods batches joined to
 * their batches of types 11 and 12, special businesses joined to their batches of types 3–8, and
 * plain batches of types 0, 1, 2, 9 and 10. The totals rule groups sums that journalTotalsText
 * then folds into one piece per shown type and currency.
 */
#include "Journal.h"

#include "ledger/BusinessTypes.h"
#include "ledger/LedgerText.h"
#include "store/Money.h"

namespace tavenor::reports {

using store::ColumnKind;
using store::GridColumn;

// Five captions in a function-local static, built on the first call and returned by reference, so
// a caller may keep the reference.
const QStringList& quickViewItems() {
    static const QStringList items{QStringLiteral("今天记录的账目"), QStringLiteral("负债未归还的账目"),
                                   QStringLiteral("最近3天的账目"), QStringLiteral("本周的账目"),
                                   QStringLiteral("本月发生的账目")};
    return items;
}

// The menu's five labels, held the same way as quickViewItems.
const QStringList& quickViewMenu() {
    static const QStringList items{QStringLiteral("今天记录"), QStringLiteral("今天账目"),
                                   QStringLiteral("最近三天"), QStringLiteral("本周"),
                                   QStringLiteral("本月")};
    return items;
}

// Each group's caption with the FinaItemType codes it covers. dateCondition picks an entry by
// JournalFilter::group and falls back to the first, "所有收支", for an index outside the list.
const QList<BusinessGroup>& businessGroups() {
    static const QList<BusinessGroup> groups{
        {QStringLiteral("所有收支"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {QStringLiteral("收入"), {1, 3, 5, 7, 9, 11}},
        {QStringLiteral("支出"), {2, 4, 6, 8, 10, 12}},
        {QStringLiteral("系统"), {0}},
        {QStringLiteral("转账"), {3, 4}},
        {QStringLiteral("借贷"), {5, 6, 7, 8}},
        {QStringLiteral("投资"), {9, 10}},
        {QStringLiteral("商品"), {11, 12}},
    };
    return groups;
}

// Linear search by caption: the first match wins, and an unknown caption gives -1.
int businessGroupIndex(const QString& caption) {
    for (int i = 0; i < businessGroups().size(); ++i)
        if (businessGroups()[i].caption == caption)
            return i;
    return -1;
}

namespace {

// A condition with its bound values, in the order of its "?".
struct Condition {
    QString text;
    // Values for the "?" of `text`, in order; a caller that splices several texts into one
    // statement must concatenate their binds in the same order.
    QVariantList binds;
};

// Comma-joined codes for an IN list; for example {3, 4} gives "3,4".
QString typeList(const QList<int>& types) {
    QStringList numbers;
    for (int t : types)
        numbers << QString::number(t); // a fixed list of codes, never user text
    return numbers.join(QLatin1Char(','));
}

// The period condition of a tag on a table aliased `alias` (empty: unqualified column names).
Condition dateCondition(const JournalFilter& f, const QDate& today, const QString& alias) {
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // With alias "a" and group 4 (转账) this gives "a.BusiDate >= ? AND a.BusiDate < ? AND
    // a.FinaItemType IN (3,4)". The range runs from `from` up to, but not including, filterRange's
    // toExclusive.
    if (f.tag == kFilterTag) {
        const DayRange r = filterRange(f.from, f.to);
        Condition c{prefix + QStringLiteral("BusiDate >= ? AND ") + prefix +
                        QStringLiteral("BusiDate < ? AND ") + prefix + QStringLiteral("FinaItemType IN (") +
                        typeList(businessGroups().value(f.group, businessGroups().first()).types) +
                        QLatin1Char(')'),
                    {dayText(r.from), dayText(r.toExclusive)}};
        // A finaId of 0 means every account; any other value adds one more bind after the two
        // days.
        if (f.finaId != 0) {
            c.text += QStringLiteral(" AND ") + prefix + QStringLiteral("FinaID = ?");
            c.binds << f.finaId;
        }
        return c;
    }
    // A quick view reads the tag's own column over a range counted from `today`. When
    // quickViewRange gives no valid end, the range stays open and only the lower bound is bound.
    const QString column = prefix + quickViewColumn(f.tag);
    const DayRange r = quickViewRange(f.tag, today);
    Condition c{column + QStringLiteral(" >= ?"), {dayText(r.from)}};
    if (r.toExclusive.isValid()) {
        c.text += QStringLiteral(" AND ") + column + QStringLiteral(" < ?");
        c.binds << dayText(r.toExclusive);
    }
    return c;
}

// The join to detail lines keeps only RecNo = 1, so a batch with several lines still yields one
// row, with its item name and note taken from that line. OccurBal is split by sign: -80 gives
// AmtAllPay 80 and a NULL AmtAllGet, while 0 lands in AmtAllGet. Rows are ordered newest first by
// BusiDate, with ties broken by ID, which is also the key.
store::GridStatement accountStatement(const JournalFilter& f, const QDate& today) {
    const Condition date = dateCondition(f, today, QStringLiteral("a"));
    store::GridStatement s;
    s.sql = QStringLiteral(
                "SELECT a.*, b.FinaName, b.FinaTypeID, 0 AS DetailInfo, d.FinaItemName, "
                "c.MyMemo AS BatchNote, ") + ledger::shownBusinessTypeSql(QStringLiteral("a")) +
            QStringLiteral(" AS ShowType,\n"
                "  iif(a.OccurBal >= 0, a.OccurBal, NULL) AS AmtAllGet,\n"
                "  iif(a.OccurBal < 0, -a.OccurBal, NULL) AS AmtAllPay\n"
                "FROM tFinaBatch a INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID\n"
                "  LEFT JOIN (SELECT * FROM tFinaDetail WHERE RecNo = 1) c ON a.BatchNo = c.BatchNo\n"
                "  LEFT JOIN dFinaItemInfo d ON c.FinaItemID = d.FinaItemID\n"
                "WHERE ") +
            date.text + QStringLiteral(" AND a.Status = 0") +
            (f.onlyMyAccounts ? QStringLiteral(" AND b.FinaTypeID IN (1,2)") : QString());
    s.binds = date.binds;
    s.sort = {QStringLiteral("BusiDate"), true};
    s.tieBreak = QStringLiteral("ID");
    s.keyField = QStringLiteral("ID");
    return s;
}

store::GridStatement businessStatement(const JournalFilter& f, const QDate& today) {
    // Each branch reads the batches of the period from its own subquery of tFinaBatch.
    const Condition inner = dateCondition(f, today, QString());
    const Condition plain = dateCondition(f, today, QStringLiteral("a"));
    store::GridStatement s;
    s.sql = QStringLiteral(
                "SELECT * FROM (\n"
                "SELECT a.ID, a.GoodsBatchID, a.BusiDate, a.FinaItemType, a.BatchName, a.GoodsBal,\n"
                "  a.OccurBal, a.FinaID, a.GoodsBal - a.OccurBal AS WaitBal, a.CorpFinaID, a.MyMemo,\n"
                "  b.FinaName, c.FinaName AS CorpFinaName,\n"
                "  iif(a.FinaItemType = 12, a2.minCurBal, a2.maxCurBal) AS CurBal, b.CurType,\n"
                "  0 AS DetailInfo, b.FinaTypeID, a.FinaItemType AS ShowType\n"
                "FROM tGoodsBatch a\n"
                "  INNER JOIN (SELECT GoodsBatchID, FinaID, min(CurBal) AS minCurBal, max(CurBal) AS maxCurBal\n"
                "    FROM tFinaBatch WHERE ") +
            inner.text +
            QStringLiteral(" AND FinaItemType IN (11,12) GROUP BY GoodsBatchID, FinaID) a2\n"
                           "    ON a.GoodsBatchID = a2.GoodsBatchID AND a.FinaID = a2.FinaID\n"
                           "  LEFT JOIN dFinaInfo b ON a.FinaID = b.FinaID\n"
                           "  LEFT JOIN dFinaInfo c ON a.CorpFinaID = c.FinaID\n"
                           "UNION\n"
                           // A special business has no ID column of its own: its row number
                           // stands in (it only breaks ties of the order).
                           "SELECT a.rowid, a.SpeciID, a.BusiDate, a2.FinaItemType, a2.BatchName, a.OccurBal,\n"
                           "  a.OccurBal, a.FinaID, 0, a.FinaID2, a.MyMemo, b.FinaName, c.FinaName,\n"
                           "  a2.CurBal, b.CurType, 0, b.FinaTypeID, ") +
            ledger::shownBusinessTypeSql(QStringLiteral("a2")) +
            QStringLiteral("\n"
                           "FROM tSpeciBusi a\n"
                           "  INNER JOIN (SELECT DISTINCT SpeciID, FinaID, FinaItemType, BatchName, CurBal\n"
                           "    FROM tFinaBatch WHERE ") +
            inner.text +
            QStringLiteral(" AND FinaItemType IN (3,4,5,6,7,8)) a2\n"
                           "    ON a.SpeciID = a2.SpeciID AND a.FinaID = a2.FinaID\n"
                           "  LEFT JOIN dFinaInfo b ON a.FinaID = b.FinaID\n"
                           "  LEFT JOIN dFinaInfo c ON a.FinaID2 = c.FinaID\n"
                           "UNION\n"
                           "SELECT a.ID, a.BatchNo, a.BusiDate, a.FinaItemType, a.BatchName, a.OccurBal,\n"
                           "  a.OccurBal, a.FinaID, 0, 0, a.MyMemo, b.FinaName, '', a.CurBal, b.CurType, 0,\n"
                           "  b.FinaTypeID, a.FinaItemType\n"
                           "FROM tFinaBatch a LEFT JOIN dFinaInfo b ON a.FinaID = b.FinaID\n"
                           "WHERE ") +
            plain.text + QStringLiteral(" AND a.FinaItemType IN (0,1,2,9,10)\n) a WHERE 1=1");
    // Binds follow the "?" in order: goods subquery, special subquery, then the plain branch. The
    // counterpart bind below comes last because its "?" is appended to the outer query.
    s.binds = inner.binds + inner.binds + plain.binds;
    // The outer query sees the first branch's column names. The plain branch fills CorpFinaID with
    // 0, so choosing a counterpart leaves out every plain batch.
    if (f.tag == kFilterTag && f.corpFinaId != 0) {
        s.sql += QStringLiteral(" AND a.CorpFinaID = ?");
        s.binds << f.corpFinaId;
    }
    // FinaTypeID is checked on the outer query, so the limit applies to all three branches.
    if (f.onlyMyAccounts)
        s.sql += QStringLiteral(" AND a.FinaTypeID IN (1,2)");
    s.sort = {QStringLiteral("BusiDate"), true};
    s.tieBreak = QStringLiteral("ID");
    s.keyField.clear(); // the ID of a row is unique only within its branch
    return s;
}

// Columns are unsortable and visible unless told otherwise; `format` is read as UTF-8 because some
// formats carry Chinese text.
GridColumn column(const char* field, const char* title, ColumnKind kind, int width,
                  bool sortable = false, bool visible = true, const char* format = "") {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.width = width;
    c.sortable = sortable;
    c.visible = visible;
    c.format = QString::fromUtf8(format);
    return c;
}

// One format shared by the money columns of both styles.
constexpr char kAmountFormat[] = "#,##0.00##";

} // namespace

// Any style other than Account gets the UNION statement.
store::GridStatement journalStatement(JournalStyle style, const JournalFilter& filter,
                                      const QDate& today) {
    return style == JournalStyle::Account ? accountStatement(filter, today)
                                          : businessStatement(filter, today);
}

// Field names must match the result columns of the same style's statement. In the account style
// OccurBal, MyMemo and BatchNote are loaded but hidden; the business style hides only MyMemo.
QList<GridColumn> journalColumns(JournalStyle style) {
    using K = ColumnKind;
    if (style == JournalStyle::Account)
        return {column("DetailInfo", "详情", K::Picture, 36),
                column("BusiDate", "发生日期", K::Date, 86, true),
                column("BatchName", "收支项目", K::Text, 130, true),
                column("FinaItemName", "科目", K::Text, 90),
                column("FinaItemType", "业务", K::Int, 44, true),
                column("FinaTypeID", "类型", K::Int, 50),
                column("OccurBal", "收支", K::Money, 80, false, false, kAmountFormat),
                column("FinaName", "账户", K::Text, 90),
                column("AmtAllGet", "收入", K::Money, 86, false, true, kAmountFormat),
                column("AmtAllPay", "支出", K::Money, 86, false, true, kAmountFormat),
                column("CurBal", "余额", K::Money, 96, false, true, kAmountFormat),
                column("MyMemo", "备注", K::Text, 120, false, false),
                column("BatchNote", "说明", K::Text, 120, false, false)};
    return {column("DetailInfo", "详情", K::Picture, 36),
            column("BusiDate", "日期", K::Date, 86, true),
            column("FinaItemType", "类型", K::Int, 44, true),
            column("BatchName", "项目", K::Text, 130, true),
            column("GoodsBal", "金额", K::Money, 96, true, true, "应收 #.##;应付 #.##"),
            column("OccurBal", "实收付", K::Money, 96, true, true, "已收 #.##;已付 #.##"),
            column("WaitBal", "待收付", K::Money, 96, true, true, "未收 #.##;未付 #.##;0"),
            column("FinaName", "账户", K::Text, 90, true),
            column("CurBal", "余额", K::Money, 96, true, true, kAmountFormat),
            column("CorpFinaName", "对方", K::Text, 90),
            column("MyMemo", "备注", K::Text, 120, false, false)};
}

// journalTotalsText reads the keys by position, ShowType first and CurType second, and takes the
// first sum as OccurBal units.
store::GridTotalsRule journalTotalsRule() {
    // By the type the rows read as, and within it by stored code: the two batches of one loan
    // are its two sides, which the text counts once.
    return {{QStringLiteral("ShowType"), QStringLiteral("CurType"), QStringLiteral("FinaItemType")},
            {QStringLiteral("OccurBal")}};
}

// Gives an empty text when there are no groups.
QString journalTotalsText(const QList<store::GridTotalsGroup>& groups,
                          const ledger::CurrencyCache& currencies) {
    if (groups.isEmpty())
        return {};
    // One piece per shown type and currency: the larger side of the type's sums (a loan listed
    // on both its accounts moves the same money out of one and into the other).
    struct Piece {
        int type, curType;
        Money amount;
    };
    QList<Piece> pieces;
    // Groups are merged only when they are adjacent and share type and currency, so this relies on
    // the groups arriving in the rule's key order. For example, groups (type 5, currency 1, -500)
    // and (type 5, currency 1, +500) become one piece of 500.
    for (const store::GridTotalsGroup& g : groups) {
        const int type = g.keys.value(0).toInt(), curType = g.keys.value(1).toInt();
        Money sum = Money::fromUnits(g.units.value(0));
        // Expense sums are negative, so each side is compared by size.
        if (sum < Money())
            sum = -sum;
        if (!pieces.isEmpty() && pieces.last().type == type && pieces.last().curType == curType)
            pieces.last().amount = std::max(pieces.last().amount, sum);
        else
            pieces.append({type, curType, sum});
    }
    // For example "【合计】 借出:500元 ", with a trailing space after every piece.
    QString text = QStringLiteral("【合计】 ");
    for (const Piece& p : pieces)
        text += QStringLiteral("%1:%2%3 ").arg(ledger::businessTypeText(p.type, 0), ledger::plainAmount(p.amount),
                                             currencies.name(p.curType));
    return text;
}

// A NULL type gives an empty text. Only the account style's goods types 11 and 12 pass SpeciID as
// the mode; every other case uses mode 0.
QString journalTypeText(JournalStyle style, const QVariant& finaItemType, const QVariant& speciId) {
    if (finaItemType.isNull())
        return {};
    const int type = finaItemType.toInt();
    const int mode = style == JournalStyle::Account && (type == 11 || type == 12) ? speciId.toInt() : 0;
    return ledger::businessTypeText(type, mode);
}

// A missing or empty FinaTypeID counts as 1, an account of the user's own. The 收入 and 支出 columns
// colour only the user's own accounts (types 1 and 2). The business amounts colour by sign, with 0
// shown green. The type column is blue for odd codes and red for even ones among 1–12, and green
// otherwise, for example ShowType 7 on account type 1 is blue.
CellColour journalCellColour(JournalStyle style, const QString& field,
                             const std::function<QVariant(const QString&)>& value) {
    const QVariant accountValue = value(QStringLiteral("FinaTypeID"));
    const int accountType = accountValue.isNull() || accountValue.toString().isEmpty() ? 1 : accountValue.toInt();
    const bool ownAccount = accountType == 1 || accountType == 2;
    if (field == QLatin1String("AmtAllGet"))
        return ownAccount ? CellColour::Blue : CellColour::None;
    if (field == QLatin1String("AmtAllPay"))
        return ownAccount ? CellColour::Red : CellColour::None;
    if (style == JournalStyle::Business &&
        (field == QLatin1String("GoodsBal") || field == QLatin1String("OccurBal") ||
         field == QLatin1String("WaitBal"))) {
        const double v = value(field).toDouble();
        return v > 0 ? CellColour::Blue : v < 0 ? CellColour::Red : CellColour::Green;
    }
    if (field == QLatin1String("FinaItemType")) {
        const QVariant typeValue = value(QStringLiteral("ShowType"));
        const int type = typeValue.isNull() || typeValue.toString().isEmpty() ? 1 : typeValue.toInt();
        if (type >= 1 && type <= 12)
            return ownAccount ? (type % 2 == 1 ? CellColour::Blue : CellColour::Red) : CellColour::None;
        return CellColour::Green;
    }
    return CellColour::None;
}

// In the business style the UNION names its second column GoodsBatchID; the special branch fills
// it with SpeciID and the plain branch with BatchNo. The account style picks SpeciID for types
// 3–8, GoodsBatchID for 11 and 12, and BatchNo for every other type.
int journalRowKey(JournalStyle style, const JournalRowValue& value) {
    if (style == JournalStyle::Business)
        return value(QStringLiteral("GoodsBatchID")).toInt();
    const int type = value(QStringLiteral("FinaItemType")).toInt();
    if (type >= 3 && type <= 8)
        return value(QStringLiteral("SpeciID")).toInt();
    if (type == 11 || type == 12)
        return value(QStringLiteral("GoodsBatchID")).toInt();
    return value(QStringLiteral("BatchNo")).toInt();
}

// Nonzero only for types 3–8, where journalRowKey already returns the special business's SpeciID
// in either style.
int journalRowSpeciId(JournalStyle style, const JournalRowValue& value) {
    const int type = value(QStringLiteral("FinaItemType")).toInt();
    return type >= 3 && type <= 8 ? journalRowKey(style, value) : 0;
}

} // namespace tavenor::reports
