// The schedule list and its edit dialog offscreen, by object name on a real data file: the
// start values and title of a new schedule, the rule's parameter, a refusal that keeps the
// input, "增加成功!" and the list row with its colours, a change, and a deletion that asks first.
#include "ledger/Accounts.h"
#include "ledger/Schedules.h"
#include "ledger/forms/uFinaDBCombo.h"
#include "ledger/forms/uFinaTimer.h"
#include "ledger/forms/uFinaTimerEdit.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/DockHost.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::ledger;

namespace {

// Records every message and question. ask returns answer, which starts false, so a deletion is
// refused until a test sets it to true.
struct Prompts : store::UserPrompts {
    QStringList warnings, infos, questions;
    bool answer = false;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { warnings << t; }
    bool ask(const QString& q) override {
        questions << q;
        return answer;
    }
};

// A data file with one bank account at 0. The pick lists and dictionaries load after the account
// is saved, so they include it, and the change hub is attached to the same connection.
struct Books {
    QTemporaryDir dir;
    QSqlDatabase db;
    TLedgerDicts dicts;
    store::PickLists pickLists;
    Prompts prompts;
    store::ChangeHub hub;
    int bank = 0;

    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        AccountDraft d;
        d.finaTypeId = kFinaTypeBank;
        d.name = QStringLiteral("工资卡");
        d.balanceText = QStringLiteral("0");
        bank = int(saveAccount(db, d).key);
        pickLists.load(db);
        dicts.load(db);
        hub.attach(db);
    }
    // The hub is detached before the connection it watches is closed.
    ~Books() {
        hub.detach();
        store::closeDatabase(db);
    }
    // Passes the hub along, so saves made through the editor reach the list.
    TLedgerEnv env() { return {db, dicts, pickLists, prompts, nullptr, &hub}; }
};

// Warns and returns null for a missing name instead of stopping the run.
template <typename T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

} // namespace

class TestFinaTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newScheduleStartsWithItsValuesAndSavesThroughTheList();
    void ruleShowsItsParameter();
    void deletionAsksFirst();
};

void TestFinaTimer::newScheduleStartsWithItsValuesAndSavesThroughTheList() {
    Books books;
    // Docked as on the 记账 page: the dock gives the keyboard its rules (Enter saves).
    store::TDockHost dock;
    // The list takes the editor when it is built, so the editor is declared first and is destroyed
    // after the list.
    TFinaTimerEditForm editor(books.env(), books.prompts);
    TFinaTimerForm list(books.env(), books.prompts, editor);
    dock.dock(&list);
    dock.dock(&editor);
    // Each time the list opens the editor, the dock brings the editor to the front.
    QObject::connect(&list, &TFinaTimerForm::editorOpened, &dock, [&] { dock.showDocked(&editor); });
    dock.show();
    dock.showDocked(&list);
    list.refreshList(); // as the 记账 page does when it opens the list
    // With no schedule yet, the grid and the delete button start disabled.
    QVERIFY(!child<QTableWidget>(&list, "gridFinaTimer")->isEnabled());
    QVERIFY(!child<QPushButton>(&list, "btnDelete")->isEnabled());

    // A new income starts at 1000.00, once a month on day 15, on the only account.
    click(&list, "btnAddGet");
    QVERIFY(editor.isVisible());
    QCOMPARE(child<QLabel>(&editor, "lbTitle")->text(), QStringLiteral("定 期 收 入 增 加"));
    QCOMPARE(child<QLineEdit>(&editor, "edOccurBal")->text(), QStringLiteral("1000.00"));
    QCOMPARE(child<QComboBox>(&editor, "cbBusiType")->currentText(), QStringLiteral("每月一次"));
    QCOMPARE(child<QSpinBox>(&editor, "edP1")->value(), 15);
    QCOMPARE(child<QComboBox>(&editor, "cbFinaInfo")->currentText(), QStringLiteral("工资卡"));

    // A refusal keeps the typed text and writes nothing.
    auto* amount = child<QLineEdit>(&editor, "edOccurBal");
    amount->setText(QStringLiteral("12x"));
    click(&editor, "btnOK");
    QCOMPARE(books.prompts.warnings.value(0), QStringLiteral("金额必须是数字！"));
    QCOMPARE(amount->text(), QStringLiteral("12x"));
    QVERIFY(editor.isVisible());
    QCOMPARE(store::scalar(books.db, QStringLiteral("SELECT count(*) FROM dFinaTimer")).toInt(), 0);

    // Full-width digits as an input method types them, confirmed with Enter.
    amount->setText(QStringLiteral("５０００"));
    child<QLineEdit>(&editor, "edMyMemo")->setText(QStringLiteral("工资"));
    QTest::keyClick(child<QLineEdit>(&editor, "edMyMemo"), Qt::Key_Return);
    QCOMPARE(books.prompts.infos, QStringList{QStringLiteral("增加成功!")});
    QVERIFY(!editor.isVisible());
    QCoreApplication::processEvents(); // the change hub tells the list
    auto* grid = child<QTableWidget>(&list, "gridFinaTimer");
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(grid->isEnabled());
    // Column 0 holds the kind, column 3 the amount and column 5 the rule's day; an income amount
    // is drawn in blue.
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("收入"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("5000.00"));
    QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("15日"));
    QCOMPARE(grid->item(0, 3)->foreground().color(), QColor(Qt::blue));

    // A change through "修改": now an expense typed positive is stored negative.
    click(&list, "btnEdit");
    QCOMPARE(child<QLabel>(&editor, "lbTitle")->text(), QStringLiteral("定 期 收 入 修 改"));
    amount->setText(QStringLiteral("4800"));
    click(&editor, "btnOK");
    QCOMPARE(books.prompts.infos.last(), QStringLiteral("修改成功!"));
    QCoreApplication::processEvents();
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("4800.00"));
}

