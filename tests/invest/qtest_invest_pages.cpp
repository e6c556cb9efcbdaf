// The 定期存贷, 私家财物 and 人生规划 pages offscreen by object name on a data file made from the
// template: adding and deleting with their questions, typed cells stored or refused with their
// messages, the currency following the account, totals, colours, the remark box posted on
// leaving it, and the life plan's questions.
#include "ScriptedPrompts.h"
#include "TypeText.h"

#include "invest/LifePlan.h"
#include "invest/Savings.h"
#include "invest/forms/uFinaSave.h"
#include "invest/forms/uLifeInfo.h"
#include "invest/forms/uPropInfo.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerDicts.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "store/Template.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::invest;

namespace {

// Drives the 定期存贷 (deposits and loans), 私家财物 (property) and 人生规划 (life plan) pages offscreen
// against a data file built from the template in a temporary directory, finding every widget by
// object name through child, which aborts the run when a name is missing. initTestCase saves a
// dollar account and a yuan account and builds the account picker once; init empties the three
// tables and their ID counters before each test, so new rows get ID 1 and findSaving(db_, 1) or
// selectId(1) reach them. Each page is built by show, which wires env() to the shared database,
// change hub, scripted prompts and picker. Cells are typed either as real keystrokes through
// typeKeys or through the model's edit hook with typeInto. Questions and warnings land in
// prompts_, which also hands back the scripted Yes/No answers.
template <class T> T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

// QtTest runs the private slots in declaration order, calling init before each one; the members
// live for the whole run, so rows left by one test are removed by init, not by the test itself.
class InvestPagesTest : public QObject {
    Q_OBJECT
private:
    // Removed with everything in it when the fixture is destroyed, which is after cleanupTestCase
    // has closed the database.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    store::ChangeHub hub_;
    // Reset in init, so each test's checks see only its own questions, warnings and scripted
    // answers.
    testing::ScriptedPrompts prompts_;
    // Both keys are filled in initTestCase and stay zero until then.
    int dollars_ = 0;
    int yuanAccount_ = 0;
    // Set by the rate-page callback in env() and never cleared, so only
    // aDollarLoanCountsAsLoanInYuan checks it.
    bool rateOpened_ = false;
    ledger::TLedgerDicts dicts_;
    store::PickLists pickLists_;
    // Handed to every page as a raw pointer, so it must outlive them; it is reset in
    // cleanupTestCase before the database it was built on is closed.
    std::unique_ptr<ledger::TFinaInfoSelectForm> picker_;

