/*
 * Builds the explanation of a booked batch or special business: a block of sentences, a panel of
 * padded account lines and, for an income or expense batch, a grid of its detail lines with a
 * total. detailByType picks the key by the owner of the business type and calls detailOfBatchWhere
 * or detailOfBusiness. A batch that belongs to a special business is explained as its whole
 * business. Both builders read rows in ID order and show each amount without its sign, so the
 * wording of the sentence tells in from out.
 */
#include "BatchDetail.h"

#include "BusinessTypes.h"
#include "Currencies.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;

namespace {

// The sign is dropped for display; the sentence wording carries the direction, while the balance
// column keeps its own sign.
Money absolute(Money m) { return m < Money() ? -m : m; }

// Left-justified in N characters (a Chinese character counts once).
QString padded(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

// Reads the stored moment and keeps only its date, written with year, month and day characters;
// the time of day is not shown.
QString detailDate(const QString& busiDate) {
    return store::Moment::fromStored(busiDate).date().toString(QStringLiteral("yyyy年MM月dd日"));
}

// One panel row: account name padded to 12, label to 10, unsigned amount to 10, then the signed
// balance. Padding never cuts a longer text, so a long name pushes the later columns to the right.
QString panelLine(const QString& account, const QString& what, Money amount, Money balance) {
    return QStringLiteral("账户:") + padded(account, 12) + QLatin1Char(' ') + padded(what, 10) +
           QLatin1Char(':') + padded(absolute(amount).toString(2), 10) + QStringLiteral(" 余额:") +
           balance.toString(2) + QLatin1Char('\n');
}

// Added once, after all rows of a panel.
const QString kPanelEnd = QStringLiteral("\n\n\n");

} // namespace

std::optional<BatchDetail> detailOfBusiness(const QSqlDatabase& db, int speciId) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT b.FinaName, a.BatchName, a.FinaItemType, a.OccurBal, "
                                      "a.CurBal, a.BusiDate, a.MyMemo FROM tFinaBatch a, dFinaInfo b "
                                      "WHERE a.FinaID = b.FinaID AND a.FinaItemType IN (3,4,5,6,7,8) "
                                      "AND a.SpeciID = ? ORDER BY a.ID"),
                       {speciId});
    BatchDetail d;
    // Only the first row sets the type and memo, so for a business they come from its lowest-ID
    // batch.
    bool any = false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const int type = q.value(2).toInt();
        const Money amount = Money::fromVariant(q.value(3));
        const Money balance = Money::fromVariant(q.value(4));
        const QString date = detailDate(q.value(5).toString());
        const QString typeText = businessTypeText(type);
        if (!any) {
            d.finaItemType = type;
            d.memo = q.value(6).toString();
        }
        any = true;
        // A zero or positive amount reads as going into the account, a negative one as leaving it;
        // e.g. -30 takes the second sentence with 30.00.
        if (amount >= Money())
            d.sentences += QStringLiteral("%1 %2%3到%4账户，%5账户当时余额是%6\n")
                               .arg(date, typeText, absolute(amount).toString(2), name, name,
                                    balance.toString(2));
        else
            d.sentences += QStringLiteral("%1 从%2账户%3%4，%5账户当时余额是%6\n")
                               .arg(date, name, typeText, absolute(amount).toString(2), name,
                                    balance.toString(2));
        d.panel += panelLine(name, typeText, amount, balance);
    }
    // A business with no batch of types 3-8, or an unknown SpeciID, gives no detail rather than an
    // empty one.
    if (!any)
        return std::nullopt;
    d.panel += kPanelEnd;
    return d;
}

namespace {

std::optional<BatchDetail> detailOfBatchWhere(const QSqlDatabase& db, const QString& where, int key) {
    // The LEFT JOIN keeps a batch whose account row is gone, with an empty name; `where` must hold
    // exactly one placeholder, and LIMIT 1 takes the lowest-ID row when several match.
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT coalesce(b.FinaName, ''), a.BatchName, a.FinaItemType, "
                                      "a.OccurBal, a.CurBal, a.BusiDate, a.MyMemo, a.SpeciID, a.BatchNo, "
                                      "a.CurType FROM tFinaBatch a LEFT JOIN dFinaInfo b ON a.FinaID = "
                                      "b.FinaID WHERE ") +
                           where + QStringLiteral(" ORDER BY a.ID LIMIT 1"),
                       {key});
    // A key of zero or below yields nothing even when rows carry it, such as the GoodsBatchID of 0
    // that income and expense batches store.
    if (key <= 0 || !q.next())
        return std::nullopt;
    const int type = q.value(2).toInt();
    // A batch of a special business is explained by its whole business, found through its SpeciID.
    if (ownerOfType(type) == BatchOwner::SpeciBusi)
        return detailOfBusiness(db, q.value(7).toInt());
    const QString name = q.value(0).toString();
    const QString batchName = q.value(1).toString();
    const Money amount = Money::fromVariant(q.value(3));
    const Money balance = Money::fromVariant(q.value(4));
    const int batchNo = q.value(8).toInt();
    const int curType = q.value(9).toInt();
    BatchDetail d;
    d.finaItemType = type;
    d.memo = q.value(6).toString();
    d.sentences = QStringLiteral("%1 在%2账户%3%4%5，%6账户当时余额是%7")
                      .arg(detailDate(q.value(5).toString()), name, businessTypeText(type), batchName,
                           absolute(amount).toString(2), name, balance.toString(2));
    d.panel = panelLine(name, batchName, amount, balance) + kPanelEnd;
    // Ends this result set before the grid and currency queries run.
    q.finish();
    // Only income and expense batches (types 1, 2) get the grid; the inner join leaves out lines
    // whose item row is missing, and those lines are not in the total either.
    if (ownerOfType(type) == BatchOwner::IncomeExpense) {
        d.hasGrid = true;
        QSqlQuery lines = exec(db,
                               QStringLiteral("SELECT a.RecNo, b.FinaItemName, a.OccurBal, a.MyMemo FROM "
                                              "tFinaDetail a INNER JOIN dFinaItemInfo b ON a.FinaItemID = "
                                              "b.FinaItemID WHERE a.BatchNo = ? ORDER BY a.RecNo"),
                               {batchNo});
        Money total;
        while (lines.next()) {
            DetailLine l{lines.value(0).toInt(), lines.value(1).toString(),
                         Money::fromVariant(lines.value(2)), lines.value(3).toString()};
            total += l.amount;
            d.lines << l;
        }
        // Currency names are read fresh on each call; an unknown CurType shows the base name.
        CurrencyCache currencies;
        currencies.load(db);
        d.totalLabel = QStringLiteral("合计金额: %1 %2 ").arg(total.toString(2), currencies.name(curType));
    }
    return d;
}

} // namespace

std::optional<BatchDetail> detailOfBatch(const QSqlDatabase& db, int batchNo) {
    return detailOfBatchWhere(db, QStringLiteral("a.BatchNo = ?"), batchNo);
}

std::optional<BatchDetail> detailByType(const QSqlDatabase& db, int finaItemType, int key) {
    switch (ownerOfType(finaItemType)) {
    case BatchOwner::SpeciBusi:
        return detailOfBusiness(db, key);
    case BatchOwner::GoodsBill:
        return detailOfBatchWhere(db, QStringLiteral("a.GoodsBatchID = ?"), key);
    case BatchOwner::Unknown:
        return std::nullopt;
    default:
        return detailOfBatch(db, key);
    }
}

} // namespace tavenor::ledger
