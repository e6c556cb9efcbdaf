// The goods query tabs 库存变动查询 and 商品销售分析 offscreen by object name, on the books of
// StockQueryFixture.h: start values, nothing before login, the counterpart items that only
// show or hide the field, the real account and goods pickers, the grid with its footer and the
// totals label, title sorting, export to a workbook read back with libfreexl, the printout read
// back from PDF, and a reload when a bill is posted (change hub).
#include "../export/ExportReaders.h"
#include "StockQueryFixture.h"
#include "ledger/LedgerDicts.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "store/ChangeHub.h"
#include "store/Template.h"
#include "store/export/GridExport.h"
#include "store/export/PrintDocument.h"
#include "store/forms/GridOutput.h"
#include "store/forms/GridPrint.h"
#include "trade/forms/GoodsTypeTree.h"
#include "trade/forms/uGoodsInfoSelect.h"
#include "trade/forms/uGoodsQuery.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::trade;

namespace {

// Collects the text of every info and warn call in said, so tests can check which messages were
// shown, and answers every question with no.
struct Prompts : store::UserPrompts {
    QStringList said;
    void info(const QString& t) override { said << t; }
    void warn(const QString& t) override { said << t; }
    bool ask(const QString&) override { return false; }
};

// Looks a widget up by object name anywhere below parent; a missing name aborts the whole run with
// qFatal instead of handing back null.
template <class T> T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The shown texts of a column, top to bottom.
QStringList column(store::DataGrid* grid, const char* field) {
    QStringList out;
    store::GridModel* m = grid->model();
    // The grid model looks the column up by its field name; each cell's display data is read, so
    // amounts come back as shown text such as "27.00".
    const int c = m->columnOf(QString::fromLatin1(field));
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

} // namespace

// All slots share one data file, built once in initTestCase, and QtTest runs them in declaration
// order; init resets only the login flag and the recorded prompts, so a slot that posts data (the
// last one) removes it again.
class GoodsQueriesTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QSqlDatabase db_;
    ledger::TLedgerDicts dicts_;
    store::PickLists pickLists_;
    Prompts prompts_;
    store::ChangeHub hub_;
    // Handed to each tab by address in env(), so a change made after the tab is built still
    // decides whether a click on the query button runs anything.
    bool loggedIn_ = true;
    // Keys of the rows the stock fixture wrote (goods type, goods, counterpart, settlement
    // account), used to drive pickers and post bills.
    test::StockFixture f_;

