// The securities windows offscreen by object name on a data file made from the template: a
// purchase typed into the trade window, a sale chosen from the holdings picker, the sale changed,
// refusals with their messages; the holdings page; the fee calculator; the security query with
// its links.
#include "ScriptedPrompts.h"

#include "invest/Securities.h"
#include "invest/forms/uStockBatch.h"
#include "invest/forms/uStockCalc.h"
#include "invest/forms/uStockInfo.h"
#include "invest/forms/uStockInfoSelect.h"
#include "invest/forms/uStockQuery.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "store/Template.h"
#include "store/forms/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::invest;

namespace {

// Drives the securities windows offscreen against a data file built from the template, finding
// widgets by object name through child, which aborts the run on a missing name. initTestCase saves
// a cash account and a bank account, then adds four securities to dStock, one of whose codes holds
// LIKE wildcard characters. buySellChangeDelete carries one trade through the whole chain: a buy,
// a sale picked from holdings, the sale edited, an over-sale refused, then deletion, checking the
// holding and totals after each step. The holdings page, fee calculator and security query follow,
// with warnings, questions and opened links recorded in the shared scripted prompts, which init
// resets before each test.
template <class T> T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Dereferences the parsed optional without a check, so it is only called with literals that parse.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

} // namespace

// Slots run in declaration order; the same database carries the securities and trades from one
// test into the next.
class StockWindowsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QSqlDatabase db_;
    store::ChangeHub hub_;
    testing::ScriptedPrompts prompts_;
    store::PickLists pickLists_;
    // Keys of the accounts saved in initTestCase; cash_ is saved before bank_.
    int bank_ = 0, cash_ = 0;

    // Types a cell's new text as the grid's editor commits it.
    static void typeCell(QTableWidget* grid, int row, int column, const QString& text) {
        grid->setCurrentCell(row, column);
        grid->item(row, column)->setText(text);
    }
    // Gives a default Holding when the code is not held, so the checks compare against empty
    // values rather than failing on a missing one.
    Holding holding(const char* code) { return findHolding(db_, QString::fromLatin1(code)).value_or(Holding{}); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        hub_.attach(db_);
        ledger::AccountDraft d;
        // The draft is reused, so both accounts start with a balance of 10000.
        d.balanceText = QStringLiteral("10000");
        d.finaTypeId = ledger::kFinaTypeMoney;
        d.name = QStringLiteral("钱包");
        cash_ = int(ledger::saveAccount(db_, d).key);
        d.finaTypeId = ledger::kFinaTypeBank;
        d.name = QStringLiteral("证券户");
        bank_ = int(ledger::saveAccount(db_, d).key);
        pickLists_.load(db_);
        // The '00%_1' code puts LIKE wildcards into stored data, for the query test's escaping
        // checks.
        store::exec(db_, QStringLiteral("INSERT INTO dStock(StockMarket, StockType, StockNo, StockName) VALUES "
                                        "('sh', 'A股', '600000', '浦发银行'), ('sz', 'A股', '000001', '平安银行'), "
                                        "('sh', '基金', '510300', '沪深300'), ('sz', 'A股', '00%_1', '百分号')"));
    }
    void cleanupTestCase() {
        hub_.detach();
        store::closeDatabase(db_);
    }
    void init() { prompts_ = {}; }

    // Buy typed into the window, sell from the picker, the sale changed, then deleted.
    void buySellChangeDelete() {
        // One form is reopened for every trade below through openNew and openTrade.
        TStockBatchForm form({db_, pickLists_, prompts_});
        form.resize(900, 500);
        QVERIFY(form.openNew(TradeKind::Buy));
        form.show();
        QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("股 票 买 入 "));
        auto* account = child<QComboBox>(&form, "cbFinaID");
        // The first bank account is chosen even though the cash account was saved first.
        QCOMPARE(account->currentData().toInt(), bank_); // the first bank account
        QVERIFY(child<QRadioButton>(&form, "rbKind0")->isChecked());
        auto* grid = child<QTableWidget>(&form, "gridStockDetail");
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(grid->isColumnHidden(TStockBatchForm::ColRecNo));
        // Surrounding spaces are trimmed, and the name is looked up from dStock.
        typeCell(grid, 0, TStockBatchForm::ColCode, QStringLiteral(" 600000 "));
        QCOMPARE(grid->item(0, TStockBatchForm::ColName)->text(), QStringLiteral("浦发银行"));
        typeCell(grid, 0, TStockBatchForm::ColQty, QStringLiteral("100"));
        typeCell(grid, 0, TStockBatchForm::ColPrice, QStringLiteral("10"));
        typeCell(grid, 0, TStockBatchForm::ColFare, QStringLiteral("5"));
        // 100 × 10 = 1000; adding the fee of 5 gives the 1005 total, and the footer shows the two
        // parts apart.
        QCOMPARE(grid->item(0, TStockBatchForm::ColAmt)->text(), QStringLiteral("1000.00"));
        QCOMPARE(child<QLabel>(&form, "lbSumBal")->text(), QStringLiteral("合计金额:1005.00 元"));
        QCOMPARE(child<QLabel>(&form, "lbFooter")->text(), QStringLiteral("金额: 1000.00    费用: 5.00"));
        // A price that does not parse is refused and the cell keeps its value.
        typeCell(grid, 0, TStockBatchForm::ColPrice, QStringLiteral("十元"));
        QCOMPARE(prompts_.warnings, QStringList{QStringLiteral("价格必须是数字！")});
        QCOMPARE(grid->item(0, TStockBatchForm::ColPrice)->text(), QStringLiteral("10.00"));
        // A blank current line refuses the save.
        child<QPushButton>(&form, "btnAdd")->click();
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(prompts_.warnings.last(), QStringLiteral("没有记账的数据! 请先录入!!"));
        // Removing the blank line lets the next save succeed.
        child<QPushButton>(&form, "btnDelete")->click();
        // A successful save emits finished once and hides the form.
        QSignalSpy finished(&form, &TStockBatchForm::finished);
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!form.isVisible());
        QCOMPARE(holding("600000").curNum, m("100"));
        QCOMPARE(holding("600000").stockName, QStringLiteral("浦发银行"));

        // A sale: the code is chosen from the holdings of the kind.
        QVERIFY(form.openNew(TradeKind::Sell));
        form.show();
        QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("股 票 卖 出 "));
        // On a sale the code is not typed; it comes only from the holdings picker.
        QVERIFY(!(grid->item(0, TStockBatchForm::ColCode)->flags() & Qt::ItemIsEditable));
        child<QPushButton>(&form, "btnPickStock")->click();
        QVERIFY(form.picker()->isVisible());
        auto* held = child<QTableWidget>(form.picker(), "gridStockInfoSelect");
        QCOMPARE(held->rowCount(), 1);
        QCOMPARE(held->item(0, 0)->text(), QStringLiteral("600000"));
        QTest::keyClick(held, Qt::Key_Return); // Enter chooses the current holding
        QVERIFY(!form.picker()->isVisible());
        QCOMPARE(grid->item(0, TStockBatchForm::ColCode)->text(), QStringLiteral("600000"));
        // Quantity and price are filled from the holding: 100 at 10.00.
        QCOMPARE(grid->item(0, TStockBatchForm::ColQty)->text(), QStringLiteral("100"));
        QCOMPARE(grid->item(0, TStockBatchForm::ColPrice)->text(), QStringLiteral("10.00"));
        typeCell(grid, 0, TStockBatchForm::ColQty, QStringLiteral("40"));
        typeCell(grid, 0, TStockBatchForm::ColPrice, QStringLiteral("12"));
        typeCell(grid, 0, TStockBatchForm::ColFare, QStringLiteral("3"));
        // 40 × 12 = 480, less the fee of 3, gives 477.
        QCOMPARE(child<QLabel>(&form, "lbSumBal")->text(), QStringLiteral("合计金额:477.00 元"));
        // Another kind lists none of these holdings.
        child<QRadioButton>(&form, "rbKind2")->click();
        QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("基 金 卖 出 "));
        // Reopens the picker for the fund kind, which holds nothing.
        form.pickForCurrentLine();
        QCOMPARE(held->rowCount(), 0);
        form.picker()->hide();
        // Back to the stock kind before saving, so the sale is recorded against 600000.
        child<QRadioButton>(&form, "rbKind0")->click();
        child<QPushButton>(&form, "btnOk")->click();
        // 100 − 40 = 60 left, and the gain is 40 × (12 − 10) = 80.
        QCOMPARE(holding("600000").curNum, m("60"));
        QCOMPARE(holding("600000").gain, m("80"));
        // The account used for the sale is remembered in the pick lists.
        QCOMPARE(pickLists_.finaInfoSlot(kStockSellAccountSlot), QString::number(bank_));
        // Type 9 batches are securities trades; the newest one is the sale just saved.
        const int sale = store::scalar(db_, QStringLiteral("SELECT max(BatchNo) FROM tFinaBatch WHERE FinaItemType = 9")).toInt();

        // The sale changed: the kind is fixed, the footers count the change only.
        QVERIFY(form.openTrade(sale));
        form.show();
        // The kind cannot be changed on a saved trade.
        QVERIFY(!child<QGroupBox>(&form, "rgBatchName")->isEnabled());
        QCOMPARE(child<QLabel>(&form, "lbFooter")->text(), QStringLiteral("金额: 0.00    费用: 0.00"));
        typeCell(grid, 0, TStockBatchForm::ColQty, QStringLiteral("50"));
        // 10 more shares at 12 give 120 of change; the new total is 50 × 12 − 3 = 597.
        QCOMPARE(child<QLabel>(&form, "lbFooter")->text(), QStringLiteral("金额: 120.00    费用: 0.00"));
        QCOMPARE(child<QLabel>(&form, "lbSumBal")->text(), QStringLiteral("合计金额:597.00 元"));
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(holding("600000").curNum, m("50"));
        // 50 left and 50 × (12 − 10) = 100 gained.
        QCOMPARE(holding("600000").gain, m("100"));
        // More than held is refused with the quantity held.
        QVERIFY(form.openTrade(sale));
        // The limit is 100: the 50 still held plus the 50 this sale already sold.
        typeCell(grid, 0, TStockBatchForm::ColQty, QStringLiteral("101"));
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(prompts_.warnings.last(), QStringLiteral("[600000]只持有100，不能卖出101！"));
        // Cancels so the refused edit is not saved.
        form.cancel();

        // Deleted through the journal's router: the holding and the account as before the sale.
        ledger::BatchRemovers removers;
        removers.securities = removeTrade;
        QVERIFY(ledger::BatchDeletion(removers).byType(db_, 9, sale).ok());
        // The holding and gain are as before the sale, and no account balance is out of line.
        QCOMPARE(holding("600000").curNum, m("100"));
        QCOMPARE(holding("600000").gain, Money());
        QVERIFY(ledger::findBalanceViolations(db_).isEmpty());
        // The window opened on a deleted trade says so.
        QVERIFY(!form.openTrade(sale));
        QCOMPARE(prompts_.warnings.last(), ledger::kMsgBatchGone);
        // No account: refused, the focus on the account.
        QVERIFY(form.openNew(TradeKind::Buy));
        // Index −1 leaves no account selected.
        account->setCurrentIndex(-1);
        typeCell(grid, 0, TStockBatchForm::ColCode, QStringLiteral("000001"));
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(prompts_.warnings.last(), QStringLiteral("没有选择账户！"));
    }

    void holdingsPage() {
        // No picker, a default account of 0 and an empty rate-page callback: this page needs none
        // of them.
        TInvestEnv env{db_, hub_, prompts_, nullptr, [] { return 0; }, [] {}, nullptr};
        TStockInfoPage page(env);
        page.resize(1000, 500);
        page.show();
        page.load();
        auto* grid = child<store::DataGrid>(&page, "gridStockInfo");
        // Counted first, so the add and delete below can be checked relative to it.
        const int rows = grid->model()->rowCount();
        QVERIFY(rows >= 1);
        QCOMPARE(child<QLabel>(&page, "lblWarning")->text(),
                 QStringLiteral("友情提醒:理财产品以投资为手段,以增值为目标。追逐利润，警惕风险！"));
        // The label shows the same totals the database functions compute.
        QCOMPARE(page.totalsLabel()->text(), holdingTotalsText(holdingTotals(db_)));
        QVERIFY(page.totalsLabel()->text().startsWith(QStringLiteral("  【合计】 持仓总成本: ")));
        child<QPushButton>(&page, "btnAdd")->click();
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->rowCount(), rows + 1);
        const qint64 added = *page.currentId();
        // finish releases the query before the fields are written.
        QSqlQuery q = store::exec(db_, QStringLiteral("SELECT StockType, StockProfit, StockSafe FROM dStockInfo WHERE ID = ?"), {added});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("股票"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("高"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("高"));
        q.finish();
        // setHoldingField writes straight to the database, returning the refusal message or an
        // empty string on success.
        QCOMPARE(setHoldingField(db_, added, HoldingField::Code, QStringLiteral("1234567")),
                 QStringLiteral("代码不能超过6个字符！"));
        QCOMPARE(setHoldingField(db_, added, HoldingField::Cost, QStringLiteral("abc")),
                 QStringLiteral("成本价必须是数字！"));
        QVERIFY(setHoldingField(db_, added, HoldingField::Code, QStringLiteral("999999")).isEmpty());
        // No keeps the row, and the question is recorded.
        prompts_.answers = {false};
        child<QPushButton>(&page, "btnDelete")->click();
        QCOMPARE(prompts_.questions, QStringList{QStringLiteral("您确实要删除此条记录吗?")});
        QCOMPARE(grid->model()->rowCount(), rows + 1);
        prompts_.answers = {true};
        // Reselects the added row before deleting it with Yes.
        page.selectId(added);
        child<QPushButton>(&page, "btnDelete")->click();
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->rowCount(), rows);
    }

    void calculator() {
        TStockCalcPage page(prompts_);
        page.show();
        QCOMPARE(page.field(QStringLiteral("佣金费率"))->text(), QStringLiteral("3"));
        QCOMPARE(page.field(QStringLiteral("买入总成本"))->text(), QStringLiteral("0"));
        QCOMPARE(page.field(QStringLiteral("买入说明"))->text(), QStringLiteral("买入市值 + 税费合计"));
        page.field(QStringLiteral("买入价"))->setText(QStringLiteral("10"));
        page.field(QStringLiteral("数量"))->setText(QStringLiteral("10"));
        page.field(QStringLiteral("卖出价"))->setText(QStringLiteral("11"));
        // setText alone does not recompute; recompute is called explicitly.
        page.recompute();
        // The sale's 11000 less 41 of fees less the 10041 buy cost that the 10.041 cost price
        // implies gives the 918 net profit.
        QCOMPARE(page.field(QStringLiteral("成本价"))->text(), QStringLiteral("10.041"));
        QCOMPARE(page.field(QStringLiteral("保本价"))->text(), QStringLiteral("10.082"));
        QCOMPARE(page.field(QStringLiteral("净利润"))->text(), QStringLiteral("918"));
        QCOMPARE(page.field(QStringLiteral("卖出说明"))->text(), QStringLiteral("11000 - 41"));
        // Changing the trade type recomputes at once, with no call to recompute, and the cost
        // price becomes 10.04.
        child<QComboBox>(&page, "cbTradeType")->setCurrentIndex(1); // 深圳A股 recomputes at once
        QCOMPARE(page.field(QStringLiteral("成本价"))->text(), QStringLiteral("10.04"));
        page.field(QStringLiteral("卖出价"))->setText(QStringLiteral("abc"));
        // An unparsable sell price is warned about and clears the results.
        page.recompute();
        QCOMPARE(prompts_.warnings, QStringList{QStringLiteral("卖出价必须是数字！")});
        QCOMPARE(page.field(QStringLiteral("成本价"))->text(), QString());
    }

    void securityQuery() {
        TStockQueryPage page(db_, prompts_, nullptr);
        page.show();
        // An empty code is refused before any search.
        page.query();
        QCOMPARE(prompts_.warnings, QStringList{QStringLiteral("请先输入要查询的股票代码.")});
        auto* grid = page.grid();
        page.edit()->setText(QStringLiteral("00"));
        page.query();
        // 600000, 000001, 510300 and 00%_1 all contain 00.
        QCOMPARE(grid->model()->rowCount(), 4); // codes containing 00
        page.edit()->setText(QStringLiteral("%"));
        page.query();
        // % is matched as a plain character, not as a wildcard.
        QCOMPARE(grid->model()->rowCount(), 1); // only the code with a literal %
        page.edit()->setText(QStringLiteral("浦发"));
        page.query();
        QCOMPARE(grid->model()->rowCount(), 1);
        page.edit()->setText(QStringLiteral("银行"));
        page.query();
        QCOMPARE(grid->model()->rowCount(), 0); // names from their start
        page.showMarket(QStringLiteral("sz"), QStringLiteral("A股"));
        // sz A股 holds 000001 and 00%_1; in sh, 510300 is a 基金, so only 600000 is A股.
        QCOMPARE(grid->model()->rowCount(), 2);
        page.showMarket(QStringLiteral("sh"), QStringLiteral("A股"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->value(0, QStringLiteral("StockNo")).toString(), QStringLiteral("600000"));
        QCOMPARE(grid->model()->value(0, QStringLiteral("HQ")).toString(), QStringLiteral("行情"));
        const int hq = grid->model()->columnOf(QStringLiteral("HQ"));
        // The HQ column holds fixed link text, drawn in blue.
        QCOMPARE(grid->model()->data(grid->model()->index(0, hq), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        // Clicking the HQ cell opens its link, which prompts_ records.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, hq)).center());
        page.openLink(0, QStringLiteral("TZJY"));
        // Both links are recorded in order, each carrying the row's market and code.
        QCOMPARE(prompts_.urls, (QStringList{QStringLiteral("https://www.tavenor.example/fina/hq.aspx?market=sh&stockNo=600000"),
                                             QStringLiteral("https://www.tavenor.example/fina/tzjy.aspx?market=sh&stockNo=600000")}));
    }
};

int main(int argc, char** argv) {
    // Runs offscreen unless a platform is already chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StockWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_stock_windows.moc"
