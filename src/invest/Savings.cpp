/*
 * Manages deposits and loans (dFinaSave) and private property (dPropInfo). Each typed field goes
 * through checkSaveField or checkPropField, which returns a Checked holding its stored columns and
 * values, or a message. Adding overlays the checked fields on defaults and inserts one row;
 * setting a field checks it first, then confirms the row exists and updates it within one
 * transaction. Totals come from grouped sums: savings are split by type and currency and converted
 * to yuan, while property groups are simply added. Rates are stored as fractions and computed in
 * whole hundred-millionths.
 */
#include "Savings.h"

#include "ledger/Accounts.h"
#include "store/AmountInput.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <cmath>

namespace tavenor::invest {

using store::exec;
using store::scalar;

namespace {

// Rates are kept as whole hundred-millionths of the fraction (a percent with six decimals)
// whenever they take part in a computation, so decimal percents stay decimal.
constexpr std::int64_t kRateScale = 100'000'000;
// Decimals allowed both in a typed rate percent and in a typed amount (parseCutAmount).
constexpr int kRateDecimals = 4;

// Example: a fraction of 0.0275 becomes 2,750,000.
std::int64_t rateUnits(double fraction) { return std::llround(fraction * double(kRateScale)); }

// n / d rounded half away from zero (d > 0).
std::int64_t divRound(__int128 n, __int128 d) {
    const __int128 q = (n >= 0 ? n + d / 2 : n - d / 2) / d;
    return std::int64_t(q);
}

// Keeps the trimmed text up to its first whitespace, so "1000 元" reads as "1000". Text without
// whitespace is only trimmed.
QString cutAtSpace(const QString& text) {
    const QString t = text.trimmed();
    qsizetype cut = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].isSpace()) {
            cut = i;
            break;
        }
    }
    return cut < 0 ? t : t.left(cut);
}

// Dates are stored as the start of their day; storedDay reads back only the date.
QVariant dayStored(const QDate& day) { return store::Moment::startOf(day).toStored(); }

QDate storedDay(const QVariant& value) { return store::Moment::fromStored(value).date(); }

QString checkedText(QString& text, const QString& table, const QString& column, const QString& title) {
    return ledger::checkName(text, table, column, {},
                             kMsgTextTooLong.arg(title, QStringLiteral("%1")));
}

bool rowExists(const QSqlDatabase& db, const QString& table, qint64 id) {
    return scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(table), {id}).isValid();
}

// The account's existence and currency; nothing for an account that does not exist (0 is none).
std::optional<int> accountCurrency(const QSqlDatabase& db, int finaId) {
    if (finaId == 0)
        return 0;
    const std::optional<ledger::AccountRow> account = ledger::findAccount(db, finaId);
    if (!account)
        return std::nullopt;
    return account->curType;
}

SaveRow saveRowOf(const QSqlQuery& q) {
    SaveRow r;
    r.id = q.value(QStringLiteral("ID")).toLongLong();
    r.finaId = q.value(QStringLiteral("FinaID")).toInt();
    r.curType = q.value(QStringLiteral("CurType")).toInt();
    r.saveType = q.value(QStringLiteral("SaveType")).toString();
    r.saveName = q.value(QStringLiteral("SaveName")).toString();
    r.saveRate = q.value(QStringLiteral("SaveRate")).toDouble();
    r.saveAmt = Money::fromVariant(q.value(QStringLiteral("SaveAmt")));
    r.beginDate = storedDay(q.value(QStringLiteral("SaveBeginDate")));
    r.memo = q.value(QStringLiteral("SaveMemo")).toString();
    return r;
}

// The column and the checked stored value of one typed deposit field; the message on refusal.
struct Checked {
    // Parallel lists: values[i] is stored into columns[i]. Only the account field fills two.
    QStringList columns;
    QVariantList values;
    QString message;
};

