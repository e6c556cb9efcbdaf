#pragma once
// Accounts: where money is held or owed. An account's CurBal is the sum of the OccurBal of all
// its batches, in its own currency. Types: 1 现金, 2 银行, 31 应收款 (normally positive: lent and
// not yet returned), 32 应付款 (negative while a debt is open). Status 0 normal, 1 closed
// (listed greyed after the open ones, never offered by pickers), 2 built-in (the counterparts
// 101 and 102: only pickers that ask for them offer them).
//
// Saving an account writes the balance as a batch of its own: a new account gets a "开户" batch
// dated 2009-01-01, before every ordinary entry, so all later running balances build on it; a
// changed balance gets a "修改余额" batch dated now. Both go through the balance engine, so
// batches dated later are shifted too.

#include "Currencies.h"
#include "LedgerText.h"
#include "store/Moment.h"
#include "store/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::ledger {

inline constexpr int kFinaTypeMoney = 1;
inline constexpr int kFinaTypeBank = 2;
inline constexpr int kFinaTypeDebit = 31;
inline constexpr int kFinaTypeCredit = 32;
inline constexpr int kAccountNormal = 0;
inline constexpr int kAccountClosed = 1;
inline constexpr int kAccountBuiltIn = 2;

inline const QString kOpeningBatchName = QStringLiteral("开户");
inline const QString kBalanceChangeBatchName = QStringLiteral("修改余额");
inline const QDate kOpeningBatchDate{2009, 1, 1};

inline const QString kMsgAccountNameEmpty = QStringLiteral("账户名称不能为空！");
inline const QString kMsgAccountNameTooLong = QStringLiteral("账户名称不能超过%1个字！");
inline const QString kMsgBalanceNotNumber = QStringLiteral("账户余额必须是数字！");
inline const QString kMsgAccountGone = QStringLiteral("该账户已不存在，可能已被删除！");
inline const QString kMsgBadAccountType = QStringLiteral("请选择账户类型！");
// Every entry window that needs an account and finds none.
inline const QString kMsgNoAccountsYet = QStringLiteral("请在[我的账户]-->[账户管理]处，先登记账户!");

// The four types in the order every list shows them.
const QList<int>& accountTypes();
// "现金", "银行", "应收款", "应付款"; empty for another code.
QString finaTypeCaption(int finaTypeId);
// The picker's shorter captions: "现金", "银行", "应收", "应付".
QString finaTypeShortCaption(int finaTypeId);
// 0 (所有) for "所有", else the type of the picker's type item 1–4.
int finaTypeOfPickerIndex(int index);

// What the account dialog shows for a type.
struct FinaTypeHints {
    QString nameHint;
    QString balanceHint;
    QString tip;
    QString nameList; // pick-list of name suggestions
    bool showBalanceTip = false;
};
FinaTypeHints finaTypeHints(int finaTypeId);

struct AccountRow {
    qint64 id = 0;
    int finaId = 0;
    int finaTypeId = 0;
    QString name;
    int curType = 0;
    Money curBal;
    QString bankLogin;
    bool isUpdate = false;
    int status = 0;
};

std::optional<AccountRow> findAccount(const QSqlDatabase& db, int finaId);
// The management page: normal and closed accounts of a type, closed ones last.
QList<AccountRow> accountsOfType(const QSqlDatabase& db, int finaTypeId);
// The pickers: accounts of the allowed types (empty: all four), built-in ones when asked for;
// "所有" in type order, open before built-in.
QList<AccountRow> pickerAccounts(const QSqlDatabase& db, const QList<int>& types,
                                 bool withBuiltIn);
// The data module's lists: status 0 accounts of the types, by type and number.
QList<AccountRow> activeAccounts(const QSqlDatabase& db, const QList<int>& types);
// The accounts' balances converted to 元 at the currencies' rates and summed (the total line of
// the accounts page).
Money totalInBaseUnit(const QList<AccountRow>& accounts, const CurrencyCache& currencies);

// What the account dialog hands over.
struct AccountDraft {
    int finaId = 0; // 0 for a new account
    int finaTypeId = 0;
    QString name;
    int curType = 0;
    QString balanceText; // as typed
    QString bankLogin;
    bool closed = false;
    Money oldBalance; // the balance shown when the dialog opened
};

// Validates and saves the account with its balance batch, detail and (new account) period row
// in one unit of work. key: the account's FinaID.
ActionResult saveAccount(const QSqlDatabase& db, const AccountDraft& draft,
                         store::Moment now = store::Moment::now());

// Deletes the account with its batches, their details and their securities lines. Other
// accounts' batches, special businesses, schedules and period rows stay.
void deleteAccount(const QSqlDatabase& db, int finaId);

} // namespace tavenor::ledger
