// The cashier window POS销售 offscreen, driven from the keyboard by object name on real data
// files made from the template: scans as key clicks and Enter, F2, Alt+A, Alt+B, F12 with the
// money window answered by keys (short payment refused with the tip, Esc cancels, Enter posts),
// Ctrl+F12 opening the settings only, the settings pages saved one at a time, a closed window
// holding its unfinished sale, and a receipt printed to a 58 mm PDF read back with pdftotext.
#include "ledger/Accounts.h"
#include "store/Database.h"
#include "store/Template.h"
#include "trade/Goods.h"
#include "trade/GoodsTypes.h"
#include "trade/PosTill.h"
#include "trade/forms/PosReceiptPrint.h"
#include "trade/forms/uPos.h"
#include "trade/forms/uPosMoney.h"
#include "trade/forms/uPosSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "../support/AnswerModal.h"
#include "../support/ScriptedPrompts.h"

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::testing::ScriptedPrompts;

namespace {

// Each test gets a fresh template database in a temporary folder. It holds a 钱柜 cash account at 0
// and two 食品 goods, each with 100 in stock: 牛奶 at 12.34 and 面包 at 5.5.
struct Books {
    QTemporaryDir dir;
    QSqlDatabase db;
    store::PickLists pickLists;
    ScriptedPrompts prompts;
    int cash = 0, milk = 0, bread = 0;

    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        pickLists.load(db);
        ledger::AccountDraft d;
        d.finaTypeId = ledger::kFinaTypeMoney;
        d.name = QStringLiteral("钱柜");
        d.balanceText = QStringLiteral("0");
        cash = int(ledger::saveAccount(db, d).key);
        const qint64 type = addGoodsType(db, ensureRootType(db), QStringLiteral("食品")).key;
        milk = goods(type, "100001", "牛奶", "6901234567890", "12.34");
        bread = goods(type, "100002", "面包", "6909876543210", "5.5");
    }
    ~Books() { store::closeDatabase(db); }
    // Adds one goods row under the given type from a fresh draft and returns its key as an int.
    int goods(qint64 type, const char* no, const char* name, const char* barcode, const char* price) {
        GoodsDraft d = newGoodsDraft(db);
        d.goodsNo = QString::fromUtf8(no);
        d.goodsName = QString::fromUtf8(name);
        d.barcode = QString::fromUtf8(barcode);
        d.priceOut = QString::fromUtf8(price);
        d.stock = QStringLiteral("100");
        return int(addGoods(db, type, d, pickLists).key);
    }
    // No hub is passed here, so these tests see nothing through change notices.
    TGoodsEnv env() { return {db, pickLists, prompts, nullptr, nullptr, nullptr}; }
    int count(const QString& sql, const QVariantList& binds = {}) { return store::scalar(db, sql, binds).toInt(); }
};