Checked checkSaveField(const QSqlDatabase& db, SaveField field, const QString& text) {
    Checked c;
    switch (field) {
    // Text that is not a number, or is negative, is refused like an unknown account. A valid
    // account writes its currency too, so the row's currency follows it.
    case SaveField::Account: {
        bool ok = false;
        const int finaId = text.trimmed().toInt(&ok);
        const std::optional<int> cur = ok && finaId >= 0 ? accountCurrency(db, finaId) : std::nullopt;
        if (!cur) {
            c.message = kMsgUnknownAccount;
            break;
        }
        c.columns = {QStringLiteral("FinaID"), QStringLiteral("CurType")};
        c.values = {finaId, *cur};
        break;
    }
    case SaveField::Type: {
        const QString t = text.trimmed();
        if (t != kDeposit && t != kLoan) {
            c.message = kMsgBadSaveType;
            break;
        }
        c.columns = {QStringLiteral("SaveType")};
        c.values = {t};
        break;
    }
    case SaveField::Name: {
        QString t = text;
        // The check may leave a message; the columns are still filled, and callers look at the
        // message before using them.
        c.message = checkedText(t, QStringLiteral("dFinaSave"), QStringLiteral("SaveName"),
                                QStringLiteral("名称"));
        c.columns = {QStringLiteral("SaveName")};
        c.values = {t};
        break;
    }
    case SaveField::Rate: {
        // On refusal the fraction is not used, because callers return on a non-empty message
        // first.
        const ParsedRate r = parseRatePercent(text);
        c.message = r.message;
        c.columns = {QStringLiteral("SaveRate")};
        c.values = {r.fraction};
        break;
    }
    case SaveField::Amount: {
        const ParsedCutAmount a = parseCutAmount(text);
        c.message = a.message;
        c.columns = {QStringLiteral("SaveAmt")};
        c.values = {a.value.toStored()};
        break;
    }
    case SaveField::Date: {
        const std::optional<QDate> d = parseDay(text);
        if (!d) {
            c.message = kMsgBadDate;
            break;
        }
        c.columns = {QStringLiteral("SaveBeginDate")};
        c.values = {dayStored(*d)};
        break;
    }
    // The memo is stored as typed, with no check.
    case SaveField::Memo:
        c.columns = {QStringLiteral("SaveMemo")};
        c.values = {text};
        break;
    }
    return c;
}

Checked checkPropField(PropField field, const QString& text) {
    Checked c;
    // Every text column of a property is checked against its dPropInfo column, with its title for
    // the too-long message.
    auto textColumn = [&](const char* column, const QString& title) {
        QString t = text;
        c.message = checkedText(t, QStringLiteral("dPropInfo"), QString::fromLatin1(column), title);
        c.columns = {QString::fromLatin1(column)};
        c.values = {t};
    };
    auto amountColumn = [&](const char* column) {
        const ParsedCutAmount a = parseCutAmount(text);
        c.message = a.message;
        c.columns = {QString::fromLatin1(column)};
        c.values = {a.value.toStored()};
    };
    switch (field) {
    case PropField::Type: textColumn("PropType", QStringLiteral("类型")); break;
    case PropField::Name: textColumn("PropName", QStringLiteral("财物名称")); break;
    case PropField::Status: textColumn("PropStatus", QStringLiteral("状态")); break;
    case PropField::Step: textColumn("PropStep", QStringLiteral("处理办法")); break;
    case PropField::BuyAmt: amountColumn("PropBuyAmt"); break;
    case PropField::NowAmt: amountColumn("PropNowAmt"); break;
    case PropField::BuyDate: {
        const std::optional<QDate> d = parseDay(text);
        if (!d) {
            c.message = kMsgBadDate;
            break;
        }
        c.columns = {QStringLiteral("PropBuyDate")};
        c.values = {dayStored(*d)};
        break;
    }
    case PropField::Memo:
        c.columns = {QStringLiteral("PropMemo")};
        c.values = {text};
        break;
    }
    return c;
}

