// The registers beside the books, against the same statements in the sqlite3 CLI:
//   invest-bench DIR [RUNS] [ROWS]
// makes DIR/invest.dat from the template with ROWS deposits and loans and ROWS property rows
// (default 10,000 each) and its plain copy DIR/invest.plain.db, then measures, round by round:
//
// - opening the 定期存贷 and 私家财物 pages: ours the page built, loaded and its first screen
//   drawn (the grid's aggregate with the totals by group, the first block, the cells' texts
//   and the totals label); the reference one sqlite3 process (its start included) running the
//   same aggregate and first block;
// - generating the life plan over an existing one: ours the generation (one transaction that
//   replaces the 100 rows); the reference the CLI running the same DELETE and 100 INSERTs in
//   one transaction.
#include "BenchSupport.h"
#include "invest/LifePlan.h"
#include "invest/Savings.h"
#include "invest/forms/uFinaSave.h"
#include "invest/forms/uPropInfo.h"
#include "ledger/Accounts.h"
#include "store/ChangeHub.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/StoredForm.h"
#include "store/Template.h"
#include "store/UserPrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

using namespace tavenor;
using namespace tavenor::invest;
using tavenor::bench::CliCase;
using tavenor::bench::inlinedSql;
using tavenor::bench::kFirstBlock;
using tavenor::bench::peakRssMb;
using tavenor::bench::printCliCases;
using tavenor::bench::sqliteCliSeconds;

