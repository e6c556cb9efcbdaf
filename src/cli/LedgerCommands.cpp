#include "LedgerCommands.h"

#include "ledger/Accounts.h"
#include "ledger/Currencies.h"
#include "ledger/FinaItems.h"
#include "store/Database.h"

namespace tavenor::cli {

using namespace tavenor::ledger;

namespace {

QString statusText(int status) {
    switch (status) {
    case kAccountNormal: return QStringLiteral("正常");
    case kAccountClosed: return QStringLiteral("销户");
    default: return QStringLiteral("内置");
    }
}

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

int cmdAccounts(CliContext& ctx) {
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    CurrencyCache currencies;
    currencies.load(db);
    const QList<AccountRow> rows = pickerAccounts(db, accountTypes(), true);
    QList<AccountRow> closed;
    for (int type : accountTypes())
        for (const AccountRow& a : accountsOfType(db, type))
            if (a.status == kAccountClosed)
                closed << a;
    ctx.out << "type\tname\tcurrency\tbalance\tbalance in 元\tstatus\n";
    for (const AccountRow& a : rows + closed)
        ctx.out << finaTypeCaption(a.finaTypeId) << '\t' << oneLine(a.name) << '\t'
                << currencies.name(a.curType) << '\t' << a.curBal.toString(2) << '\t'
                << curBalTran(a.curBal, currencies.rate(a.curType)).toString(2) << '\t'
                << statusText(a.status) << '\n';
    store::closeDatabase(db);
    return 0;
}

int cmdItems(CliContext& ctx) {
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    for (int kind : {kIncomeKind, kExpenseKind}) {
        ctx.out << (kind == kIncomeKind ? "收入" : "支出") << '\n';
        // Every row of the kind, deleted ones too, so the tree shows what the recycle view holds.
        QSqlQuery q = store::exec(
            db,
            QStringLiteral("SELECT a.FinaItemName, a.IsDel, a.FinaItemID FROM dFinaItemInfo a "
                           "WHERE a.FinaItemType = ? AND a.FinaItemLevel = 1 ORDER BY a.RecNo, a.ID"),
            {kind});
        while (q.next()) {
            ctx.out << "  " << oneLine(q.value(0).toString())
                    << (q.value(1).toBool() ? " [已删除]" : "") << '\n';
            QSqlQuery items = store::exec(
                db,
                QStringLiteral("SELECT FinaItemName, IsDel FROM dFinaItemInfo WHERE FinaItemGroup = ? "
                               "AND FinaItemLevel = 2 ORDER BY RecNo, ID"),
                {q.value(2)});
            while (items.next())
                ctx.out << "    " << oneLine(items.value(0).toString())
                        << (items.value(1).toBool() ? " [已删除]" : "") << '\n';
        }
    }
    store::closeDatabase(db);
    return 0;
}

} // namespace tavenor::cli
