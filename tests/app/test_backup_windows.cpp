// The backup windows driven offscreen by object name: the restore window and its refusals, the
// restore and the manual backup from the version menu, the reminder group of the settings page
// and its question at close, and the offer of a good copy when the books are damaged.
#include "../support/AnswerModal.h"
#include "../support/DamagedBooks.h"
#include "AppTestSupport.h"
#include "app/Backup.h"
#include "app/forms/BackupActions.h"
#include "app/forms/uMain.h"
#include "app/forms/uRestoreData.h"
#include "store/DataFile.h"
#include "store/StoredForm.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

namespace {

// A click on the button's own box, where a user clicks a radio button.
void clickRadio(QRadioButton* radio) {
    // The x offset of 6 lands on the indicator at the left edge, at half the button's height.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One program folder, its data module and the main window with the backup actions, started up
// to the login face. The end of the program after a restore is only counted.
struct Session {
    ProgramFolder folder;
    ScriptedPrompts prompts;
    std::unique_ptr<app::TDM> dm;
    std::unique_ptr<app::TfrmMain> window;
    // Counts calls of the end callback passed to installBackupActions, in place of actually ending
    // the program.
    int ended = 0;

    // The window takes the data module by reference, so the module is created first. The backup
    // actions are installed before show, and the spy exists before show so that a startFinished
    // emitted during the start is not missed.
    bool start() {
        dm = std::make_unique<app::TDM>(folder.paths);
        window = std::make_unique<app::TfrmMain>(*dm, app::LifecycleHooks{}, &prompts);
        app::installBackupActions(*window, *dm, [this] { ++ended; });
        QSignalSpy finished(window.get(), &app::TfrmMain::startFinished);
        window->show();
        // Fails both on a ten-second timeout and when the start finished without the data module
        // being started.
        return finished.wait(10000) && dm->started;
    }
    void login() {
        auto* password = window->findChild<QLineEdit*>(QStringLiteral("edLoginPwd"));
        // Return in the password field submits the login with whatever the field holds.
        QTest::keyClick(password, Qt::Key_Return);
        // The password is checked off the window's thread: wait for the working face.
        QTRY_VERIFY_WITH_TIMEOUT(dm->loggedIn, 10000);
    }
    // Opening the version menu enables its entries for a logged-in user.
    void openVersionMenu() {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("pmVersion"));
        menu->popup(QPoint(0, 0));
        menu->hide();
    }
    QAction* action(const char* name) const {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    bool checkDone() const {
        // True once the check has reached either final state; every other state counts as still
        // running.
        return dm->safetyCopies.checkState() == app::SafetyCopies::CheckState::Passed ||
               dm->safetyCopies.checkState() == app::SafetyCopies::CheckState::Failed;
    }
};

// A good copy of the books with `batches` batches at `path`.
void writeCopy(const QString& dataFile, const QString& path, int batches) {
    // The new batches are added to a temporary copy, so the source data file keeps its content.
    // The result at path holds the source's batches plus batches, and the temporary folder goes
    // when the function returns.
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work.dat"));
    store::copyDataFile(dataFile, work);
    addBatches(work, batches);
    store::copyDataFile(work, path);
}

} // namespace

class BackupWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window alone: what "恢复" refuses, asks and accepts.
    void restoreWindow_data() {
        QTest::addColumn<QString>("choice");  // "hand" or "list"
        // The file column picks nothing, the data file itself, the good copy, the damaged copy or
        // the text file.
        QTest::addColumn<QString>("file");    // "", "data", "good", "damaged", "text"
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("warning"); // a part of the one warning, or "" for none
        QTest::addColumn<bool>("accepted");
        // Without a choice, either mode gets the same warning and no question.
        QTest::newRow("nothing chosen by hand") << "hand" << "" << true << "请先选择要恢复的数据文件." << false;
        QTest::newRow("nothing selected in the list") << "list" << "" << true << "请先选择要恢复的数据文件." << false;
        QTest::newRow("the question answered no") << "list" << "good" << false << "" << false;
        QTest::newRow("the data file itself by hand")
            << "hand" << "data" << true << "原来备份过的数据文件不能就是当前使用的数据文件" << false;
        // Damaged and text files are only refused after the question, which is asked for them too.
        QTest::newRow("a damaged copy from the list") << "list" << "damaged" << true << "已损坏" << false;
        QTest::newRow("a text file by hand") << "hand" << "text" << true << "不是本软件的数据文件" << false;
        QTest::newRow("a good copy from the list") << "list" << "good" << true << "" << true;
        QTest::newRow("a good copy by hand") << "hand" << "good" << true << "" << true;
    }
    void restoreWindow() {
        QFETCH(QString, choice);
        QFETCH(QString, file);
        QFETCH(bool, yes);
        QFETCH(QString, warning);
        QFETCH(bool, accepted);
        ProgramFolder folder;
        const QString autoFolder = folder.paths.autoBackupFolder();
        // The copy dated 2026-12-01 is good with two extra batches; the one dated 2026-12-02 gets
        // three and is then damaged, yet it is still listed.
        writeCopy(folder.paths.dataFile(), autoFolder + "data_20261201.dat", 2);
        writeCopy(folder.paths.dataFile(), autoFolder + "data_20261202.dat", 3);
        damageIndex(autoFolder + "data_20261202.dat");
        // Copies of older programs beside the program are not listed.
        writeCopy(folder.paths.dataFile(), folder.paths.programFolder + "autobackup/data_20100101.dat", 1);
        const QString text = folder.dir.filePath("notes.dat");
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        // A text file with the .dat ending, which must be refused by content, not by name.
        t.write("这不是数据文件\n");
        t.close();

        ScriptedPrompts prompts;
        // The single queued answer replies to the restore question.
        prompts.answers = {yes};
        // The date given to the form shows up as data_1213.dat, the name suggested by the file
        // request for a choice by hand.
        app::TRestoreDataForm form(folder.paths, prompts, nullptr, QDate(2026, 12, 13));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("数据恢复"));
        auto* list = form.findChild<QListWidget*>("RzShellList1");
        auto* field = form.findChild<QLineEdit*>("RzEdit1");
        QVERIFY(list && field);
        QCOMPARE(field->text(), QStringLiteral("点击此处选择要恢复的数据文件(data.dat)"));
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // The newest name comes first, so row 0 is the damaged copy and row 1 the good one. The
        // copy beside the program does not appear.
        QCOMPARE(listed, (QStringList{"data_20261202.dat", "data_20261201.dat"}));