// Builds "UPDATE t SET a = ?, b = ? WHERE ID = ?" with the id bound last. The column names come
// only from the fixed literals of the check functions.
void updateRow(const QSqlDatabase& db, const QString& table, qint64 id, const Checked& c) {
    QStringList sets;
    for (const QString& column : c.columns)
        sets << column + QStringLiteral(" = ?");
    QVariantList binds = c.values;
    binds << id;
    exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", "))),
         binds);
}

} // namespace

// Choices offered for the name column; checkSaveField does not restrict names to them.
const QStringList& saveNameList() {
    static const QStringList list = {
        QStringLiteral("三个月整存整取"), QStringLiteral("半年整存整取"), QStringLiteral("一年整存整取"),
        QStringLiteral("两年整存整取"),   QStringLiteral("三年整存整取"), QStringLiteral("六个月贷款"),
        QStringLiteral("一年贷款"),       QStringLiteral("商业贷款"),     QStringLiteral("公积金贷款")};
    return list;
}

const QStringList& propTypeList() {
    static const QStringList list = {QStringLiteral("房产"), QStringLiteral("家电"),
                                     QStringLiteral("服饰"), QStringLiteral("车辆")};
    return list;
}

const QStringList& propStatusList() {
    static const QStringList list = {QStringLiteral("必用"), QStringLiteral("偶尔"),
                                     QStringLiteral("闲置")};
    return list;
}

const QStringList& propStepList() {
    static const QStringList list = {
        QStringLiteral("永久自己使用"),   QStringLiteral("再用一年后卖掉"), QStringLiteral("先放着留作以后使用"),
        QStringLiteral("送给朋友亲戚"),   QStringLiteral("联系二手市场卖掉"), QStringLiteral("献爱心捐出去"),
        QStringLiteral("放在包装袋收藏起来"), QStringLiteral("扔掉")};
    return list;
}

// Reads a percent with up to four decimals. Too many decimals has its own message, and any other
// parse problem reads as not a number.
ParsedRate parseRatePercent(const QString& text) {
    const store::AmountRules rules{kRateDecimals, true};
    const store::ParsedAmount p = store::parseAmount(text, rules);
    ParsedRate r;
    switch (p.problem) {
    case store::AmountProblem::None: break;
    case store::AmountProblem::TooManyDecimals: r.message = kMsgRateTooManyDecimals; return r;
    default: r.message = kMsgRateNotNumber; return r;
    }
    // The accepted range is 0 up to but not including 100 percent.
    if (p.value < Money())
        r.message = kMsgRateNegative;
    else if (p.value >= Money::fromUnits(100 * Money::kScale))
        r.message = kMsgRateTooHigh;
    else
        // percent in ten-thousandths / 10^6 = the fraction; the nearest double of that decimal.
        r.fraction = double(p.value.units()) / 1'000'000.0;
    return r;
}

// Inverse of parseRatePercent. Example: 0.0275 gives 2,750,000 hundred-millionths, and dividing by
// 100 gives 27,500 ten-thousandths of a percent, shown as the percent 2.75.
QString ratePercentText(double fraction) {
    // Back to the typed percent: whole ten-thousandths of a percent.
    const Money percent = Money::fromUnits(divRound(rateUnits(fraction), 100));
    return ledger::plainAmount(percent);
}

// Reads an amount with up to four decimals from the text before its first space; the problem text
// comes from the store's messages.
ParsedCutAmount parseCutAmount(const QString& text) {
    const store::AmountRules rules{kRateDecimals, false};
    const store::ParsedAmount p = store::parseAmount(cutAtSpace(text), rules);
    ParsedCutAmount a;
    if (!p.ok())
        a.message = store::amountProblemText(p.problem, rules);
    else
        a.value = p.value;
    return a;
}

// Accepts whatever Moment::parse accepts and keeps only the date.
std::optional<QDate> parseDay(const QString& text) {
    const std::optional<store::Moment> m = store::Moment::parse(text);
    if (!m)
        return std::nullopt;
    return m->date();
}

// Amount × rate, rounded half away from zero to the amount's unit. Example: 10,000 at 0.0275 gives
// 275.
Money saveInterest(Money amount, double rateFraction) {
    return Money::fromUnits(divRound(__int128(amount.units()) * rateUnits(rateFraction), kRateScale));
}