    // Built fresh on each call; it passes the addresses of loggedIn_ and hub_, so the tab sees
    // their later state and follows the hub's change notices.
    reports::TQueryEnv env() { return {db_, dicts_, prompts_, nullptr, &loggedIn_, nullptr, &hub_}; }
    TGoodsEnv goodsEnv() { return {db_, pickLists_, prompts_, nullptr, &hub_, nullptr}; }
    // A fixed size keeps the grid header laid out for the position-based title click, and showing
    // the tab makes isVisible meaningful for its child fields.
    static void show(QWidget& tab) {
        tab.resize(1200, 600);
        tab.show();
    }
    // The two tabs name their date pickers differently, so the caller passes both names; both are
    // set to the fixture's May bounds, the month its rows fall in.
    static void setMay(QWidget& tab, const char* start, const char* end) {
        child<QDateEdit>(&tab, start)->setDate(test::StockFixture::mayFirst());
        child<QDateEdit>(&tab, end)->setDate(test::StockFixture::mayLast());
    }

private Q_SLOTS:
    // The fixture rows and pick lists are written before the dictionaries load, and the hub is
    // attached last, once the file holds its starting data.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        f_ = test::makeStockFixture(db_, pickLists_);
        dicts_.load(db_);
        hub_.attach(db_);
    }
    // The hub is detached before the connection it watches is closed.
    void cleanupTestCase() {
        hub_.detach();
        store::closeDatabase(db_);
    }
    // Restores the login that startValuesAndNothingRunsUntilQueried turns off, and empties the
    // prompts so each slot sees only its own messages.
    void init() {
        loggedIn_ = true;
        prompts_.said.clear();
    }

    void startValuesAndNothingRunsUntilQueried() {
        // Logged out, so the query clicks inside the loop must leave both grids unopened.
        loggedIn_ = false;
        TGoodsQueryTab moves(env(), GoodsQueryKind::StockMoves, nullptr, nullptr);
        TGoodsQueryTab sales(env(), GoodsQueryKind::SalesAnalysis, nullptr, nullptr);
        show(moves);
        show(sales);
        const QDate today = QDate::currentDate();
        // The expected default range is the current month: from day 1 to the day before the 1st of
        // next month, e.g. in a 31-day month day 1 to day 31.
        const QDate first(today.year(), today.month(), 1);
        // Each tab's names come in the same order: start date, end date, date menu button,
        // counterpart group, counterpart field, goods field, query button, grid.
        for (auto [tab, names] :
             {std::pair{&moves, std::array{"dt91", "dt92", "mbtn91", "rgGoodsQuery", "cbFinaCorp", "edGoodsInfo",
                                           "btnqry9", "DBGridEh11"}},
              std::pair{&sales, std::array{"dt101", "dt102", "mbtn101", "rgGoodsQuery2", "cbFinaCorp2",
                                           "edGoodsInfo2", "btnqry10", "DBGridEh13"}}}) {
            QCOMPARE(child<QDateEdit>(tab, names[0])->date(), first);
            QCOMPARE(child<QDateEdit>(tab, names[1])->date(), first.addMonths(1).addDays(-1));
            QVERIFY(child<QToolButton>(tab, names[2]));
            QCOMPARE(child<QGroupBox>(tab, names[3])->title(), QStringLiteral("往来单位"));
            auto* counterpart = child<QLineEdit>(tab, names[4]);
            QCOMPARE(counterpart->text(), QStringLiteral("所有"));
            QVERIFY(counterpart->isReadOnly());
            // Hidden because the scope starts as All; only the 指定 item shows it.
            QVERIFY(!counterpart->isVisible());
            QCOMPARE(child<QLineEdit>(tab, names[5])->text(), QString());
            QCOMPARE(tab->goods(), GoodsChoice{});
            QCOMPARE(tab->scope(), CounterpartScope::All);
            QCOMPARE(child<QLabel>(tab, "lbGoodsQueryTitle")->text(), tab->caption());
            // The title label repeats the caption in red.
            QCOMPARE(child<QLabel>(tab, "lbGoodsQueryTitle")->palette().color(QPalette::WindowText), QColor(Qt::red));
            // Before login the query button does nothing.
            QTest::mouseClick(child<QPushButton>(tab, names[6]), Qt::LeftButton);
            QVERIFY(!child<store::DataGrid>(tab, names[7])->model()->isOpen());
        }
        QCOMPARE(moves.caption(), QStringLiteral("库存变动查询"));
        QCOMPARE(sales.caption(), QStringLiteral("商品销售分析"));
        // A click on an item shows or hides the field and runs nothing.
        loggedIn_ = true;
        // Item 3 selects the chosen-counterpart scope on this tab only; the other tab's field
        // stays hidden.
        QTest::mouseClick(child<QRadioButton>(&moves, "rgGoodsQueryItem3"), Qt::LeftButton);
        QVERIFY(child<QLineEdit>(&moves, "cbFinaCorp")->isVisible());
        QCOMPARE(moves.scope(), CounterpartScope::Chosen);
        QVERIFY(!child<QLineEdit>(&sales, "cbFinaCorp2")->isVisible());
        QTest::mouseClick(child<QRadioButton>(&moves, "rgGoodsQueryItem1"), Qt::LeftButton);
        QVERIFY(!child<QLineEdit>(&moves, "cbFinaCorp")->isVisible());
        QVERIFY(!moves.isOpen());
        // A side-bar visit (showing the tab) runs nothing either: only "查询" does.
        QTest::mouseClick(child<QPushButton>(&moves, "btnqry9"), Qt::LeftButton);
        // Logged in now, the same button opens the results.
        QVERIFY(moves.isOpen());
    }

    // 指定 with the type 应收 from the account picker, the type 食品 from the goods picker, "查询",
    // then a click on the title 金额 sorts by amount.
    void chosenCounterpartTypeAndGoodsTypeThenSortByAmount() {
        // The account picker gets its own ledger environment over the same connection and
        // dictionaries.
        ledger::TFinaInfoSelectForm accounts(ledger::TLedgerEnv{db_, dicts_, pickLists_, prompts_, nullptr});
        TGoodsInfoSelectForm goods(goodsEnv());
        // Unlike the other tabs here, this one is given both pickers, so clicking its counterpart
        // and goods fields opens them.
        TGoodsQueryTab tab(env(), GoodsQueryKind::StockMoves, &accounts, &goods);
        show(tab);
        setMay(tab, "dt91", "dt92");
        auto* grid = child<store::DataGrid>(&tab, "DBGridEh11");
        QTest::mouseClick(child<QRadioButton>(&tab, "rgGoodsQueryItem3"), Qt::LeftButton);
        // The account picker offers 应收 and 应付 only, the built-in counterparts among them.
        QStringList offered;
        // Queued before the click, this runs once the picker is waiting inside that click: it
        // records the listed names, checks the type 1 button is hidden, picks type 31 and
        // double-clicks the type label to return it. A failing QVERIFY here only leaves the
        // lambda, the failure is still recorded.
        QTimer::singleShot(0, [&] {
            auto* list = child<QTableWidget>(&accounts, "gridAcct");
            for (int r = 0; r < list->rowCount(); ++r)
                offered << list->item(r, 0)->text();
            QVERIFY(!child<QToolButton>(&accounts, "btnType1")->isVisible());
            child<QToolButton>(&accounts, "btnType31")->click();
            QTest::mouseDClick(child<QLabel>(&accounts, "lbFinaType"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QLineEdit>(&tab, "cbFinaCorp"), Qt::LeftButton);
        QVERIFY(offered.contains(QStringLiteral("大众客户")));
        QVERIFY(offered.contains(QStringLiteral("普通供应商")));
        QVERIFY(offered.contains(QStringLiteral("老王")));
        QVERIFY(!offered.contains(QStringLiteral("钱包")));
        // The choice is the counterpart type behind btnType31, shown in the field as 应收.
        QCOMPARE(tab.counterpart(), (CounterpartChoice{kCounterpartType, 31}));
        QCOMPARE(child<QLineEdit>(&tab, "cbFinaCorp")->text(), QStringLiteral("应收"));
        QVERIFY(!tab.isOpen()); // a choice runs nothing

        // Selects the fixture's type01 in the goods picker's tree and double-clicks it, the
        // picker's way of choosing a type.
        QTimer::singleShot(0, [&] {
            for (QTreeWidgetItemIterator it(goods.tree()); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toLongLong() == f_.type01)
                    goods.tree()->setCurrentItem(*it);
            Q_EMIT goods.tree()->itemDoubleClicked(goods.tree()->currentItem(), 0);
        });
        QTest::mouseClick(child<QLineEdit>(&tab, "edGoodsInfo"), Qt::LeftButton);
        QCOMPARE(tab.goods(), (GoodsChoice{GoodsChoice::Kind::Type, f_.type01}));
        QCOMPARE(child<QLineEdit>(&tab, "edGoodsInfo")->text(), QStringLiteral("食品"));
        QVERIFY(!tab.isOpen());

        QTest::mouseClick(child<QPushButton>(&tab, "btnqry9"), Qt::LeftButton);
        // Receivable counterparts (大众客户 and 老王) on goods of 食品 and 水果: the two sales.
        QCOMPARE(column(grid, "BusiDate"), (QStringList{"2026-05-10", "2026-05-31"}));
        QCOMPARE(column(grid, "FinaItemType"), (QStringList{"销售", "销售"}));
        QCOMPARE(column(grid, "FinaName"), (QStringList{"大众客户", "老王"}));
        QCOMPARE(column(grid, "GoodsName"), (QStringList{"苹果", "大米"}));
        QCOMPARE(column(grid, "Amt"), (QStringList{"27.00", "10.00"}));
        QCOMPARE(column(grid, "GoodsTypeName"), (QStringList{"水果", "食品"}));
        // The footer under the business column shows the row count.
        QCOMPARE(grid->footerText(grid->model()->columnOf(QStringLiteral("FinaItemType"))), QStringLiteral("2"));
        // The totals label splits by business: no purchases in this selection, and the sales sum
        // 27.00 + 10.00 = 37.00.
        QCOMPARE(child<QLabel>(&tab, "lbGoodsQuerySum")->text(),
                 QStringLiteral("采购: 数量 0 金额 0.00  销售: 数量 5.5 金额 37.00"));

        // The title 金额 sorts; the title 类型 does not.
        QHeaderView* header = grid->horizontalHeader();
        const int amount = grid->model()->columnOf(QStringLiteral("Amt"));
        // Clicks 10 pixels into the amount title, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(amount) + 10, header->height() / 2));
        // The click puts the amount field into the model's query as its sort, so the rows come
        // back 10.00 then 27.00.
        QCOMPARE(grid->model()->statement().sort.field, QStringLiteral("Amt"));
        QCOMPARE(column(grid, "Amt"), (QStringList{"10.00", "27.00"}));
        QVERIFY(!grid->model()->columns()[grid->model()->columnOf(QStringLiteral("GoodsTypeName"))].sortable);

        // Back to 全部: the field hides, the chosen type stays in force until changed.
        QTest::mouseClick(child<QRadioButton>(&tab, "rgGoodsQueryItem0"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&tab, "btnqry9"), Qt::LeftButton);
        // With 全部, 4 of the 5 May rows come back: the chosen 食品 type still filters, leaving out
        // the 日用 soap purchase.
        QCOMPARE(grid->model()->rowCount(), 4);
    }

    void salesAnalysisRowsSortByBusinessAndCarryTheFigures() {
        TGoodsQueryTab tab(env(), GoodsQueryKind::SalesAnalysis, nullptr, nullptr);
        show(tab);
        setMay(tab, "dt101", "dt102");
        auto* grid = child<store::DataGrid>(&tab, "DBGridEh13");
        QTest::mouseClick(child<QPushButton>(&tab, "btnqry10"), Qt::LeftButton);
        QStringList titles;
        for (const store::GridColumn& c : grid->shownColumns())
            titles << c.title;
        // Thirteen shown columns, the per-goods totals and profit after the row's own quantity and
        // amount.
        QCOMPARE(titles, (QStringList{"业务", "类型", "品名", "规格", "单位", "数量", "金额", "总库存", "总采购", "总销售",
                                      "总购金额", "总售金额", "总利润"}));
        // Rows are grouped per goods, each goods' sale before its purchase, and the per-goods
        // profit repeats on every row of that goods.
        QCOMPARE(column(grid, "GoodsName"), (QStringList{"苹果", "苹果", "大米", "大米", "肥皂"}));
        QCOMPARE(column(grid, "FinaItemType"), (QStringList{"销售", "采购", "销售", "采购", "采购"}));
        QCOMPARE(column(grid, "SaleProfit"), (QStringList{"16.00", "16.00", "3.75", "3.75", "0.00"}));
        // Purchases add up to quantity 34 and 113.33 over the three goods; the sales figures match
        // the stock-move tab's.
        QCOMPARE(child<QLabel>(&tab, "lbGoodsQuerySum2")->text(),
                 QStringLiteral("采购: 数量 34 金额 113.33  销售: 数量 5.5 金额 37.00"));
        // Sorting on the business field puts the two sales ahead of the three purchases.
        tab.grid()->model()->setSort({QStringLiteral("FinaItemType"), false});
        QCOMPARE(column(grid, "FinaItemType"), (QStringList{"销售", "销售", "采购", "采购", "采购"}));
        // One goods through setGoods, as the goods picker leaves it.
        tab.setGoods({GoodsChoice::Kind::Goods, f_.rice}, QStringLiteral("大米"));
        QTest::mouseClick(child<QPushButton>(&tab, "btnqry10"), Qt::LeftButton);
        QCOMPARE(column(grid, "GoodsName"), (QStringList{"大米", "大米"}));
    }

    // "导出" writes the grid's rows: a workbook read back with libfreexl holds the titles, the
    // business as its text and exact amounts; "打印" to PDF holds the title and the rows.
    void exportAndPrintTheResult() {
        QStringList calls;
        // The first hook stands in for export and gets the grid and a file name, the second stands
        // in for print and gets title and subtitle; the hooks are static on DataGrid, so they are
        // reset right after the clicks.
        store::DataGrid::setOutputHooks(
            {[&](store::DataGrid& g, const QString& name) { calls << g.objectName() + QLatin1Char('|') + name; },
             [&](store::DataGrid& g, const QString& title, const QString& subtitle) {
                 calls << g.objectName() + QLatin1Char('|') + title + QLatin1Char('|') + subtitle;
             }});
        TGoodsQueryTab moves(env(), GoodsQueryKind::StockMoves, nullptr, nullptr);
        TGoodsQueryTab sales(env(), GoodsQueryKind::SalesAnalysis, nullptr, nullptr);
        show(moves);
        show(sales);
        // Export and print run on tabs that were never queried; the file name and title are the
        // caption and the subtitle is empty.
        for (QWidget* tab : {static_cast<QWidget*>(&moves), static_cast<QWidget*>(&sales)}) {
            QTest::mouseClick(child<QPushButton>(tab, "btnExport"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(tab, "btnPrint"), Qt::LeftButton);
        }
        store::DataGrid::setOutputHooks({});
        QCOMPARE(calls, (QStringList{"DBGridEh11|库存变动查询", "DBGridEh11|库存变动查询|", "DBGridEh13|商品销售分析",
                                     "DBGridEh13|商品销售分析|"}));

        setMay(moves, "dt91", "dt92");
        // Queried directly, then exported through the store functions, not the button.
        moves.runQuery();
        const QString xls = dir_.filePath(QStringLiteral("库存变动查询.xls"));
        {
            auto rows = store::gridRows(*moves.grid());
            QVERIFY(store::exportRows(*rows, xls, store::ExportFormat::Xls, moves.caption()).ok);
        }
        const auto sheets = store::test::readXls(xls);
        QCOMPARE(sheets.size(), size_t(1));
        // One title row plus the five May rows.
        QCOMPARE(sheets[0].rows.size(), size_t(6));
        QCOMPARE(sheets[0].rows[0],
                 (QStringList{"日期", "业务", "单位", "编号", "品名", "数量", "单价", "金额", "类型"}));
        // The soap purchase keeps the exact amount 4 × 3.3333 = 13.3332 instead of the shown two
        // decimals.
        QCOMPARE(sheets[0].rows[3].mid(1), (QStringList{"采购", "老王", "100003", "肥皂", "4", "3.3333", "13.3332", "日用"}));
        // Only the first ten characters of the date cell are compared, since the cell may carry
        // more than the day.
        QCOMPARE(sheets[0].rows[3][0].left(10), QStringLiteral("2026-05-03"));

        const QString pdf = dir_.filePath(QStringLiteral("moves.pdf"));
        {
            auto rows = store::gridRows(*moves.grid());
            QVERIFY(store::printDocumentToPdf(store::printDocumentFrom(*rows, moves.caption(), moves.printSubtitle()), pdf));
        }
        QProcess p;
        // Needs pdftotext on the path; -layout keeps columns apart and "-" sends the text to
        // standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        // Spaces are dropped because the layout output pads columns with them, which would split
        // the expected texts.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
        for (const char* expected : {"库存变动查询", "普通供应商", "苹果", "销售", "13.3332", "2026-05-31"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // A bill posted elsewhere: the open results read again, once each; a closed one stays closed.
    void aPostedBillReloadsTheOpenResults() {
        TGoodsQueryTab moves(env(), GoodsQueryKind::StockMoves, nullptr, nullptr);
        TGoodsQueryTab sales(env(), GoodsQueryKind::SalesAnalysis, nullptr, nullptr);
        show(moves);
        show(sales);
        setMay(moves, "dt91", "dt92");
        moves.runQuery();
        // The five May rows before the new bill.
        QCOMPARE(moves.grid()->model()->rowCount(), 5);
        QSignalSpy movesRan(&moves, &reports::TQueryTab::queryRan);
        QSignalSpy salesRan(&sales, &reports::TQueryTab::queryRan);
        // A sale of soap to the fixture's counterpart, paid from its cash account; the label below
        // shows it adds quantity 2 and amount 10.00 to the sales.
        BillDraft d = newBillDraft(BillKind::Sale, store::Moment::of(QDate(2026, 5, 20), QTime(11, 0)));
        d.counterpartId = f_.wang;
        d.settleId = f_.cash;
        d.lines = {{f_.soap, Money::fromUnits(20000), Money::fromUnits(50000), Money::fromUnits(1000000)}};
        const PostingOutcome r = postBill(db_, d, pickLists_);
        QVERIFY2(r.ok(), qPrintable(r.refusal));
        // The hub tells the tabs on the event loop, so the reload happens here, not inside
        // postBill.
        QCoreApplication::processEvents();
        QCOMPARE(movesRan.count(), 1);
        // The sales tab was never queried, so the change leaves it closed and unread.
        QCOMPARE(salesRan.count(), 0);
        QCOMPARE(moves.grid()->model()->rowCount(), 6);
        QCOMPARE(child<QLabel>(&moves, "lbGoodsQuerySum")->text(),
                 QStringLiteral("采购: 数量 34 金额 113.33  销售: 数量 7.5 金额 47.00"));
        QVERIFY(!sales.isOpen());
        // An empty refusal means the bill was removed; the open tab reloads a second time and is
        // back to the five rows.
        QCOMPARE(removeGoodsBill(db_, r.key).refusal, QString());
        QCoreApplication::processEvents();
        QCOMPARE(movesRan.count(), 2);
        QCOMPARE(moves.grid()->model()->rowCount(), 5);
    }
};

QTEST_MAIN(GoodsQueriesTest)
#include "qtest_goods_queries.moc"
