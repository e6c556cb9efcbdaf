// The query page inside the main window: the 查询统计 button shows pgQuery; the first visit
// chooses "账户变动查询" in the side bar and runs it; a side-bar item shows the tab plugged in at
// its position and runs it; every visit runs the visit hooks; nothing runs before login.
#include "AppTestSupport.h"
#include "app/StandardHooks.h"
#include "app/forms/QueryPage.h"
#include "app/forms/uMain.h"
#include "reports/forms/uQueryAccount.h"
#include "reports/forms/uQueryHistory.h"
#include "reports/forms/uQueryPage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

class QueryPageInWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        dm_ = std::make_unique<app::TDM>(folder_->paths);
        window_ = std::make_unique<app::TfrmMain>(*dm_, app::standardHooks(), &prompts_);
        page_ = app::installQueryPage(*window_, *dm_);
        runs_.clear();
        visits_ = 0;
        // A tab at a query position and one at a statistics position, as their owners plug them in.
        for (int position : {1, 6}) {
            auto* tab = new QLabel(QStringLiteral("tab %1").arg(position));
            tab->setObjectName(QStringLiteral("plugged%1").arg(position));
            QVERIFY(page_->setTab(position, tab, QStringLiteral("caption")));
        }
        page_->setSideBarEntry(QStringLiteral("指定科目查询"), 1, [this] { runs_ << 1; });
        page_->setSideBarEntry(QStringLiteral("收支科目统计"), 6, [this] { runs_ << 6; });
        page_->addVisitHook([this] { ++visits_; });
        QSignalSpy finished(window_.get(), &app::TfrmMain::startFinished);
        window_->show();
        QVERIFY(finished.wait(10000));
    }
    void cleanup() {
        window_->close();
        window_.reset();
        dm_.reset();
        folder_.reset();
    }

    void beforeLoginNothingRuns() {
        QVERIFY(!window_->showPage(3));
        QVERIFY(page_->chooseEntry(QStringLiteral("收支科目统计")));
        QVERIFY(page_->chooseEntry(QStringLiteral("账户变动查询")));
        QVERIFY(runs_.isEmpty());
        QCOMPARE(page_->tabs()->currentIndex(), 0);
        QVERIFY(!accountTab()->isOpen());
    }

    void firstVisitChoosesTheFirstEntryAndEveryVisitRunsTheHooks() {
        login();
        QVERIFY(window_->showPage(3));
        auto* pgQuery = window_->findChild<QTabWidget*>(QStringLiteral("pgQuery"));
        QVERIFY(pgQuery && pgQuery->isVisible());
        QCOMPARE(pgQuery->count(), reports::TQueryPage::kTabCount);
        QCOMPARE(pgQuery->currentIndex(), 0);
        QVERIFY(accountTab()->isOpen()); // the first entry ran
        QSignalSpy ran(accountTab(), &reports::TQueryTab::queryRan);
        QVERIFY(runs_.isEmpty());
        QCOMPARE(visits_, 1);
        QVERIFY(window_->findChild<QAction*>(QStringLiteral("QueryFinaChangeAction"))->isChecked());
        QVERIFY(window_->showPage(1));
        QVERIFY(window_->showPage(3));
        QCOMPARE(visits_, 2);
        QCOMPARE(ran.count(), 0); // a later visit does not choose again
    }

    void sideBarItemShowsItsTabAndRunsIt() {
        login();
        QVERIFY(window_->showPage(3));
        QVERIFY(window_->navPage(3)->selectItem(QStringLiteral("StatFinaItemAction")));
        QCOMPARE(page_->tabs()->currentIndex(), 6);
        QCOMPARE(page_->tabs()->currentWidget()->objectName(), QStringLiteral("plugged6"));
        QCOMPARE(runs_, (QList<int>{6}));
        // The history tab at its place, run from its entry.
        QVERIFY(window_->navPage(3)->selectItem(QStringLiteral("QueryHistoryAction")));
        QCOMPARE(page_->tabs()->currentIndex(), 3);
        QCOMPARE(page_->tabs()->currentWidget()->objectName(), QStringLiteral("tabQueryHistory"));
        QVERIFY(qobject_cast<reports::TQueryTab*>(page_->tab(3))->isOpen());
        QVERIFY(!page_->isPlaceholder(6));
        // The statistics tabs are in place: the year statistic shows its own tab.
        QVERIFY(window_->navPage(3)->selectItem(QStringLiteral("StatYearAction")));
        QCOMPARE(page_->tabs()->currentIndex(), 11);
        QCOMPARE(page_->tabs()->currentWidget()->objectName(), QStringLiteral("tabYearStat"));
        // Back to the first item: the same page, its tab again.
        QSignalSpy ran(accountTab(), &reports::TQueryTab::queryRan);
        QVERIFY(window_->navPage(3)->selectItem(QStringLiteral("QueryFinaChangeAction")));
        QCOMPARE(page_->tabs()->currentIndex(), 0);
        QCOMPARE(ran.count(), 0); // open already
        QCOMPARE(runs_, (QList<int>{6}));
        QCOMPARE(window_->navPage(3)->currentAction(), QStringLiteral("QueryFinaChangeAction"));
    }

    void queryTabsHoldTheirPositions() {
        QCOMPARE(page_->tabs()->tabText(0), QStringLiteral("账户变动查询"));
        QCOMPARE(page_->tab(0)->objectName(), QStringLiteral("tabQueryAccount"));
        // Position 1 holds the test's own tab (init()).
        QCOMPARE(page_->tabs()->tabText(2), QStringLiteral("按业务查询"));
        QCOMPARE(page_->tab(2)->objectName(), QStringLiteral("tabQueryBusiness"));
        QCOMPARE(page_->tabs()->tabText(3), QStringLiteral("历史交易查询"));
        QCOMPARE(page_->tab(3)->objectName(), QStringLiteral("tabQueryHistory"));
    }

    void statisticsTabsHoldTheirPositions() {
        const QStringList captions{"当月余额变化", "当年余额变化", "收支科目统计", "收支对比分析",
                                   "收入分配分析", "支出分配分析", "月份收支统计", "年度收支统计"};
        for (int position = 4; position <= 11; ++position) {
            QVERIFY2(!page_->isPlaceholder(position), qPrintable(QString::number(position)));
            if (position != 6) // replaced by the test's own tab in init()
                QCOMPARE(page_->tabs()->tabText(position), captions[position - 4]);
        }
    }

    // The goods queries: their side-bar items show the tab and run nothing; "查询" runs it.
    void goodsQueryItemsShowTheirTabOnly() {
        login();
        QVERIFY(window_->showPage(3));
        for (const auto& [action, position, name] :
             {std::tuple{"GoodsQueryStockAction", 12, "tabGoodsQueryStock"},
              std::tuple{"GoodsQuerySaleAction", 13, "tabGoodsQuerySale"}}) {
            QVERIFY(window_->navPage(3)->selectItem(QString::fromLatin1(action)));
            QCOMPARE(page_->tabs()->currentIndex(), position);
            QCOMPARE(page_->tabs()->currentWidget()->objectName(), QString::fromLatin1(name));
            auto* tab = qobject_cast<reports::TQueryTab*>(page_->tab(position));
            QVERIFY(tab && !tab->isOpen());
        }
        QCOMPARE(page_->tabs()->tabText(12), QStringLiteral("库存变动查询"));
        QCOMPARE(page_->tabs()->tabText(13), QStringLiteral("商品销售分析"));
        page_->tab(13)->findChild<QPushButton*>(QStringLiteral("btnqry10"))->click();
        QVERIFY(qobject_cast<reports::TQueryTab*>(page_->tab(13))->isOpen());
    }

    void replacingATabKeepsThePositions() {
        auto* tab = new QLabel(QStringLiteral("again"));
        QVERIFY(page_->setTab(6, tab, QStringLiteral("收支科目统计")));
        QCOMPARE(page_->tab(6), tab);
        QCOMPARE(page_->tabs()->count(), reports::TQueryPage::kTabCount);
        QCOMPARE(page_->tabs()->tabText(6), QStringLiteral("收支科目统计"));
        QLabel outside;
        QVERIFY(!page_->setTab(14, &outside, QString()));
    }

private:
    reports::TQueryTab* accountTab() const { return qobject_cast<reports::TQueryTab*>(page_->tab(0)); }
    void login() {
        QTest::keyClick(window_->findChild<QLineEdit*>(QStringLiteral("edLoginPwd")), Qt::Key_Return);
        QVERIFY(dm_->loggedIn);
    }

    std::unique_ptr<ProgramFolder> folder_;
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    reports::TQueryPage* page_ = nullptr;
    QList<int> runs_;
    int visits_ = 0;
};

QTEST_MAIN(QueryPageInWindowTest)
#include "test_query_page.moc"
