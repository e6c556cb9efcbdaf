// The query tabs 账户变动查询 and 历史交易查询 offscreen by object name, on a data file made from
// the template with a few March 2025 batches: nothing runs before login, a side-bar entry runs
// once, the account field through the real account picker, the "账户" column by the field's
// kind, the detail grid following the current row, the totals labels, the colours, and export
// and print through the grid's hooks with their subtitles, and the printout itself read back from PDF.
#include "ledger/forms/uFinaInfoSelect.h"
#include "reports/forms/uBatchDetailGrid.h"
#include "reports/forms/uQueryAccount.h"
#include "reports/forms/uQueryHistory.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "store/Template.h"
#include "store/export/PrintDocument.h"
#include "store/forms/GridOutput.h"
#include "store/forms/GridPrint.h"

#include <QApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::reports;

namespace {

// Drives the account-change and history query tabs through their widgets, on a temporary data file
// built from the template with two accounts and five batches that initTestCase inserts once and
// every test shares. Each test builds fresh tabs around env(), which hands them the shared
// database, the dictionaries, the recording Prompts and a pointer to loggedIn_. Tabs read that
// pointer, so tests switch login on and off by changing the flag, and init restores it and clears
// the recorded texts before each test. Widgets are reached by object name through child, and the
// query results are read back from the grid models, labels and output hooks.
struct Prompts : store::UserPrompts {
    QStringList infos;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { infos << t; }
    // Every confirmation a tab asks for is declined, so no test can pass through a yes branch.
    bool ask(const QString&) override { return false; }
};

// Looks up a descendant by object name with findChild's default recursive search, then checks the
// result.
template <class T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the whole run, so a renamed widget stops the tests at once instead of crashing
    // later on a null pointer.
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

class QueryTabsTest : public QObject {
    Q_OBJECT
private:
    // Holds data.dat and the PDF of the print test. Both go away with the directory when the test
    // object is destroyed.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    ledger::TLedgerDicts dicts_;
    store::PickLists pickLists_;
    Prompts prompts_;
    // Passed by address in env(), so a tab built while this is false still sees a later switch to
    // true.
    bool loggedIn_ = true;
    // The first level-2 item of the template. Every detail line is booked to it.
    int item_ = 0;