template <typename T> T* child(QObject* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Every key in these tests goes to edGoods, the box that takes scans, quantities and hot keys.
QLineEdit* input(TPosForm& form) { return child<QLineEdit>(&form, "edGoods"); }

// A scanner: the code's keys, then Enter.
void scan(TPosForm& form, const QString& code) {
    QTest::keyClicks(input(form), code);
    QTest::keyClick(input(form), Qt::Key_Return);
}

QString cell(TPosForm& form, int row, int column) { return form.grid()->item(row, column)->text(); }

// With -layout, pdftotext keeps each printed line together, and "-" sends the text to stdout. If
// the tool is missing or runs past 20 s, this returns empty and the contains checks fail, printing
// the text.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdfInfo output is matched on its padded "Pages:" and "Page size:" lines.
QString pdfInfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class PosWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSaleIsRungUpHeldTakenBackAndPaidFromTheKeyboard() {
        Books b;
        TPosForm form(b.env());
        form.open();
        QCOMPARE(form.windowTitle(), QStringLiteral("POS销售"));
        QCOMPARE(child<QLabel>(&form, "lbHeld")->text(), QStringLiteral("挂单数：0单"));
        // Input methods are off on the goods box, so key clicks arrive as plain characters.
        QVERIFY(!input(form)->testAttribute(Qt::WA_InputMethodEnabled));

        // Three scans of 100001 merge into one line of quantity 3: 3 × 12.34 = 37.02. The box is
        // cleared after each Enter.
        for (int i = 0; i < 3; ++i)
            scan(form, QStringLiteral("100001"));
        QCOMPARE(form.grid()->rowCount(), 1);
        QCOMPARE(cell(form, 0, TPosForm::ColQty), QStringLiteral("3"));
        QCOMPARE(child<QLabel>(&form, "lbTotal")->text(), QStringLiteral("合 计：37.02 元"));
        QCOMPARE(input(form)->text(), QString());

        scan(form, QStringLiteral("999"));
        QCOMPARE(b.prompts.warnings, QStringList{QStringLiteral("没有这样的商品:999")});

        // F2: the number in the input box becomes the current line's quantity.
        QTest::keyClicks(input(form), QStringLiteral("2"));
        QTest::keyClick(input(form), Qt::Key_F2);
        QCOMPARE(cell(form, 0, TPosForm::ColQty), QStringLiteral("2"));
        QCOMPARE(cell(form, 0, TPosForm::ColAmt), QStringLiteral("24.68"));

        // Alt+A holds sale A; sale B is rung up; Alt+B holds B and brings A back.
        QTest::keyClick(input(form), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(form.grid()->rowCount(), 0);
        QCOMPARE(child<QLabel>(&form, "lbHeld")->text(), QStringLiteral("挂单数：1单"));
        // Only the last six digits of 面包's barcode are typed, and the line found is 面包.
        scan(form, QStringLiteral("543210"));
        QCOMPARE(cell(form, 0, TPosForm::ColName), QStringLiteral("面包"));
        // Alt+B parks sale B and restores sale A, so the held count stays at 1. Afterwards the box
        // is empty and focus is back on it, or on nothing when offscreen.
        QTest::keyClick(input(form), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(form.grid()->rowCount(), 1);
        QCOMPARE(cell(form, 0, TPosForm::ColName), QStringLiteral("牛奶"));
        QCOMPARE(child<QLabel>(&form, "lbHeld")->text(), QStringLiteral("挂单数：1单"));
        QCOMPARE(input(form)->text(), QString());
        QVERIFY(input(form)->hasFocus() || !QApplication::focusWidget());

        // F12: paying 20 for 24.68 is refused with the tip; Esc cancels; nothing is posted.
        bool tipShown = false;
        // The answer is armed before F12 is pressed, because the money window is modal and the key
        // click only returns once it has closed.
        tavenor::testing::answerModal([&](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("实收金额"));
            QCOMPARE(child<QLabel>(modal, "lbDue")->text(), QStringLiteral("24.68"));
            QLineEdit* received = child<QLineEdit>(modal, "edReceived");
            received->clear();
            QTest::keyClicks(received, QStringLiteral("20"));
            QTest::keyClick(received, Qt::Key_Return);
            // The tip is read while the window is still open, after Enter has refused 20 against
            // 24.68.
            tipShown = child<QLabel>(modal, "lbTip")->isVisible();
            QVERIFY(modal->isVisible());
            QTest::keyClick(received, Qt::Key_Escape);
        });
        QTest::keyClick(input(form), Qt::Key_F12);
        QVERIFY(tipShown);
        // No tGoodsBatch row was written, and the sale line is still in the grid.
        QCOMPARE(b.count("SELECT count(*) FROM tGoodsBatch"), 0);
        QCOMPARE(form.grid()->rowCount(), 1);

        // F12 again: 50 received, change 25.32 → 25.30 (抹零 0.02), Enter posts.
        QString change, rounded;
        tavenor::testing::answerModal([&](QWidget* modal) {
            QLineEdit* received = child<QLineEdit>(modal, "edReceived");
            received->clear();
            QTest::keyClicks(received, QStringLiteral("50"));
            // Both labels are read before Enter, because posting closes the window.
            change = child<QLabel>(modal, "lbChange")->text();
            rounded = child<QLabel>(modal, "lbRounded")->text();
            QTest::keyClick(received, Qt::Key_Return);
        });
        QTest::keyClick(input(form), Qt::Key_F12);
        QCOMPARE(change, QStringLiteral("25.30"));
        QCOMPARE(rounded, QStringLiteral("抹零 0.02"));
        // The posted row carries 24.68 as both GoodsBal and OccurBal, not the 50 received or the
        // 25.30 change, and its FinaID is the 钱柜 account made in Books.
        QCOMPARE(b.count("SELECT count(*) FROM tGoodsBatch WHERE GoodsBal = 24.68 AND OccurBal = 24.68 AND "
                         "CorpFinaID = 101 AND FinaID = ?",
                         {b.cash}),
                 1);
        QCOMPARE(form.grid()->rowCount(), 0);
        QCOMPARE(child<QLabel>(&form, "lbTotal")->text(), QStringLiteral("合 计：0.00 元"));
        QCOMPARE(b.prompts.warnings.size(), 1);
    }

    // Ctrl+F12 opens the settings window by object name, and closing it neither posts the sale nor
    // clears its line.
    void ctrlF12OpensTheSettingsAndDoesNotCheckOut() {
        Books b;
        TPosForm form(b.env());
        form.open();
        scan(form, QStringLiteral("100001"));
        QString opened;
        tavenor::testing::answerModal([&](QWidget* modal) {
            opened = modal->objectName();
            child<QPushButton>(modal, "btnClose")->click();
        });
        QTest::keyClick(input(form), Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(opened, QStringLiteral("TPosSetForm"));
        QCOMPARE(b.count("SELECT count(*) FROM tGoodsBatch"), 0);
        QCOMPARE(form.grid()->rowCount(), 1);
    }

    // On the hot key page, edHotKey2 is stored as hotKeys[1], the 修改数量 key. F12 is already used by
    // 收银, so save() returns false and warns, while Ctrl+Q saves as kHotKeyCtrl + 'Q'.
    void theSettingsSaveOnlyThePageShown() {
        Books b;
        TPosSetForm set(b.db, b.prompts);
        set.load(readPosSettings(b.db));
        set.show();
        set.showPage(PosPage::HotKeys);
        THotKeyEdit* quantity = child<THotKeyEdit>(&set, "edHotKey2");
        quantity->setFocus();
        QTest::keyClick(quantity, Qt::Key_F12); // the key of 收银
        QCOMPARE(quantity->text(), QStringLiteral("F12"));
        QVERIFY(!set.save());
        QCOMPARE(b.prompts.warnings, QStringList{QStringLiteral("热键F12已用于“收银”，不能再用于“修改数量”！")});
        QTest::keyClick(quantity, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quantity->text(), QStringLiteral("Ctrl+Q"));
        child<QPushButton>(&set, "btnSave")->click();
        QCOMPARE(b.prompts.infos, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(readPosSettings(b.db).hotKeys[1], kHotKeyCtrl + 'Q');

        // On 小票打印 only its items are stored: a hot key changed but not saved stays as stored.
        QTest::keyClick(quantity, Qt::Key_W, Qt::ControlModifier);
        child<QListWidget>(&set, "lstItems")->setCurrentRow(2);
        QCOMPARE(set.currentPage(), PosPage::Receipt);
        child<QLineEdit>(&set, "edPrintTitle")->setText(QStringLiteral("小店"));
        child<QPushButton>(&set, "btnSave")->click();
        const PosSettings stored = readPosSettings(b.db);
        QCOMPARE(stored.printTitle, QStringLiteral("小店"));
        QCOMPARE(stored.hotKeys[1], kHotKeyCtrl + 'Q');
        QCOMPARE(b.prompts.infos.size(), 2);
    }

    // The first window lives in its own scope, so it is destroyed before the second opens. Closing
    // it turns the scanned sale into a held one, which Alt+B brings back.
    void closingHoldsAnUnfinishedSaleAndReopeningShowsIt() {
        Books b;
        {
            TPosForm form(b.env());
            form.open();
            scan(form, QStringLiteral("100001"));
            form.close();
        }
        TPosForm again(b.env());
        again.open();
        QCOMPARE(again.grid()->rowCount(), 0);
        QCOMPARE(child<QLabel>(&again, "lbHeld")->text(), QStringLiteral("挂单数：1单"));
        QTest::keyClick(input(again), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(cell(again, 0, TPosForm::ColName), QStringLiteral("牛奶"));
    }

    // Shut-down closes the books before the windows go: the cashier then touches nothing, and the
    // sale being rung up is still the sale in progress next time.
    void closingAfterTheBooksClosedKeepsTheSaleInProgress() {
        // Closing the database before the window makes close() write nothing and warn nothing.
        // After reopening, 面包 is still the sale on the grid, with no held sale.
        Books b;
        const QString path = b.dir.filePath(QStringLiteral("data.dat"));
        {
            TPosForm form(b.env());
            form.open();
            scan(form, QStringLiteral("100002"));
            store::closeDatabase(b.db);
            form.close();
        }
        QVERIFY(b.prompts.warnings.isEmpty());
        b.db = store::openDatabase(path, store::OpenMode::ReadWrite);
        TPosForm again(b.env());
        again.open();
        QCOMPARE(again.grid()->rowCount(), 1);
        QCOMPARE(cell(again, 0, TPosForm::ColName), QStringLiteral("面包"));
        QCOMPARE(child<QLabel>(&again, "lbHeld")->text(), QStringLiteral("挂单数：0单"));
    }

    // With printCheck on, one posted sale prints one receipt through the injected printer. The
    // printer returns an empty string on success and error text otherwise.
    void aReceiptPrintsOnAFiftyEightMillimetreRoll() {
        Books b;
        PosSettings s = readPosSettings(b.db);
        s.printCheck = true;
        // An empty string back from savePosSettings means the Receipt page was saved.
        QCOMPARE(savePosSettings(b.db, s, PosPage::Receipt), QString());
        TPosForm form(b.env());
        const QString pdf = b.dir.filePath(QStringLiteral("receipt.pdf"));
        int printed = 0;
        form.setReceiptPrinter([&](const QList<ReceiptEntry>& receipt, int widthMm) {
            ++printed;
            return printReceiptToPdf(receipt, widthMm, pdf) ? QString() : QStringLiteral("pdf");
        });
        form.open();
        scan(form, QStringLiteral("100001"));
        scan(form, QStringLiteral("100002"));
        // Typing 20 before F12 makes the money window open with 20.00 already received, so Enter
        // alone posts. The total is 12.34 + 5.50 = 17.84.
        QTest::keyClicks(input(form), QStringLiteral("20"));
        tavenor::testing::answerModal([&](QWidget* modal) {
            QCOMPARE(child<QLineEdit>(modal, "edReceived")->text(), QStringLiteral("20.00"));
            QTest::keyClick(child<QLineEdit>(modal, "edReceived"), Qt::Key_Return);
        });
        QTest::keyClick(input(form), Qt::Key_F12);
        QCOMPARE(printed, 1);
        const QString text = pdfText(pdf);
        for (const char* expected : {"欢迎光临蓝天超市", "牛奶", "100001", "12.34", "以上合计17.84元",
                                     "实收：20.00元", "找零：2.20", "谢谢惠顾!"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        const QString info = pdfInfo(pdf);
        QVERIFY2(info.contains(QStringLiteral("Pages:           1")), qPrintable(info));
        // 58 mm is 164.4 points.
        QVERIFY2(info.contains(QStringLiteral("Page size:       164 x")), qPrintable(info));
        // 打印 (Ctrl+F7) prints the last receipt again; a failing printer says the sale is posted.
        form.setReceiptPrinter([&](const QList<ReceiptEntry>&, int) { return QStringLiteral("lp0"); });
        QTest::keyClick(input(form), Qt::Key_F7, Qt::ControlModifier);
        QCOMPARE(b.prompts.warnings, QStringList{kMsgReceiptFailed.arg(QStringLiteral("lp0"))});
    }
};

// QTEST_MAIN builds the QApplication and runs the slots in the order they are declared.
QTEST_MAIN(PosWindowTest)
#include "qtest_pos_window.moc"