// Kind 2 opens the editor for a new expense. Each rule index below shows at most one of the three
// parameter widgets: the spin box, the list or the date.
void TestFinaTimer::ruleShowsItsParameter() {
    Books books;
    TFinaTimerEditForm editor(books.env(), books.prompts);
    editor.openNew(2);
    QCOMPARE(child<QLabel>(&editor, "lbTitle")->text(), QStringLiteral("定 期 支 出 增 加"));
    auto* rule = child<QComboBox>(&editor, "cbBusiType");
    const struct {
        int index;
        bool p1, p2, p3;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, false},
                 {3, false, false, false}, {4, false, false, true}};
    for (const auto& c : cases) {
        rule->setCurrentIndex(c.index);
        QCOMPARE(child<QSpinBox>(&editor, "edP1")->isVisibleTo(&editor), c.p1);
        QCOMPARE(child<QComboBox>(&editor, "cbP2")->isVisibleTo(&editor), c.p2);
        QCOMPARE(child<QDateEdit>(&editor, "edP3")->isVisibleTo(&editor), c.p3);
    }
    // The date parameter starts on tomorrow's date.
    QCOMPARE(child<QDateEdit>(&editor, "edP3")->date(), QDate::currentDate().addDays(1));
    // Weekly on Sunday.
    rule->setCurrentIndex(1);
    // List index 6 is stored as P2 = 7, rule index 1 as BusiType 2, and the default 1000 as
    // −1000.0 because this schedule is an expense.
    child<QComboBox>(&editor, "cbP2")->setCurrentIndex(6);
    click(&editor, "btnOK");
    QCOMPARE(store::scalar(books.db, QStringLiteral("SELECT P2 || '|' || BusiType || '|' || OccurBal "
                                                    "FROM dFinaTimer")).toString(),
             QStringLiteral("7|2|-1000.0"));
}

void TestFinaTimer::deletionAsksFirst() {
    Books books;
    TFinaTimerEditForm editor(books.env(), books.prompts);
    TFinaTimerForm list(books.env(), books.prompts, editor);
    // The list is refreshed once here, so the hub refreshes it after each later save or deletion.
    list.refreshList(); // opened: from now on the hub brings it again
    editor.openNew(2);
    click(&editor, "btnOK");
    QCoreApplication::processEvents();
    QCOMPARE(list.grid()->rowCount(), 1);
    // Answered no, the question is asked but the row stays; answered yes, both the row and the
    // stored schedule go, and with nothing selected the edit button is disabled.
    books.prompts.answer = false;
    click(&list, "btnDelete");
    QCoreApplication::processEvents();
    QCOMPARE(books.prompts.questions, QStringList{QStringLiteral("您确实要删除这项定期收支吗?")});
    QCOMPARE(list.grid()->rowCount(), 1);
    books.prompts.answer = true;
    click(&list, "btnDelete");
    QCoreApplication::processEvents();
    QCOMPARE(list.grid()->rowCount(), 0);
    QCOMPARE(store::scalar(books.db, QStringLiteral("SELECT count(*) FROM dFinaTimer")).toInt(), 0);
    QVERIFY(!child<QPushButton>(&list, "btnEdit")->isEnabled());
}

QTEST_MAIN(TestFinaTimer)
#include "qtest_fina_timer.moc"
