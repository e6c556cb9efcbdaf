/*
 * Implements the tavenor-cli commands for the savings and property registers, the life plan and a
 * loan's repayment table. Each command parses ctx.args into an option hash through readOptions or
 * commandOptions. It opens the data file read-only to list or read-write to change, calls the
 * invest and ledger functions and closes the database. It then writes tab-separated rows or a key
 * to ctx.out, or one message to ctx.err. Usage errors and refusals return 2; in this file only the
 * life plan's changes take the data file lock, and failing to hold it returns 1.
 */
#include "InvestCommands.h"

#include "CliCells.h"
#include "invest/LifePlan.h"
#include "invest/LoanSchedule.h"
#include "invest/Savings.h"
#include "ledger/Accounts.h"
#include "ledger/Currencies.h"
#include "store/DataFileLock.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QHash>
#include <functional>

namespace tavenor::cli {

using namespace tavenor::invest;

namespace {

// Exit status for a usage error or a refused change; a data file lock that cannot be held exits 1
// instead.
constexpr int kRefused = 2;
// Column separator of every tab-separated listing in this file.
const QChar kTab(QLatin1Char('\t'));

// An invalid or null date, such as an empty begin date, prints as an empty cell rather than as
// text.
QString dayText(const QDate& day) {
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The options of a command; the flags in `flags` take no value and are set to "1".
std::optional<QHash<QString, QString>> readOptions(QStringList args, const QStringList& known,
                                                   const QStringList& flags = {}) {
    // Flags are pulled out before commandOptions sees the list, so it only parses option/value
    // pairs; removeAll drops every copy, so "--yes --yes" counts as one flag.
    QHash<QString, QString> set;
    for (const QString& flag : flags) {
        if (args.removeAll(flag) > 0)
            set.insert(flag, QStringLiteral("1"));
    }
    // When commandOptions refuses the remaining arguments, the flags collected above are dropped
    // with it.
    auto o = commandOptions(args, known);
    if (!o)
        return std::nullopt;
    // Flag entries are merged last, so each flag present maps to "1"; callers test them with
    // contains.
    o->insert(set);
    return o;
}

// Accepts exactly one argument that parses as a positive 64-bit integer after trimming: "12" gives
// 12, while "0", "-4", "12a" or two arguments give nullopt.
std::optional<qint64> rowKey(const QStringList& args) {
    if (args.size() != 1)
        return std::nullopt;
    bool ok = false;
    const qint64 id = args.first().trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Tells an absent option (nullopt) apart from one given with an empty value (an empty string),
// which the typed fields then pass on as given.
std::optional<QString> opt(const QHash<QString, QString>& o, const char* name) {
    const auto it = o.constFind(QString::fromLatin1(name));
    return it == o.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Deletes one row by its ID: the refusal when there is none.
int deleteRow(CliContext& ctx, const char* usage, const QString& table,
              void (*remove)(const QSqlDatabase&, qint64)) {
    // A missing, extra or non-positive ID prints the usage and opens nothing.
    const std::optional<qint64> id = rowKey(ctx.args);
    if (!id) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // The existence test runs first, so a missing ID becomes kMsgRowGone instead of reaching the
    // remover; the table name is one of the fixed literals the delete commands below pass in.
    const bool exists =
        store::scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(table), {*id})
            .isValid();
    if (exists)
        remove(db, *id);
    store::closeDatabase(db);
    // The database is closed on both paths before anything is printed.
    if (!exists) {
        ctx.err << kMsgRowGone << '\n';
        return kRefused;
    }
    // On success the deleted ID is echoed, e.g. "7" for "savings-delete 7".
    ctx.out << *id << '\n';
    return 0;
}

// A register's listing: no arguments, the file read only.
int printRegister(CliContext& ctx, const char* usage,
                  const std::function<void(const QSqlDatabase&)>& print) {
    // Any argument at all is a usage error, since the listings take no filters.
    if (!ctx.args.isEmpty()) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    // The callback writes the whole listing before the read-only database is closed.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    print(db);
    store::closeDatabase(db);
    return 0;
}

} // namespace

int cmdSavings(CliContext& ctx) {
    return printRegister(ctx, "usage: tavenor-cli savings", [&ctx](const QSqlDatabase& db) {
        // Currencies and account names are loaded once, so each saving row only does hash lookups;
        // a row whose account is not in the picker list gets an empty account cell.
        ledger::CurrencyCache currencies;
        currencies.load(db);
        QHash<int, QString> accountNames;
        for (const ledger::AccountRow& a : ledger::pickerAccounts(db, {}, true))
            accountNames.insert(a.finaId, a.name);
        // Ten columns, in the order the loop writes them; the yearly interest is computed from
        // amount and rate with saveInterest, not read from the table.
        ctx.out << QStringLiteral(
            "ID\t账户\t存贷\t名称\t年利率(%)\t金额\t币种\t开始日期\t年利息\t备注\n");
        for (const SaveRow& r : savingRows(db)) {
            ctx.out << r.id << kTab << oneLine(accountNames.value(r.finaId)) << kTab
                    << oneLine(r.saveType) << kTab << oneLine(r.saveName) << kTab
                    << ratePercentText(r.saveRate) << kTab << ledger::plainAmount(r.saveAmt) << kTab
                    << currencies.name(r.curType) << kTab << dayText(r.beginDate) << kTab
                    << ledger::plainAmount(saveInterest(r.saveAmt, r.saveRate)) << kTab
                    << oneLine(r.memo) << '\n';
        }
        // A last line with the totals, computed by savingTotals with the same currency cache.
        ctx.out << savingTotalsText(savingTotals(db, currencies)) << '\n';
    });
}

int cmdSavingsAdd(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli savings-add [--account FINAID] [--type 存款|贷款] [--name T] [--rate "
        "PERCENT]\n"
        "                               [--amount A] [--date YYYY-MM-DD] [--memo T]";
    // Every option here takes a value, and any parse failure shows the usage.
    const auto o = readOptions(ctx.args, {QStringLiteral("--account"), QStringLiteral("--type"),
                                          QStringLiteral("--name"), QStringLiteral("--rate"),
                                          QStringLiteral("--amount"), QStringLiteral("--date"),
                                          QStringLiteral("--memo")});
    if (!o) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    SaveTyped typed;
    // An --account value that is not an integer is refused before the file is opened; without the
    // option finaId keeps SaveTyped's default.
    if (const auto account = opt(*o, "--account")) {
        bool ok = false;
        typed.finaId = account->trimmed().toInt(&ok);
        if (!ok) {
            ctx.err << kMsgUnknownAccount << '\n';
            return kRefused;
        }
    }
    // An omitted option reaches addSaving as nullopt, alongside the start values built below.
    typed.saveType = opt(*o, "--type");
    typed.saveName = opt(*o, "--name");
    typed.rate = opt(*o, "--rate");
    typed.amount = opt(*o, "--amount");
    typed.date = opt(*o, "--date");
    typed.memo = opt(*o, "--memo");
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // As "增加" on the page: the last row stands for the current one.
    const QVariant last = store::scalar(db, QStringLiteral("SELECT max(ID) FROM dFinaSave"));
    // When there is no active account, 0 is passed as the default account.
    const QList<ledger::AccountRow> general = ledger::activeAccounts(db, ledger::accountTypes());
    // An empty table makes max(ID) NULL, so saveStart gets nullopt instead of a row ID.
    const SaveStart start =
        saveStart(db, last.isNull() ? std::nullopt : std::optional<qint64>(last.toLongLong()),
                  general.isEmpty() ? 0 : general.first().finaId);
    const ActionResult r = addSaving(db, start, typed, QDate::currentDate());
    store::closeDatabase(db);
    // The database is already closed when the outcome is examined; on success r.key is the only
    // output.
    if (!r.ok()) {
        ctx.err << r.message << '\n';
        return kRefused;
    }
    ctx.out << r.key << '\n';
    return 0;
}

int cmdSavingsDelete(CliContext& ctx) {
    return deleteRow(ctx, "usage: tavenor-cli savings-delete ID", QStringLiteral("dFinaSave"),
                     deleteSaving);
}

int cmdProperty(CliContext& ctx) {
    return printRegister(ctx, "usage: tavenor-cli property", [&ctx](const QSqlDatabase& db) {
        // Nine columns; no currency cache is needed here, amounts print through plainAmount and
        // the totals line follows the rows.
        ctx.out << QStringLiteral(
            "ID\t类型\t财物名称\t购买日期\t购买金额\t状态\t当前价值\t处理办法\t备注\n");
        for (const PropRow& r : propertyRows(db)) {
            ctx.out << r.id << kTab << oneLine(r.propType) << kTab << oneLine(r.propName) << kTab
                    << dayText(r.buyDate) << kTab << ledger::plainAmount(r.buyAmt) << kTab
                    << oneLine(r.status) << kTab << ledger::plainAmount(r.nowAmt) << kTab
                    << oneLine(r.step) << kTab << oneLine(r.memo) << '\n';
        }
        ctx.out << propertyTotalsText(propertyTotals(db)) << '\n';
    });
}

int cmdPropertyAdd(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli property-add [--type T] [--name T] [--buy-date YYYY-MM-DD] "
        "[--buy-amount A]\n"
        "                                [--status T] [--now-amount A] [--step T] [--memo T]";
    const auto o =
        readOptions(ctx.args, {QStringLiteral("--type"), QStringLiteral("--name"),
                               QStringLiteral("--buy-date"), QStringLiteral("--buy-amount"),
                               QStringLiteral("--status"), QStringLiteral("--now-amount"),
                               QStringLiteral("--step"), QStringLiteral("--memo")});
    if (!o) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    // Each option is passed as given text, an omitted one as nullopt; dates and amounts are left
    // for addProperty to parse or refuse.
    PropTyped typed;
    typed.propType = opt(*o, "--type");
    typed.propName = opt(*o, "--name");
    typed.buyDate = opt(*o, "--buy-date");
    typed.buyAmt = opt(*o, "--buy-amount");
    typed.status = opt(*o, "--status");
    typed.nowAmt = opt(*o, "--now-amount");
    typed.step = opt(*o, "--step");
    typed.memo = opt(*o, "--memo");
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // As with savings, an empty dPropInfo yields NULL and addProperty gets nullopt.
    const QVariant last = store::scalar(db, QStringLiteral("SELECT max(ID) FROM dPropInfo"));
    const ActionResult r = addProperty(
        db, last.isNull() ? std::nullopt : std::optional<qint64>(last.toLongLong()), typed);
    store::closeDatabase(db);
    if (!r.ok()) {
        ctx.err << r.message << '\n';
        return kRefused;
    }
    ctx.out << r.key << '\n';
    return 0;
}

int cmdPropertyDelete(CliContext& ctx) {
    return deleteRow(ctx, "usage: tavenor-cli property-delete ID", QStringLiteral("dPropInfo"),
                     deleteProperty);
}

int cmdLifePlan(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli life-plan [--init --birth YYYY-MM-DD --sex 男|女 | --clear] [--yes]";
    const auto o =
        readOptions(ctx.args, {QStringLiteral("--birth"), QStringLiteral("--sex")},
                    {QStringLiteral("--init"), QStringLiteral("--clear"), QStringLiteral("--yes")});
    if (!o) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    const bool init = o->contains(QStringLiteral("--init"));
    const bool clear = o->contains(QStringLiteral("--clear"));
    const bool yes = o->contains(QStringLiteral("--yes"));
    const auto birthText = opt(*o, "--birth");
    const auto sex = opt(*o, "--sex");
    // --init needs --birth and --sex, --clear takes neither, and --yes goes only with a change; so
    // "life-plan --yes", "life-plan --birth X" and "--init --clear" all print the usage.
    if ((init && clear) || (!init && (birthText || sex)) || (!init && !clear && yes)) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    // With neither --init nor --clear the plan is listed read-only, without the data file lock.
    if (!init && !clear) {
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
        QSqlQuery q = store::exec(db, lifePlanSql());
        ctx.out << QStringLiteral(
            "年龄\t开始\t结束\t家庭|住所\t家庭|身份\t家庭|地位\t职业|单位\t职业|身份\t"
            "职业|地位\t社会|身份\t社会|地位\t拥有|金钱\t拥有|幸福\t愿望\t备注\n");
        // Stored column names in the same order as the eight 家庭, 职业 and 社会 header columns; with
        // age, two dates, money, owner, wish and memo they make the header's 15 columns.
        const char* const fields[] = {"HomeArea", "HomePos",  "HomeMark", "WorkArea",
                                      "WorkPos",  "WorkMark", "CommPos",  "CommMark"};
        while (q.next()) {
            ctx.out
                << q.value(QStringLiteral("Age")).toInt() << kTab
                << dayText(store::Moment::fromStored(q.value(QStringLiteral("BeginDate"))).date())
                << kTab
                << dayText(store::Moment::fromStored(q.value(QStringLiteral("EndDate"))).date());
            for (const char* f : fields)
                ctx.out << kTab << oneLine(q.value(QString::fromLatin1(f)).toString());
            ctx.out << kTab
                    << ledger::plainAmount(Money::fromVariant(q.value(QStringLiteral("MyMoney"))))
                    << kTab << oneLine(q.value(QStringLiteral("MyOwner")).toString()) << kTab
                    << oneLine(q.value(QStringLiteral("MyWish")).toString()) << kTab
                    << oneLine(q.value(QStringLiteral("MyMemo")).toString()) << '\n';
        }
        store::closeDatabase(db);
        return 0;
    }
    std::optional<QDate> birth;
    if (init) {
        // A missing --birth and an unparsable one both end in kMsgBadDate.
        birth = birthText ? parseDay(*birthText) : std::nullopt;
        if (!birth) {
            ctx.err << kMsgBadDate << '\n';
            return kRefused;
        }
        // Sex must equal kMale or kFemale exactly; initLifePlan then receives a bool, true for
        // kMale.
        if (!sex || (*sex != kMale && *sex != kFemale)) {
            ctx.err << QStringLiteral("性别只能是“男”或“女”！") << '\n';
            return kRefused;
        }
    }
    // Only a change takes the data file's lock; printing the plan reads beside the program.
    store::DataFileLock lock(ctx.dataFile, store::DataFileLock::Holder::Command);
    // When the lock cannot be held the command exits 1, with the lock's own refusal text after the
    // program name.
    if (!lock.isHeld()) {
        ctx.err << "tavenor-cli: " << lock.refusal() << '\n';
        return 1;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // An existing plan is kept unless --yes is given; the refusal text depends on whether --init
    // or --clear was asked for.
    if (lifePlanCount(db) > 0 && !yes) {
        store::closeDatabase(db);
        ctx.err << (init ? kMsgLifeReinit : kMsgLifeClear) << '\n';
        return kRefused;
    }
    if (init)
        initLifePlan(db, *birth, *sex == kMale);
    else
        clearLifePlan(db);
    // Prints the row count left after the change, read before the database is closed.
    ctx.out << lifePlanCount(db) << '\n';
    store::closeDatabase(db);
    return 0;
}

int cmdLoanSchedule(CliContext& ctx) {
    static const char* usage = "usage: tavenor-cli loan-schedule --amount P --rate PERCENT "
                               "--months N --method 等额本息|等额本金 [--start YYYY-MM-DD]";
    const auto o = commandOptions(ctx.args, {QStringLiteral("--amount"), QStringLiteral("--rate"),
                                             QStringLiteral("--months"), QStringLiteral("--method"),
                                             QStringLiteral("--start")});
    // --amount, --rate, --months and --method are required; only --start may be left out, and then
    // today's date is used.
    if (!o || !o->contains(QStringLiteral("--amount")) || !o->contains(QStringLiteral("--rate")) ||
        !o->contains(QStringLiteral("--months")) || !o->contains(QStringLiteral("--method"))) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    const ParsedCutAmount amount = parseCutAmount(o->value(QStringLiteral("--amount")));
    const ParsedRate rate = parseRatePercent(o->value(QStringLiteral("--rate")));
    bool monthsOk = false;
    const int months = o->value(QStringLiteral("--months")).trimmed().toInt(&monthsOk);
    const std::optional<RepayMethod> method = repayMethodOf(o->value(QStringLiteral("--method")));
    const std::optional<QDate> start = o->contains(QStringLiteral("--start"))
                                           ? parseDay(o->value(QStringLiteral("--start")))
                                           : std::optional<QDate>(QDate::currentDate());
    // The first failing check wins, in the order amount, rate, months, method, start; months is
    // only checked for being an integer, so a value such as 0 reaches loanSchedule.
    QString refusal = !amount.ok() ? amount.message
                      : !rate.ok() ? rate.message
                      : !monthsOk  ? kMsgLoanMonths
                      : !method    ? kMsgLoanMethod
                      : !start     ? kMsgBadDate
                                   : QString();
    RepaySchedule s;
    if (refusal.isEmpty()) {
        // loanSchedule reports its own refusal in s.message; an empty message lets the table
        // print.
        s = loanSchedule(amount.value, rate.fraction, months, *method, *start);
        refusal = s.message;
    }
    if (!refusal.isEmpty()) {
        ctx.err << refusal << '\n';
        return kRefused;
    }
    // Every amount prints with two decimals.
    ctx.out << QStringLiteral("期数\t还款日\t还款额\t本金\t利息\t剩余本金\n");
    for (const RepayLine& l : s.lines)
        ctx.out << l.period << kTab << dayText(l.date) << kTab << l.payment.toString(2) << kTab
                << l.principal.toString(2) << kTab << l.interest.toString(2) << kTab
                << l.balance.toString(2) << '\n';
    // The totals row leaves the date cell and the balance cell empty, keeping the header's six
    // columns.
    ctx.out << QStringLiteral("合计\t\t") << s.payment.toString(2) << kTab
            << s.principal.toString(2) << kTab << s.interest.toString(2) << kTab << '\n';
    return 0;
}

} // namespace tavenor::cli
