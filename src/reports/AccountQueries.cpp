/*
 * Builds the SQL statements and grid columns for the account-change query, the one-day history and
 * a batch's detail lines. Both batch queries share amountColumns(), which writes the amount
 * expressions and appends the batch-name binds they need. Each caller then appends its own WHERE
 * binds, so binds follow the order of the ? placeholders in the text. The hidden converted columns
 * carry sum footers that changeTotals() reads by field name and changeTotalsText() formats.
 * newestFirst() gives both batch queries the same sort, tie-break and key.
 */
#include "AccountQueries.h"

#include "ConvertedAmounts.h"
#include "QuickDates.h"
#include "ledger/Accounts.h"
#include "ledger/BusinessTypes.h"

namespace tavenor::reports {

using store::ColumnKind;
using store::FooterKind;
using store::GridColumn;
using store::GridStatement;

namespace {

// Both sections use the same pattern, so negatives show without a minus sign. Between two and four
// decimals appear, for example 1234.5 shows as 1,234.50.
constexpr char kAmountFormat[] = "###,0.00##;###,0.00##";
constexpr char kBalanceFormat[] = "###,0.00##";

// The converted columns: field, business type, batch name the type needs (none: any).
struct ConvertedColumn {
    const char* field;
    int type;
    const char* batchName;
};
// The order here fixes both the order of the select columns and the order of the batch-name binds;
// amountColumns() and convertedColumns() walk the list the same way.
const ConvertedColumn kConverted[] = {
    {"AmtMoneyGet", 1, nullptr},       {"AmtMoneyPay", 2, nullptr},
    {"AmtBankSave", 3, "存款业务"}, {"AmtBankTake", 4, "取款业务"},
    {"AmtPreOut", 6, "借出业务"},   {"AmtPreIn", 5, "借入业务"}, // the own-account batch
};

// The amount columns of batch `a` joined with the rates `r`, for a select list. The batch
// names are fixed texts of the program, bound like any value.
QString amountColumns(QVariantList& binds) {
    // Built once and reused in the two Tran columns and in every converted column.
    const QString converted = unitsToAmountSql(convertedUnitsSql(QStringLiteral("a.OccurBal")));
    // AmtGet and AmtPay in each batch's own currency; their footers add the amounts in 元.
    QString sql = QStringLiteral(
        "  iif(a.OccurBal >= 0, a.OccurBal, NULL) AS AmtGet,\n"
        "  iif(a.OccurBal < 0, a.OccurBal, NULL) AS AmtPay,\n"
        "  iif(a.OccurBal >= 0, %1, NULL) AS AmtGetTran,\n"
        "  iif(a.OccurBal < 0, %1, NULL) AS AmtPayTran").arg(converted);
    for (const ConvertedColumn& c : kConverted) {
        QString condition = QStringLiteral("a.FinaItemType = %1").arg(c.type);
        if (c.batchName) {
            // Each name adds one placeholder and one bind in the same step, keeping them paired;
            // four of the six entries bind a name.
            condition += QStringLiteral(" AND a.BatchName = ?");
            binds << QString::fromUtf8(c.batchName);
        }
        // For example, type 1 with no name gives iif(a.FinaItemType = 1, <converted>, NULL) AS
        // AmtMoneyGet.
        sql += QStringLiteral(",\n  iif(%1, %2, NULL) AS %3").arg(condition, converted, QString::fromLatin1(c.field));
    }
    return sql;
}

GridColumn column(const char* field, const char* title, ColumnKind kind, int width, const char* format = "",
                  bool sortable = false, FooterKind footer = FooterKind::None) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    // Titles and formats are read as UTF-8 because they hold Chinese text; field names are Latin-1
    // column names.
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.width = width;
    c.format = QString::fromUtf8(format);
    c.sortable = sortable;
    c.footer = footer;
    return c;
}

// An amount in the batch's currency; its footer is the sum in 元 (its "...Tran" column).
GridColumn amount(const char* field, const char* title) {
    GridColumn c = column(field, title, ColumnKind::Money, 90, kAmountFormat, false, FooterKind::Sum);
    // AmtGet sums its AmtGetTran select column, so the footer adds amounts in 元 while the cells
    // stay in each batch's currency. The Tran columns are selected but get no grid column of their
    // own.
    c.footerField = c.field + QStringLiteral("Tran");
    return c;
}

// The hidden converted columns, each with its sum.
QList<GridColumn> convertedColumns() {
    QList<GridColumn> columns;
    for (const ConvertedColumn& c : kConverted) {
        // The field doubles as the title; these columns stay invisible and exist for their
        // footers.
        GridColumn hidden = column(c.field, c.field, ColumnKind::Money, 80, "", false, FooterKind::Sum);
        hidden.visible = false;
        columns << hidden;
    }
    return columns;
}

GridStatement newestFirst(QString sql, QVariantList binds) {
    GridStatement s;
    s.sql = std::move(sql);
    s.binds = std::move(binds);
    // Sorted by date with the flag set (newest first), with ties broken by ID so rows of one date
    // keep a stable order. ID is also the row key.
    s.sort = {QStringLiteral("BusiDate"), true};
    s.tieBreak = QStringLiteral("ID");
    s.keyField = QStringLiteral("ID");
    return s;
}

} // namespace