namespace {

// Drops every message and answers yes to every question, so no page can stop on a dialog while it
// is being timed.
class SilentPrompts : public store::UserPrompts {
public:
    void info(const QString&) override {}
    void warn(const QString&) override {}
    bool ask(const QString&) override { return true; }
};

// One transaction creates five bank accounts, the fifth with currency 2, plus rows savings rows
// and rows property rows. The life plan is generated after the commit, so every timed generation
// replaces an existing plan.
void makeRegisters(const QSqlDatabase& db, int rows) {
    store::Transaction tx(db);
    QList<int> accounts;
    for (int i = 0; i < 5; ++i) {
        ledger::AccountDraft d;
        d.finaTypeId = ledger::kFinaTypeBank;
        d.balanceText = QStringLiteral("0");
        d.name = QStringLiteral("银行%1").arg(i + 1);
        d.curType = i == 4 ? 2 : 0;
        accounts << int(ledger::saveAccount(db, d).key);
    }
    // A fixed seed gives the same registers for the same ROWS on every run.
    QRandomGenerator random(20261213);
    QSqlQuery save(db);
    save.prepare(QStringLiteral(
        "INSERT INTO dFinaSave(FinaID, CurType, SaveType, SaveName, SaveRate, SaveAmt, "
        "SaveBeginDate, SaveMemo) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery prop(db);
    prop.prepare(QStringLiteral(
        "INSERT INTO dPropInfo(PropType, PropName, PropBuyDate, PropBuyAmt, PropStatus, "
        "PropNowAmt, PropStep, PropMemo) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    const QStringList names = saveNameList();
    const QStringList types = propTypeList();
    for (int r = 0; r < rows; ++r) {
        const int a = int(random.bounded(accounts.size()));
        // Start days run 0 to 4999 days after 2010-01-01 and are stored as the start of the day.
        const QDate day = QDate(2010, 1, 1).addDays(random.bounded(5000));
        const QString stamp = store::Moment::startOf(day).toStored().toString();
        save.addBindValue(accounts[a]);
        // A saving takes the currency of its account: index 4 gets 2 and the others get 0, as set
        // when the accounts were made.
        save.addBindValue(a == 4 ? 2 : 0);
        // One saving in four is a loan.
        save.addBindValue(random.bounded(4) == 0 ? kLoan : kDeposit);
        save.addBindValue(names[int(random.bounded(names.size()))]);
        // A draw of 1 to 599 gives rates from 0.0001 to 0.0599, and the amount on the next line
        // runs from 1.00 to 99999.99.
        save.addBindValue(double(random.bounded(1, 600)) / 10000.0);
        save.addBindValue(double(random.bounded(100, 10000000)) / 100.0);
        save.addBindValue(stamp);
        // Every seventh saving gets a memo; the others get an empty string.
        save.addBindValue(r % 7 == 0 ? QStringLiteral("到期转存") : QString());
        if (!save.exec())
            throw store::DbError(QStringLiteral("insert saving"));
        prop.addBindValue(types[int(random.bounded(types.size()))]);
        prop.addBindValue(QStringLiteral("财物%1").arg(r + 1));
        prop.addBindValue(stamp);
        prop.addBindValue(double(random.bounded(100, 1000000)) / 100.0);
        // Every property row gets status 必用, with an empty step and an empty memo.
        prop.addBindValue(QStringLiteral("必用"));
        prop.addBindValue(double(random.bounded(100, 500000)) / 100.0);
        prop.addBindValue(QString());
        prop.addBindValue(QString());
        if (!prop.exec())
            throw store::DbError(QStringLiteral("insert property"));
    }
    tx.commit();
    initLifePlan(db, QDate(1980, 3, 1), true);
}

// The grid's aggregate (count, totals by group, footers) and its first block, for the CLI.
QString pageStatements(const store::GridStatement& s, const store::GridTotalsRule& rule) {
    // The expressions come in this order: the count, the group columns, then the money sums. The
    // group columns also form the GROUP BY.
    QStringList expressions{QStringLiteral("count(*)")};
    QStringList groupBy;
    for (const QString& g : rule.groupBy) {
        expressions << QStringLiteral("a.") + g;
        groupBy << QStringLiteral("a.") + g;
    }
    for (const QString& m : rule.moneySums)
        expressions << store::moneyUnitsSum(QStringLiteral("a.") + m);
    // The CLI cannot bind values, so the binds are inlined into both statements: the aggregate,
    // then the first kFirstBlock rows in the list's order.
    return inlinedSql(s.aggregateSql(expressions, groupBy), s.binds) + QStringLiteral(";\n") +
           inlinedSql(QStringLiteral("SELECT * FROM (") + s.sql + QStringLiteral(") a\n") +
                          s.orderByLine() + QStringLiteral(" LIMIT %1").arg(kFirstBlock),
                      s.binds) +
           QStringLiteral(";\n");
}

// The life plan's generation as one script: the same statements with their values.
QString lifePlanScript() {
    const QStringList columns = {
        QStringLiteral("Age"),      QStringLiteral("BeginDate"), QStringLiteral("EndDate"),
        QStringLiteral("HomeArea"), QStringLiteral("HomePos"),   QStringLiteral("HomeMark"),
        QStringLiteral("WorkArea"), QStringLiteral("WorkPos"),   QStringLiteral("WorkMark"),
        QStringLiteral("CommPos"),  QStringLiteral("CommMark"),  QStringLiteral("MyMoney"),
        QStringLiteral("MyOwner"),  QStringLiteral("MyWish"),    QStringLiteral("MyMemo")};
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO dLifeInfo (%1) VALUES (%2);\n")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QString script = QStringLiteral("BEGIN;\nDELETE FROM dLifeInfo;\n");
    // Uses the same birth date and flag as makeRegisters and the timed case, so the script writes
    // the rows that initLifePlan writes. MyMemo is left empty.
    for (const LifeRow& r : lifePlanRows(QDate(1980, 3, 1), true))
        script +=
            inlinedSql(insert, {r.age, store::Moment::startOf(r.beginDate).toStored().toString(),
                                store::Moment::startOf(r.endDate).toStored().toString(), r.homeArea,
                                r.homePos, r.homeMark, r.workArea, r.workPos, r.workMark, r.commPos,
                                r.commMark, r.myMoney, r.myOwner, r.myWish, QString()});
    return script + QStringLiteral("COMMIT;\n");
}

// Times construction, load, show and one processEvents pass so that the first paint falls inside
// the time. The return value is computed before page is destroyed, so teardown is not timed.
template <class Page> double openPage(const TInvestEnv& env) {
    QElapsedTimer t;
    t.start();
    Page page(env);
    page.resize(1000, 600);
    page.load();
    page.show();
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform unless one is set, so the widgets can run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: invest-bench DIR [RUNS] [ROWS]\n");
        return 2;
    }
    const QDir dir(args[0]);
    const int runs = args.size() > 1 ? args[1].toInt() : 3;
    const int rows = args.size() > 2 ? args[2].toInt() : 10000;
    const QString data = dir.filePath(QStringLiteral("invest.dat"));
    const QString plain = dir.filePath(QStringLiteral("invest.plain.db"));
    // Each run starts from a fresh template file, so results do not depend on earlier runs.
    QFile::remove(data);
    QFile::remove(plain);
    store::buildTemplateFile(data);
    QSqlDatabase db = store::openDatabase(data, store::OpenMode::ReadWrite);
    makeRegisters(db, rows);
    store::closeDatabase(db);
    store::copyDataFile(data, plain);
    store::switchHeader(plain, store::FileForm::Plain);
    db = store::openDatabase(data, store::OpenMode::ReadWrite);

    {
        store::ChangeHub hub;
        hub.attach(db);
        SilentPrompts prompts;
        const TInvestEnv env{db, hub, prompts, nullptr, [] { return 0; }, {}, nullptr};
        QList<CliCase> cases{
            CliCase{"opening 定期存贷", [&env] { return openPage<TFinaSavePage>(env); },
                    pageStatements(savingsStatement(), savingsTotalsRule())},
            CliCase{"opening 私家财物", [&env] { return openPage<TPropInfoPage>(env); },
                    pageStatements(propertyStatement(), propertyTotalsRule())},
            CliCase{"generating the life plan",
                    [&db] {
                        QElapsedTimer t;
                        t.start();
                        // Each round regenerates the plan over the one left by the previous round
                        // or by makeRegisters.
                        initLifePlan(db, QDate(1980, 3, 1), true);
                        return double(t.nsecsElapsed()) / 1e9;
                    },
                    lifePlanScript()},
        };

        std::printf("registers: %d deposits and loans, %d property rows, medians of %d rounds\n\n",
                    rows, rows, runs);
        printCliCases(cases, plain, runs);
        std::printf("\npeak memory %.0f MB\n", peakRssMb());
        // Detaches from db before the database is closed below.
        hub.detach();
    }
    store::closeDatabase(db);
    return 0;
}
