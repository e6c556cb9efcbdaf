// The bill window 商品交易 offscreen, driven by object name on real data files made from the
// template: a new purchase typed, looked up, confirmed and saved (continue mode), lookups with
// none, one and several matches, a goods chosen twice, refused numbers, a cancelled
// confirmation, a saved bill changed, refusals that keep the window open.
#include "ledger/Accounts.h"
#include "store/Database.h"
#include "store/Template.h"
#include "trade/Goods.h"
#include "trade/GoodsBills.h"
#include "trade/GoodsTypes.h"
#include "trade/forms/uConfirmBuy.h"
#include "trade/forms/uGoodsBatch.h"
#include "trade/forms/uGoodsInfoSelect.h"
#include "store/forms/GridPrint.h"
#include <QProcess>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "../support/AnswerModal.h"
#include "../support/ScriptedPrompts.h"
#include <memory>

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::testing::ScriptedPrompts;

namespace {

// Each test builds its own books: a template data file in a temporary folder, the pick lists,
// three accounts (each opened with 100) and one type 水果 holding 苹果 (in 5, out 9), 苹果汁 (2, 4) and
// 雪梨 (3, 4). Two goods share the text 苹果 so that a lookup can find several; 雪 matches only 雪梨.
// `dir` is declared first, so it is destroyed last and the folder is still there when the
// destructor closes `db`.
struct Books {
    QTemporaryDir dir;
    QSqlDatabase db;
    store::PickLists pickLists;
    ScriptedPrompts prompts;
    int cash = 0, supplier = 0, customer = 0;
    int apple = 0, juice = 0, pear = 0;

    // The order matters: the file must exist before it is opened, and the pick lists must be
    // loaded before addGoods, which is passed them.
    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        pickLists.load(db);
        cash = account(ledger::kFinaTypeMoney, "钱包");
        supplier = account(ledger::kFinaTypeCredit, "果园");
        customer = account(ledger::kFinaTypeDebit, "小卖部");
        // The key of the new type is taken without checking the result's message, as are the keys
        // in account() and goods().
        const qint64 type = addGoodsType(db, ensureRootType(db), QStringLiteral("水果")).key;
        apple = goods(type, "苹果", "5", "9");
        juice = goods(type, "苹果汁", "2", "4");
        pear = goods(type, "雪梨", "3", "4");
    }
    ~Books() { store::closeDatabase(db); }
    int account(int type, const char* name) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QStringLiteral("100");
        return int(ledger::saveAccount(db, d).key);
    }
    int goods(qint64 type, const char* name, const char* in, const char* out) {
        GoodsDraft d = newGoodsDraft(db);
        d.goodsName = QString::fromUtf8(name);
        d.priceIn = QString::fromLatin1(in);
        d.priceOut = QString::fromLatin1(out);
        return int(addGoods(db, type, d, pickLists).key);
    }
    // Every window under test shares these books' connection, pick lists and scripted prompts, so
    // what a window writes or warns can be read back from `b`.
    TGoodsEnv env() { return {db, pickLists, prompts, nullptr, nullptr, nullptr}; }
    int count(const QString& sql, const QVariantList& binds = {}) { return store::scalar(db, sql, binds).toInt(); }
};

// Logs the object name it did not find, so a wrong name shows in the output before the null result
// is used.
template <typename T> T* child(QObject* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

QString label(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }

// What a user types into a cell, committed.
void type(TGoodsBatchForm& form, int row, int column, const QString& text) {
    // The item must already exist in that row. processEvents lets the grid's queued handlers
    // (lookup, price fill, totals) run before the test reads the cells back.
    form.grid()->item(row, column)->setText(text);
    QCoreApplication::processEvents();
}

// Presses 确定 with the confirmation answered by `accept`; returns the confirmation's text.
QString saveAnswering(TGoodsBatchForm& form, bool accept) {
    // The answer is queued before the click because the click starts the modal's exec() loop, and
    // that loop runs the zero-delay timer. `shown` is filled while click() is still running, so it
    // holds the text once click() returns.
    QString shown;
    tavenor::testing::answerModal([&](QWidget* modal) {
        shown = child<QLabel>(modal, "lbConfirmText")->text();
        child<QPushButton>(modal, accept ? "btnOk" : "btnCancel")->click();
    });
    child<QPushButton>(&form, "btnOk")->click();
    return shown;
}

} // namespace

class GoodsBillWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // New purchase: default counterpart and settle account, a lookup, the amount and total, then
    // save in continue mode.
    void aNewPurchaseIsTypedConfirmedAndSavedAndTheWindowContinues() {
        Books b;
        TGoodsBatchForm form(b.env());
        form.resize(900, 500);
        form.show();
        QVERIFY(form.openNew(BillKind::Purchase));
        QCOMPARE(label(&form, "lbTitle"), QStringLiteral("商 品 采 购 单"));
        QCOMPARE(label(&form, "lbPay"), QStringLiteral("本次支付:"));
        QVERIFY(!child<QLabel>(&form, "lbOccur")->isVisible());
        // Nothing remembered yet: the first payable by number, the built-in 普通供应商, and the
        // first cash account.
        QComboBox* counterpart = child<QComboBox>(&form, "cbCorpFinaID");
        QCOMPARE(counterpart->currentData().toInt(), kGeneralSupplier);
        QCOMPARE(child<QComboBox>(&form, "cbFinaID")->currentData().toInt(), b.cash);
        counterpart->setCurrentIndex(counterpart->findData(b.supplier));
        QCOMPARE(form.grid()->rowCount(), 1);

        // "雪" finds only 雪梨, so the name and the purchase price 3 fill in at once, shown as 3.00.
        type(form, 0, TGoodsBatchForm::ColName, QStringLiteral("雪"));
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColName)->text(), QStringLiteral("雪梨"));
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColPrice)->text(), QStringLiteral("3.00"));
        // 10 × 3.00 gives 30.00 in the line and in the total label.
        type(form, 0, TGoodsBatchForm::ColQty, QStringLiteral("10"));
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColAmt)->text(), QStringLiteral("30.00"));
        QCOMPARE(label(&form, "lbSumBal"), QStringLiteral("合计金额:30.00 元"));
        // Paying 10 of 30 leaves 20 unpaid, which the confirmation text below spells out.
        child<QLineEdit>(&form, "editGoodsBal")->setText(QStringLiteral("10"));

        QCOMPARE(saveAnswering(form, true), QStringLiteral("总货款:30.00\n本次结算款:10.00\n未结款:20.00"));
        QVERIFY(b.prompts.warnings.isEmpty());
        // The purchase is stored with item type 12 and its amount as −30.
        QCOMPARE(b.count("SELECT count(*) FROM tGoodsBatch WHERE FinaItemType = 12 AND GoodsBal = -30"), 1);
        QCOMPARE(b.count("SELECT Num FROM dGoodsStock WHERE GoodsID = ?", {b.pear}), 10);
        QCOMPARE(label(&form, "lbTip"), kTipBillSaved);
        QVERIFY(form.isVisible());
        // Continue mode: the window stays open on a fresh bill with one empty line and payment 0,
        // and the chosen counterpart is remembered in its pick-list slot.
        QVERIFY(form.isNewBill());
        QCOMPARE(form.grid()->rowCount(), 1);
        QCOMPARE(child<QLineEdit>(&form, "editGoodsBal")->text(), QStringLiteral("0"));
        QCOMPARE(b.pickLists.finaInfoSlot(kPurchaseCounterpartSlot), QString::number(b.supplier));
    }

    // Sale lookups: a code with no match, a name with two matches, and the same goods typed on a
    // second line.
    void lookupsTakeOneWarnOnNoneAndOpenThePickerOnSeveral() {
        Books b;
        TGoodsBatchForm form(b.env());
        form.show();
        form.openNew(BillKind::Sale);
        QCOMPARE(label(&form, "lbPay"), QStringLiteral("本次收取:"));
        // A failed lookup warns with the typed text and clears the cell.
        type(form, 0, TGoodsBatchForm::ColNo, QStringLiteral("没有的东西"));
        QCOMPARE(b.prompts.warnings, QStringList{QStringLiteral("没有这样的商品:没有的东西")});
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColNo)->text(), QString());

        // "苹果" matches both 苹果 and 苹果汁, so the picker opens and the cell stays empty until a
        // choice is made.
        type(form, 0, TGoodsBatchForm::ColName, QStringLiteral("苹果"));
        QVERIFY(form.picker()->isVisible());
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColName)->text(), QString());
        form.picker()->chooseCurrentGoods();
        QCoreApplication::processEvents();
        const QString taken = form.grid()->item(0, TGoodsBatchForm::ColName)->text();
        // Which goods is current in the picker is not fixed here, so either match is accepted.
        QVERIFY2(taken == QStringLiteral("苹果") || taken == QStringLiteral("苹果汁"), qPrintable(taken));

        // The same goods typed on a new line adds one to its line.
        form.appendLine();
        type(form, 1, TGoodsBatchForm::ColName, taken == QStringLiteral("苹果") ? QStringLiteral("苹果") : QStringLiteral("苹果汁"));
        // If typing opens the picker again, searching for the taken name and choosing it ends on
        // the same goods.
        if (form.picker()->isVisible()) {
            form.picker()->search(taken);
            form.picker()->chooseCurrentGoods();
            QCoreApplication::processEvents();
        }
        // The second line merges into the first: one row, quantity 1 + 1 = 2.
        QCOMPARE(form.grid()->rowCount(), 1);
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColQty)->text(), QStringLiteral("2"));
    }

    // Rows: the column typed into, the refused text, the warning expected, and the text the cell
    // must keep (quantity 1, price 9.00, discount 100).
    void refusedNumbersAreWarnedAndTheCellKeepsItsValue_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        QTest::newRow("quantity decimals") << int(TGoodsBatchForm::ColQty) << "1.2345"
                                           << "数量最多只能有3位小数！" << "1";
        QTest::newRow("quantity text") << int(TGoodsBatchForm::ColQty) << "abc" << "数量必须是数字！" << "1";
        QTest::newRow("negative price") << int(TGoodsBatchForm::ColPrice) << "-2" << "价格不能是负数！" << "9.00";
        QTest::newRow("discount above 100") << int(TGoodsBatchForm::ColDiscount) << "101"
                                            << "折扣超出范围，不能超过100！" << "100";
    }
    void refusedNumbersAreWarnedAndTheCellKeepsItsValue() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        Books b;
        TGoodsBatchForm form(b.env());
        form.show();
        form.openNew(BillKind::Sale);
        type(form, 0, TGoodsBatchForm::ColName, QStringLiteral("雪梨"));
        // Price 9 with quantity 1 makes the amount 9.00; the check on ColAmt at the end proves the
        // refused value never reached the amount.
        type(form, 0, TGoodsBatchForm::ColPrice, QStringLiteral("9"));
        type(form, 0, column, typed);
        QCOMPARE(b.prompts.warnings.value(0), message);
        QCOMPARE(form.grid()->item(0, column)->text(), kept);
        QCOMPARE(form.grid()->item(0, TGoodsBatchForm::ColAmt)->text(), QStringLiteral("9.00"));
    }

    // Refusals in order: a bill without goods, a blank line, then the default 普通供应商 with money
    // left unpaid. After that a cancelled confirmation.
    void aCancelledConfirmationAndARefusalWriteNothingAndKeepTheWindow() {
        Books b;
        TGoodsBatchForm form(b.env());
        form.show();
        form.openNew(BillKind::Purchase);
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(b.prompts.warnings, QStringList{kMsgBillNoLines});
        type(form, 0, TGoodsBatchForm::ColName, QStringLiteral("雪梨"));
        form.appendLine();
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(b.prompts.warnings.last(), kMsgBillBlankLine);
        form.grid()->setCurrentCell(1, 0);
        // Deleting the blank second line leaves only 雪梨 at quantity 1 and purchase price 3.00.
        child<QPushButton>(&form, "btnDelete")->click();
        child<QPushButton>(&form, "btnOk")->click();
        QCOMPARE(b.prompts.warnings.last(), QStringLiteral("普通供应商") + kMsgNoDebt);
        QComboBox* counterpart = child<QComboBox>(&form, "cbCorpFinaID");
        counterpart->setCurrentIndex(counterpart->findData(b.supplier));
        // With the supplier chosen, 3.00 stays unpaid since nothing was paid. Cancelling writes no
        // bill and keeps the window and its line.
        QCOMPARE(saveAnswering(form, false), QStringLiteral("总货款:3.00\n本次结算款:0.00\n未结款:3.00"));
        QCOMPARE(b.count("SELECT count(*) FROM tGoodsBatch"), 0);
        QCOMPARE(form.grid()->rowCount(), 1);
        QVERIFY(form.isVisible());
    }

    // A bill posted as 20 × 5.00 = 100.00 with 20.00 paid. Money::fromUnits takes whole units
    // times kScale.
    void aSavedPurchaseOpensWithWhatWasPaidAndSavesItsChange() {
        Books b;
        BillDraft d = newBillDraft(BillKind::Purchase);
        d.counterpartId = b.supplier;
        d.settleId = b.cash;
        d.lines = {BillLine{b.apple, Money::fromUnits(20 * Money::kScale), Money::fromUnits(5 * Money::kScale)}};
        d.paidNow = Money::fromUnits(20 * Money::kScale);
        const int bill = postBill(b.db, d, b.pickLists).key;
        QVERIFY(bill > 0);

        TGoodsBatchForm form(b.env());
        QSignalSpy finished(&form, &TGoodsBatchForm::finished);
        form.show();
        QVERIFY(form.openBill(bill));
        // A saved bill shows the amount already paid, which a new one hides.
        QVERIFY(child<QLabel>(&form, "lbOccur")->isVisible());
        QCOMPARE(label(&form, "lbOccur"), QStringLiteral("已支付:"));
        QCOMPARE(label(&form, "lbOccurBal"), QStringLiteral("20.00"));
        QCOMPARE(label(&form, "lbSumBal"), QStringLiteral("合计金额:100.00 元"));
        // Raising the quantity from 20 to 24 makes 24 × 5.00 = 120.00.
        type(form, 0, TGoodsBatchForm::ColQty, QStringLiteral("24"));
        QVERIFY2(b.prompts.warnings.isEmpty(), qPrintable(b.prompts.warnings.join(QLatin1Char(' '))));
        // Saved at −100, 20 more: the total shows 120, not 80.
        QCOMPARE(label(&form, "lbSumBal"), QStringLiteral("合计金额:120.00 元"));
        QCOMPARE(saveAnswering(form, true), QStringLiteral("总货款:120.00\n本次结算款:20.00\n未结款:100.00"));
        QVERIFY2(b.prompts.warnings.isEmpty(), qPrintable(b.prompts.warnings.join(QLatin1Char(' '))));
        // Unlike continue mode, saving a changed bill emits finished once and hides the window.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!form.isVisible());
        // Stock becomes 24, not 20 + 24, and there is still one bill row: the change replaces the
        // saved bill.
        QCOMPARE(b.count("SELECT Num FROM dGoodsStock WHERE GoodsID = ?", {b.apple}), 24);
        QCOMPARE(b.count("SELECT count(*) FROM tGoodsBatch"), 1);

        TGoodsBatchForm other(b.env());
        // The key after the only bill names no bill, so opening it fails with kMsgBillGone.
        QVERIFY(!other.openBill(bill + 1));
        QCOMPARE(b.prompts.warnings.last(), kMsgBillGone);
    }

    // A sale of 60 lines, line i being i × 2.00, so the amount is 2 × (1 + … + 60) = 3660.00.
    // Paying 100.00 leaves 3560.00 due.
    void aBillPrintsThroughTheSharedPrintModelASixtyLineOneOnTwoPages() {
        Books b;
        // The goods go under the type whose code is 01.
        const qint64 type = findGoodsTypeByCode(b.db, QStringLiteral("01"))->id;
        BillDraft d = newBillDraft(BillKind::Sale, store::Moment::of(QDate(2026, 5, 10), QTime(9, 30)));
        d.counterpartId = b.customer;
        d.settleId = b.cash;
        d.memo = QStringLiteral("月底结清");
        for (int i = 1; i <= 60; ++i)
            d.lines << BillLine{b.goods(type, qPrintable(QStringLiteral("商品%1号").arg(i)), "1", "2"),
                                Money::fromUnits(i * Money::kScale), Money::fromUnits(2 * Money::kScale)};
        d.paidNow = Money::fromUnits(100 * Money::kScale);
        const int bill = postBill(b.db, d, b.pickLists).key;
        QVERIFY(bill > 0);
        const std::optional<store::PrintDocument> doc = billPrintDocument(b.db, bill);
        QVERIFY(doc.has_value());
        // 61 rows: the 60 goods lines and one more.
        QCOMPARE(doc->rows.size(), size_t(61));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        QVERIFY(store::printDocumentToPdf(*doc, pdf));
        // Waits without a time limit and returns standard output only. pdftotext and pdfinfo must
        // be on the PATH.
        auto run = [](const QString& tool, const QStringList& args) {
            QProcess p;
            p.start(tool, args);
            p.waitForFinished(-1);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // pdftotext drops the spaces between Chinese characters: compare without them.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                 .remove(QLatin1Char(' '));
        for (const QString& expected : {QStringLiteral("商品销售单"), QStringLiteral("日期:2026-05-1009:30:00"),
                                        QStringLiteral("对方单位:小卖部"), QStringLiteral("结算账户:钱包"),
                                        QStringLiteral("金额:3660.00（叁仟陆佰陆拾元整）"),
                                        QStringLiteral("实收付:100.00"), QStringLiteral("待收付:3560.00"),
                                        QStringLiteral("备注:月底结清"), QStringLiteral("商品1号"),
                                        QStringLiteral("商品60号"), QStringLiteral("合计")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        // Sixty lines do not fit on one page, so the document needs exactly two.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(info));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; a slot ending in _data
// supplies the rows of its test.
QTEST_MAIN(GoodsBillWindowTest)
#include "qtest_goods_bill_window.moc"