int choiceTypeOfPickerItem(int item) { return ledger::finaTypeOfPickerIndex(item); }

bool accountColumnShown(const AccountChoice& choice) { return choice.kind == kChoiceType; }


GridStatement accountChangeStatement(const AccountChangeFilter& f) {
    QVariantList binds;
    QString sql = QStringLiteral("SELECT a.*, b.FinaName,\n") + amountColumns(binds) +
                  QStringLiteral("\nFROM tFinaBatch a INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID\n"
                                 "  LEFT JOIN ") +
                  currencyRatesTable() + QStringLiteral(" r ON a.CurType = r.CurType\nWHERE ");
    // The account condition: a type, one account, or none ("所有").
    if (f.account.kind == kChoiceAccount) {
        sql += QStringLiteral("a.FinaID = ? AND ");
        binds << f.account.id;
    } else if (f.account.id != 0) {
        sql += QStringLiteral("b.FinaTypeID = ? AND ");
        binds << f.account.id;
    }
    // filterRange gives a half-open day range: BusiDate is at or after the first day and before
    // the day after the last, so entries timed late on the last day still count.
    const DayRange r = filterRange(f.from, f.to);
    sql += QStringLiteral("a.BusiDate >= ? AND a.BusiDate < ?");
    binds << dayText(r.from) << dayText(r.toExclusive);
    // An empty text matches every batch, also one whose name and memo are empty (NULL) and
    // that has no details; a batch is listed once however many of its lines match.
    if (!f.text.trimmed().isEmpty()) {
        // The same pattern fills all three placeholders. A text of only spaces counts as empty and
        // adds no condition.
        const QString pattern = containsPattern(f.text);
        sql += QStringLiteral("\n  AND (a.BatchName LIKE ? ESCAPE '\\' OR a.MyMemo LIKE ? ESCAPE '\\'"
                              " OR EXISTS (SELECT 1 FROM tFinaDetail c WHERE c.BatchNo = a.BatchNo"
                              " AND c.MyMemo LIKE ? ESCAPE '\\'))");
        binds << pattern << pattern << pattern;
    }
    return newestFirst(sql, binds);
}

QList<GridColumn> accountChangeColumns() {
    using K = ColumnKind;
    QList<GridColumn> columns{column("BusiDate", "日期", K::Date, 86, "", true),
                              column("BatchName", "项目名", K::Text, 140, "", true),
                              column("FinaItemType", "类型", K::Int, 50, "", true),
                              amount("AmtGet", "收入"),
                              amount("AmtPay", "支出"),
                              column("FinaName", "账户", K::Text, 90, "", true),
                              column("CurBal", "余额", K::Money, 96, kBalanceFormat),
                              column("MyMemo", "备注", K::Text, 160)};
    // The label sits under the date column and names the footer sums as 元.
    columns.first().footerLabel = kConvertedFooterLabel;
    return columns + convertedColumns();
}

