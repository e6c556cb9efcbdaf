// The tabs 指定科目查询 and 按业务查询 offscreen by object name, on a data file made from the
// template with a few March 2025 batches: nothing runs before login, a change of the item or the
// business type runs the query, the search field, the totals labels (kept when nothing is
// found), the item combo refilled at a visit with its position kept, the colours, the detail grid
// following the current batch, and export and print with their names, titles and subtitles.
#include "reports/forms/uBatchDetailGrid.h"
#include "reports/forms/uQueryBusiness.h"
#include "reports/forms/uQueryItem.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::reports;

namespace {

// info and warn both append to infos, and ask always answers no, so nothing waits on a user.
struct Prompts : store::UserPrompts {
    QStringList infos;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { infos << t; }
    bool ask(const QString&) override { return false; }
};

} // namespace

// Both tabs share one data file filled once in initTestCase; tests restore any rows they change,
// since the later tests rely on the same three March batches.
class QueryItemTabsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QSqlDatabase db_;
    ledger::TLedgerDicts dicts_;
    Prompts prompts_;
    // The tabs read the login flag through the pointer in env(), so flipping it takes effect on
    // tabs already built; init sets it back to true before each test.
    bool loggedIn_ = true;
    // Looked up from the template in initTestCase rather than fixed, so the tests follow the
    // template's own ids.
    int lunchGroup_ = 0, lunch_ = 0, salary_ = 0; // template items

    TQueryEnv env() { return TQueryEnv{db_, dicts_, prompts_, nullptr, &loggedIn_, nullptr}; }
    template <class T>
    T* child(QWidget& tab, const char* name) {
        // Searches recursively by object name and stops the run with qFatal when nothing matches.
        T* w = tab.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    // Each tab names its own date edits, so the caller passes them; the range is all of March
    // 2025.
    void show(QWidget& tab, const char* start, const char* end) {
        tab.resize(1000, 500);
        tab.show();
        child<QDateEdit>(tab, start)->setDate(QDate(2025, 3, 1));
        child<QDateEdit>(tab, end)->setDate(QDate(2025, 3, 31));
    }
    // OccurDate and BusiDate both get busiDate; the memo and the remaining columns are fixed to
    // empty and zero.
    void batch(int no, int finaId, int type, const char* name, const char* busiDate, double amount, double curBal) {
        store::exec(db_,
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                                   "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', 0, 0, 0, 0)"),
                    {no, QString::fromLatin1(busiDate), QString::fromLatin1(busiDate), finaId, type,
                     QString::fromUtf8(name), amount, curBal});
    }
    // recNo numbers a line within batch no, so two lines of one batch take 1 and 2.
    void detail(int no, int recNo, int item, double amount, const char* memo) {
        store::exec(db_, QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                    {recNo, no, item, amount, QString::fromUtf8(memo)});
    }
    // The position of a text in a combo, -1 when missing.
    static int find(QComboBox* c, const QString& text) { return c->findText(text, Qt::MatchExactly); }
    // Reads each row's display text in the column that columnOf finds for the field.
    static QStringList column(const store::GridModel& m, const QString& field) {
        QStringList values;
        for (int row = 0; row < m.rowCount(); ++row)
            values << m.index(row, m.columnOf(field)).data().toString();
        return values;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        // The single account 1001 that every batch below uses.
        store::exec(db_, QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, "
                                        "CurBal, Status) VALUES (1001, 1, 0, '现金', 0, 0, 0)"));
        // The first non-deleted item of a type and level, lowest ID first.
        auto itemId = [&](int type, int level) {
            return store::scalar(db_, QStringLiteral("SELECT a.FinaItemID FROM dFinaItemInfo a WHERE a.FinaItemType = ? "
                                                     "AND a.FinaItemLevel = ? AND a.IsDel = 0 ORDER BY a.ID LIMIT 1"),
                                 {type, level})
                .toInt();
        };
        // lunchGroup_ is the first level-1 item of type 2, and lunch_ its first member by RecNo;
        // salary_ is the first level-2 item of type 1.
        lunchGroup_ = itemId(2, 1);
        lunch_ = store::scalar(db_, QStringLiteral("SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemGroup = ? AND "
                                                   "IsDel = 0 ORDER BY RecNo LIMIT 1"),
                               {lunchGroup_})
                     .toInt();
        salary_ = itemId(1, 2);
        // Balances chain 1000, then 974.5 after −25.5, then 1474.5 after the 500 deposit; batch 3
        // gets no detail lines.
        batch(1, 1001, 1, "工资", "2025-03-05 10:00:00", 1000, 1000);
        detail(1, 1, salary_, 1000, "三月工资");
        batch(2, 1001, 2, "餐饮", "2025-03-08 12:00:00", -25.5, 974.5);
        detail(2, 1, lunch_, 20, "午饭 100%");
        detail(2, 2, lunch_, 5.5, "饮料");
        batch(3, 1001, 3, "存款业务", "2025-03-09 09:00:00", 500, 1474.5);
        // The dictionaries are loaded only after the file is filled.
        dicts_.load(db_);
    }
    void cleanupTestCase() { store::closeDatabase(db_); }
    void init() { loggedIn_ = true; }

    // While logged out, neither the buttons, a combo change nor showFromSideBar opens either tab;
    // after login, showFromSideBar opens the business tab.
    void nothingRunsBeforeLogin() {
        loggedIn_ = false;
        TQueryItemTab item(env());
        TQueryBusinessTab business(env());
        show(item, "dt21", "dt22");
        show(business, "dt31", "dt32");
        QTest::mouseClick(child<QPushButton>(item, "btnqry2"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(business, "btnqry3"), Qt::LeftButton);
        child<QComboBox>(item, "cbFinaItem")->setCurrentIndex(1);
        child<QComboBox>(business, "cbFinaItemType")->setCurrentIndex(1);
        item.showFromSideBar();
        QVERIFY(!item.isOpen());
        QVERIFY(!business.isOpen());
        loggedIn_ = true;
        business.showFromSideBar();
        QVERIFY(business.isOpen());
    }

    void itemChoiceAndSearchRunTheQuery() {
        TQueryItemTab tab(env());
        show(tab, "dt21", "dt22");
        auto* combo = child<QComboBox>(tab, "cbFinaItem");
        auto* label = child<QLabel>(tab, "lbQuery2Sum");
        const store::GridModel& m = *child<store::DataGrid>(tab, "DBGridEh2")->model();
        QCOMPARE(combo->itemText(0), QStringLiteral("所有"));
        QTest::mouseClick(child<QPushButton>(tab, "btnqry2"), Qt::LeftButton);
        // Three rows are the three detail lines; batch 3 has none, so 结余 is 1000 − 25.5 = 974.5.
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(label->text(), QStringLiteral("收入:1000元 支出:25.5元 结余:974.5元"));
        // Choosing the lunch item runs the query: both lines of batch 2.
        const QString lunchName = store::scalar(db_, QStringLiteral("SELECT FinaItemName FROM dFinaItemInfo WHERE "
                                                                    "FinaItemID = ?"), {lunch_}).toString();
        // Items sit under their group in the combo indented by four spaces.
        combo->setCurrentIndex(find(combo, QStringLiteral("    ") + lunchName));
        QCOMPARE(column(m, QStringLiteral("MyMemo")), (QStringList{"午饭 100%", "饮料"}));
        QCOMPARE(column(m, QStringLiteral("AmtPay")), (QStringList{"20", "5.5"}));
        // Expense amounts are red.
        QCOMPARE(m.index(0, m.columnOf(QStringLiteral("AmtPay"))).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QCOMPARE(label->text(), QStringLiteral("收入:0元 支出:25.5元 结余:-25.5元"));
        // The search: "%" is a character like any other; Enter runs it.
        auto* memo = child<QLineEdit>(tab, "edQrMemo2");
        // Only the memo with a literal % matches, so the totals drop to the 20 of that one line.
        memo->setText(QStringLiteral("%"));
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(column(m, QStringLiteral("MyMemo")), QStringList{"午饭 100%"});
        QCOMPARE(label->text(), QStringLiteral("收入:0元 支出:20元 结余:-20元"));
        // Nothing found: the grid is empty and the label keeps its text.
        memo->setText(QStringLiteral("无此说明"));
        QTest::mouseClick(child<QPushButton>(tab, "btnqry2"), Qt::LeftButton);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(label->text(), QStringLiteral("收入:0元 支出:20元 结余:-20元"));
        // The group holds the lunch item; the salary is blue.
        memo->clear();
        combo->setCurrentIndex(0);
        QCOMPARE(m.index(2, m.columnOf(QStringLiteral("AmtGet"))).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::blue));
    }

    void itemComboIsRefilledAtEachVisit() {
        TQueryItemTab tab(env());
        show(tab, "dt21", "dt22");
        auto* combo = child<QComboBox>(tab, "cbFinaItem");
        const int count = combo->count();
        // The last entry is chosen before the refill.
        combo->setCurrentIndex(count - 1);
        QSignalSpy ran(&tab, &TQueryTab::queryRan);
        // A new group at the end of the list; the refill keeps the position and runs nothing.
        store::exec(db_, QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, "
                                        "FinaItemLevel, RecNo, IsDel) VALUES (9901, 2, 0, '新组', 1, 99, 0)"));
        // enterPage refills the combo: one more entry, the same position, and queryRan never
        // fires.
        tab.enterPage();
        QCOMPARE(combo->count(), count + 1);
        QCOMPARE(combo->currentIndex(), count - 1);
        QCOMPARE(combo->itemText(count), QStringLiteral("新组"));
        QCOMPARE(ran.count(), 0);
        // Fewer entries than the position: the last one is chosen.
        combo->setCurrentIndex(count);
        // Removing the new group and the salary leaves count − 1 entries, so position count no
        // longer exists and the last one, count − 2, is chosen.
        store::exec(db_, QStringLiteral("UPDATE dFinaItemInfo SET IsDel = 1 WHERE FinaItemID IN (9901, ?)"), {salary_});
        tab.enterPage();
        QCOMPARE(combo->count(), count - 1);
        QCOMPARE(combo->currentIndex(), count - 2);
        // Both rows are put back for the later tests.
        store::exec(db_, QStringLiteral("UPDATE dFinaItemInfo SET IsDel = 0 WHERE FinaItemID = ?"), {salary_});
        store::exec(db_, QStringLiteral("DELETE FROM dFinaItemInfo WHERE FinaItemID = 9901"));
    }

    void businessTypeRunsAndDetailsFollowTheRow() {
        TQueryBusinessTab tab(env());
        show(tab, "dt31", "dt32");
        auto* combo = child<QComboBox>(tab, "cbFinaItemType");
        // Thirteen business types, with 收入 chosen at the start.
        QCOMPARE(combo->count(), 13);
        QCOMPARE(combo->currentText(), QStringLiteral("收入"));
        QTest::mouseClick(child<QPushButton>(tab, "btnqry3"), Qt::LeftButton);
        auto* grid = child<store::DataGrid>(tab, "DBGridEh3");
        auto* details = child<TBatchDetailGrid>(tab, "DBGridEh9");
        auto* label = child<QLabel>(tab, "lbQuery3Sum");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(label->text(), QStringLiteral("合计金额: 1000 元"));
        // The detail grid follows the current batch: batch 1 for 收入.
        QCOMPARE(details->batchNo(), std::optional<qint64>(1));
        // Changing the type runs the query again; batch 2 becomes current with its two detail
        // lines.
        combo->setCurrentIndex(combo->findText(QStringLiteral("支出")));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(label->text(), QStringLiteral("合计金额: -25.5 元"));
        QCOMPARE(details->batchNo(), std::optional<qint64>(2));
        QCOMPARE(details->model()->rowCount(), 2);
        // A type without batches: no rows, no details, a zero sum.
        combo->setCurrentIndex(combo->findText(QStringLiteral("系统")));
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(details->batchNo(), std::nullopt);
        QCOMPARE(label->text(), QStringLiteral("合计金额: 0 元"));
    }

    void exportAndPrintNameTheirRows() {
        QStringList calls;
        // Export and print are replaced by hooks that only record the grid's name and the text
        // passed, so no file or printer is touched.
        store::DataGrid::setOutputHooks(
            {[&](store::DataGrid& grid, const QString& name) { calls << grid.objectName() + QLatin1Char('|') + name; },
             [&](store::DataGrid& grid, const QString& title, const QString& subtitle) {
                 calls << grid.objectName() + QLatin1Char('|') + title + QLatin1Char('|') + subtitle;
             }});
        TQueryItemTab item(env());
        TQueryBusinessTab business(env());
        show(item, "dt21", "dt22");
        show(business, "dt31", "dt32");
        child<QLineEdit>(item, "edQrMemo2")->setText(QStringLiteral(" 午饭 "));
        // Index 2 is 存款, as the expected subtitle shows.
        child<QComboBox>(business, "cbFinaItemType")->setCurrentIndex(2);
        for (QWidget* w : std::initializer_list<QWidget*>{&item, &business}) {
            QTest::mouseClick(child<QPushButton>(*w, "btnExport"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(*w, "btnPrint"), Qt::LeftButton);
        }
        // An empty hook set is put back before comparing, so a failing compare leaves no hooks
        // behind.
        store::DataGrid::setOutputHooks({});
        // Export passes only the title; print adds a subtitle with the choice, the date range and,
        // on the item tab, the memo trimmed to 午饭.
        QCOMPARE(calls, (QStringList{QStringLiteral("DBGridEh2|指定科目查询"),
                                     QStringLiteral("DBGridEh2|指定科目查询|科目：所有 从2025-03-01到2025-03-31 查询说明：午饭"),
                                     QStringLiteral("DBGridEh3|按业务查询"),
                                     QStringLiteral("DBGridEh3|按业务查询|业务：存款 从2025-03-01到2025-03-31")}));
    }
};

QTEST_MAIN(QueryItemTabsTest)
#include "qtest_query_item_tabs.moc"
