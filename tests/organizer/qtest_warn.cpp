// The reminders' windows offscreen by object name, on a data file made from the template, with
// the clock fixed: the edit window's panels, refusals and save; the desktop panel's reminder
// page (今日提醒 and 全部, paused rows, delete, the hub's refresh) and search page (数据, 网页,
// 文件, histories); the minute check with its tip lines, tasks run once without a shell, and
// snooze; and the desktop notification sent to a fake notification server on a private
// session bus.
#include "ScriptedPrompts.h"

#include "organizer/Reminders.h"
#include "organizer/forms/WarnNotifier.h"
#include "organizer/forms/uDesktop.h"
#include "organizer/forms/uWarnAlarm.h"
#include "organizer/forms/uWarnInfoEdit.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::organizer;

namespace {

// Looks a child up by object name and stops the whole run with qFatal if none exists, so a renamed
// widget shows up at once by name rather than as a null pointer inside a test.
template <class T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Turns a literal such as "2026-06-15 08:00" into a Moment, both for the fixed clock and for the
// times of saved reminders.
Moment at(const char* text) { return *Moment::parse(QString::fromUtf8(text)); }

// Selects an entry by its visible text. If the entry is missing, QVERIFY2 records a failure with
// that text as the message and returns from this helper only.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

// The private session bus of this test run, started before the application connects to it.
QProcess* g_bus = nullptr;

} // namespace

// A notification server of our own on the private bus: it records what it was sent.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Each field holds the arguments of the most recent Notify call, so a later call overwrites
    // what an earlier one left.
    QString summary, body;
    QStringList actions;
    QVariantMap hints;
    int calls = 0;
public Q_SLOTS:
    // Answers the capability query that a client may send before notifying, offering body text,
    // actions and sound.
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("sound")}; }
    // Keeps the latest call and returns an id of call count plus 40, so the first notification
    // gets 41 and the second 42. The test later sends ActionInvoked with the id the notifier
    // keeps.
    uint Notify(const QString&, uint, const QString&, const QString& s, const QString& b, const QStringList& a,
                const QVariantMap& h, int) {
        summary = s;
        body = b;
        actions = a;
        hints = h;
        return uint(++calls + 40);
    }
};

// All test slots share one data file, one change hub and one set of scripted prompts; init()
// empties the tables they write between slots.
class WarnWindowsTest : public QObject {
    Q_OBJECT
private:
    // Holds the data file for the whole run; it is removed when the test object goes away.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    // Attached to db_ in initTestCase, so writes made through db_ reach any open panel or alarm.
    store::ChangeHub hub_;
    testing::ScriptedPrompts prompts_;
    // The fixed clock handed to panels and alarms; tests move it forward by assigning a new
    // moment.
    Moment now_ = at("2026-06-15 08:00");

