// The main window driven offscreen: the staged start, the failure face and the close.
#include "AppTestSupport.h"
#include "app/forms/uInfoTip.h"
#include "app/forms/MessageBoxes.h"
#include "app/forms/uMain.h"
#include "app/SingleInstance.h"
#include "LockHolder.h"
#include "store/StoredForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsInStagesAndClosesWithACopy() {
        ProgramFolder folder;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        auto* window = new app::TfrmMain(dm, {}, &prompts);
        QSignalSpy finished(window, &app::TfrmMain::startFinished);
        window->show();
        QVERIFY(!dm.started); // stages 2 and 3 wait for the timer
        QVERIFY(finished.wait(5000));
        QVERIFY(dm.started);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tavenor"));
        auto* title = window->findChild<QLabel*>("panelTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Tavenor"));
        auto* hint = window->findChild<QLabel*>("lbWelcomeHint");
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), app::kWelcomeHint);
        QVERIFY(!window->infoTip()->isVisible());

        QVERIFY(window->close());
        QVERIFY(!dm.isOpen());
        QCOMPARE(store::detectFileForm(folder.paths.closingCopy()), store::FileForm::Stored);
        QCOMPARE(store::detectFileForm(folder.paths.dataFile()), store::FileForm::Stored);
        delete window;
    }

    void missingDataFileShowsTheFailureFace() {
        ProgramFolder folder(false);
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::TfrmMain window(dm, {}, &prompts);
        window.show();
        app::TInfoTipForm* tip = window.findChild<app::TInfoTipForm*>("InfoTipForm");
        QVERIFY(tip);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->windowTitle(), QStringLiteral("信息提示"));
        QCOMPARE(tip->text(), QStringLiteral("没有数据文件:data.dat! "));
        QVERIFY(tip->windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::qWait(100); // no later stage runs
        QVERIFY(!dm.started);
        QVERIFY(window.close());
        QVERIFY(!QFile::exists(folder.paths.dataFile()));
    }

    void closeIsIgnoredWhileUpgrading() {
        ProgramFolder folder;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::TfrmMain window(dm, {}, &prompts);
        QSignalSpy finished(&window, &app::TfrmMain::startFinished);
        window.show();
        QVERIFY(finished.wait(5000));
        dm.upgrading = true;
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(dm.isOpen());
        dm.upgrading = false;
        QVERIFY(window.close());
    }

    // The tip window stands on top with its button; the progress tip sits inside the window
    // without one, while a long step runs.
    void tipAndProgressTip() {
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        app::TInfoTipForm tip(&owner);
        tip.showText(QStringLiteral("文件已保存"));
        QCOMPARE(tip.height(), 190);
        QVERIFY(tip.findChild<QPushButton*>("btnOK"));
        app::MessageBoxes boxes(&owner);
        boxes.showProgress(QStringLiteral("正在新版本的数据升级."));
        auto* progress = owner.findChild<app::TInfoTipForm*>("ProgressTip");
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->height(), 88);
        QCOMPARE(progress->text(), QStringLiteral("正在新版本的数据升级."));
        QVERIFY(!progress->findChild<QPushButton*>());
        QCOMPARE(progress->parentWidget(), &owner);
        boxes.hideProgress();
        QVERIFY(!progress->isVisible());
    }

    // A second start on the same data file asks the first to show itself, also through a
    // symbolic link to the file; a copy on another data file runs on its own.
    void oneRunningCopyPerDataFile() {
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + "/a");
        QDir().mkpath(dir.path() + "/b");
        app::SingleInstance first(dir.path() + "/a/data.dat");
        QCOMPARE(first.claim(), app::SingleInstance::Claim::First);
        QSignalSpy shown(&first, &app::SingleInstance::showRequested);
        app::SingleInstance second(dir.path() + "/a/data.dat");
        QCOMPARE(second.claim(), app::SingleInstance::Claim::OtherCopy);
        QVERIFY(shown.wait(3000));
        QVERIFY(QFile::link(dir.path() + "/a/data.dat", dir.path() + "/b/link.dat"));
        app::SingleInstance throughLink(dir.path() + "/b/link.dat");
        QCOMPARE(throughLink.claim(), app::SingleInstance::Claim::OtherCopy);
        app::SingleInstance elsewhere(dir.path() + "/b/data.dat");
        QCOMPARE(elsewhere.claim(), app::SingleInstance::Claim::First);
    }

    // While a tavenor-cli command writes the data file the program does not start on it and
    // says why; once the command is done it starts.
    void aWritingCommandKeepsTheProgramAway() {
        QTemporaryDir dir;
        const QString data = dir.path() + "/data.dat";
        {
            testing::LockHolder command(data, testing::LockHolder::Command);
            QVERIFY2(command.held(), qPrintable(command.answer()));
            app::SingleInstance program(data);
            QCOMPARE(program.claim(), app::SingleInstance::Claim::Refused);
            QVERIFY(program.refusal().contains("tavenor-cli"));
            QVERIFY(program.refusal().contains(QString::number(command.pid())));
        }
        app::SingleInstance program(data);
        QCOMPARE(program.claim(), app::SingleInstance::Claim::First);
        // And now a command is refused while the program runs.
        testing::LockHolder command(data, testing::LockHolder::Command);
        QVERIFY(command.answer().startsWith("refused"));
        QVERIFY2(command.answer().contains("Tavenor 正在使用数据文件"), qPrintable(command.answer()));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