    // The lambdas capture this, so each call reads the default account at that moment; returning
    // yuanAccount_ is why a new deposit row shows 工行, and the rate-page callback only raises
    // rateOpened_.
    TInvestEnv env() {
        return TInvestEnv{db_,
                          hub_,
                          prompts_,
                          nullptr,
                          [this] { return yuanAccount_; },
                          [this] { rateOpened_ = true; },
                          picker_.get()};
    }
    // Once the account picker is up: takes the account of that name with Enter, or closes the
    // picker without a choice when `name` is empty.
    void answerPicker(const QString& name) {
        // Parented to the fixture, so the timer is still destroyed at the end of the run if the
        // picker never appears.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, name] {
            // Keeps ticking until the picker is visible, so the answer can be scheduled before the
            // key that opens it.
            if (!picker_->isVisible())
                return;
            // deleteLater lets this lambda finish before the timer goes; stopping it means the
            // picker is answered only once.
            timer->deleteLater();
            timer->stop();
            if (name.isEmpty()) {
                picker_->hide();
                return;
            }
            // With several accounts of that name the last one wins; with none, the current row
            // stays and Enter takes it.
            auto* accounts = child<QTableWidget>(picker_.get(), "gridAcct");
            for (int r = 0; r < accounts->rowCount(); ++r)
                if (accounts->item(r, 0)->text() == name)
                    accounts->setCurrentCell(r, 0);
            QTest::keyClick(accounts, Qt::Key_Return);
        });
        // Started before the opening key and polling every 5 ms, so the picker gets answered
        // whether or not opening it blocks.
        timer->start(5);
    }
    // Types into a cell as a user does: the first key opens the cell's editor and lands in it,
    // the rest go to the editor, Enter closes it.
    void typeKeys(store::DataGrid* grid, int row, const QString& field, const QString& text) {
        // Key events only reach the focus widget of an active window, and the offscreen platform
        // does not activate windows by itself.
        QApplication::setActiveWindow(grid->window());
        QVERIFY(QTest::qWaitForWindowActive(grid->window()));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, grid->model()->columnOf(field)));
        // The first character opens the cell's editor, which then takes focus; the check that the
        // focus widget is no longer the grid stops the rest of the keys from landing back in the
        // grid.
        testing::typeText(grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        testing::typeText(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Two passes let the commit and the events it posts in turn be handled before the caller
        // reads the database.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Each page is built on a fresh env(), shown, then filled by load, so callers get it already
    // holding the file's rows.
    template <class Page> std::unique_ptr<Page> show() {
        auto page = std::make_unique<Page>(env());
        page->resize(1000, 600);
        page->show();
        page->load();
        return page;
    }
    // The table name is pasted into the SQL, so only literal table names are passed.
    qint64 count(const char* table) {
        return store::scalar(
                   db_, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)))
            .toLongLong();
    }
    // Stores a typed cell through the grid's edit hook, as the cell editor does when it closes.
    void typeInto(store::DataGrid* grid, int row, const QString& field, const QString& text) {
        const QModelIndex at = grid->model()->index(row, grid->model()->columnOf(field));
        // Fails the test on a read-only column, where a user could not type at all.
        QVERIFY(grid->model()->flags(at) & Qt::ItemIsEditable);
        grid->setCurrentIndex(at);
        // setData with EditRole runs the model's edit hook, which stores or refuses the text;
        // unlike typeKeys it needs no editor, focus or active window.
        grid->model()->setData(at, text, Qt::EditRole);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        hub_.attach(db_);
        ledger::AccountDraft d;
        d.finaTypeId = ledger::kFinaTypeBank;
        d.balanceText = QStringLiteral("0");
        // curType 2 is the currency the loan test expects to see as 美元 beside amounts.
        d.name = QStringLiteral("美元户");
        d.curType = 2;
        dollars_ = int(ledger::saveAccount(db_, d).key);
        d.name = QStringLiteral("工行");
        d.curType = 0;
        // Saved second with curType 0; env() makes it the default account for new rows.
        yuanAccount_ = int(ledger::saveAccount(db_, d).key);
        // Loaded after both accounts are saved, so the dictionaries, pick lists and the picker
        // built on them include both.
        dicts_.load(db_);
        pickLists_.load(db_);
        picker_ = std::make_unique<ledger::TFinaInfoSelectForm>(
            ledger::TLedgerEnv{db_, dicts_, pickLists_, prompts_});
    }
    void cleanupTestCase() {
        // The picker is dropped before the hub detaches and the database closes, since it was
        // built on that database.
        picker_.reset();
        hub_.detach();
        store::closeDatabase(db_);
    }
    void init() {
        // The accounts saved in initTestCase stay; only the pages' own rows are removed.
        store::exec(db_, QStringLiteral("DELETE FROM dFinaSave"));
        store::exec(db_, QStringLiteral("DELETE FROM dPropInfo"));
        store::exec(db_, QStringLiteral("DELETE FROM dLifeInfo"));
        // Every test numbers its rows from 1.
        store::exec(db_, QStringLiteral("DELETE FROM sqlite_sequence WHERE name IN ('dFinaSave', "
                                        "'dPropInfo', 'dLifeInfo')"));
        // Lets events posted by the deletes run before the test builds its page.
        QCoreApplication::processEvents();
        prompts_ = {};
    }

    void depositsAddTypeAndTotal() {
        auto page = show<TFinaSavePage>();
        auto* grid = child<store::DataGrid>(page.get(), "gridFinaSave");
        // Nothing to delete on an empty grid.
        QVERIFY(!child<QPushButton>(page.get(), "btnDelete")->isEnabled());
        QCOMPARE(page->totalsLabel()->text(),
                 QStringLiteral("  【合计】 折合人民币存款金额： 0.00 元   贷款金额： 0.00 元  "));
        child<QPushButton>(page.get(), "btnAdd")->click();
        QCOMPARE(count("dFinaSave"), 1);
        QVERIFY(child<QPushButton>(page.get(), "btnDelete")->isEnabled());
        // After 增加 the current cell is the account column.
        QCOMPARE(grid->currentIndex().column(), 1); // focus on the second column
        QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(),
                 QStringLiteral("工行"));
        // The rate shows as a percentage (1.71); it is stored as 0.0171, which the last check of
        // this test reads.
        QCOMPARE(grid->model()->data(grid->model()->index(0, 4)).toString(),
                 QStringLiteral("1.71"));
        QApplication::processEvents();
        // The unit after the space is dropped, so only 10000 is stored.
        typeInto(grid, 0, QStringLiteral("SaveAmt"), QStringLiteral("10000 元"));
        QCOMPARE(findSaving(db_, 1)->saveAmt, Money::fromUnits(10000 * Money::kScale));
        // 10000 × 0.0171 = 171.00, recomputed from the stored amount and rate.
        QCOMPARE(grid->model()
                     ->data(grid->model()->index(
                         0, grid->model()->columnOf(QStringLiteral("SaveInterest"))))
                     .toString(),
                 QStringLiteral("171.00"));
        QCOMPARE(
            page->totalsLabel()->text(),
            QStringLiteral("  【合计】 折合人民币存款金额： 10000.00 元   贷款金额： 0.00 元  "));
        // A deposit is blue.
        QCOMPARE(
            grid->model()->data(grid->model()->index(0, 2), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::blue));

        // A refused rate: its message, nothing written.
        typeInto(grid, 0, QStringLiteral("SaveRate"), QStringLiteral("120"));
        // 120 % is refused with its message.
        QCOMPARE(prompts_.warnings, QStringList{kMsgRateTooHigh});
        // The rate keeps its default 0.0171, showing nothing was written.
        QCOMPARE(findSaving(db_, 1)->saveRate, 0.0171);
    }

    void aDollarLoanCountsAsLoanInYuan() {
        // Every field is given as the text a user would type on the page.
        SaveTyped typed;
        typed.finaId = dollars_;
        typed.saveType = kLoan;
        typed.saveName = QStringLiteral("商业贷款");
        typed.rate = QStringLiteral("4.9");
        typed.amount = QStringLiteral("2000");
        typed.date = QStringLiteral("2025-01-15");
        // Written straight to the database before the page is built, so load finds it.
        QVERIFY(addSaving(db_, saveStart(db_, std::nullopt, 0), typed, QDate(2025, 1, 15)).ok());
        auto page = show<TFinaSavePage>();
        auto* grid = child<store::DataGrid>(page.get(), "gridFinaSave");
        // The amount is shown in the currency of its account, not in yuan.
        QCOMPARE(
            grid->model()
                ->data(grid->model()->index(0, grid->model()->columnOf(QStringLiteral("SaveAmt"))))
                .toString(),
            QStringLiteral("2000 美元"));
        QCOMPARE(
            grid->model()->data(grid->model()->index(0, 2), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::red));
        // 2000 dollars count as 13640 yuan of loan, 6.82 yuan per dollar as this data file
        // converts; the deposit total stays at zero.
        QCOMPARE(
            page->totalsLabel()->text(),
            QStringLiteral("  【合计】 折合人民币存款金额： 0.00 元   贷款金额： 13640.00 元  "));
        // "增加" copies the loan's account, currency, type, name and rate.
        child<QPushButton>(page.get(), "btnAdd")->click();
        // The row just added is last in savingRows.
        const SaveRow second = savingRows(db_).last();
        QCOMPARE(second.finaId, dollars_);
        QCOMPARE(second.curType, 2);
        QCOMPARE(second.saveType, kLoan);
        // The 4.9 typed for the first loan was stored as 0.049 and carried over.
        QCOMPARE(second.saveRate, 0.049);
        // The repayment table of the first loan.
        page->selectId(1);
        child<QSpinBox>(page.get(), "edtMonths")->setValue(12);
        const std::unique_ptr<QDialog> dialog = page->scheduleDialog();
        QVERIFY(dialog);
        auto* table = child<QTableWidget>(dialog.get(), "gridSchedule");
        // Twelve monthly rows plus one totals row.
        QCOMPARE(table->rowCount(), 13);
        // The first payment falls one month after the loan's 2025-01-15 start.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("2025-02-15"));
        // 2000 × 0.049 / 12 = 8.1667, shown rounded as 8.17.
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("8.17"));
        QCOMPARE(table->item(12, 0)->text(), QStringLiteral("合计"));
        // The total repaid across the twelve rows equals the 2000 borrowed.
        QCOMPARE(table->item(12, 3)->text(), QStringLiteral("2000.00"));
        // The link opens the rate page.
        QMetaObject::invokeMethod(child<QLabel>(page.get(), "lnkBankRate"), "linkActivated",
                                  Q_ARG(QString, QStringLiteral("#")));
        // The page called the env's rate-page callback.
        QVERIFY(rateOpened_);
    }

    // Keys typed into a cell reach the stored row, or are refused with their message and leave it.
    void typedKeysAreStored_data() {
        QTest::addColumn<bool>("property");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        // property picks the page; an empty warning means none may appear, and "*" means exactly
        // one whose text is not fixed.
        QTest::addColumn<QString>(
            "stored"); // the column's stored value after Enter (empty: unchanged)
        QTest::addColumn<QString>("warning");
        // Typed into the yuan account's row, so the grid later shows 5000 元, not 美元.
        QTest::newRow("amount cut at the space") << false << "SaveAmt"
                                                 << "5000 美元"
                                                 << "5000"
                                                 << "";
        // Typed as a percentage and stored divided by 100.
        QTest::newRow("rate in percent") << false << "SaveRate"
                                         << "2.75"
                                         << "0.0275"
                                         << "";
        QTest::newRow("name beyond the list") << false << "SaveName"
                                              << "大额存单"
                                              << "大额存单"
                                              << "";
        // Dates are stored with a time of midnight.
        QTest::newRow("date") << false << "SaveBeginDate"
                              << "2024-02-29"
                              << "2024-02-29 00:00:00"
                              << "";
        QTest::newRow("negative amount refused") << false << "SaveAmt"
                                                 << "-5"
                                                 << ""
                                                 << "*";
        QTest::newRow("rate of 100% refused") << false << "SaveRate"
                                              << "100"
                                              << "" << kMsgRateTooHigh;
        QTest::newRow("property name") << true << "PropName"
                                       << "冰箱"
                                       << "冰箱"
                                       << "";
        QTest::newRow("present value cut") << true << "PropNowAmt"
                                           << "1500.5 元"
                                           << "1500.5"
                                           << "";
        QTest::newRow("no such day refused") << true << "PropBuyDate"
                                             << "2020-13-01"
                                             << "" << kMsgBadDate;
    }
    void typedKeysAreStored() {
        QFETCH(bool, property);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(QString, warning);
        // Both pages share the TRegisterPage base, so one pointer serves either.
        std::unique_ptr<TRegisterPage> page;
        if (property)
            page = show<TPropInfoPage>();
        else
            page = show<TFinaSavePage>();
        page->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        QCoreApplication::processEvents();
        // init emptied the table, so the SELECT without WHERE reads only the row just added.
        const QString table = property ? QStringLiteral("dPropInfo") : QStringLiteral("dFinaSave");
        const QString select = QStringLiteral("SELECT %1 FROM %2").arg(field, table);
        // Read before typing, so a refusal can be checked as the value left unchanged.
        const QString before = store::scalar(db_, select).toString();
        typeKeys(page->grid(), 0, field, keys);
        // An empty stored column stands for "unchanged", compared against the value read before
        // typing.
        QCOMPARE(store::scalar(db_, select).toString(), stored.isEmpty() ? before : stored);
        if (warning.isEmpty())
            QVERIFY2(prompts_.warnings.isEmpty(), qPrintable(prompts_.warnings.join(u'|')));
        else if (warning == QLatin1String("*"))
            QCOMPARE(prompts_.warnings.size(), 1);
        else
            QCOMPARE(prompts_.warnings, QStringList{warning});
        // The grid shows what is stored.
        if (warning.isEmpty() && field == QLatin1String("SaveAmt"))
            QCOMPARE(
                page->grid()
                    ->model()
                    ->data(page->grid()->model()->index(0, page->grid()->model()->columnOf(field)))
                    .toString(),
                QStringLiteral("5000 元"));
    }

    // The account column opens the account picker; the chosen account and its currency are
    // stored, a picker closed without a choice changes nothing.
    void accountColumnOpensThePicker() {
        auto page = show<TFinaSavePage>();
        auto* grid = child<store::DataGrid>(page.get(), "gridFinaSave");
        child<QPushButton>(page.get(), "btnAdd")->click();
        QApplication::processEvents();
        // A new deposit starts on the env's default account.
        QCOMPARE(findSaving(db_, 1)->finaId, yuanAccount_);
        QApplication::setActiveWindow(page.get());
        grid->setFocus();
        grid->setCurrentIndex(
            grid->model()->index(0, grid->model()->columnOf(QStringLiteral("FinaID"))));
        // Scheduled before F2 opens the picker; an empty name closes it without a choice.
        answerPicker(QString());
        QTest::keyClick(grid, Qt::Key_F2);
        // QTRY polls because the picker is closed from the timer.
        QTRY_VERIFY(!picker_->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(findSaving(db_, 1)->finaId, yuanAccount_);
        answerPicker(QStringLiteral("美元户"));
        QTest::keyClick(grid, Qt::Key_F2);
        // The choice is stored only after the picker closes, so the check polls.
        QTRY_COMPARE(findSaving(db_, 1)->finaId, dollars_);
        // The currency follows the chosen account: 2, the dollar account's.
        QCOMPARE(findSaving(db_, 1)->curType, 2);
        QTRY_COMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(),
                     QStringLiteral("美元户"));
        QVERIFY(prompts_.warnings.isEmpty());
    }

    void deleteAsksAndNoKeepsTheRow() {
        // Empty typed fields give a row with the defaults only.
        QVERIFY(addSaving(db_, saveStart(db_, std::nullopt, 0), {}, QDate(2025, 1, 15)).ok());
        auto page = show<TFinaSavePage>();
        // No keeps the row, and the exact question is recorded.
        prompts_.answers = {false};
        child<QPushButton>(page.get(), "btnDelete")->click();
        QCOMPARE(prompts_.questions, QStringList{kMsgDeleteSaving});
        QCOMPARE(count("dFinaSave"), 1);
        prompts_.answers = {true};
        child<QPushButton>(page.get(), "btnDelete")->click();
        QCOMPARE(count("dFinaSave"), 0);
        // Delete is disabled again once the grid is empty.
        QVERIFY(!child<QPushButton>(page.get(), "btnDelete")->isEnabled());
    }

    void theRemarkIsPostedOnLeavingTheBox() {
        QVERIFY(addSaving(db_, saveStart(db_, std::nullopt, 0), {}, QDate(2025, 1, 15)).ok());
        auto page = show<TFinaSavePage>();
        QApplication::setActiveWindow(page.get());
        auto* memo = page->memo();
        // The remark is stored when focus leaves the box, so focus is put into it and then moved
        // to the grid before the row is read back.
        memo->setFocus();
        memo->setPlainText(QStringLiteral("到期转存"));
        page->grid()->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(findSaving(db_, 1)->memo, QStringLiteral("到期转存"));
    }

    void propertyAddCopyAndTotals() {
        auto page = show<TPropInfoPage>();
        auto* grid = child<store::DataGrid>(page.get(), "gridPropInfo");
        child<QPushButton>(page.get(), "btnAdd")->click();
        // A new property row starts with a default type and status.
        QCOMPARE(propertyRows(db_).first().propType, QStringLiteral("家电"));
        QCOMPARE(propertyRows(db_).first().status, QStringLiteral("必用"));
        typeInto(grid, 0, QStringLiteral("PropName"), QStringLiteral("冰箱"));
        typeInto(grid, 0, QStringLiteral("PropBuyAmt"), QStringLiteral("3000"));
        typeInto(grid, 0, QStringLiteral("PropNowAmt"), QStringLiteral("1500.5 元"));
        // The impossible date is refused with its message, and the earlier cells stay stored.
        typeInto(grid, 0, QStringLiteral("PropBuyDate"), QStringLiteral("2020-13-01"));
        QCOMPARE(prompts_.warnings, QStringList{kMsgBadDate});
        QCOMPARE(propertyRows(db_).first().propName, QStringLiteral("冰箱"));
        // Totals sum the stored buy and present values: 3000.00 and 1500.50.
        QCOMPARE(page->totalsLabel()->text(),
                 QStringLiteral("  【合计】 购买金额: 3000.00 元  当前总价值: 1500.50 元"));
        prompts_.answers = {true};
        child<QPushButton>(page.get(), "btnDelete")->click();
        QCOMPARE(prompts_.questions, QStringList{kMsgDeleteProperty});
        QCOMPARE(count("dPropInfo"), 0);
    }

    void lifePlanInitialiseAskAndClear() {
        auto page = show<TLifeInfoPage>();
        QCOMPARE(page->initAction()->objectName(), QStringLiteral("LifeInfoInitAction"));
        QCOMPARE(page->initAction()->toolTip(), QStringLiteral("生成一个空白的人生规划"));
        QCOMPARE(page->clearAction()->toolTip(), QStringLiteral("清空人生规划"));
        // Birth date and sex are set before 初始化 builds the plan from them.
        child<QDateEdit>(page.get(), "edtBirthDate")->setDate(QDate(1980, 3, 1));
        child<QRadioButton>(page.get(), "rbFemale")->click();
        page->initAction()->trigger();
        // The table is empty, so there is nothing to confirm replacing.
        QVERIFY(prompts_.questions.isEmpty()); // nothing to replace
        auto* grid = child<store::DataGrid>(page.get(), "gridLifeInfo");
        // One row per age, 1 to 100; row 39 holds age 40, as the MyWish check below relies on.
        QCOMPARE(grid->model()->rowCount(), 100);
        QCOMPARE(
            grid->model()
                ->data(grid->model()->index(30, grid->model()->columnOf(QStringLiteral("HomePos"))))
                .toString(),
            QStringLiteral("母亲"));
        // "初始化" answered No changes nothing.
        child<QDateEdit>(page.get(), "edtBirthDate")->setDate(QDate(1990, 1, 1));
        // No leaves the plan built on the 1980 birth date, though the editor now holds 1990.
        prompts_.answers = {false};
        page->initAction()->trigger();
        QCOMPARE(prompts_.questions, QStringList{kMsgLifeReinit});
        QCOMPARE(store::scalar(db_, QStringLiteral("SELECT BeginDate FROM dLifeInfo WHERE Age = 1"))
                     .toString(),
                 QStringLiteral("1980-03-01 00:00:00"));
        typeInto(grid, 39, QStringLiteral("MyWish"), QStringLiteral("环游世界"));
        QCOMPARE(store::scalar(db_, QStringLiteral("SELECT MyWish FROM dLifeInfo WHERE Age = 40"))
                     .toString(),
                 QStringLiteral("环游世界"));
        prompts_.answers = {true};
        page->clearAction()->trigger();
        // last() because the earlier reinitialise question is still recorded.
        QCOMPARE(prompts_.questions.last(), kMsgLifeClear);
        QCOMPARE(count("dLifeInfo"), 0);
        // The grid empties along with the table.
        QCOMPARE(grid->model()->rowCount(), 0);
    }
};

int main(int argc, char** argv) {
    // Runs offscreen unless a platform is already chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InvestPagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_invest_pages.moc"