    // Returns a new value on every call, but each one points at the same members, so all tabs
    // share one database and one login flag.
    TQueryEnv env() { return TQueryEnv{db_, dicts_, prompts_, nullptr, &loggedIn_, nullptr}; }
    // Gives the tab a fixed size and shows it, so the visibility checks and simulated clicks act
    // on a laid-out widget.
    void show(QWidget& tab) {
        tab.resize(1100, 600);
        tab.show();
    }
    // Writes OccurDate and BusiDate from the same text. CurBal, SpeciID, CurType, GoodsBatchID and
    // Status are written as 0. The amount is signed: negative for expense and for the type-4 side
    // of a deposit.
    void batch(int no, int finaId, int type, const char* name, const char* busiDate, double amount, const char* memo) {
        store::exec(db_,
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                                   "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, 0, 0)"),
                    {no, QString::fromLatin1(busiDate), QString::fromLatin1(busiDate), finaId, type,
                     QString::fromUtf8(name), amount, QString::fromUtf8(memo)});
    }
    // Adds one line to batch no, always on item_. recNo orders the lines within the batch.
    void detail(int no, int recNo, double amount, const char* memo) {
        store::exec(db_, QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                    {recNo, no, item_, amount, QString::fromUtf8(memo)});
    }
    // Sets the range to the whole of March 2025, which covers all five batches.
    void setMarch(QWidget& tab) {
        child<QDateEdit>(&tab, "dt11")->setDate(QDate(2025, 3, 1));
        child<QDateEdit>(&tab, "dt12")->setDate(QDate(2025, 3, 31));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        // Account 1001 gets account type 1 and 1002 gets type 2. The type choices in the tests
        // depend on this: type 1 gives 1001's four batches, and type 2 gives only batch 3.
        for (auto [finaId, type, name] : {std::tuple{1001, 1, "现金"}, std::tuple{1002, 2, "工行"}})
            store::exec(db_, QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, "
                                            "CurBal, Status) VALUES (?, ?, 0, ?, 0, 0, 0)"),
                        {finaId, type, QString::fromUtf8(name)});
        // Reads the item after the template is built. The result only depends on the template's
        // items.
        item_ = store::scalar(db_, QStringLiteral("SELECT min(FinaItemID) FROM dFinaItemInfo WHERE FinaItemLevel = 2"))
                    .toInt();
        // Batch 1: income 1000 on 5 March, split into lines of 800 and 200. The totals test later
        // reads their sum, 1000.
        batch(1, 1001, 1, "工资", "2025-03-05 10:00:00", 1000, "");
        detail(1, 1, 800, "基本");
        detail(1, 2, 200, "基本奖金");
        // Batch 2: an expense of -25.5 with one line of 25.5 and the memo 午饭.
        batch(2, 1001, 2, "餐饮", "2025-03-08 12:00:00", -25.5, "午饭");
        detail(2, 1, 25.5, "");
        // Batches 3 and 4 share a name and a time: type 3 brings +500 into 1002, and type 4 takes
        // -500 out of 1001. They have no lines.
        batch(3, 1002, 3, "存款业务", "2025-03-09 09:00:00", 500, "");
        batch(4, 1001, 4, "存款业务", "2025-03-09 09:00:00", -500, "");
        // Batch 5: income 30 at the last second of 9 March, which checks that the day's range
        // reaches 23:59:59.
        batch(5, 1001, 1, "奖金", "2025-03-09 23:59:59", 30, "");
        detail(5, 1, 30, "");
        // Loaded after the inserts so that the dictionaries and pick lists include the two new
        // accounts.
        dicts_.load(db_);
        pickLists_.load(db_);
    }
    void cleanupTestCase() { store::closeDatabase(db_); }
    void init() {
        loggedIn_ = true;
        prompts_.infos.clear();
    }

    // While logged out, the button, Enter in the memo, setAccount and both side-bar entries all
    // leave the tabs closed and the sum label empty.
    void nothingRunsBeforeLoginAndTheSideBarRunsOnce() {
        loggedIn_ = false;
        TQueryAccountTab account(env(), nullptr);
        TQueryHistoryTab history(env());
        show(account);
        show(history);
        QTest::mouseClick(child<QPushButton>(&account, "btnqry1"), Qt::LeftButton);
        QTest::keyClick(child<QLineEdit>(&account, "edQrMemo"), Qt::Key_Return);
        account.setAccount({kChoiceAccount, 1001}, QStringLiteral("现金"));
        account.showFromSideBar();
        QTest::mouseClick(child<QPushButton>(&history, "btnqry4"), Qt::LeftButton);
        // The date set while logged out stays in the field, and the later side-bar run uses it.
        child<QDateEdit>(&history, "dt41")->setDate(QDate(2025, 3, 9));
        history.showFromSideBar();
        QVERIFY(!account.isOpen());
        QVERIFY(!history.isOpen());
        QCOMPARE(child<QLabel>(&account, "lbQuery1Sum")->text(), QString());

        loggedIn_ = true;
        // The spy starts only after the logged-out calls, so it counts just the runs made after
        // login.
        QSignalSpy ran(&history, &TQueryTab::queryRan);
        history.showFromSideBar();
        history.showFromSideBar(); // open already: not again
        QCOMPARE(ran.count(), 1);
        QVERIFY(history.isOpen());
        // On 9 March there are batches 3, 4 and 5, so the query returns 3 rows.
        QCOMPARE(history.grid()->model()->rowCount(), 3);
    }

    // Default values: the current calendar month, today for the history day, and kind kChoiceType
    // with id 0 shown as 所有账户. The field is read-only, so only the picker or setAccount can change
    // it.
    void startValues() {
        TQueryAccountTab account(env(), nullptr);
        TQueryHistoryTab history(env());
        const QDate today = QDate::currentDate();
        QCOMPARE(child<QDateEdit>(&account, "dt11")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(child<QDateEdit>(&account, "dt12")->date(),
                 QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
        QCOMPARE(child<QDateEdit>(&history, "dt41")->date(), today);
        QCOMPARE(child<QLineEdit>(&account, "cbFinaInfo")->text(), QStringLiteral("所有账户"));
        QVERIFY(child<QLineEdit>(&account, "cbFinaInfo")->isReadOnly());
        QCOMPARE(account.account(), (AccountChoice{kChoiceType, 0}));
    }

    // A real TFinaInfoSelectForm is passed in, so the clicks below go through the account picker
    // itself.
    void accountFieldDecidesRowsAndTheAccountColumn() {
        ledger::TFinaInfoSelectForm picker(ledger::TLedgerEnv{db_, dicts_, pickLists_, prompts_, nullptr});
        TQueryAccountTab tab(env(), &picker);
        show(tab);
        setMarch(tab);
        auto* grid = child<store::DataGrid>(&tab, "DBGridEh1");
        auto* label = child<QLabel>(&tab, "lbQuery1Sum");
        // The column index is taken once and reused after each new query, so the column set must
        // stay the same between runs.
        const int accountColumn = grid->model()->columnOf(QStringLiteral("FinaName"));
        QTest::mouseClick(child<QPushButton>(&tab, "btnqry1"), Qt::LeftButton);
        // With all accounts chosen, all five March batches show, and so does the account column.
        QCOMPARE(grid->model()->rowCount(), 5);
        QVERIFY(!grid->isColumnHidden(accountColumn));
        // The totals come from the batches: income 1000 + 30 = 1030.00, expense -25.50, balance
        // 1030 - 25.50 = 1004.50, and 存入 500.00 from the type-3 batch. The type-4 -500 appears in
        // none of them.
        QCOMPARE(label->text(), QStringLiteral(" 收入:1030.00元 支出:-25.50元 结余:1004.50元 存入:500.00元"));

        // One account from the picker: a click on the field opens it, Enter takes the row.
        QTimer::singleShot(0, [&] {
            // The row is chosen from inside a zero-delay timer because the click on the field
            // below only returns after the picker has closed.
            auto* accounts = child<QTableWidget>(&picker, "gridAcct");
            for (int r = 0; r < accounts->rowCount(); ++r)
                if (accounts->item(r, 0)->text() == QStringLiteral("工行"))
                    accounts->setCurrentCell(r, 0);
            QTest::keyClick(accounts, Qt::Key_Return);
        });
        QTest::mouseClick(child<QLineEdit>(&tab, "cbFinaInfo"), Qt::LeftButton);
        QCOMPARE(tab.account(), (AccountChoice{kChoiceAccount, 1002}));
        QCOMPARE(child<QLineEdit>(&tab, "cbFinaInfo")->text(), QStringLiteral("工行"));
        // Only batch 3 belongs to 1002. With a single account chosen, the account column is
        // hidden.
        QCOMPARE(grid->model()->rowCount(), 1); // the change ran the query
        QVERIFY(grid->isColumnHidden(accountColumn));
        // Account 1002 has neither income nor expense, but the type-3 deposit still shows as
        // 存入:500.00.
        QCOMPARE(label->text(), QStringLiteral(" 收入:0.00元 支出:0.00元 结余:0.00元 存入:500.00元"));

        // A whole type: a double click on the picker's type caption; "现金" holds four batches.
        QTimer::singleShot(0, [&] {
            // Presses the picker's first type button, then double-clicks the type caption so the
            // whole type is taken instead of one account.
            child<QToolButton>(&picker, "btnType1")->click();
            QTest::mouseDClick(child<QLabel>(&picker, "lbFinaType"), Qt::LeftButton);
        });
        tab.chooseAccount();
        QCOMPARE(tab.account(), (AccountChoice{kChoiceType, 1}));
        // Type 1 holds only account 1001, so the result is batches 1, 2, 4 and 5.
        QCOMPARE(grid->model()->rowCount(), 4);
        QVERIFY(!grid->isColumnHidden(accountColumn));

        // The picker closed without a choice: nothing changes.
        QTimer::singleShot(0, [&] { picker.hide(); });
        tab.chooseAccount();
        QCOMPARE(tab.account(), (AccountChoice{kChoiceType, 1}));

        // The text field: Enter runs; both matching lines of batch 1 give one row.
        tab.setAccount({kChoiceType, 0}, QStringLiteral("所有"));
        child<QLineEdit>(&tab, "edQrMemo")->setText(QStringLiteral("奖金"));
        QTest::keyClick(child<QLineEdit>(&tab, "edQrMemo"), Qt::Key_Return);
        // 奖金 matches batch 5's name and a line memo of batch 1. Rows come newest first: batch 5 (9
        // March), then batch 1 (5 March).
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->value(0, QStringLiteral("BatchNo")).toInt(), 5);
        QCOMPARE(grid->model()->value(1, QStringLiteral("BatchNo")).toInt(), 1);

        // The same words through an input method: preedit "jiang", then the commit; the text
        // lands once, and Enter after the commit runs the query.
        auto* memo = child<QLineEdit>(&tab, "edQrMemo");
        memo->clear();
        QVERIFY(memo->testAttribute(Qt::WA_InputMethodEnabled));
        // A preedit event carries composing text only, so the field stays empty until the commit.
        QInputMethodEvent pre(QStringLiteral("jiang"), {});
        QApplication::sendEvent(memo, &pre);
        QCOMPARE(memo->text(), QString());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("奖金"));
        QApplication::sendEvent(memo, &commit);
        QCOMPARE(memo->text(), QStringLiteral("奖金"));
        // Switching to 现金 and clicking the button runs a query in between. Switching back to all
        // accounts before Enter shows that Enter queries with the field's state at that moment.
        tab.setAccount({kChoiceType, 1}, QStringLiteral("现金")); // another view meanwhile
        QTest::mouseClick(child<QPushButton>(&tab, "btnqry1"), Qt::LeftButton);
        tab.setAccount({kChoiceType, 0}, QStringLiteral("所有"));
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->value(1, QStringLiteral("BatchNo")).toInt(), 1);
    }

    // Cells are converted for display: type 2 shows as 支出, and -25.5 shows unsigned as 25.50 in
    // the pay column. Pay is red, income is blue, and the type column has no colour.
    void cellsShowTypesSignlessAmountsAndColours() {
        TQueryAccountTab tab(env(), nullptr);
        show(tab);
        setMarch(tab);
        tab.runQuery();
        store::GridModel* m = tab.grid()->model();
        const int type = m->columnOf(QStringLiteral("FinaItemType"));
        const int get = m->columnOf(QStringLiteral("AmtGet"));
        const int pay = m->columnOf(QStringLiteral("AmtPay"));
        // The lunch row is found by BatchNo rather than by position, since its place depends on
        // the sort order.
        int lunch = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, QStringLiteral("BatchNo")).toInt() == 2)
                lunch = r;
        QVERIFY(lunch >= 0);
        QCOMPARE(m->index(lunch, type).data().toString(), QStringLiteral("支出"));
        QCOMPARE(m->index(lunch, pay).data().toString(), QStringLiteral("25.50"));
        QCOMPARE(m->index(lunch, pay).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m->index(0, get).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        QVERIFY(!m->index(0, type).data(Qt::ForegroundRole).isValid());
        // The pay footer adds batch 2 and the type-4 side of the deposit: 25.50 + 500 = 525.50.
        QCOMPARE(tab.grid()->footerText(pay), QStringLiteral("525.50"));
        // Only the shown columns: the converted ones stay hidden.
        QStringList titles;
        for (const store::GridColumn& c : tab.grid()->shownColumns())
            titles << c.title;
        QCOMPARE(titles, (QStringList{"日期", "项目名", "类型", "收入", "支出", "账户", "余额", "备注"}));
    }

    // The detail grid shows the lines of the batch in the current row of the main grid.
    void detailGridFollowsTheCurrentRow() {
        TQueryAccountTab tab(env(), nullptr);
        show(tab);
        setMarch(tab);
        auto* details = child<TBatchDetailGrid>(&tab, "DBGridEh8");
        // Before any query the detail model is closed, not just empty.
        QVERIFY(!details->model()->isOpen());
        tab.runQuery();
        store::GridModel* m = tab.grid()->model();
        auto rowOf = [m](int batchNo) {
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->value(r, QStringLiteral("BatchNo")).toInt() == batchNo)
                    return r;
            return -1;
        };
        // The first row (batch 5) is current at once.
        QCOMPARE(details->batchNo(), std::optional<qint64>(5));
        QCOMPARE(details->model()->rowCount(), 1);
        tab.grid()->setCurrentIndex(m->index(rowOf(1), 1));
        QCOMPARE(details->batchNo(), std::optional<qint64>(1));
        QCOMPARE(details->model()->rowCount(), 2);
        QCOMPARE(details->model()->value(1, QStringLiteral("MyMemo")).toString(), QStringLiteral("基本奖金"));
        // The footer sums batch 1's lines: 800 + 200 = 1000, shown without decimals.
        QCOMPARE(details->footerText(details->model()->columnOf(QStringLiteral("OccurBal"))), QStringLiteral("1000"));
        QStringList titles;
        for (const store::GridColumn& c : details->shownColumns())
            titles << c.title;
        QCOMPARE(titles, (QStringList{"序号", "科目", "说明", "金额"}));
        // A batch without lines: open and empty.
        tab.grid()->setCurrentIndex(m->index(rowOf(3), 1));
        QVERIFY(details->model()->isOpen());
        QCOMPARE(details->model()->rowCount(), 0);
        // A new order: the first row again.
        QVERIFY(tab.grid()->sortByColumn(m->columnOf(QStringLiteral("BusiDate")), false));
        QCOMPARE(details->batchNo(), std::optional<qint64>(1));
        // A result without rows closes the details.
        child<QDateEdit>(&tab, "dt11")->setDate(QDate(2024, 1, 1));
        child<QDateEdit>(&tab, "dt12")->setDate(QDate(2024, 1, 31));
        tab.runQuery();
        QCOMPARE(m->rowCount(), 0);
        QVERIFY(!details->model()->isOpen());
        QVERIFY(!details->batchNo());
    }

    // On the history tab, changing the date runs the query without a button press.
    void historyRunsOnADateChangeAndCoversTheDay() {
        TQueryHistoryTab tab(env());
        show(tab);
        auto* day = child<QDateEdit>(&tab, "dt41");
        day->setDate(QDate(2025, 3, 9));
        store::GridModel* m = child<store::DataGrid>(&tab, "DBGridEh4")->model();
        // The three rows of 9 March come newest first, so batch 5 is in row 0.
        QCOMPARE(m->rowCount(), 3); // 09:00 twice and 23:59:59
        QCOMPARE(m->value(0, QStringLiteral("BatchNo")).toInt(), 5);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("2025-03-09 23:59:59"));
        // The day's totals are income 30 from batch 5 and 存入 500 from batch 3, the deposit batch.
        QCOMPARE(child<QLabel>(&tab, "lbQuery4Sum")->text(),
                 QStringLiteral(" 收入:30.00元 支出:0.00元 结余:30.00元 存入:500.00元"));
        QCOMPARE(child<TBatchDetailGrid>(&tab, "DBGridEh10")->batchNo(), std::optional<qint64>(5));
        day->setDate(QDate(2025, 3, 10));
        QCOMPARE(m->rowCount(), 0);
        // For an empty day the label has no 存入 part, unlike account 1002 earlier, where the income
        // was also 0.
        QCOMPARE(child<QLabel>(&tab, "lbQuery4Sum")->text(), QStringLiteral(" 收入:0.00元 支出:0.00元 结余:0.00元"));
    }

    // The hooks are static on DataGrid. They are cleared again at the end so other tests do not
    // record into this list.
    void exportAndPrintNameTheirQuery() {
        QStringList calls;
        store::DataGrid::setOutputHooks(
            {[&](store::DataGrid& g, const QString& name) { calls << g.objectName() + QLatin1Char('|') + name; },
             [&](store::DataGrid& g, const QString& title, const QString& subtitle) {
                 calls << g.objectName() + QLatin1Char('|') + title + QLatin1Char('|') + subtitle;
             }});
        TQueryAccountTab account(env(), nullptr);
        TQueryHistoryTab history(env());
        show(account);
        show(history);
        setMarch(account);
        account.setAccount({kChoiceAccount, 1001}, QStringLiteral("现金"));
        // Export passes only the grid and the title. Print also passes the subtitle, built from
        // the account and the date range.
        QTest::mouseClick(child<QPushButton>(&account, "btnExport"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&account, "btnPrint"), Qt::LeftButton);
        // The spaces around the memo do not reach the subtitle, which reads 查询内容：奖金.
        child<QLineEdit>(&account, "edQrMemo")->setText(QStringLiteral(" 奖金 "));
        QTest::mouseClick(child<QPushButton>(&account, "btnPrint"), Qt::LeftButton);
        child<QDateEdit>(&history, "dt41")->setDate(QDate(2025, 3, 9));
        QTest::mouseClick(child<QPushButton>(&history, "btnExport"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&history, "btnPrint"), Qt::LeftButton);
        store::DataGrid::setOutputHooks({});
        // Each tab reports its own grid, DBGridEh1 or DBGridEh4. The history subtitle names only
        // the day.
        QCOMPARE(calls, (QStringList{"DBGridEh1|账户变动查询", "DBGridEh1|账户变动查询|账户：现金 从2025-03-01到2025-03-31",
                                     "DBGridEh1|账户变动查询|账户：现金 从2025-03-01到2025-03-31 查询内容：奖金",
                                     "DBGridEh4|历史交易查询", "DBGridEh4|历史交易查询|日期：2025-03-09"}));
    }

    // The printout the tab's "打印" previews, to PDF: the title, the subtitle, the shown columns
    // with the type as its text, the hidden converted columns left out.
    void printoutHoldsTitleSubtitleAndShownColumns() {
        TQueryAccountTab tab(env(), nullptr);
        show(tab);
        setMarch(tab);
        // Type 2 holds only account 1002, so exactly one row, batch 3, is printed.
        tab.setAccount({kChoiceType, 2}, QStringLiteral("银行"));
        QCOMPARE(tab.grid()->model()->rowCount(), 1);
        const QString pdf = dir_.filePath(QStringLiteral("changes.pdf"));
        auto rows = store::gridRows(*tab.grid());
        QVERIFY(store::printDocumentToPdf(store::printDocumentFrom(*rows, tab.caption(), tab.printSubtitle()), pdf));
        QProcess p;
        // Needs the pdftotext tool on the PATH. -layout keeps table rows on one line, and - sends
        // the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        // Spaces are stripped because -layout pads the columns, so the expected texts are written
        // without spaces.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
        for (const char* expected : {"账户变动查询", "账户：银行从2025-03-01到2025-03-31", "存款业务", "转入", "工行", "500.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // A converted source column's name must not reach the printout.
        QVERIFY(!text.contains(QStringLiteral("AmtMoneyGet")));
    }
};

QTEST_MAIN(QueryTabsTest)
#include "qtest_query_tabs.moc"