    // Counts every stored reminder, used to prove that a refused save wrote nothing.
    qint64 rows() { return store::scalar(db_, QStringLiteral("SELECT count(*) FROM dWarnInfo")).toLongLong(); }
    // Zeroes the id so that each call inserts a new row even when the same Reminder is saved
    // twice. A refusal is only logged, and the id in the result is returned as is.
    qint64 save(Reminder r) {
        r.id = 0;
        const ReminderSave s = saveReminder(db_, r);
        if (s.refusal)
            qWarning("%s", qPrintable(*s.refusal));
        return s.id;
    }
    // Builds a reminder due exactly at `when`: preTime 0 clears the lead time that newReminder
    // fills in, which the edit form shows as 15 分钟. The kind defaults to 11, the one the edit form
    // names 一次提醒.
    Reminder once(const char* when, const char* title, int warnType = 11) {
        Reminder r = newReminder(at(when));
        r.warnType = warnType;
        r.title = QString::fromUtf8(title);
        r.preTime = 0;
        return r;
    }

private Q_SLOTS:
    // Builds a fresh data file from the template in the temporary folder, opens it read-write, and
    // attaches the hub before any test runs.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        hub_.attach(db_);
    }
    // Detaches the hub before closing the database it watches.
    void cleanupTestCase() {
        hub_.detach();
        store::closeDatabase(db_);
    }
    // Empties the reminders, plus the WarnTaskRun and SearchHistory config groups, then handles
    // queued events so change notices from these deletes are done before the test starts. It also
    // resets the scripted prompts and the clock to 08:00.
    void init() {
        store::exec(db_, QStringLiteral("DELETE FROM dWarnInfo"));
        store::exec(db_, QStringLiteral("DELETE FROM dUserCfg WHERE CfgGroup IN ('WarnTaskRun', 'SearchHistory')"));
        QCoreApplication::processEvents();
        prompts_ = {};
        now_ = at("2026-06-15 08:00");
    }

    // The reminder starts at 10:37:20; the editor shows 10:37, and the saved interval task later
    // reads back as 10:37, so the seconds are dropped.
    void editWindowShowsThePanelsOfTheKindAndRefusesBadInput() {
        TWarnInfoEditForm form(db_, prompts_);
        form.edit(newReminder(at("2026-06-15 10:37:20")));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("提醒设置"));
        QCOMPARE(child<QComboBox>(&form, "cbWarnType")->currentText(), QStringLiteral("一次提醒"));
        QCOMPARE(child<QLabel>(&form, "lbWarnDate")->text(), QStringLiteral("执行时间"));
        QCOMPARE(child<QSpinBox>(&form, "sePreTime")->value(), 15);
        QCOMPARE(child<QComboBox>(&form, "cbPreUnit")->currentText(), QStringLiteral("分钟"));
        QCOMPARE(child<QComboBox>(&form, "cbState")->currentText(), QStringLiteral("开始"));
        QVERIFY(child<QCheckBox>(&form, "cbIsWarn")->isChecked());
        // With the one-time kind, the task panel and the interval box are hidden.
        QVERIFY(!child<QWidget>(&form, "pnlTask")->isVisible());
        QVERIFY(!child<QWidget>(&form, "seInterTime")->isVisible());
        QCOMPARE(child<QDateTimeEdit>(&form, "dtWarnDate")->text(), QStringLiteral("2026-06-15 10:37"));
        // "提前" only with "提醒:".
        child<QCheckBox>(&form, "cbIsWarn")->setChecked(false);
        // Clearing "提醒:" disables the lead-time box, and checking it again enables it.
        QVERIFY(!child<QSpinBox>(&form, "sePreTime")->isEnabled());
        child<QCheckBox>(&form, "cbIsWarn")->setChecked(true);
        QVERIFY(child<QSpinBox>(&form, "sePreTime")->isEnabled());

        choose(child<QComboBox>(&form, "cbWarnType"), QStringLiteral("间隔任务"));
        QCOMPARE(child<QLabel>(&form, "lbWarnDate")->text(), QStringLiteral("开始时间"));
        QVERIFY(child<QWidget>(&form, "seInterTime")->isVisible());
        QVERIFY(child<QWidget>(&form, "dtWarnEndDate")->isVisible());
        QVERIFY(child<QWidget>(&form, "pnlTask")->isVisible());
        // Each press of OK shows one refusal. A zero interval is caught first, then the missing
        // program, then an end before the start, and each refusal leaves the form open.
        child<QSpinBox>(&form, "seInterTime")->setValue(0);
        child<QLineEdit>(&form, "edtWarnTitle")->setText(QStringLiteral("备份"));
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(prompts_.warnings, QStringList{kMsgIntervalNotPositive});
        child<QSpinBox>(&form, "seInterTime")->setValue(2);
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(prompts_.warnings.last(), kMsgNoTaskProgram);
        // The program comes from the file dialog.
        prompts_.files = {QStringLiteral("/usr/bin/touch")};
        // The program button takes its path from the scripted file-dialog answers in
        // prompts_.files.
        child<QPushButton>(&form, "btnTaskName")->click();
        QCOMPARE(child<QLineEdit>(&form, "edtTaskName")->text(), QStringLiteral("/usr/bin/touch"));
        // An end of 09:00 comes before the 10:37 start, so OK must refuse with kMsgEndBeforeStart.
        child<QDateTimeEdit>(&form, "dtWarnEndDate")->setDateTime(at("2026-06-15 09:00").toEditable());
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(prompts_.warnings.last(), kMsgEndBeforeStart);
        // None of the three refusals wrote a row.
        QCOMPARE(rows(), 0);
        QVERIFY(form.isVisible());

        child<QDateTimeEdit>(&form, "dtWarnEndDate")->setDateTime(at("2026-06-15 18:00").toEditable());
        // The saved signal carries the new row's id, which is read back with loadReminder below.
        QSignalSpy saved(&form, &TWarnInfoEditForm::saved);
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(saved.size(), 1);
        QVERIFY(!form.isVisible());
        const std::optional<Reminder> r = loadReminder(db_, saved.first().first().toLongLong());
        QVERIFY(r);
        // After 间隔任务 was chosen, the stored kind is 22 and the interval of 2 is kept.
        QCOMPARE(r->warnType, 22);
        QCOMPARE(r->warnDate, at("2026-06-15 10:37"));
        QCOMPARE(r->interTime, 2);
        QCOMPARE(r->taskName, QStringLiteral("/usr/bin/touch"));

        // Periodic: each kind shows its own choice.
        choose(child<QComboBox>(&form, "cbWarnType"), QStringLiteral("定期提醒"));
        // Shown again because the successful save hid the form.
        form.show();
        choose(child<QComboBox>(&form, "cbFreqType"), QStringLiteral("每月"));
        QVERIFY(child<QWidget>(&form, "seFreqMonthTime")->isVisible());
        QVERIFY(!child<QWidget>(&form, "dtWarnDate")->isVisible());
        choose(child<QComboBox>(&form, "cbFreqType"), QStringLiteral("每周"));
        QVERIFY(child<QWidget>(&form, "cbFreqWeekTime")->isVisible());
        QCOMPARE(child<QLabel>(&form, "lbWarnDate")->text(), QStringLiteral("定期时间"));
        // For a periodic reminder the date-time box holds only the time of day.
        QCOMPARE(child<QDateTimeEdit>(&form, "dtWarnDate")->displayFormat(), QStringLiteral("HH:mm"));
    }

    // Saves three reminders: today 09:00, tomorrow 09:00, and a paused one today at 07:00. At the
    // clock's 08:00, the 今日提醒 view lists only 交电费.
    void reminderPageListsTodayOrAllAndFollowsChanges() {
        const qint64 today = save(once("2026-06-15 09:00", "交电费"));
        save(once("2026-06-16 09:00", "明天"));
        Reminder paused = once("2026-06-15 07:00", "暂停的");
        paused.state = 1;
        const qint64 pausedId = save(paused);
        TDesktopForm panel(db_, hub_, prompts_);
        // The panel reads the test's clock through this lambda, so later changes to now_ are seen.
        panel.setClock([this] { return now_; });
        panel.showPage(TDesktopForm::Page::Reminders);
        QCOMPARE(panel.windowTitle(), QStringLiteral("桌面管理"));
        QCOMPARE(child<QLabel>(&panel, "lbWarnTitle")->text(), QStringLiteral("今日提醒"));
        QCOMPARE(child<QLabel>(&panel, "lbWarnStatus")->text(), QStringLiteral("右键菜单中, 可以增加, 修改和删除提醒."));
        store::DataGrid* grid = panel.reminderGrid();
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("09:00"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("交电费"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("时间"));

        child<QRadioButton>(&panel, "rbAll")->click();
        QCOMPARE(child<QLabel>(&panel, "lbWarnTitle")->text(), QStringLiteral("全部提醒"));
        QCOMPARE(grid->model()->rowCount(), 3);
        // The row order of 全部 is not assumed, so the paused row is found by its key.
        int pausedRow = -1;
        for (int row = 0; row < 3; ++row)
            if (grid->model()->key(row).toLongLong() == pausedId)
                pausedRow = row;
        QVERIFY(pausedRow >= 0);
        // A paused row gets a pale background in column 0 with no foreground there, and a
        // foreground with a green part above 100 in column 1. The row after it has no background.
        QCOMPARE(grid->model()->index(pausedRow, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(0xF0, 0xFB, 0xFF));
        QVERIFY(!grid->model()->index(pausedRow, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(grid->model()->index(pausedRow, 1).data(Qt::ForegroundRole).value<QBrush>().color().green() > 100, true);
        QVERIFY(!grid->model()->index((pausedRow + 1) % 3, 1).data(Qt::BackgroundRole).isValid());

        // A change anywhere (here the command line's logic) reaches the list through the hub.
        setReminderState(db_, pausedId, 0);
        // setReminderState writes straight to the data file; handling events lets the hub's change
        // notice refill the grid, which clears the paused color.
        QCoreApplication::processEvents();
        QVERIFY(!grid->model()->index(pausedRow, 0).data(Qt::BackgroundRole).isValid());

        // "删除" removes the current row; "修改" opens the edit window with it.
        for (int row = 0; row < 3; ++row)
            if (grid->model()->key(row).toLongLong() == today)
                grid->setCurrentIndex(grid->model()->index(row, 0));
        // Edit and delete act on the grid's current row, set just above to the 交电费 reminder.
        child<QAction>(&panel, "WarnEditAction")->trigger();
        QVERIFY(panel.editForm()->isVisible());
        QCOMPARE(child<QLineEdit>(panel.editForm(), "edtWarnTitle")->text(), QStringLiteral("交电费"));
        child<QPushButton>(panel.editForm(), "btnCancel")->click();
        // After cancelling the editor, delete removes that row from the data file and, once events
        // run, from the grid: 3 rows become 2.
        child<QAction>(&panel, "WarnDelAction")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(!loadReminder(db_, today));
        // "增加" opens a new reminder at the clock's minute.
        child<QAction>(&panel, "WarnAddAction")->trigger();
        // A new reminder starts at the clock's minute, 08:00, not at the real time.
        QCOMPARE(child<QDateTimeEdit>(panel.editForm(), "dtWarnDate")->text(), QStringLiteral("2026-06-15 08:00"));
        child<QLineEdit>(panel.editForm(), "edtWarnTitle")->setText(QStringLiteral("新的"));
        child<QPushButton>(panel.editForm(), "btnOK")->click();
        QCoreApplication::processEvents();
        // Saving from the editor brings the list back to 3 rows through the same change path.
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    void searchPageRunsEachKindAndKeepsItsHistory() {
        // Leaves exactly one customer, so the data search can match only 王五.
        store::exec(db_, QStringLiteral("DELETE FROM dCustInfo"));
        store::exec(db_, QStringLiteral("INSERT INTO dCustInfo(CustName, Tel) VALUES('王五', '139_0001')"));
        QTemporaryDir files;
        // Two empty files are created in a folder used as the file root; only their names matter
        // to the file search.
        QFile(files.filePath(QStringLiteral("账本139_0.txt"))).open(QIODevice::WriteOnly);
        QFile(files.filePath(QStringLiteral("其他.txt"))).open(QIODevice::WriteOnly);
        TDesktopForm panel(db_, hub_, prompts_);
        panel.setFileRoot(files.path());
        panel.showPage(TDesktopForm::Page::Search);
        auto* box = child<QComboBox>(&panel, "cbSearchText");
        // Searching with an empty box only warns, with 请先输入查询内容!.
        child<QPushButton>(&panel, "btnSearch")->click();
        QCOMPARE(prompts_.warnings, QStringList{QStringLiteral("请先输入查询内容!")});

        box->setEditText(QStringLiteral("139_0"));
        child<QPushButton>(&panel, "btnSearch")->click();
        QVERIFY(panel.searchGrid()->isVisible());
        QCOMPARE(panel.searchGrid()->model()->rowCount(), 1);
        // The data hit comes back as one cell joining the matched row's values with a comma.
        QCOMPARE(panel.searchGrid()->model()->index(0, 0).data().toString(), QStringLiteral("王五,139_0001"));

        child<QRadioButton>(&panel, "rbFile")->click();
        QVERIFY(!panel.searchGrid()->isVisible());
        // Switching to 文件 hides the grid and shows an empty history, since each kind keeps its
        // own.
        QCOMPARE(box->count(), 0); // the file kind has its own history
        box->setEditText(QStringLiteral("139_0"));
        child<QPushButton>(&panel, "btnSearch")->click();
        auto* list = child<QListWidget>(&panel, "lstFiles");
        QCOMPARE(list->count(), 1);
        // Of the two files, only the one whose name contains 139_0 is listed.
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral("账本139_0.txt")));

        child<QRadioButton>(&panel, "rbWeb")->click();
        box->setEditText(QStringLiteral("理财 a&b"));
        child<QPushButton>(&panel, "btnSearch")->click();
        // The query goes out through the scripted URL opener, percent-encoded in UTF-8. The space
        // becomes %20 and '&' becomes %26, so '&' is not read as a parameter separator.
        QCOMPARE(prompts_.urls, QStringList{QStringLiteral("https://www.baidu.com/s?wd=%E7%90%86%E8%B4%A2%20a%26b")});

        child<QRadioButton>(&panel, "rbData")->click();
        box->setEditText(QStringLiteral("王五"));
        child<QPushButton>(&panel, "btnSearch")->click();
        box->setEditText(QStringLiteral("139_0"));
        child<QPushButton>(&panel, "btnSearch")->click();
        // The data history lists the newest search first: 139_0, then 王五.
        QCOMPARE(box->itemText(0), QStringLiteral("139_0"));
        QCOMPARE(box->itemText(1), QStringLiteral("王五"));
    }

    void theMinuteCheckShowsOneTipRunsTasksOnceAndSnoozes() {
        QTemporaryDir out;
        // A target named "x;y" and a "$(mkdir …)" argument check that the task's parameters reach
        // the program as separate arguments with no shell: the semicolon file must exist and
        // viaShell must not.
        const QString made = out.filePath(QStringLiteral("made")), semicolon = out.filePath(QStringLiteral("x;y"));
        save(once("2026-06-15 09:00", "交电费"));
        save(once("2026-06-15 09:00", "接孩子"));
        Reminder task = once("2026-06-15 09:00", "建文件", 21);
        task.isWarn = false;
        task.taskName = QStringLiteral("/usr/bin/touch");
        // Each argument is quoted, so the paths stay whole even with the semicolon in one of them.
        task.taskPara = QStringLiteral("\"%1\" \"%2\" \"$(mkdir %3/viaShell)\"").arg(made, semicolon, out.path());
        save(task);
        // A task whose program cannot start; its failure must become a tip line.
        Reminder broken = once("2026-06-15 09:00", "坏的", 21);
        broken.isWarn = false;
        broken.taskName = QStringLiteral("/no/such/program");
        save(broken);
        Reminder later = once("2026-06-15 11:00", "稍后");
        // Due later, at 11:00; it is paused before that time comes.
        const qint64 laterId = save(later);

        TWarnAlarm alarm(db_, hub_, [this] { return now_; });
        QSignalSpy tips(&alarm, &TWarnAlarm::tip);
        alarm.start();
        // At 08:00 nothing is due yet, so starting the alarm raises no tip.
        QCOMPARE(tips.size(), 0);
        // At 09:01:01 all four 09:00 reminders are due. The two alerting ones become numbered
        // lines, the failed start adds a line, and the working task, with isWarn off, adds none.
        now_ = at("2026-06-15 09:01:01");
        alarm.checkNow();
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().first().toStringList(),
                 (QStringList{QStringLiteral("1 :[执行时间:09:00:00] 交电费"), QStringLiteral("2 :[执行时间:09:00:00] 接孩子"),
                              QStringLiteral("任务无法启动：/no/such/program")}));
        // The task runs as a separate process, so the file is waited for rather than checked at
        // once.
        QTRY_VERIFY(QFile::exists(made));
        QTRY_VERIFY(QFile::exists(semicolon));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("viaShell"))));
        // Pausing drops what was pending; nothing acts twice, also not after a restart.
        setReminderState(db_, laterId, 1);
        QCoreApplication::processEvents();
        // 11:00:30 would make 稍后 due, but it was paused through the hub, so no second tip comes.
        now_ = at("2026-06-15 11:00:30");
        alarm.checkNow();
        QCOMPARE(tips.size(), 1);
        // Removes the task's file, then starts a second alarm on the same data. It must neither
        // tip again nor rerun the task; the 100 ms wait gives a rerun time to recreate the file.
        QFile::remove(made);
        TWarnAlarm restarted(db_, hub_, [this] { return now_; });
        QSignalSpy again(&restarted, &TWarnAlarm::tip);
        restarted.start();
        QCOMPARE(again.size(), 0);
        QTest::qWait(100);
        QVERIFY(!QFile::exists(made));

        // Snoozing hands back the given lines; after the delay they come again as a second tip,
        // unchanged.
        alarm.setSnoozeDelay(30);
        alarm.snooze({QStringLiteral("1 :[执行时间:09:00:00] 交电费")});
        QTRY_COMPARE(tips.size(), 2);
        QCOMPARE(tips.last().first().toStringList(), QStringList{QStringLiteral("1 :[执行时间:09:00:00] 交电费")});
    }

    void theNotificationGoesToTheDesktopsServer() {
        QVERIFY(g_bus);
        // Opens a second connection to the same private bus under its own name, to play the
        // notification server.
        QDBusConnection server = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                               QStringLiteral("fake-notifications"));
        QVERIFY(server.isConnected());
        FakeNotifications fake;
        // Exports the fake's slots at the standard path and claims the standard service name, so
        // the notifier's calls land on it.
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
        WarnNotifier notifier;
        QSignalSpy sent(&notifier, &WarnNotifier::sent);
        // The second argument is the sound switch; with it on, the hints carry a sound-name.
        QVERIFY(notifier.notify({QStringLiteral("1 :[执行时间:09:00:00] 交电费")}, true));
        QTRY_COMPARE(sent.size(), 1);
        // The summary is fixed, and the body holds the tip lines.
        QCOMPARE(fake.summary, QStringLiteral("信息提示"));
        QCOMPARE(fake.body, QStringLiteral("1 :[执行时间:09:00:00] 交电费"));
        // The notification offers one action, keyed "snooze" with the label 10分钟后再提醒.
        QCOMPARE(fake.actions, (QStringList{QStringLiteral("snooze"), QStringLiteral("10分钟后再提醒")}));
        QCOMPARE(fake.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("alarm-clock-elapsed"));
        // "10分钟后再提醒" on the notification asks for the lines again.
        QSignalSpy snooze(&notifier, &WarnNotifier::snoozeRequested);
        // Plays the server's side of a click: an ActionInvoked signal carrying the id the notifier
        // got back and the action key.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << notifier.lastId() << QStringLiteral("snooze");
        QVERIFY(server.send(signal));
        QTRY_COMPARE(snooze.size(), 1);
        QCOMPARE(snooze.first().first().toStringList(), QStringList{QStringLiteral("1 :[执行时间:09:00:00] 交电费")});
        // Without the sound switch there is no sound hint.
        notifier.notify({QStringLiteral("x")}, false);
        QTRY_COMPARE(sent.size(), 2);
        QVERIFY(!fake.hints.contains(QStringLiteral("sound-name")));
        // Gives up the name and closes the connection, so nothing outlives this test.
        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
};

int main(int argc, char** argv) {
    // Runs the windows offscreen unless a platform was already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private session bus, so the test never talks to the desktop of whoever runs it.
    QProcess bus;
    // `--print-address=1` writes the new bus's address to standard output, and `--nofork` keeps
    // the daemon as this child process, so it can be stopped below.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    // Waits up to 5 s to start and 5 s for the address line. Only then is the address exported,
    // before QApplication or any D-Bus use reads it.
    if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
        g_bus = &bus;
    }
    // The inner scope destroys the test object and QApplication before the bus daemon they may
    // still be connected to is stopped.
    int status = 0;
    {
        QApplication app(argc, argv);
        WarnWindowsTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    // Stops the private bus and waits up to 3 s for it to exit; the tests' status is returned
    // whatever happens here.
    bus.terminate();
    bus.waitForFinished(3000);
    return status;
}

#include "qtest_warn.moc"
