#pragma once
// The journal of the bookkeeping page: every finance batch of a period, newest first, in two
// presentations.
// - Account style: one row per finance batch of status 0 with its account's name and type, the
//   finance item and memo of its first detail line, and the amount split into 收入 (AmtAllGet:
//   zero or positive) and 支出 (AmtAllPay: the absolute value of a negative amount).
// - Business style: one row per business — per goods bill (types 11, 12), per special business
//   (types 3 to 8, the row of its first account) and per plain batch (0, 1, 2, 9, 10) — with the
//   amount, the amount received or paid, what is still to receive or pay, and the counterpart.
//   Its second column GoodsBatchID carries the key of the business: the bill, the SpeciID or
//   the BatchNo.
// The period is a quick view 1..5 or the date-range filter (6) with its business group,
// account and counterpart; "只显示自己账户" keeps cash and bank accounts. Every period is a
// range on an indexed date column (QuickDates.h). The totals line adds up the amounts by
// business type and currency over the same rows.

#include "QuickDates.h"
#include "ledger/Currencies.h"
#include "store/GridModel.h"

#include <QDate>
#include <functional>
#include <QList>
#include <QString>

namespace tavenor::reports {

enum class JournalStyle { Account, Business };

// Quick views ("快捷一览") and the tag of the date-range filter.
inline constexpr int kFilterTag = 6;
// The hidden quick-view combo's items, values 1 to 5.
const QStringList& quickViewItems();
// The quick-view menu: "今天记录", "今天账目", "最近三天", "本周", "本月".
const QStringList& quickViewMenu();

// The business groups of the filter: caption and business types.
struct BusinessGroup {
    QString caption;
    QList<int> types;
};
const QList<BusinessGroup>& businessGroups();
// The group with that caption; -1 when none.
int businessGroupIndex(const QString& caption);

struct JournalFilter {
    int tag = 1;            // 1..5 quick view, 6 date-range filter
    QDate from, to;         // tag 6: both days inclusive
    int group = 0;          // tag 6: index into businessGroups()
    int finaId = 0;         // tag 6: one account, 0 for all ("所有账户")
    int corpFinaId = 0;     // tag 6, business style: one counterpart, 0 for all ("所有对方")
    bool onlyMyAccounts = false; // cash and bank accounts only
};

// The statement of a style and filter on `today`, sorted by date, newest first.
store::GridStatement journalStatement(JournalStyle style, const JournalFilter& filter,
                                      const QDate& today);
// Columns, titles and formats of a style.
QList<store::GridColumn> journalColumns(JournalStyle style);
// The totals of both styles: amounts by the type rows read as (ShowType) and currency.
store::GridTotalsRule journalTotalsRule();
// "【合计】 收入:120.5元 支出:30元 " — business-type text (sales and purchases as such), the
// absolute sum without separators or sign, the currency name; empty without rows.
QString journalTotalsText(const QList<store::GridTotalsGroup>& groups,
                          const ledger::CurrencyCache& currencies);

// The text of the type column, given the row's ShowType (the type it reads as: a loan's
// batches as what the user did, ledger::shownBusinessType): account style shows goods-bill
// batches by their role (SpeciID), the business style the plain text.
QString journalTypeText(JournalStyle style, const QVariant& finaItemType, const QVariant& speciId);

// A journal row's values by field, as a list or a command reads them.
using JournalRowValue = std::function<QVariant(const QString& field)>;
// The key the business of a row is kept by, as the journal's actions (edit, delete, detail)
// take it: in the business style its GoodsBatchID column (which carries the key); in the
// account style the SpeciID for types 3-8, the GoodsBatchID for goods bills (11, 12), else
// the BatchNo.
int journalRowKey(JournalStyle style, const JournalRowValue& value);
// The special business of a row of types 3-8 (its SpeciID); 0 for any other row.
int journalRowSpeciId(JournalStyle style, const JournalRowValue& value);

// Colours of the journal cells.
enum class CellColour { None, Blue, Red, Green };
// The colour of the cell of `field` in a row whose values the callback gives.
CellColour journalCellColour(JournalStyle style, const QString& field,
                             const std::function<QVariant(const QString&)>& value);

} // namespace tavenor::reports
