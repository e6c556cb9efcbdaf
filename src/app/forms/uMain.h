#pragma once
// TfrmMain, the main window: a borderless frame with its title panel and own buttons, the
// toolbar tbrMain with one button per page, the page control pgMain (page 0 the welcome page,
// pages 1 to 5 the working pages with their side bars), the status bar and the tray icon.
// It hosts the pages; what a page does belongs to the page.
//
// It drives the staged start: stage 1 runs when the window is made, stages 2 and 3 on two
// 20 ms timer ticks. When stage 1 fails the window stays on its welcome face with the failure
// message and can only be closed. Before a successful login only page 0 can be shown; an idle
// lock returns the window to that state.
//
// Other windows ask it to act by posting numbered messages (MainMessages.h); the part that
// owns a message registers its handler with setMessageHandler(). Messages 1128 (batches
// changed) and 1129 (accounts changed) are outputs of the data module's change hub, never
// posted by a window after its own write; views subscribe to the hub itself.

#include "../IdleWatch.h"
#include "../Lifecycle.h"
#include "../Login.h"
#include "../MainMessages.h"
#include "MessageBoxes.h"
#include "uNavPage.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QShortcut;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace tavenor::app {

class TFuncRightForm;
class TInfoTipForm;
class TMainStatusBar;
class TMainTray;
class TWelcomePage;

inline const QString kMsgLoginFirst = QStringLiteral("请先登录！");
inline const QString kMsgNoCalculator = QStringLiteral("没有找到计算器程序！");

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(TDM& dm, LifecycleHooks hooks = {}, UserPrompts* prompts = nullptr,
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    Lifecycle& lifecycle() { return lifecycle_; }
    const Stage1Result& stage1Result() const { return stage1_; }
    TInfoTipForm* infoTip() const { return infoTip_; }
    // The desktop panel and the reminder check; null before the first login.
    class TDesktopTools* desktopTools() const { return desktop_; }
    UserPrompts& prompts() { return *prompts_; }

    // Shows page `index` of pgMain and refreshes it. Refused (false) before login for every
    // page but the welcome page; the page already shown is left alone.
    bool showPage(int index);
    int currentPage() const;
    TNavPage* navPage(int index) const { return navPages_.value(index); }

    using MessageHandler = std::function<void(const MainMessageEvent&)>;
    void setMessageHandler(MainMessage message, MessageHandler handler);
    // Adds a handler after the ones a message already has (several parts react to it).
    void addMessageHandler(MainMessage message, MessageHandler handler);
    // The page an item of the side bars shows; items without one show that they are coming.
    void setItemPage(const QString& action, std::function<TBasePage*(QWidget* parent)> make);

    // The clock of the idle lock and its input source (the program's own input by default).
    void setIdleWatch(const IdleWatch& watch) { idleWatch_ = watch; }

public Q_SLOTS:
    // Brings the window back from the tray or from behind other windows.
    void showFromTray();
    // One tick of the 1 s main timer: the clock every tick; tips and the idle check every tenth.
    void timerTick();

Q_SIGNALS:
    void startFinished(); // stage 3 is done (or stage 1 failed)
    // Login succeeded; the working face opens right after (the journal opens its first view).
    void workingFaceOpening();
    // Page `index` is about to be left; parts hide their docked windows of that page.
    void pageLeaving(int index);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LifecycleHooks withFrameSteps(LifecycleHooks hooks);
    void buildFrame();
    void runStage2();
    void runStage3();
    void showFailureFace(const QString& message);
    void login(const QString& typed);
    // The stored password is a hash and cannot be shown: a right answer lets the user set a
    // new one. Every answer counts as a login try.
    void recoverPassword();
    void startDesktopTools();
    void openWorkingFace();
    void lockForIdle();
    void setWorkingEnabled(bool enabled);
    void markPageButton(int index);
    void pressGoodsButton(int number);
    void openFuncRights();
    void rebuildTitle();
    void registerHotKeys();
    void applyRights();
    void toggleMaximised();
    void saveShape();
    void restoreShape();
    TBasePage* makeItemPage(const NavItem& item, QWidget* parent);

    TDM& dm_;
    MessageBoxes boxes_;
    UserPrompts* prompts_;
    Lifecycle lifecycle_;
    Stage1Result stage1_;
    LoginGate loginGate_;
    InputActivity* input_;
    IdleWatch idleWatch_;
    QHash<int, MessageHandler> messageHandlers_;
    QHash<QString, std::function<TBasePage*(QWidget*)>> itemPages_;

    QLabel* panelTitle_ = nullptr;
    QWidget* tbrMain_ = nullptr;
    QList<QToolButton*> pageButtons_;
    QStackedWidget* pgMain_ = nullptr;
    TWelcomePage* welcome_ = nullptr;
    QHash<int, TNavPage*> navPages_;
    TMainStatusBar* status_ = nullptr;
    TMainTray* tray_ = nullptr;
    TDesktopTools* desktop_ = nullptr;
    QList<QShortcut*> hotKeys_;
    QPointer<TFuncRightForm> funcRight_;
    QPointer<QTimer> stageTimer_;
    QTimer* timer1_ = nullptr;
    int ticks_ = 0;
    QRect normalGeometry_;
    bool maximised_ = false;
    TInfoTipForm* infoTip_ = nullptr;
    bool shutDown_ = false;
};

} // namespace tavenor::app