GridStatement historyStatement(const QDate& day) {
    QVariantList binds;
    const QString sql =
        QStringLiteral("SELECT a.ID, a.BatchNo, a.BatchName, a.FinaItemType, a.BusiDate, b.FinaName, a.OccurBal,\n"
                       "  a.CurBal, a.CurType, a.MyMemo,\n") +
        amountColumns(binds) +
        QStringLiteral("\nFROM tFinaBatch a INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID\n  LEFT JOIN ") +
        currencyRatesTable() + QStringLiteral(" r ON a.CurType = r.CurType\nWHERE a.BusiDate >= ? AND a.BusiDate < ?");
    // The same day as both ends covers one full day.
    const DayRange r = filterRange(day, day);
    binds << dayText(r.from) << dayText(r.toExclusive);
    return newestFirst(sql, binds);
}

QList<GridColumn> historyColumns() {
    using K = ColumnKind;
    QList<GridColumn> columns{column("BusiDate", "日期", K::DateTime, 140),
                              column("BatchName", "项目", K::Text, 140),
                              column("FinaName", "账户", K::Text, 90),
                              amount("AmtGet", "收入"),
                              amount("AmtPay", "支出"),
                              column("CurBal", "余额", K::Money, 96, kBalanceFormat),
                              column("MyMemo", "备注", K::Text, 160)};
    columns.first().footerLabel = kConvertedFooterLabel;
    return columns + convertedColumns();
}

ChangeTotals changeTotals(const store::GridModel& model) {
    auto sum = [&model](const char* field) {
        // Each total is the footer of a hidden converted column, found by its field name.
        return Money::fromVariant(model.footerValue(model.columnOf(QString::fromLatin1(field))));
    };
    return {sum("AmtMoneyGet"), sum("AmtMoneyPay"), sum("AmtBankSave"),
            sum("AmtBankTake"), sum("AmtPreOut"),  sum("AmtPreIn")};
}

QString changeTotalsText(const ChangeTotals& t) {
    QString text = QStringLiteral(" 收入:%1元 支出:%2元 结余:%3元")
                       .arg(t.moneyGet.toString(2), t.moneyPay.toString(2), (t.moneyGet + t.moneyPay).toString(2));
    const std::pair<const char*, Money> pieces[] = {
        {" 存入:%1元", t.bankSave}, {" 取出:%1元", t.bankTake}, {" 借出:%1元", t.preOut}, {" 借入:%1元", t.preIn}};
    for (const auto& [format, sum] : pieces)
        if (sum != Money())
            text += QString::fromUtf8(format).arg(sum.toString(2));
    return text;
}

QString businessTypeCell(const QVariant& finaItemType, const QString& batchName) {
    // A NULL type gives an empty text instead of being read as a number.
    return finaItemType.isNull()
               ? QString()
               : ledger::businessTypeText(ledger::shownBusinessType(finaItemType.toInt(), batchName));
}

store::GridModel::TextHook businessTypeTextHook() {
    return [](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        // Only the FinaItemType column is rewritten; every other column gets an empty QVariant
        // from the hook.
        if (column.field != QLatin1String("FinaItemType"))
            return {};
        return businessTypeCell(row.value(QStringLiteral("FinaItemType")),
                                row.value(QStringLiteral("BatchName")).toString());
    };
}

CellColour amountColour(const QString& field) {
    if (field == QLatin1String("AmtGet"))
        return CellColour::Blue;
    if (field == QLatin1String("AmtPay"))
        return CellColour::Red;
    // Every other field, the converted ones included, is left uncoloured.
    return CellColour::None;
}

GridStatement batchDetailStatement(qint64 batchNo) {
    GridStatement s;
    s.sql = QStringLiteral(
        "SELECT a.*, b.FinaItemName FROM tFinaDetail a INNER JOIN dFinaItemInfo b ON a.FinaItemID = b.FinaItemID\n"
        "WHERE a.BatchNo = ?");
    s.binds = {batchNo};
    // Line number ascending with the flag cleared, with ties broken by ID.
    s.sort = {QStringLiteral("RecNo"), false};
    s.tieBreak = QStringLiteral("ID");
    s.keyField = QStringLiteral("ID");
    return s;
}

QList<GridColumn> batchDetailColumns() {
    using K = ColumnKind;
    QList<GridColumn> columns{column("RecNo", "序号", K::Int, 40), column("FinaItemName", "科目", K::Text, 100),
                              column("MyMemo", "说明", K::Text, 140),
                              column("OccurBal", "金额", K::Money, 90, "", false, FooterKind::Sum)};
    columns.first().footerLabel = QStringLiteral("合计");
    return columns;
}

} // namespace tavenor::reports
