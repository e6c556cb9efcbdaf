/*
 * Writes a deterministic household ledger into a fresh template file, and can export its batches
 * as a plain-text journal. A seeded Random drives every choice, and Weighted turns fixed weights
 * into index picks. generateBooks creates a Writer, which adds the accounts, and then hands it one
 * day at a time in ascending order. Writer inserts batches, detail lines and special businesses
 * through three prepared Statements, keeping each account's running balance and the last batch and
 * special-business numbers in memory. finish must come after the last day to store those balances
 * and counters. Diary notes follow with the same Random, all inside one transaction.
 */
#include "BooksGenerator.h"

#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/Money.h"
#include "store/Template.h"

#include <QByteArray>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace tavenor::bench {

namespace {

using store::DbError;

[[noreturn]] void failOn(sqlite3* db) {
    // Uses the extended result code, which tells constraint kinds apart, and the connection's last
    // message; both describe the call that just failed on `db`.
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

// One INSERT prepared once and run for every row: a million rows through Qt's binding layer
// would cost more than the engine's own work.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times. A failed
        // prepare throws, so a constructed Statement holds a prepared handle.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            failOn(db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // Copies are forbidden because two copies would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::int64_t value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    Statement& bind(int i, Money value) {
        sqlite3_bind_double(stmt_, i, value.toDouble()); // the canonical stored form
        return *this;
    }
    Statement& bind(int i, const QByteArray& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray may be a temporary that
        // is gone before run().
        sqlite3_bind_text(stmt_, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const char* text) {
        sqlite3_bind_text(stmt_, i, text, -1, SQLITE_TRANSIENT);
        return *this;
    }
    void run() {
        // An INSERT must complete in a single step; anything else throws before the reset. A reset
        // keeps the old bindings, so every parameter is bound again for each row.
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            failOn(db_);
        sqlite3_reset(stmt_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// mt19937_64 with our own mapping to ranges, so a seed gives the same books with any standard
// library (the std distributions are implementation-defined).
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // A value in [0, n) from the raw engine output; n must be positive.
    std::int64_t below(std::int64_t n) { return std::int64_t(engine_() % std::uint64_t(n)); }
    // The top 53 bits times 2^-53 fill a double's precision exactly, so the result can never round
    // up to 1.
    double unit() { return double(engine_() >> 11) * 0x1.0p-53; } // [0, 1)
    bool chance(double p) { return unit() < p; }
    // Box–Muller gives a standard normal value from two uniform ones. u1 is 1 - unit(), in (0, 1],
    // so the log never sees zero.
    double normal() {
        const double u1 = 1.0 - unit();
        const double u2 = unit();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937_64 engine_;
};

// Picks an index with fixed relative weights.
class Weighted {
public:
    Weighted() = default;
    // Keeps running sums: weights 2, 1, 0.5 become 2, 3, 3.5.
    explicit Weighted(const std::vector<double>& weights) {
        double sum = 0;
        for (double w : weights)
            cumulative_.push_back(sum += w);
    }
    // Weights 1, 1/2, 1/3, …: the first entries of a list are the everyday ones.
    static Weighted zipf(std::size_t count) {
        std::vector<double> w;
        for (std::size_t k = 0; k < count; ++k)
            w.push_back(1.0 / double(k + 1));
        return Weighted(w);
    }
    int pick(Random& random) const {
        // x lies in [0, total) and upper_bound finds the first running sum above it. With sums 2,
        // 3, 3.5 and a unit of 0.6, x = 2.1 picks index 1. A zero weight repeats the previous sum,
        // so that entry is never picked. The list must not be empty.
        const double x = random.unit() * cumulative_.back();
        return int(std::upper_bound(cumulative_.begin(), cumulative_.end(), x) -
                   cumulative_.begin());
    }

private:
    std::vector<double> cumulative_;
};

Money fromCents(std::int64_t cents) {
    // One cent is kScale/100 units of Money, so 1234 cents make 12.34.
    return Money::fromUnits(cents * (Money::kScale / 100));
}

// A log-normal amount around `median` (in the account's currency). Larger amounts are mostly
// whole units, as people pay them.
Money amount(Random& random, double median, double spread, std::int64_t roundTo = 1) {
    // The median times e to the power of spread times a normal value, so half the draws fall below
    // the median.
    double value = median * std::exp(spread * random.normal());
    value = std::clamp(value, 1.0, 500000.0);
    // With roundTo 100, a draw of 843.6 gives llround(8.436) = 8 steps, so 800.00. The max keeps
    // at least one step, so a draw of 30 still gives 100.00.
    if (roundTo > 1)
        return fromCents(std::max<std::int64_t>(1, std::llround(value / double(roundTo))) *
                         roundTo * 100);
    // Below this, from 20 up, seven draws in ten become whole units (37.4 gives 37.00) and the
    // rest keep cents (37.40).
    if (value >= 20 && random.chance(0.7))
        return fromCents(std::llround(value) * 100);
    return fromCents(std::llround(value * 100));
}

struct AccountSeed {
    const char* name;
    int type; // dFinaType: 1 cash, 2 bank, 31 receivable, 32 payable
    // 2 marks the dollar accounts: scale() converts their medians, and transfers only pair
    // accounts of one curType.
    int curType;
    // These are relative weights for the Weighted pickers; a zero keeps the account out of that
    // kind.
    double income, expense, transfer; // how often the account takes each kind
    // writeTransfer measures the surplus against this value. Payables keep a negative one.
    double usual;                     // the balance the household keeps on it
};

// Writer creates the accounts in this order, and kSalaryAccount indexes into it.
const AccountSeed kAccounts[] = {
    {"现金", 1, 0, 2, 30, 3, 2000},
    {"零钱包", 1, 0, 1, 8, 1, 300},
    {"备用金", 1, 0, 0.5, 2, 1, 5000},
    {"工商银行储蓄卡", 2, 0, 20, 10, 4, 60000},
    {"建设银行储蓄卡", 2, 0, 8, 6, 3, 30000},
    {"农业银行储蓄卡", 2, 0, 3, 3, 2, 10000},
    {"招商银行储蓄卡", 2, 0, 8, 8, 3, 40000},
    {"中国银行储蓄卡", 2, 0, 4, 3, 2, 20000},
    {"交通银行储蓄卡", 2, 0, 2, 2, 1, 8000},
    {"邮储银行储蓄卡", 2, 0, 2, 1, 1, 50000},
    {"支付宝", 2, 0, 6, 25, 4, 3000},
    {"微信零钱", 2, 0, 6, 25, 4, 1500},
    {"中国银行美元账户", 2, 2, 1, 1, 1, 5000},
    {"招商银行美元账户", 2, 2, 1, 1, 1, 2000},
    {"同学张伟", 31, 0, 0, 0, 1, 5000},
    {"朋友刘强", 31, 0, 0, 0, 1, 20000},
    {"批发客户李姐", 31, 0, 1, 0, 1, 8000},
    {"工行信用卡", 32, 0, 0, 12, 3, -3000},
    {"招行信用卡", 32, 0, 0, 12, 3, -5000},
    {"银行贷款", 32, 0, 0, 1, 1, -200000},
};
// Works as an index into both kAccounts and Writer::accounts_, which share one order.
constexpr int kSalaryAccount = 3; // 工商银行储蓄卡
// Converts yuan medians for accounts with curType 2: an expense median of 45 becomes about 6.60.
constexpr double kUsdPerYuan = 1.0 / 6.82;

struct Account {
    std::int64_t finaId = 0;
    const AccountSeed* seed = nullptr;
    QByteArray name;
    // Starts at zero, like the opening tFinaBal row. writeBatch adds each amount to it, and finish
    // stores it as CurBal.
    Money balance;
};

struct ItemGroup {
    QByteArray name;
    std::vector<std::int64_t> items;
    Weighted itemChoice;
};

// The level-2 items of one kind (1 income, 2 expense) under their groups, in list order.
std::vector<ItemGroup> loadItems(const QSqlDatabase& db, int itemType) {
    std::vector<ItemGroup> groups;
    std::int64_t lastGroup = -1;
    QSqlQuery q = store::exec(
        db,
        QStringLiteral("SELECT g.FinaItemID, g.FinaItemName, i.FinaItemID FROM dFinaItemInfo i "
                       "JOIN dFinaItemInfo g ON g.FinaItemID = i.FinaItemGroup "
                       "WHERE i.FinaItemLevel = 2 AND i.FinaItemType = ? AND i.IsDel = 0 "
                       "ORDER BY g.RecNo, g.FinaItemID, i.RecNo, i.FinaItemID"),
        {itemType});
    while (q.next()) {
        // Rows arrive sorted by group first, so each group's items come together and a new group
        // ID starts a new entry. Sorting by RecNo keeps the list order, so the first groups get
        // the larger Zipf weights.
        if (q.value(0).toLongLong() != lastGroup) {
            lastGroup = q.value(0).toLongLong();
            groups.push_back({q.value(1).toString().toUtf8(), {}, {}});
        }
        groups.back().items.push_back(q.value(2).toLongLong());
    }
    // Weighted::pick needs at least one weight, so an empty kind stops generation here.
    if (groups.empty())
        throw DbError(QStringLiteral("no finance items of type %1 in the template").arg(itemType));
    for (ItemGroup& g : groups)
        g.itemChoice = Weighted::zipf(g.items.size());
    return groups;
}

QByteArray dateTimeText(const QDate& day, int secondOfDay) {
    char text[32];
    // For example, 25325 seconds give 07:02:05: 25325/3600 = 7, 25325/60 % 60 = 2 and 25325 % 60 =
    // 5.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(),
                  day.day(), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return QByteArray(text);
}

class Writer {
public:
    // incomeGroup_ and expenseGroup_ are built from the item lists' sizes. This works because
    // income_ and expense_ are declared earlier and so are initialised first. Either empty list
    // throws.
    Writer(const QSqlDatabase& db, Random& random, const QDate& firstDay)
        : db_(db), handle_(store::nativeHandle(db)), random_(random), income_(loadItems(db, 1)),
          expense_(loadItems(db, 2)), incomeGroup_(Weighted::zipf(income_.size())),
          expenseGroup_(Weighted::zipf(expense_.size())),
          batch_(handle_, "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                          "FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, "
                          "GoodsBatchID, Status) VALUES(?,?,?,?,?,?,?,?,?,?,?,0,0)"),
          detail_(handle_, "INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                           "VALUES(?,?,?,?,'')"),
          speci_(handle_, "INSERT INTO tSpeciBusi(SpeciID, BusiProp, BusiDate, FinaID, FinaID2, "
                          "OccurBal, OccurBal2, MyMemo) VALUES(?,?,?,?,?,?,?,'')") {
        std::vector<double> in, out, move;
        for (const AccountSeed& seed : kAccounts) {
            Account a;
            // Each account takes its FinaID from the counter service, one call per account.
            a.finaId = store::nextId(db, QStringLiteral("FinaID"));
            a.seed = &seed;
            a.name = QByteArray(seed.name);
            store::exec(db,
                        QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, "
                                       "FinaName, CurType, CurBal, BankID, BankLogin, IsUpdate, "
                                       "Status) VALUES(?, ?, 0, ?, ?, 0, 0, '', 1, 0)"),
                        {qint64(a.finaId), seed.type, QString::fromUtf8(seed.name), seed.curType});
            // The open period row a new account gets.
            store::exec(db,
                        QStringLiteral("INSERT INTO tFinaBal(FinaID, BeginDate, BeginBal, "
                                       "EndDate) VALUES(?, ?, 0, '2050-12-31 00:00:00')"),
                        {qint64(a.finaId), store::dayStartText(firstDay)});
            accounts_.push_back(a);
            in.push_back(seed.income);
            out.push_back(seed.expense);
            move.push_back(seed.transfer);
        }
        incomeAccount_ = Weighted(in);
        expenseAccount_ = Weighted(out);
        transferAccount_ = Weighted(move);
        // The first numbers come from the counter service; the rest follow in this pass and
        // the counters are moved to the last ones at the end.
        lastBatchNo_ = store::nextId(db, QStringLiteral("BatchNo")) - 1;
        // Subtracting one makes the first ++ in the writers hand out exactly the number nextId
        // returned.
        lastSpeciId_ = store::nextId(db, QStringLiteral("SpeciID")) - 1;
    }

    // All batches of one day, `count` of them, at random times in order.
    void writeDay(const QDate& day, std::int64_t count) {
        std::vector<int> plan; // 0 income, 1 expense, 2 transfer (two batches)
        // On the tenth, the salary takes the first slot and one of the day's count. A day with a
        // count of 0 gets no salary.
        if (day.day() == 10 && count > 0) {
            plan.push_back(-1); // the monthly salary
            --count;
        }
        while (count > 0) {
            // A transfer writes two batches, so it is only chosen while two remain. About 5.5% of
            // draws become transfers; of the single batches, about 13% are income.
            if (count >= 2 && random_.chance(0.055)) {
                plan.push_back(2);
                count -= 2;
            } else {
                plan.push_back(random_.chance(0.13) ? 0 : 1);
                --count;
            }
        }
        std::vector<int> seconds;
        for (std::size_t i = 0; i < plan.size(); ++i)
            seconds.push_back(7 * 3600 + int(random_.below(16 * 3600)));
        std::sort(seconds.begin(), seconds.end());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const QByteArray when = dateTimeText(day, seconds[i]);
            switch (plan[i]) {
            case -1:
                writeSalary(when);
                break;
            case 0:
                writeEntry(when, 1, accounts_[incomeAccount_.pick(random_)]);
                break;
            case 1:
                writeEntry(when, 2, accounts_[expenseAccount_.pick(random_)]);
                break;
            default:
                writeTransfer(when);
            }
        }
    }

    // Must run after the last writeDay. It stores each running balance as CurBal and moves the
    // BatchNo and SpeciID counters to the last numbers used.
    void finish(BooksSummary& summary) {
        for (const Account& a : accounts_)
            store::exec(db_, QStringLiteral("UPDATE dFinaInfo SET CurBal = ? WHERE FinaID = ?"),
                        {a.balance.toStored(), qint64(a.finaId)});
        const auto setCounter = [&](const char* counter, std::int64_t value) {
            store::exec(db_, QStringLiteral("UPDATE dIDInfo SET IDValue = ? WHERE IDType = ?"),
                        {qint64(value), QString::fromLatin1(counter)});
        };
        setCounter("BatchNo", lastBatchNo_);
        setCounter("SpeciID", lastSpeciId_);
        summary.batches = batches_;
        summary.details = details_;
        summary.transfers = lastSpeciId_;
        summary.accounts = int(accounts_.size());
    }

private:
    // Appends one batch and keeps the account's running balance.
    void writeBatch(const QByteArray& when, Account& account, int businessType,
                    std::int64_t batchNo, const QByteArray& name, Money occurBal,
                    const QByteArray& memo, std::int64_t speciId) {
        // The balance is updated before binding, so CurBal (parameter 8) is the balance right
        // after this batch. A balance of 100.00 followed by -45.50 stores 54.50.
        account.balance += occurBal;
        batch_.bind(1, batchNo)
            .bind(2, when)
            .bind(3, when)
            .bind(4, account.finaId)
            .bind(5, std::int64_t(businessType))
            .bind(6, name)
            .bind(7, occurBal)
            .bind(8, account.balance)
            .bind(9, memo)
            .bind(10, speciId)
            .bind(11, std::int64_t(account.seed->curType))
            .run();
        ++batches_;
    }

    // The entry and transfer medians are in yuan; a dollar account's medians are converted here.
    double scale(const Account& a) const { return a.seed->curType == 2 ? kUsdPerYuan : 1.0; }

    // Income (type 1) or expense (type 2) with one to three lines; the batch name lists the
    // distinct groups of the lines' items.
    void writeEntry(const QByteArray& when, int businessType, Account& account) {
        const std::vector<ItemGroup>& groups = businessType == 1 ? income_ : expense_;
        const Weighted& groupChoice = businessType == 1 ? incomeGroup_ : expenseGroup_;
        const double u = random_.unit();
        // u below 0.65 gives one line, 0.65 to 0.90 two, and the rest three: 65%, 25% and 10%.
        const int lines = u < 0.65 ? 1 : u < 0.90 ? 2 : 3;
        const double median = (businessType == 1 ? 300.0 : 45.0) * scale(account);

        // The details are written first under this number, and the batch row follows with their
        // total.
        const std::int64_t batchNo = ++lastBatchNo_;
        std::vector<int> seenGroups;
        Money total;
        int group = groupChoice.pick(random_);
        for (int line = 1; line <= lines; ++line) {
            // A later line keeps the previous group 70% of the time.
            if (line > 1 && random_.chance(0.3))
                group = groupChoice.pick(random_);
            // seenGroups keeps first-seen order without repeats, so groups 4, 2, 4 name the batch
            // after group 4 and then group 2, joined by a comma.
            if (std::find(seenGroups.begin(), seenGroups.end(), group) == seenGroups.end())
                seenGroups.push_back(group);
            const ItemGroup& g = groups[group];
            const Money lineAmount = amount(random_, median, 1.1);
            total += lineAmount;
            detail_.bind(1, std::int64_t(line))
                .bind(2, batchNo)
                .bind(3, g.items[g.itemChoice.pick(random_)])
                .bind(4, lineAmount)
                .run();
            ++details_;
        }
        QByteArray name;
        for (int g : seenGroups)
            name += (name.isEmpty() ? "" : ",") + groups[g].name;
        // Expense totals are stored negative, so an account's OccurBal values sum to its balance.
        writeBatch(when, account, businessType, batchNo, name, businessType == 1 ? total : -total,
                   QByteArray(), 0);
    }

    void writeSalary(const QByteArray& when) {
        Account& account = accounts_[kSalaryAccount];
        // Uses the first income group in list order and its first item.
        const ItemGroup& g = income_.front();
        const std::int64_t batchNo = ++lastBatchNo_;
        // A spread of 0.08 keeps pay close to 12000. Like other amounts of 20 and up, seven in ten
        // come out as whole yuan.
        const Money pay = amount(random_, 12000.0, 0.08, 1);
        detail_.bind(1, std::int64_t(1))
            .bind(2, batchNo)
            .bind(3, g.items.front())
            .bind(4, pay)
            .run();
        ++details_;
        writeBatch(when, account, 1, batchNo, g.name, pay, QByteArray(), 0);
    }

    // How far an account stands above the balance the household usually keeps on it.
    static double surplus(const Account& a) { return a.balance.toDouble() - a.seed->usual; }

    // A special business moving money between two accounts of one currency: kind 1 deposits
    // cash into a bank account, kind 2 withdraws it, kind 7 transfers between any two. Money
    // goes from the account with more to spare to the one that runs short, which keeps the
    // balances near what a household keeps (credit cards get repaid, cash gets topped up).
    void writeTransfer(const QByteArray& when) {
        // Six transfers in ten pair a yuan bank account (a) with a cash account (b). The rest pair
        // any two distinct accounts of one currency.
        const bool cashAndBank = random_.chance(0.6);
        Account* a = nullptr;
        Account* b = nullptr;
        if (cashAndBank) {
            // Draws repeat until they fit. Every kAccounts entry has a positive transfer weight,
            // and each currency has at least two accounts, so the loops end.
            do
                a = &accounts_[transferAccount_.pick(random_)];
            while (a->seed->type != 2 || a->seed->curType != 0);
            do
                b = &accounts_[transferAccount_.pick(random_)];
            while (b->seed->type != 1);
        } else {
            a = &accounts_[transferAccount_.pick(random_)];
            do
                b = &accounts_[transferAccount_.pick(random_)];
            while (b == a || b->seed->curType != a->seed->curType);
        }
        Account* gainer = surplus(*a) < surplus(*b) ? a : b;
        Account* giver = gainer == a ? b : a;
        // need is the smaller of the gainer's shortfall and the giver's spare money. It can be
        // negative, and then the random amount stands.
        const double need = std::min(-surplus(*gainer), surplus(*giver));
        const std::int64_t roundTo = cashAndBank ? 100 : 1; // cash comes in hundreds
        Money money = amount(random_, 800.0 * scale(*gainer), 1.0, roundTo);
        // Example: cash 1500 below its usual balance and a bank well above it give a need of 1500.
        // That beats a draw of 800, so money becomes 15 × 100 = 1500.00. Needs above 200000 are
        // capped.
        if (need > money.toDouble())
            money =
                fromCents(std::llround(std::min(need, 200000.0) / double(roundTo)) * roundTo * 100);

        // The first account of the business is the bank account for a deposit (kind 1, it
        // gains) and a withdrawal (kind 2, it loses), the gaining one for a transfer (kind 7).
        int kind = 7;
        Account* first = gainer;
        Account* second = giver;
        if (cashAndBank) {
            // a is the bank account in this branch. If it gains, cash went into it (kind 1);
            // otherwise cash was withdrawn (kind 2).
            kind = gainer == a ? 1 : 2;
            first = a;
            second = b;
        }
        const bool firstGains = first == gainer;
        const std::int64_t speciId = ++lastSpeciId_;
        speci_.bind(1, speciId)
            .bind(2, std::int64_t(kind))
            .bind(3, when)
            .bind(4, first->finaId)
            .bind(5, second->finaId)
            .bind(6, money)
            .bind(7, money)
            .run();
        const QByteArray name = kind == 1 ? "存款业务" : kind == 2 ? "取款业务" : "转账业务";
        // Both batches carry batch number 0 and the shared speciId. The gaining side is type 3
        // with +money and the losing side type 4 with -money, so the pair sums to zero. Each memo
        // names the other account.
        writeBatch(when, *first, firstGains ? 3 : 4, 0, name, firstGains ? money : -money,
                   "对方名称[" + second->name + "]", speciId);
        writeBatch(when, *second, firstGains ? 4 : 3, 0, name, firstGains ? -money : money,
                   "对方名称[" + first->name + "]", speciId);
    }

    QSqlDatabase db_;
    sqlite3* handle_;
    // generateBooks uses this Random again for the diary notes, so the draws made here also fix
    // the notes.
    Random& random_;
    std::vector<ItemGroup> income_, expense_;
    Weighted incomeGroup_, expenseGroup_;
    Weighted incomeAccount_, expenseAccount_, transferAccount_;
    Statement batch_, detail_, speci_;
    std::vector<Account> accounts_;
    // These hold the last numbers handed out and start one below the counters' next values.
    std::int64_t lastBatchNo_ = 0, lastSpeciId_ = 0;
    std::int64_t batches_ = 0, details_ = 0;
};

// Ten years of diary notes: one per day, per week (its Monday), per month and per year, each
// text a few hundred characters of everyday phrases; about a third of the notes hold facts
// only or a plan only, as people write them.
std::int64_t writeDiaryNotes(const QSqlDatabase& db, Random& random, const QDate& firstDay,
                             const QDate& lastDay) {
    static const char* const phrases[] = {
        "今天记账", "早上买菜花了不少钱", "M1 交房租", "M2 给家里打电话", "存了一笔定期", "工资到账",
        "超市打折，多买了些米和油", "孩子的学费要准备", "还了信用卡", "晚上和朋友吃饭", "计划少喝奶茶",
        "这周开销比上周多", "看了理财的书，记下几条", "下个月要交保险", "年终总结：收入稳定，支出偏多"};
    auto text = [&] {
        QString t;
        // A text grows by whole phrases until it reaches a length drawn from 150 to 399
        // characters, so the last phrase can run past that length.
        const int length = 150 + int(random.below(250));
        while (t.size() < length) {
            t += QString::fromUtf8(phrases[random.below(std::size(phrases))]);
            t += random.chance(0.2) ? QStringLiteral("\n") : QStringLiteral("，");
        }
        return t;
    };
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO tLogInfo(LogType, LogDate, LogText, LogText2) VALUES (?, ?, ?, ?)"));
    std::int64_t notes = 0;
    auto note = [&](int type, const QDate& day) {
        // One draw shapes each note: below 0.15 LogText is NULL, above 0.85 LogText2 is NULL, and
        // in between both hold text.
        const double shape = random.unit();
        insert.addBindValue(type);
        insert.addBindValue(store::Moment::startOf(day).toString());
        insert.addBindValue(shape < 0.15 ? QVariant() : QVariant(text()));
        insert.addBindValue(shape > 0.85 ? QVariant() : QVariant(text()));
        if (!insert.exec())
            throw store::DbError(insert.lastError().text());
        ++notes;
    };
    // Type 1 is written every day, 2 on Mondays, 3 on the first of a month and 4 on the first day
    // of a year; one day can get all four.
    for (QDate d = firstDay; d <= lastDay; d = d.addDays(1)) {
        note(1, d);
        if (d.dayOfWeek() == 1)
            note(2, d);
        if (d.day() == 1)
            note(3, d);
        if (d.dayOfYear() == 1)
            note(4, d);
    }
    return notes;
}

} // namespace

BooksSummary generateBooks(const QString& path, const BooksOptions& options) {
    BooksSummary summary;
    summary.lastDay =
        options.lastDay.isValid() ? options.lastDay : QDate::currentDate().addDays(-1);
    // With years 10, firstDay is the day after lastDay's date ten years earlier, so the span
    // covers exactly ten years.
    summary.firstDay = summary.lastDay.addYears(-options.years).addDays(1);
    store::buildTemplateFile(path, summary.lastDay.addDays(1));

    QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
    try {
        // A generous cache keeps the six indexes of tFinaBatch in memory while rows go in.
        store::exec(db, QStringLiteral("PRAGMA cache_size=-65536"));
        // One Random, seeded once, feeds both the Writer and the notes, so equal options give the
        // same file.
        Random random(options.seed);
        store::Transaction tx(db);
        Writer writer(db, random, summary.firstDay);
        const std::int64_t days = summary.firstDay.daysTo(summary.lastDay) + 1;
        std::int64_t written = 0;
        for (std::int64_t d = 0; d < days; ++d) {
            // Cumulative targets spread the batches without drift. With 100000 batches over 3653
            // days, day 0 gets 27 (100000/3653 = 27.37) and day 1 gets 54 - 27 = 27. The last
            // day's target is exactly 100000.
            const std::int64_t target = (d + 1) * options.batches / days;
            writer.writeDay(summary.firstDay.addDays(d), target - written);
            written = target;
        }
        writer.finish(summary);
        // After the batches, so the same seed gives the same batches as before.
        summary.diaryNotes = writeDiaryNotes(db, random, summary.firstDay, summary.lastDay);
        tx.commit();
    } catch (...) {
        // On any failure the connection is closed before the exception goes on.
        store::closeDatabase(db);
        throw;
    }
    store::closeDatabase(db);
    return summary;
}

std::int64_t writeLedgerJournal(const QString& dataFile, const QString& journalPath) {
    QFile out(journalPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw store::DbError(QStringLiteral("cannot write %1").arg(journalPath));
    QSqlDatabase db = store::openDatabase(dataFile, store::OpenMode::ReadOnly);
    std::int64_t count = 0;
    {
        QSqlQuery q = store::exec(db, QStringLiteral("SELECT BusiDate, BatchName, FinaID, OccurBal "
                                                     "FROM tFinaBatch ORDER BY BusiDate, ID"));
        QByteArray chunk;
        while (q.next()) {
            // Takes BusiDate's first ten characters, the day, with dashes turned into slashes.
            const QString day = q.value(0).toString().left(10).replace(QLatin1Char('-'), QLatin1Char('/'));
            // simplified() folds newlines and runs of spaces, which would otherwise break the
            // journal's line layout.
            QString name = q.value(1).toString().simplified();
            if (name.isEmpty())
                name = QStringLiteral("-");
            // The amount has two decimals on Assets:A<FinaID>. Equity:Flow gets no amount, so the
            // reader balances it.
            chunk += (day + QLatin1Char(' ') + name + QStringLiteral("\n    Assets:A") +
                      q.value(2).toString() + QStringLiteral("    ") +
                      Money::fromVariant(q.value(3)).toString(2) +
                      QStringLiteral("\n    Equity:Flow\n\n"))
                         .toUtf8();
            ++count;
            // Output is buffered and written in pieces of just over 1 MiB, which keeps memory flat
            // for any number of batches.
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
    }
    // The query ended with the block above, so none is left on the connection when it closes.
    store::closeDatabase(db);
    return count;
}

} // namespace tavenor::bench
