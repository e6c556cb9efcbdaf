#pragma once
// Two queries of the 查询统计 page, each a statement for the shared grid plus the texts of its
// totals label and its print subtitle.
//
// - 指定科目查询: one row per batch detail line of the period (a batch with two lines of the
//   chosen item shows twice), optionally of one finance item or of every item of one item
//   group, optionally only the lines whose 说明 contains a text. Detail amounts are stored
//   without sign; a line counts as income (AmtGet, and AmtGet2 converted to 元) on a batch of
//   the increasing business types 1, 3, 5, 7, 9 and as expense (AmtPay, AmtPay2) on one of the
//   decreasing types 2, 4, 6, 8, 10; other types (0, 11, 12) fill neither.
// - 按业务查询: one row per batch of one business type in the period, with the amount
//   converted to 元 (OccurBalTran, hidden) for the totals label.
//
// Conversions use the current rate of the batch's currency, 1 for a code missing from the
// currency list (ConvertedAmounts.h); a batch in such a currency is listed like any other.
// Both lists are newest first: by BusiDate, then BatchNo, both descending. Periods are ranges on
// the indexed BusiDate column, both days included up to their last second.

#include "store/GridQuery.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::reports {

// ---- 指定科目查询 ------------------------------------------------------------------------

inline const QString kItemQueryCaption = QStringLiteral("指定科目查询");

// An entry of the item combo: every item, one item group, or one item.
struct ItemChoice {
    enum class Kind { All, Group, Item };
    Kind kind = Kind::All;
    int finaItemId = 0; // the group's or the item's FinaItemID
    QString text;       // as the combo shows it
    bool operator==(const ItemChoice&) const = default;
};

// The combo's entries: "所有" first, then the items not deleted, each group followed by its
// items. Groups come in the order of their row ID, the items of a group by level and RecNo
// (an item whose group is missing stands as its own group); a level-1 row is a group shown by
// its name, any other an item shown with four spaces in front.
QList<ItemChoice> itemChoices(const QSqlDatabase& db);

// The lines of the period [from, to] for a choice; `memoText` (trimmed here) limits them to
// lines whose 说明 contains it literally; empty: every line, also those without a 说明.
store::GridStatement itemQueryStatement(const ItemChoice& item, const QDate& from, const QDate& to,
                                        const QString& memoText);
// "日期", "项目", "科目", "说明", "收入", "支出", "结算账户", "余额" ("0.00"), then the hidden
// converted amounts AmtGet2 and AmtPay2; every amount column sums in the footer.
QList<store::GridColumn> itemQueryColumns();
// "收入:1200元 支出:80元 结余:1120元" from the footer sums of AmtGet2 and AmtPay2; nothing
// for a list without rows (the label then keeps its text).
std::optional<QString> itemQuerySumText(qint64 rows, Money get2, Money pay2);
// "科目：" + combo text + " 从2025-03-01到2025-03-31", then " 查询说明：" + the trimmed text
// when there is one.
QString itemQuerySubtitle(const QString& itemText, const QDate& from, const QDate& to, const QString& memoText);

// ---- 按业务查询 --------------------------------------------------------------------------

inline const QString kBusinessQueryCaption = QStringLiteral("按业务查询");

struct BusinessChoice {
    QString caption;
    int finaItemType = 0;
};
// The business combo: "收入" 1 … "采购" 12, then "系统" 0.
const QList<BusinessChoice>& businessChoices();

// The batches of one business type in the period [from, to].
store::GridStatement businessQueryStatement(int finaItemType, const QDate& from, const QDate& to);
// "日期", "项目", "账户", "金额" (sum footer), "余额", "备注", then the hidden converted amount
// OccurBalTran (sum footer). BatchNo is a result column for the detail list of the row.
QList<store::GridColumn> businessQueryColumns();
// "合计金额: 1120.5 元" from the footer sum of OccurBalTran.
QString businessQuerySumText(Money total);
// "业务：" + combo text + " 从2025-03-01到2025-03-31".
QString businessQuerySubtitle(const QString& businessText, const QDate& from, const QDate& to);

} // namespace tavenor::reports
