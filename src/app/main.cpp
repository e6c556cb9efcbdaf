// The desktop program: one running copy per data file, the data module, then the main
// window.
#include "SingleInstance.h"
#include "StandardHooks.h"
#include "forms/JournalPage.h"
#include "forms/QueryPage.h"
#include "forms/BackupActions.h"
#include "forms/DiaryPage.h"
#include "forms/GoodsPages.h"
#include "forms/InvestPages.h"
#include "forms/OverviewPage.h"
#include "forms/LedgerPages.h"
#include "forms/MessageBoxes.h"
#include "forms/uMain.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/forms/GridOutput.h"
#include "uDataModule.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// An error nobody caught still reaches the user, in words. After a data file error the
// program closes the orderly way (the window's close runs the shut-down); after others it goes on.
class TavenorApplication : public QApplication {
public:
    using QApplication::QApplication;
    QPointer<QWidget> mainWindow;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const tavenor::store::DbError& e) {
            report(QStringLiteral("数据库操作出现错误！"), e.message());
            closeInOrder();
        } catch (const std::bad_alloc&) {
            report(QStringLiteral("内存不足！"), QString());
        } catch (const std::exception& e) {
            report(QStringLiteral("软件出错了"), QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

    void closeInOrder() {
        if (closing_)
            return;
        closing_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mainWindow)
                    mainWindow->close();
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
    }

    static void report(const QString& what, const QString& detail) {
        QMessageBox::warning(activeWindow(), QStringLiteral("软件出错了"),
                             detail.isEmpty() ? what : what + QLatin1Char('\n') + detail);
    }

private:
    bool closing_ = false;
};

int g_signalPipe[2] = {-1, -1};
QPointer<QWidget> g_window;
bool g_terminated = false;

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}

// A logout or `kill` closes the window the orderly way: pick-lists saved, closing copy taken.
// Installed before the window is made, so a `kill` during the start (a message box of stage 1
// open) also ends the program in order.
void closeOnTerminate() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char byte;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        g_terminated = true;
        if (g_window)
            g_window->close();
        QCoreApplication::quit(); // also ends a message box's loop
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    TavenorApplication app(argc, argv);
    closeOnTerminate();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("system"), QStringLiteral("ipclient")})
        return 0; // the online tools are not part of this program

    QApplication::setApplicationName(QStringLiteral("Tavenor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavenor"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tavenor.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavenor"));

    const auto paths = tavenor::store::AppPaths::forProgram(QCoreApplication::applicationFilePath());
    // One run per data file; a tavenor-cli command that writes it keeps the program away.
    tavenor::app::SingleInstance instance(paths.dataFile());
    switch (instance.claim()) {
    case tavenor::app::SingleInstance::Claim::First:
        break;
    case tavenor::app::SingleInstance::Claim::OtherCopy:
        return 0;
    case tavenor::app::SingleInstance::Claim::Refused:
        tavenor::app::MessageBoxes(nullptr).warn(instance.refusal());
        return 1;
    }

    // An error of the data file that reaches this far is said, and the program ends in order:
    // the window and the data module close as the stack unwinds.
    try {
        tavenor::app::TDM dm(paths);
        tavenor::app::TfrmMain window(dm, tavenor::app::standardHooks());
        tavenor::store::installGridOutput(window.prompts());
        const tavenor::app::LedgerWindows ledgerWindows = tavenor::app::installLedgerPages(window, dm);
        tavenor::app::installJournalPage(window, dm, &ledgerWindows);
        tavenor::app::installQueryPage(window, dm, &ledgerWindows);
        tavenor::app::installDiaryPage(window, dm, dm.hub());
        tavenor::app::installGoodsPages(window, dm, &dm.hub());
        tavenor::app::installInvestPages(window, dm, ledgerWindows);
        tavenor::app::installOverviewPage(window, dm);
        tavenor::app::installBackupActions(window, dm);
        QObject::connect(&instance, &tavenor::app::SingleInstance::showRequested, &window,
                         &tavenor::app::TfrmMain::showFromTray);
        app.mainWindow = g_window = &window;
        if (g_terminated) { // killed while the start still ran
            window.close();
            return 0;
        }
        window.show();
        return app.exec();
    } catch (const tavenor::store::DbError& e) {
        TavenorApplication::report(QStringLiteral("数据库操作出现错误！"), e.message());
        return 1;
    }
}
