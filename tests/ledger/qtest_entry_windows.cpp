// The income and expense windows offscreen on real data files made from the template, driven
// by object name: the refusal texts with the input kept, the mode switch, an edit moving money
// between accounts, the window that stays closed without accounts, and a routine expense in
// either window typed from the keyboard alone.
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/forms/QuickFindCombo.h"
#include "ledger/forms/uFinaBatch.h"
#include "ledger/forms/uFinaBatchSimple.h"
#include "store/Database.h"
#include "store/Template.h"
#include "../support/ScriptedPrompts.h"
#include "../support/ZoneGuard.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QCompleter>
#include <QAbstractItemView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::ledger;

namespace {

// The window under test. A window manager gives the activation back to it when a list of
// matches closes; the offscreen platform does not, so the tests do.
QPointer<QWidget> windowUnderTest;
void backToWindowUnderTest() {
    if (windowUnderTest && !QApplication::activePopupWidget() &&
        QApplication::activeWindow() != windowUnderTest)
        QApplication::setActiveWindow(windowUnderTest);
}

QWidget* focused() {
    backToWindowUnderTest();
    return QApplication::focusWidget();
}
// The named field that has the focus (a combo's inner line edit counts as the combo).
QString focusedField() {
    for (QWidget* w = focused(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            return w->objectName();
    return {};
}
// Keys go where the system sends them: to an open list of matches, else to the focus.
QWidget* keyTarget() {
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : focused();
}

// Latin letters and digits as keys; Chinese text, and the full-width forms, as an input
// method commits them.
void type(const QString& text) {
    QVERIFY2(focused(), qPrintable(QStringLiteral("no focus for ") + text));
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        for (QChar c : text) {
            QTest::keyClicks(keyTarget(), QString(c));
            QCoreApplication::processEvents(); // the list of matches opens, takes the keys
        }
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focused(), &commit);
}
// What a pinyin input method sends: the syllables typed so far as preedit (shown underlined,
// not yet text), then the chosen words as its commit.
void compose(const QString& preedit, const QString& commitText) {
    QVERIFY2(focused(), qPrintable(QStringLiteral("no focus for ") + commitText));
    QInputMethodEvent pre(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                                                 int(preedit.size()), 1, QVariant())});
    QApplication::sendEvent(focused(), &pre);
    QCoreApplication::processEvents();
    QInputMethodEvent commit;
    commit.setCommitString(commitText);
    QApplication::sendEvent(focused(), &commit);
    QCoreApplication::processEvents();
}
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QVERIFY2(keyTarget(), qPrintable(QStringLiteral("no focus for key %1").arg(int(key))));
    QTest::keyClick(keyTarget(), key, mods);
    QCoreApplication::processEvents(); // what the window queued for after the key
    backToWindowUnderTest();
}

} // namespace

class EntryWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        store::buildTemplateFile(dir_->filePath("data.dat"));
        db_ = store::openDatabase(dir_->filePath("data.dat"), store::OpenMode::ReadWrite);
        cash_ = addAccount(kFinaTypeMoney, "钱包");
        bank_ = addAccount(kFinaTypeBank, "工资卡");
        lists_.load(db_);
        dicts_.load(db_);
        prompts_.warnings.clear();
    }
    void cleanup() {
        business_.reset();
        simple_.reset();
        store::closeDatabase(db_);
        dir_.reset();
    }

    void refusalsKeepTheInputAndWriteNothing_data() {
        QTest::addColumn<bool>("simpleMode");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("blankLine");
        QTest::addColumn<QString>("message");
        QTest::newRow("business 0.005") << false << "0.005" << false << kMsgNoTotal;
        QTest::newRow("simple 0.005") << true << "0.005" << false << kMsgNoAmount;
        QTest::newRow("blank line") << false << "5" << true << kMsgBlankLine;
        QTest::newRow("decimal comma") << false << "12,5" << false
                                        << QStringLiteral("第1行：金额必须是数字！");
        QTest::newRow("too large") << true << "99999999999999999999" << false
                                   << QStringLiteral("金额超出范围！金额不能超过9000亿（900000000000）。");
        QTest::newRow("four decimals") << true << "1.2345" << false
                                       << QStringLiteral("金额最多只能有3位小数！");
        // A typed amount that is not nothing gets the amount rule's own word, not "没有输入金额。".
        QTest::newRow("simple -5") << true << "-5" << false << QStringLiteral("金额不能是负数！");
        QTest::newRow("simple 0") << true << "0" << false << QStringLiteral("金额必须大于0！");
        QTest::newRow("business -5") << false << "-5" << false << QStringLiteral("第1行：金额不能是负数！");
    }
    void refusalsKeepTheInputAndWriteNothing() {
        QFETCH(bool, simpleMode);
        QFETCH(QString, amount);
        QFETCH(bool, blankLine);
        QFETCH(QString, message);
        const int before = count("SELECT count(*) FROM tFinaBatch");
        TFinaEntryForm* form = simpleMode ? static_cast<TFinaEntryForm*>(simple()) : business();
        QVERIFY(form->openNew(kFinaPayKind));
        if (simpleMode) {
            form->findChild<QLineEdit*>("edCurBal")->setText(amount);
        } else {
            QTableWidget* grid = business()->grid();
            grid->item(0, TFinaBatchForm::ColItem)->setData(Qt::UserRole, item("午餐"));
            grid->item(0, TFinaBatchForm::ColItem)->setText(QStringLiteral("午餐"));
            grid->item(0, TFinaBatchForm::ColAmount)->setText(amount);
            if (blankLine)
                form->findChild<QAction*>("Action1")->trigger();
        }
        form->findChild<QPushButton*>("btnSave")->click();
        QCOMPARE(prompts_.warnings, QStringList{message});
        QCOMPARE(count("SELECT count(*) FROM tFinaBatch"), before);
        QVERIFY(form->isVisible());
        if (simpleMode) {
            QCOMPARE(form->findChild<QLineEdit*>("edCurBal")->text(), amount);
        } else {
            QCOMPARE(business()->grid()->item(0, TFinaBatchForm::ColAmount)->text(), amount);
            QCOMPARE(business()->grid()->item(0, TFinaBatchForm::ColItem)->text(), QStringLiteral("午餐"));
            QCOMPARE(business()->grid()->rowCount(), blankLine ? 2 : 1);
        }
    }

    void switchingToSimpleIsRefusedWithSeveralLines() {
        TFinaBatchForm* form = business();
        QVERIFY(form->openNew(kFinaPayKind));
        QSignalSpy switched(form, &TFinaEntryForm::modeSwitchRequested);
        form->findChild<QAction*>("Action1")->trigger();
        form->findChild<QRadioButton*>("rbSimple")->click();
        QCOMPARE(prompts_.warnings, QStringList{kMsgTooManyLinesForSimple});
        QVERIFY(form->findChild<QRadioButton*>("rbBusiness")->isChecked());
        QCOMPARE(switched.count(), 0);
        form->findChild<QAction*>("Action2")->trigger(); // Ctrl+D: one line left
        form->findChild<QRadioButton*>("rbSimple")->click();
        QCOMPARE(switched.count(), 1);
        QCOMPARE(switched.at(0).at(0).toInt(), 1); // a new expense
        QVERIFY(!form->isVisible());
        QVERIFY(form->findChild<QRadioButton*>("rbBusiness")->isChecked());
    }

    void anEditedBatchMovesToAnotherAccountAndCloses() {
        TFinaBatchSimpleForm* form = simple();
        QVERIFY(form->openNew(kFinaPayKind));
        form->findChild<QLineEdit*>("edCurBal")->setText("30");
        form->findChild<QPushButton*>("btnSave")->click();
        const int batchNo = lastBatch().value("BatchNo").toInt();
        QVERIFY(form->openBatch(batchNo));
        QCOMPARE(label(form, "lbTitle"), QStringLiteral("修 改 支 出"));
        QCOMPARE(form->findChild<QLineEdit*>("edCurBal")->text(), QStringLiteral("30"));
        form->findChild<TQuickFindCombo*>("RzDBLookupComboBox1")->setCurrentId(bank_);
        form->findChild<QPushButton*>("btnSave")->click();
        QCOMPARE(prompts_.warnings, QStringList());
        QVERIFY(!form->isVisible());
        QCOMPARE(store::scalar(db_, "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {cash_}).toDouble(), 100.0);
        QCOMPARE(store::scalar(db_, "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {bank_}).toDouble(), 70.0);
        QVERIFY(findBalanceViolations(db_).isEmpty());
    }

    // A batch stored in an hour the machine's zone skipped or repeated opens at its own
    // moment and, saved with a new amount, stays there.
    void aBatchInAnOddHourKeepsItsMoment_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("moment");
        QTest::newRow("Shanghai skipped") << QByteArray("Asia/Shanghai") << QStringLiteral("1988-04-17 02:30:00");
        QTest::newRow("Shanghai repeated") << QByteArray("Asia/Shanghai") << QStringLiteral("1988-09-11 01:30:00");
        QTest::newRow("New York skipped") << QByteArray("America/New_York") << QStringLiteral("2026-03-08 02:30:00");
    }
    void aBatchInAnOddHourKeepsItsMoment() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, moment);
        const test::ZoneGuard inZone(zone.constData());
        FinaBatchDraft d = newFinaBatchDraft(kFinaPayKind, store::Moment::fromStored(moment));
        d.finaId = cash_;
        d.lines.append({item("午餐"), *Money::parse(u"30"), {}});
        const PostingOutcome posted = postFinaBatch(db_, d, lists_);
        QVERIFY(posted.ok());
        TFinaBatchSimpleForm* form = simple();
        QVERIFY(form->openBatch(posted.key));
        QCOMPARE(form->findChild<QDateTimeEdit*>("BusiDate")->text(), moment);
        form->findChild<QLineEdit*>("edCurBal")->setText("40");
        form->findChild<QPushButton*>("btnSave")->click();
        QCOMPARE(prompts_.warnings, QStringList());
        QCOMPARE(store::scalar(db_, "SELECT BusiDate FROM tFinaBatch WHERE BatchNo = ?", {posted.key}).toString(), moment);
        QCOMPARE(store::scalar(db_, "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {cash_}).toDouble(), 60.0);
        QVERIFY(findBalanceViolations(db_).isEmpty());
    }

    // A routine two-line expense in the business window by keys only: initials find the items
    // (wc 午餐, zc 早餐), Tab takes the first match and moves on, Enter moves through the line
    // and after the note starts the next one, Ctrl+D drops the blank third line, Ctrl+S saves.
    void businessExpenseByKeysOnly() {
        TFinaBatchForm* form = business();
        QVERIFY(form->openNew(kFinaPayKind));
        QCOMPARE(focusedField(), QStringLiteral("editItem"));
        type("wc");
        QVERIFY(QApplication::activePopupWidget()); // the list of matches is open
        press(Qt::Key_Tab);
        QCOMPARE(focusedField(), QStringLiteral("editAmount"));
        QCOMPARE(form->grid()->item(0, TFinaBatchForm::ColItem)->text(), QStringLiteral("午餐"));
        type("10");
        press(Qt::Key_Tab);
        QCOMPARE(focusedField(), QStringLiteral("editMemo"));
        type("aa");
        press(Qt::Key_Return);
        QCOMPARE(form->grid()->rowCount(), 2);
        QCOMPARE(focusedField(), QStringLiteral("editItem"));
        QCOMPARE(label(form, "lbSumBal"), QStringLiteral("10 元"));
        type("zc");
        press(Qt::Key_Return);
        QCOMPARE(focusedField(), QStringLiteral("editAmount"));
        type("20");
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(form->grid()->rowCount(), 3);
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(form->grid()->rowCount(), 2);
        press(Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(prompts_.warnings, QStringList());
        QSqlQuery batch = lastBatch();
        QCOMPARE(batch.value("OccurBal").toDouble(), -30.0);
        QCOMPARE(batch.value("FinaID").toInt(), cash_);
        QCOMPARE(details(batch.value("BatchNo").toInt()),
                 QStringList({QStringLiteral("1 午餐 10 aa"), QStringLiteral("2 早餐 20 ")}));
        QCOMPARE(label(form, "lbTip"), continueTip(kFinaPayKind, 1));
        QCOMPARE(focusedField(), QStringLiteral("editItem")); // the next entry starts at once
        QVERIFY(findBalanceViolations(db_).isEmpty());
    }

    // The simple window by keys only: the item by initials, Tab to the amount and the note,
    // Enter on the note saves and the next entry starts on the item.
    void simpleExpenseByKeysOnly() {
        TFinaBatchSimpleForm* form = simple();
        QVERIFY(form->openNew(kFinaPayKind));
        QCOMPARE(focusedField(), QStringLiteral("FinaItemComboBox1"));
        type("wc");
        press(Qt::Key_Tab);
        QCOMPARE(focusedField(), QStringLiteral("edCurBal"));
        type("12.5");
        press(Qt::Key_Tab);
        QCOMPARE(focusedField(), QStringLiteral("edMemo"));
        type("note");
        press(Qt::Key_Return);

        QCOMPARE(prompts_.warnings, QStringList());
        QSqlQuery batch = lastBatch();
        QCOMPARE(batch.value("OccurBal").toDouble(), -12.5);
        QCOMPARE(batch.value("BatchName").toString(), QStringLiteral("餐饮"));
        QCOMPARE(details(batch.value("BatchNo").toInt()), QStringList{QStringLiteral("1 午餐 12.5 note")});
        QCOMPARE(label(form, "lbTip"), continueTip(kFinaPayKind, 1));
        QCOMPARE(focusedField(), QStringLiteral("FinaItemComboBox1"));
        QCOMPARE(form->findChild<QLineEdit*>("edCurBal")->text(), QString());
    }

    // Chinese typed through an input method: preedit, then the commit, in the item field with its
    // initials search, the amount and the note. The text lands once, the list of matches
    // follows the committed words, and Enter after the commit saves.
    void simpleExpenseThroughAnInputMethod() {
        TFinaBatchSimpleForm* form = simple();
        QVERIFY(form->openNew(kFinaPayKind));
        QCOMPARE(focusedField(), QStringLiteral("FinaItemComboBox1"));
        auto* combo = form->findChild<TQuickFindCombo*>(QStringLiteral("FinaItemComboBox1"));
        QVERIFY(combo && combo->lineEdit());
        QLineEdit* itemText = combo->lineEdit();
        QInputMethodEvent pre(QStringLiteral("can"), {});
        QApplication::sendEvent(focused(), &pre);
        QCOMPARE(itemText->text(), QString()); // the preedit is not text yet
        compose(QStringLiteral("canyin"), QStringLiteral("餐饮"));
        QCOMPARE(itemText->text(), QStringLiteral("餐饮"));
        auto* completer = combo->findChild<QCompleter*>();
        QAbstractItemView* list = completer ? completer->popup() : nullptr;
        QVERIFY(list && list->model()->rowCount() > 0);
        for (int r = 0; r < list->model()->rowCount(); ++r) // only the entries of 餐饮
            QVERIFY2(list->model()->index(r, 0).data().toString() != QStringLiteral("工资"),
                     qPrintable(list->model()->index(r, 0).data().toString()));
        press(Qt::Key_Tab);
        QCOMPARE(focusedField(), QStringLiteral("edCurBal"));
        compose(QStringLiteral("12"), QStringLiteral("１２.５"));
        QCOMPARE(form->findChild<QLineEdit*>("edCurBal")->text(), QStringLiteral("１２.５"));
        press(Qt::Key_Tab);
        QCOMPARE(focusedField(), QStringLiteral("edMemo"));
        compose(QStringLiteral("wufan"), QStringLiteral("午饭"));
        QCOMPARE(form->findChild<QLineEdit*>("edMemo")->text(), QStringLiteral("午饭"));
        press(Qt::Key_Return);

        QCOMPARE(prompts_.warnings, QStringList());
        QSqlQuery batch = lastBatch();
        QCOMPARE(batch.value("OccurBal").toDouble(), -12.5);
        QCOMPARE(batch.value("BatchName").toString(), QStringLiteral("餐饮"));
        QVERIFY(details(batch.value("BatchNo").toInt()).value(0).endsWith(QStringLiteral(" 12.5 午饭")));
    }

    void withoutAccountsTheWindowStaysClosed() {
        store::exec(db_, "UPDATE dFinaInfo SET Status = 1 WHERE FinaID IN (?, ?)", {cash_, bank_});
        TFinaBatchForm* form = business();
        QVERIFY(!form->openNew(kFinaPayKind));
        QCOMPARE(prompts_.warnings, QStringList{QStringLiteral("请在[我的账户]-->[账户管理]处，先登记账户!")});
        QVERIFY(!form->isVisible());
    }

private:
    int addAccount(int type, const char* name) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = "100";
        return int(saveAccount(db_, d).key);
    }
    int item(const char* name) {
        return store::scalar(db_, "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = ?",
                             {QString::fromUtf8(name)}).toInt();
    }
    TLedgerEnv env() { return {db_, dicts_, lists_, prompts_, nullptr}; }
    TFinaBatchForm* business() {
        if (!business_)
            business_ = std::make_unique<TFinaBatchForm>(env(), prompts_);
        activate(business_.get());
        return business_.get();
    }
    TFinaBatchSimpleForm* simple() {
        if (!simple_)
            simple_ = std::make_unique<TFinaBatchSimpleForm>(env(), prompts_);
        activate(simple_.get());
        return simple_.get();
    }
    static void activate(QWidget* w) {
        windowUnderTest = w;
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    static QString label(QWidget* form, const char* name) {
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QSqlQuery lastBatch() {
        QSqlQuery q = store::exec(db_, "SELECT * FROM tFinaBatch ORDER BY ID DESC LIMIT 1");
        q.next();
        return q;
    }
    // "RecNo item amount note" per line of a batch.
    QStringList details(int batchNo) {
        QStringList lines;
        QSqlQuery q = store::exec(db_,
                                  "SELECT d.RecNo, i.FinaItemName, d.OccurBal, d.MyMemo FROM tFinaDetail d "
                                  "JOIN dFinaItemInfo i ON i.FinaItemID = d.FinaItemID WHERE d.BatchNo = ? "
                                  "ORDER BY d.RecNo",
                                  {batchNo});
        while (q.next())
            lines << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                       QString::number(q.value(2).toDouble()),
                                                       q.value(3).toString());
        return lines;
    }
    int count(const char* sql, const QVariantList& binds = {}) {
        return store::scalar(db_, QString::fromUtf8(sql), binds).toInt();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QSqlDatabase db_;
    int cash_ = 0, bank_ = 0;
    store::PickLists lists_;
    TLedgerDicts dicts_;
    testing::ScriptedPrompts prompts_;
    std::unique_ptr<TFinaBatchForm> business_;
    std::unique_ptr<TFinaBatchSimpleForm> simple_;
};

QTEST_MAIN(EntryWindowsTest)
#include "qtest_entry_windows.moc"