// ---- deposits and loans --------------------------------------------------------------------

store::GridStatement savingsStatement() {
    store::GridStatement s;
    s.sql = QStringLiteral("select * from dFinaSave");
    // Sorted by ID ascending, with the default tie-break cleared so the order is by ID alone.
    s.sort = {QStringLiteral("ID"), false};
    s.tieBreak.clear();
    return s;
}

store::GridTotalsRule savingsTotalsRule() {
    // Groups by type and currency and sums the amounts; savingTotals reads the keys and the sum in
    // this order.
    return {{QStringLiteral("SaveType"), QStringLiteral("CurType")}, {QStringLiteral("SaveAmt")}};
}

QList<SaveRow> savingRows(const QSqlDatabase& db) {
    QSqlQuery q = exec(db, savingsStatement().selectAllSql());
    QList<SaveRow> rows;
    while (q.next())
        rows << saveRowOf(q);
    return rows;
}

std::optional<SaveRow> findSaving(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q = exec(db, QStringLiteral("SELECT * FROM dFinaSave WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return saveRowOf(q);
}

// With a current row that still exists, a new entry copies its account, currency, type, name and
// rate. Otherwise it takes the default account and that account's currency, or 0 and 0 when the
// account does not exist.
SaveStart saveStart(const QSqlDatabase& db, std::optional<qint64> currentId, int defaultFinaId) {
    SaveStart s;
    if (currentId) {
        if (const std::optional<SaveRow> row = findSaving(db, *currentId)) {
            s.finaId = row->finaId;
            s.curType = row->curType;
            s.saveType = row->saveType;
            s.saveName = row->saveName;
            s.saveRate = row->saveRate;
            return s;
        }
    }
    // The currency is the account's, not yuan: a dollar account's deposit is in dollars.
    const std::optional<int> cur = accountCurrency(db, defaultFinaId);
    s.finaId = cur ? defaultFinaId : 0;
    s.curType = cur.value_or(0);
    return s;
}

ActionResult addSaving(const QSqlDatabase& db, const SaveStart& start, const SaveTyped& typed,
                       const QDate& today) {
    QStringList columns = {QStringLiteral("FinaID"),   QStringLiteral("CurType"),
                           QStringLiteral("SaveType"), QStringLiteral("SaveName"),
                           QStringLiteral("SaveRate"), QStringLiteral("SaveAmt"),
                           QStringLiteral("SaveBeginDate"), QStringLiteral("SaveMemo")};
    // Defaults in the order of columns: the start values, a zero amount, today as the begin date
    // and an empty memo.
    QVariantList values = {start.finaId, start.curType, start.saveType, start.saveName,
                           start.saveRate, Money().toStored(), dayStored(today), QString()};
    // The account entry has no text pointer, because its value comes from typed.finaId. The
    // entries are checked in this order, and the first refusal returns before anything is written.
    const std::pair<const std::optional<QString>*, SaveField> given[] = {
        {nullptr, SaveField::Account},          {&typed.saveType, SaveField::Type},
        {&typed.saveName, SaveField::Name},     {&typed.rate, SaveField::Rate},
        {&typed.amount, SaveField::Amount},     {&typed.date, SaveField::Date},
        {&typed.memo, SaveField::Memo}};
    for (const auto& [text, field] : given) {
        std::optional<QString> value = text ? *text : std::optional<QString>();
        if (field == SaveField::Account && typed.finaId)
            value = QString::number(*typed.finaId);
        if (!value)
            continue;
        const Checked c = checkSaveField(db, field, *value);
        if (!c.message.isEmpty())
            return ActionResult::fail(c.message);
        // Each checked column replaces the default at its position; a typed account replaces both
        // FinaID and CurType.
        for (int i = 0; i < c.columns.size(); ++i)
            values[columns.indexOf(c.columns[i])] = c.values[i];
    }
    store::Transaction tx(db);
    QSqlQuery q = exec(db,
                       QStringLiteral("INSERT INTO dFinaSave (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(columns.join(QStringLiteral(", "))),
                       values);
    // The new row's ID as reported by the driver is returned with the result.
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return {{}, id};
}

ActionResult setSavingField(const QSqlDatabase& db, qint64 id, SaveField field, const QString& text) {
    // Checked before the transaction opens, so a refused text never starts one.
    const Checked c = checkSaveField(db, field, text);
    if (!c.message.isEmpty())
        return ActionResult::fail(c.message);
    store::Transaction tx(db);
    // The existence test shares the transaction with the update, so a row deleted meanwhile is
    // reported instead of updated silently.
    if (!rowExists(db, QStringLiteral("dFinaSave"), id))
        return ActionResult::fail(kMsgRowGone);
    updateRow(db, QStringLiteral("dFinaSave"), id, c);
    tx.commit();
    return {{}, id};
}

// Deleting an ID that is not there changes nothing and reports nothing.
void deleteSaving(const QSqlDatabase& db, qint64 id) {
    store::Transaction tx(db);
    exec(db, QStringLiteral("DELETE FROM dFinaSave WHERE ID = ?"), {id});
    tx.commit();
}

SaveTotals savingTotals(const QList<store::GridTotalsGroup>& groups,
                        const ledger::CurrencyCache& currencies) {
    SaveTotals t;
    for (const store::GridTotalsGroup& g : groups) {
        // Groups without both keys or without a sum are skipped, and any type other than deposit
        // or loan is left out of both totals.
        if (g.keys.size() < 2 || g.units.isEmpty())
            continue;
        const QString type = g.keys[0].toString();
        const Money sum = Money::fromUnits(g.units[0]);
        // Each currency group is converted with that currency's rate before being added, so the
        // totals are in yuan.
        const Money inYuan = ledger::curBalTran(sum, currencies.rate(g.keys[1].toInt()));
        if (type == kDeposit)
            t.deposits += inYuan;
        else if (type == kLoan)
            t.loans += inYuan;
    }
    return t;
}

SaveTotals savingTotals(const QSqlDatabase& db, const ledger::CurrencyCache& currencies) {
    return savingTotals(store::readTotalsGroups(db, savingsStatement(), savingsTotalsRule()),
                        currencies);
}

QString savingTotalsText(const SaveTotals& totals) {
    return QStringLiteral("  【合计】 折合人民币存款金额： %1 元   贷款金额： %2 元  ")
        .arg(totals.deposits.toString(2), totals.loans.toString(2));
}

// ---- private property -----------------------------------------------------------------------

store::GridStatement propertyStatement() {
    store::GridStatement s;
    s.sql = QStringLiteral("select * from dPropInfo");
    // Sorted by type; the statement's default tie-break is kept.
    s.sort = {QStringLiteral("PropType"), false};
    return s;
}

store::GridTotalsRule propertyTotalsRule() {
    // By type, since the totals keep only grouped sums; the label adds the groups up.
    return {{QStringLiteral("PropType")}, {QStringLiteral("PropBuyAmt"), QStringLiteral("PropNowAmt")}};
}

QList<PropRow> propertyRows(const QSqlDatabase& db) {
    QSqlQuery q = exec(db, propertyStatement().selectAllSql());
    QList<PropRow> rows;
    while (q.next()) {
        PropRow r;
        r.id = q.value(QStringLiteral("ID")).toLongLong();
        r.propType = q.value(QStringLiteral("PropType")).toString();
        r.propName = q.value(QStringLiteral("PropName")).toString();
        r.buyDate = storedDay(q.value(QStringLiteral("PropBuyDate")));
        r.buyAmt = Money::fromVariant(q.value(QStringLiteral("PropBuyAmt")));
        r.status = q.value(QStringLiteral("PropStatus")).toString();
        r.nowAmt = Money::fromVariant(q.value(QStringLiteral("PropNowAmt")));
        r.step = q.value(QStringLiteral("PropStep")).toString();
        r.memo = q.value(QStringLiteral("PropMemo")).toString();
        rows << r;
    }
    return rows;
}

ActionResult addProperty(const QSqlDatabase& db, std::optional<qint64> currentId,
                         const PropTyped& typed) {
    QStringList columns = {QStringLiteral("PropType"),   QStringLiteral("PropName"),
                           QStringLiteral("PropBuyDate"), QStringLiteral("PropBuyAmt"),
                           QStringLiteral("PropStatus"), QStringLiteral("PropNowAmt"),
                           QStringLiteral("PropStep"),   QStringLiteral("PropMemo")};
    // Defaults in the order of columns: the default type and status, no buy date, zero amounts and
    // empty texts.
    QVariantList values = {kDefaultPropType, QString(), QVariant(), Money().toStored(),
                           kDefaultPropStatus, Money().toStored(), QString(), QString()};
    // A selected row that still exists lends its type and status, so entries of the same kind
    // follow one another; any typed value still overrides them.
    if (currentId) {
        QSqlQuery q = exec(db, QStringLiteral("SELECT PropType, PropStatus FROM dPropInfo WHERE ID = ?"),
                           {*currentId});
        if (q.next()) {
            values[0] = q.value(0).toString();
            values[4] = q.value(1).toString();
        }
    }
    const std::pair<const std::optional<QString>*, PropField> given[] = {
        {&typed.propType, PropField::Type},   {&typed.propName, PropField::Name},
        {&typed.buyDate, PropField::BuyDate}, {&typed.buyAmt, PropField::BuyAmt},
        {&typed.status, PropField::Status},   {&typed.nowAmt, PropField::NowAmt},
        {&typed.step, PropField::Step},       {&typed.memo, PropField::Memo}};
    for (const auto& [text, field] : given) {
        // Every entry points at a typed field, so the pointer is never null; only an empty
        // optional is skipped.
        if (!*text)
            continue;
        const Checked c = checkPropField(field, **text);
        if (!c.message.isEmpty())
            return ActionResult::fail(c.message);
        // Each property field maps to exactly one column.
        values[columns.indexOf(c.columns[0])] = c.values[0];
    }
    store::Transaction tx(db);
    QSqlQuery q = exec(db,
                       QStringLiteral("INSERT INTO dPropInfo (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(columns.join(QStringLiteral(", "))),
                       values);
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return {{}, id};
}

ActionResult setPropertyField(const QSqlDatabase& db, qint64 id, PropField field, const QString& text) {
    const Checked c = checkPropField(field, text);
    if (!c.message.isEmpty())
        return ActionResult::fail(c.message);
    store::Transaction tx(db);
    if (!rowExists(db, QStringLiteral("dPropInfo"), id))
        return ActionResult::fail(kMsgRowGone);
    updateRow(db, QStringLiteral("dPropInfo"), id, c);
    tx.commit();
    return {{}, id};
}

void deleteProperty(const QSqlDatabase& db, qint64 id) {
    store::Transaction tx(db);
    exec(db, QStringLiteral("DELETE FROM dPropInfo WHERE ID = ?"), {id});
    tx.commit();
}

PropTotals propertyTotals(const QList<store::GridTotalsGroup>& groups) {
    PropTotals t;
    for (const store::GridTotalsGroup& g : groups) {
        // Groups without both sums are skipped. The others are added whatever their type, because
        // the label shows only the grand totals.
        if (g.units.size() < 2)
            continue;
        t.bought += Money::fromUnits(g.units[0]);
        t.now += Money::fromUnits(g.units[1]);
    }
    return t;
}

PropTotals propertyTotals(const QSqlDatabase& db) {
    return propertyTotals(store::readTotalsGroups(db, propertyStatement(), propertyTotalsRule()));
}

QString propertyTotalsText(const PropTotals& totals) {
    return QStringLiteral("  【合计】 购买金额: %1 元  当前总价值: %2 元")
        .arg(totals.bought.toString(2), totals.now.toString(2));
}

} // namespace tavenor::invest