        const QString good = autoFolder + "data_20261201.dat";
        const QString damaged = autoFolder + "data_20261202.dat";
        if (choice == QLatin1String("hand")) {
            // Choice by hand is the starting mode: the field is live and the list is not.
            QVERIFY(field->isEnabled() && !list->isEnabled());
            if (!file.isEmpty()) {
                // A choice by hand is never the damaged copy in the rows, so anything other than
                // data and text means the good copy.
                const QString path = file == QLatin1String("data")   ? folder.paths.dataFile()
                                     : file == QLatin1String("text") ? text
                                                                     : good;
                // The queued path answers the file dialog that a click on the field opens. The
                // recorded request shows its kind, the mode and the suggested path.
                prompts.files = {path};
                QTest::mouseClick(field, Qt::LeftButton);
                QCOMPARE(prompts.fileRequests,
                         QStringList{"BACKUP|open|" + QDir::homePath() + "/data_1213.dat"});
            }
        } else {
            clickRadio(form.findChild<QRadioButton*>("RzRadioButton2"));
            QVERIFY(list->isEnabled() && !field->isEnabled());
            if (!file.isEmpty())
                list->setCurrentRow(file == QLatin1String("damaged") ? 0 : 1);
        }
        const QByteArray dataBefore = readFile(folder.paths.dataFile());
        QTest::mouseClick(form.findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);

