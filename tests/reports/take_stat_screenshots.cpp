// Saves pictures of the statistics charts and the query tabs for the documentation, on
// generated books: the expense distribution of the last whole year as a pie, the yearly balance
// series of the busiest account as a line chart, the account changes of the bank accounts in
// the last whole month and the history of the books' last day. The tabs are the real ones, run
// as after login.
//
//   take-stat-screenshots DATA_FILE OUTPUT_FOLDER
#include "../support/Screenshots.h"
#include "reports/forms/uQueryAccount.h"
#include "reports/forms/uQueryHistory.h"
#include "reports/forms/uStatBalance.h"
#include "reports/forms/uStatDistribution.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLocale>
#include <QTest>
#include <QTemporaryDir>
#include <cstdio>

using tavenor::testing::TerminalPrompts;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: take-stat-screenshots DATA_FILE OUTPUT_FOLDER\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    using namespace tavenor;
    using namespace tavenor::reports;
    QSqlDatabase db = store::openDatabase(args[1], store::OpenMode::ReadWrite);
    ledger::TLedgerDicts dicts;
    dicts.load(db);
    TerminalPrompts prompts;
    QTemporaryDir dir;
    store::SettingsFile settings(dir.filePath(QStringLiteral("cfg.ini")));
    bool loggedIn = true;
    const TStatEnv env{db, dicts, prompts, &settings, &loggedIn, nullptr};
    const QDate last =
        store::Moment::fromStored(store::scalar(db, QStringLiteral("SELECT max(BusiDate) FROM tFinaBatch"))).date();
    const int year = last.year() - 1;
    bool ok = true;

    TStatDistributionTab pie(env, StatKind::Expense);
    pie.resize(900, 560);
    pie.show();
    pie.findChild<QDateEdit*>(QStringLiteral("dt71"))->setDate(QDate(year, 1, 1));
    pie.findChild<QDateEdit*>(QStringLiteral("dt72"))->setDate(QDate(year, 12, 31));
    pie.runStat();
    pie.toggleMode(); // chart mode
    ok &= tavenor::testing::saveScreenshot(&pie, args[2], QStringLiteral("stats-pie"));

    TStatBalanceTab balance(env, false);
    balance.setClock([&] { return QDateTime(last, QTime(23, 0)); });
    balance.resize(900, 560);
    balance.show();
    const int account = store::scalar(db, QStringLiteral("SELECT FinaID FROM tFinaBatch GROUP BY FinaID "
                                                         "ORDER BY count(*) DESC LIMIT 1")).toInt();
    auto* combo = balance.findChild<QComboBox*>(QStringLiteral("cbFinaInfo5"));
    combo->setCurrentIndex(-1);
    combo->setCurrentIndex(combo->findData(account));
    balance.toggleMode(); // the line chart
    ok &= tavenor::testing::saveScreenshot(&balance, args[2], QStringLiteral("stats-balance"));

    TQueryAccountTab changes(env, nullptr);
    changes.resize(1000, 600);
    changes.show();
    const QDate month = QDate(last.year(), last.month(), 1).addMonths(-1);
    changes.findChild<QDateEdit*>(QStringLiteral("dt11"))->setDate(month);
    changes.findChild<QDateEdit*>(QStringLiteral("dt12"))->setDate(month.addMonths(1).addDays(-1));
    changes.setAccount({kChoiceType, 2}, QStringLiteral("银行"));
    ok &= tavenor::testing::saveScreenshot(&changes, args[2], QStringLiteral("query-account"));

    TQueryHistoryTab history(env);
    history.resize(1000, 600);
    history.show();
    history.findChild<QDateEdit*>(QStringLiteral("dt41"))->setDate(last);
    ok &= tavenor::testing::saveScreenshot(&history, args[2], QStringLiteral("query-history"));
    store::closeDatabase(db);
    return ok ? 0 : 1;
}