        QCOMPARE(form.result() == QDialog::Accepted, accepted);
        if (warning.isEmpty()) {
            QVERIFY2(prompts.warnings.isEmpty(), qPrintable(prompts.warnings.join('|')));
        } else {
            // Refused by hand, the field stays empty, so "恢复" then asks for a file.
            const bool refusedByHand = file == QLatin1String("data");
            // The data file is refused as soon as it is chosen, so the field stays empty and 恢复
            // then adds the warning to choose a file, which makes two warnings.
            QCOMPARE(prompts.warnings.size(), refusedByHand ? 2 : 1);
            QVERIFY2(prompts.warnings.first().contains(warning), qPrintable(prompts.warnings.first()));
            if (refusedByHand) {
                QCOMPARE(prompts.warnings.last(), app::kMsgChooseRestoreFile);
                QCOMPARE(field->text(), QStringLiteral("点击此处选择要恢复的数据文件(data.dat)"));
            }
        }
        // Every chosen file except the data file itself reaches the question; the data file never
        // gets that far.
        const bool asked = !file.isEmpty() && file != QLatin1String("data");
        QCOMPARE(prompts.questions, asked ? QStringList{app::kMsgRestoreQuestion} : QStringList{});
        if (accepted)
            QCOMPARE(QFileInfo(form.source()).absoluteFilePath(), QFileInfo(good).absoluteFilePath());
        // The window alone never writes the data file, whatever the outcome.
        QCOMPARE(readFile(folder.paths.dataFile()), dataBefore);
    }

    // From the version menu: the window, the orderly close, the replaced file kept, the message
    // and the end of the program.
    void restoreFromTheMenu() {
        Session s;
        addBatches(s.folder.paths.dataFile(), 5);
        const QString copy = s.folder.paths.autoBackupFolder() + "data_20261201.dat";
        // Five batches in the data file plus two added in the copy gives seven.
        writeCopy(s.folder.paths.dataFile(), copy, 2); // 7 batches
        QVERIFY(s.start());
        s.openVersionMenu();
        // The entries stay disabled until a user is logged in.
        QVERIFY(!s.action("RestoreAction")->isEnabled());
        QVERIFY(!s.action("BackupAction")->isEnabled());
        s.login();
        QVERIFY(s.dm->loggedIn);
        s.openVersionMenu();
        QVERIFY(s.action("RestoreAction")->isEnabled());
        QCOMPARE(s.action("RestoreAction")->text(), QStringLiteral("数据恢复"));
        QCOMPARE(s.action("RestoreAction")->statusTip(), QStringLiteral("从以前备份过的文件夹中取出数据. 进行恢复."));
        // The restore is started only once the check is over.
        QTRY_VERIFY_WITH_TIMEOUT(s.checkDone(), 10000);
        s.prompts.answers = {true};
        // The callback drives the dialog that the trigger opens: it switches to the list, selects
        // row 0 (the only listed copy) and clicks 恢复.
        answerModal([](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("RestoreDataForm"));
            clickRadio(modal->findChild<QRadioButton*>("RzRadioButton2"));
            modal->findChild<QListWidget*>("RzShellList1")->setCurrentRow(0);
            QTest::mouseClick(modal->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
        });
        // The call returns after the dialog is handled; by then the end callback has run once, and
        // the window is hidden and the books closed.
        s.action("RestoreAction")->trigger();

        QCOMPARE(s.ended, 1);
        QVERIFY(!s.window->isVisible());
        QVERIFY(!s.dm->isOpen());
        QCOMPARE(s.prompts.infos, QStringList{"数据恢复成功, 您需要重新打开软件!"});
        QCOMPARE(countRows(s.folder.paths.dataFile(), "tFinaBatch"), 7);
        QCOMPARE(store::detectFileForm(s.folder.paths.dataFile()), store::FileForm::Stored);
        // The replaced books are kept in bakdata/, and the close took its copy of them first.
        const QStringList kept = QDir(s.folder.paths.safetyFolder + "bakdata")
                                     .entryList({"data_*.dat"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(countRows(s.folder.paths.safetyFolder + "bakdata/" + kept.first(), "tFinaBatch"), 5);
        QCOMPARE(countRows(s.folder.paths.closingCopy(), "tFinaBatch"), 5);
    }

    void manualBackup_data() {
        QTest::addColumn<QString>("target"); // "new", "data", "cancel", "folder"
        QTest::addColumn<QString>("warning");
        QTest::newRow("a new file") << "new" << "";
        QTest::newRow("the data file itself") << "data" << "目标数据文件不能就是当前使用的数据文件";
        QTest::newRow("cancelled") << "cancel" << "";
        QTest::newRow("a folder that takes no files") << "folder" << "不能在这里写入备份文件";
    }
    void manualBackup() {
        QFETCH(QString, target);
        QFETCH(QString, warning);
        Session s;
        addBatches(s.folder.paths.dataFile(), 3);
        QVERIFY(s.start());
        s.login();
        s.openVersionMenu();
        QCOMPARE(s.action("BackupAction")->statusTip(), QStringLiteral("把当前正在使用的数据备份到某个文件夹中."));
        // An old date is planted so the test can show that only a successful backup moves it to
        // today.
        s.dm->settings()->setValue("System", "BakTipLastDate", "2026-01-01");
        // /proc stands for a folder that takes no files.
        const QString file = target == QLatin1String("new")    ? s.folder.dir.filePath("备份/data_1213.dat")
                             : target == QLatin1String("data") ? s.folder.paths.dataFile()
                                                               : QStringLiteral("/proc/data_1213.dat");
        QDir().mkpath(s.folder.dir.filePath("备份"));
        // For cancel no path is queued, so the file dialog returns nothing.
        if (target != QLatin1String("cancel"))
            s.prompts.files = {file};
        const QByteArray before = readFile(s.folder.paths.dataFile());
        s.action("BackupAction")->trigger();

        // Each row makes exactly one save request, with a suggested name in the home folder.
        QCOMPARE(s.prompts.fileRequests.size(), 1);
        QVERIFY(s.prompts.fileRequests.first().startsWith("BACKUP|save|" + QDir::homePath() + "/data_"));
        if (target == QLatin1String("new")) {
            const QString done = "数据备份成功 [" + file + "] !";
            // The success message is waited for, not expected at once, and it names the target
            // file.
            QTRY_COMPARE(s.prompts.infos, QStringList{done});
            QCOMPARE(store::detectFileForm(file), store::FileForm::Stored);
            QCOMPARE(countRows(file, "tFinaBatch"), 3);
            QCOMPARE(s.dm->settings()->text("System", "BakTipLastDate"),
                     QDate::currentDate().toString(Qt::ISODate));
        } else {
            // A short pause lets a late message arrive before the test asserts that there is none.
            QTest::qWait(20);
            QVERIFY(s.prompts.infos.isEmpty());
            QCOMPARE(s.dm->settings()->text("System", "BakTipLastDate"), QStringLiteral("2026-01-01"));
        }
        if (warning.isEmpty())
            QVERIFY(s.prompts.warnings.isEmpty());
        else
            QVERIFY2(s.prompts.warnings.size() == 1 && s.prompts.warnings.first().contains(warning),
                     qPrintable(s.prompts.warnings.join('|')));
        // The manual backup never writes the data file, whether or not it succeeds.
        QCOMPARE(readFile(s.folder.paths.dataFile()), before);
        s.window->close();
    }

    // The reminder group of the settings page, and its question when the program closes.
    void reminderGroupAndQuestionAtClose_data() {
        // daysAgo sets the last manual backup that far before the current date; -1 stores no date
        // at all.
        QTest::addColumn<int>("daysAgo"); // -1: no manual backup date stored
        QTest::addColumn<bool>("asked");
        QTest::newRow("five days, limit three") << 5 << true;
        QTest::newRow("two days, limit three") << 2 << false;
        QTest::newRow("no date: counted from today") << -1 << false;
    }
    void reminderGroupAndQuestionAtClose() {
        QFETCH(int, daysAgo);
        QFETCH(bool, asked);
        Session s;
        QVERIFY(s.start());
        s.login();
        // Page 4 with this item selected is where the reminder group is shown.
        s.window->showPage(4);
        s.window->navPage(4)->selectItem(QStringLiteral("登录设置"), QStringLiteral("登录密码"));
        auto* group = s.window->findChild<QWidget*>("grpBakTip");
        QVERIFY(group && group->isVisible());
        QCOMPARE(group->property("title").toString(), QStringLiteral("手工备份数据提醒："));
        auto* off = s.window->findChild<QRadioButton*>("rbBakTipNot");
        auto* on = s.window->findChild<QRadioButton*>("rbBakTip");
        auto* days = s.window->findChild<QSpinBox*>("edBakTip");
        // The reminder starts off, and the day box is hidden while it is off.
        QVERIFY(off->isChecked() && !days->isVisible());
        QCOMPARE(days->minimum(), 1);
        clickRadio(on);
        QVERIFY(days->isVisible());
        days->setValue(3);
        // Only this button stores the choice: on, with a limit of three days.
        QTest::mouseClick(s.window->findChild<QPushButton*>("btnBakTipSet"), Qt::LeftButton);
        QTRY_COMPARE(s.prompts.infos, QStringList{"手工备份提醒设置成功!"});
        QVERIFY(s.dm->settings()->boolean("System", "BakTip", false));
        QCOMPARE(s.dm->settings()->integer("System", "BakTipDay", 15), 3);
        // Switching off and back on without saving leaves the stored settings unchanged.
        clickRadio(off);
        QVERIFY(!days->isVisible());
        clickRadio(on);

        // A null value stands for no stored date, which counts as today and so stays below the
        // limit.
        if (daysAgo < 0)
            s.dm->settings()->setValue("System", "BakTipLastDate", QVariant());
        else
            s.dm->settings()->setValue("System", "BakTipLastDate",
                                       QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate));
        s.prompts.infos.clear();
        const QString target = s.folder.dir.filePath("data_close.dat");
        // The queued yes and path answer the question at close and the backup dialog it leads to.
        s.prompts.answers = {true};
        s.prompts.files = {target};
        // The close goes through in every row, asked or not.
        QVERIFY(s.window->close());
        if (asked) {
            // Five days against the limit of three asks with the count five, and the yes leads to
            // the backup.
            QCOMPARE(s.prompts.questions, QStringList{"您有5天没有手工备份数据了，现在备份吗？"});
            QCOMPARE(s.prompts.infos, QStringList{"数据备份成功 [" + target + "] !"});
            QVERIFY(QFile::exists(target));
        } else {
            QVERIFY(s.prompts.questions.isEmpty());
            QVERIFY(!QFile::exists(target));
        }
    }

    // Damaged books: the user is told at once; the newest good copy is offered to a logged-in
    // user and restored on yes.
    void damagedBooksOfferTheGoodCopy_data() {
        QTest::addColumn<bool>("loginFirst");
        QTest::addColumn<bool>("goodCopy");
        QTest::newRow("found before login: told, offered after the login") << false << true;
        QTest::newRow("found after login: offered at once") << true << true;
        QTest::newRow("no good copy: told, nothing offered") << true << false;
    }
    void damagedBooksOfferTheGoodCopy() {
        QFETCH(bool, loginFirst);
        QFETCH(bool, goodCopy);
        Session s;
        addBatches(s.folder.paths.dataFile(), 2);
        if (goodCopy)
            writeCopy(s.folder.paths.dataFile(), s.folder.paths.closingCopy(), 1); // 3 batches
        damageIndex(s.folder.paths.dataFile());
        // This program ran here before, so the start offers no restore of its own.
        s.folder.paths.prepareSafetyFolder();
        store::SettingsFile(s.folder.paths.settingsFile())
            .setValue("System", "AppVer", QString::fromLatin1(app::kAppVersionText));
        QVERIFY(s.start());
        // The queued yes accepts the offer of the good copy.
        s.prompts.answers = {true};
        if (loginFirst)
            s.login();
        QTRY_VERIFY_WITH_TIMEOUT(s.checkDone(), 10000);
        // Exactly one message appears, a warning or a question, depending on whether the user is
        // logged in yet.
        QTRY_COMPARE(s.prompts.warnings.size() + s.prompts.questions.size(), 1);
        const QString told = (s.prompts.warnings + s.prompts.questions).first();
        QVERIFY2(told.startsWith("数据文件检查发现损坏："), qPrintable(told));
        // Without a good copy the user is only told, and the program does not end.
        if (!goodCopy) {
            QVERIFY(told.contains("没有找到完好的备份"));
            QCOMPARE(s.ended, 0);
            s.window->close();
            return;
        }
        // Before the login the user is told, with the closing copy's path in native separators,
        // and nothing is restored. The offer follows the login.
        if (!loginFirst) {
            QCOMPARE(s.prompts.warnings.size(), 1);
            QVERIFY(told.contains(QDir::toNativeSeparators(s.folder.paths.closingCopy())));
            QCOMPARE(s.ended, 0);
            s.login();
        }
        // A restore on yes ends the program. Afterwards the data file holds the copy's three
        // batches and passes the check.
        QTRY_COMPARE(s.ended, 1);
        QCOMPARE(s.prompts.questions.size(), 1);
        QVERIFY(s.prompts.questions.first().contains("现在用它恢复数据吗？"));
        QCOMPARE(s.prompts.infos, QStringList{"数据恢复成功, 您需要重新打开软件!"});
        QCOMPARE(countRows(s.folder.paths.dataFile(), "tFinaBatch"), 3);
        QVERIFY(app::checkIntegrity(s.folder.paths.dataFile()).passed);
    }
};

// The windows need a QApplication, unlike the GUI-less backup tests.
QTEST_MAIN(BackupWindowsTest)
#include "test_backup_windows.moc"
