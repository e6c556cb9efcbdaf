/*
 * Runs the program's frameless main window: it builds the title bar, the row of page buttons and a
 * stack holding the welcome page plus one navigation page per further main page. Start-up then
 * runs as three stages separated by short timers. showPage refuses every page but the welcome page
 * while dm_.loggedIn is false, and an idle check every ten seconds can lock the window back to the
 * welcome page. Numbered main messages that arrive as events go to handlers registered per
 * message, and navigation items get their pages from registered factories or a placeholder.
 * Closing runs one ordered teardown, and the destructor repeats the lifecycle shutdown only if
 * that teardown never ran.
 */
#include "uMain.h"

#include "../Calculator.h"
#include "../FuncRights.h"
#include "../GoodsRouting.h"
#include "FrameDrag.h"
#include "uCapitalTool.h"
#include "uBookkeepingPage.h"
#include "uComingSoon.h"
#include "uFuncRight.h"
#include "DesktopTools.h"
#include "uInfoTip.h"
#include "uMainStatus.h"
#include "uMainTray.h"
#include "uPwdPage.h"
#include "uWelcome.h"
#include "store/PasswordHash.h"
#include "store/forms/uFuncForms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <malloc.h>

namespace tavenor::app {

namespace {
// Hands freed memory back to the system, as the window does after login and now and then.
void trimWorkingSet() { ::malloc_trim(0); }

// Text colour of the current page's button; the other buttons are black.
const QColor kCurrentPageColour(255, 0, 128);
} // namespace

// prompts_ falls back to the window's own boxes_ when no prompts are passed, and the lifecycle
// gets whichever was chosen, together with the hooks wrapped by withFrameSteps. The idle watch
// measures time against input_'s last input time, and input_ is installed below as an event filter
// on the whole application.
TfrmMain::TfrmMain(TDM& dm, LifecycleHooks hooks, UserPrompts* prompts, QWidget* parent)
    : QMainWindow(parent), dm_(dm), boxes_(this), prompts_(prompts ? prompts : &boxes_),
      lifecycle_(dm, *prompts_, withFrameSteps(std::move(hooks))),
      input_(new InputActivity(this)),
      idleWatch_(steadyNowMs, [this] { return input_->lastInputMs(); }) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Tavenor"));
    resize(1000, 680);
    dm_.mainWindow = this;
    qApp->installEventFilter(input_);
    // Password hashing takes up to a second: the window shows it is busy and keeps painting.
    store::setSecretWorkRunner(store::runWhilePainting);
    // Must run before the stage-1 code below, which uses welcome_ and panelTitle_ created there.
    buildFrame();
    infoTip_ = new TInfoTipForm(this);

    // The hub's changes as the numbered messages, for whoever handles them.
    dm_.hub().subscribe(this, store::DataKind::Batches, [this](const store::DataChange&) {
        postMainMessage(this, MainMessage::RefreshFinaBatch);
    });
    dm_.hub().subscribe(this, store::DataKind::Accounts | store::DataKind::Currencies,
                        [this](const store::DataChange&) { postMainMessage(this, MainMessage::RefreshFinaInfo); });

    // The default handlers; the parts that own the other messages register theirs.
    setMessageHandler(MainMessage::FuncRight, [this](const MainMessageEvent&) { openFuncRights(); });
    setMessageHandler(MainMessage::CopyData, [this](const MainMessageEvent& e) {
        if (e.wParam == kCopyDataShowText)
            prompts_->info(e.text);
    });
    setItemPage(QStringLiteral("ToolCapitalAction"),
                [this](QWidget* parent) { return new TCapitalToolPage(*prompts_, parent); });
    setItemPage(QStringLiteral("DefPwdAction"), [this](QWidget* parent) {
        auto* page = new TPwdPage(dm_, *prompts_, parent);
        connect(page, &TPwdPage::userNameChanged, this, &TfrmMain::rebuildTitle);
        connect(page, &TPwdPage::funcRightRequested, this, &TfrmMain::openFuncRights);
        return page;
    });

    // Stage 1 runs synchronously in the constructor. On failure the window shows the failure face,
    // startFinished is emitted from the event loop after the constructor has returned, and the
    // later stages never start.
    stage1_ = lifecycle_.stage1();
    if (!stage1_.ok) {
        showFailureFace(stage1_.message);
        QTimer::singleShot(0, this, &TfrmMain::startFinished);
        return;
    }
    restoreShape();
    QApplication::setApplicationDisplayName(stage1_.title);
    setWindowTitle(stage1_.title);
    panelTitle_->setText(stage1_.title);
    welcome_->prepareLogin(stage1_.prefillPassword, stage1_.recoveryEnabled);
    if (dm_.editionWord() == QLatin1String(kGoodsEdition))
        welcome_->showGoodsFace();
    // On success, stage 2 runs 20 ms later from the event loop, and runStage2 reuses this timer
    // for stage 3.
    stageTimer_ = new QTimer(this);
    stageTimer_->setSingleShot(true);
    connect(stageTimer_, &QTimer::timeout, this, &TfrmMain::runStage2);
    stageTimer_->start(20);
}

TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(input_);
    // shutDown_ is set by closeEvent and by a failed stage 2, so the lifecycle is not shut down a
    // second time after either of them.
    if (!shutDown_)
        lifecycle_.shutdown();
}

// The frame's own steps, around the steps the other parts fill in.
LifecycleHooks TfrmMain::withFrameSteps(LifecycleHooks hooks) {
    // Hot keys are registered before the other parts' window steps and rights are applied after
    // them. Each wrapper captures the original hook by value and calls it only if one was given.
    hooks.prepareWindows = [this, parts = hooks.prepareWindows](TDM& dm) {
        registerHotKeys();
        if (parts)
            parts(dm);
        applyRights();
    };
    // Enables the working pages and hides the login panel before the parts' own step, then signals
    // workingFaceOpening and finally opens the first working page.
    hooks.openWorkingFace = [this, parts = hooks.openWorkingFace](TDM& dm) {
        setWorkingEnabled(true);
        welcome_->hideLoginPanel();
        if (parts)
            parts(dm);
        Q_EMIT workingFaceOpening(); // the journal in its first mode
        openWorkingFace();
    };
    return hooks;
}

void TfrmMain::buildFrame() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frameMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(kFrameNearEdge, kFrameNearEdge, kFrameNearEdge, kFrameNearEdge);
    layout->setSpacing(2);

    auto* top = new QWidget(central);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(6, 2, 2, 2);
    panelTitle_ = new QLabel(QStringLiteral("Tavenor"), top);
    panelTitle_->setObjectName(QStringLiteral("panelTitle"));
    QFont titleFont = panelTitle_->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    panelTitle_->setFont(titleFont);
    topRow->addWidget(panelTitle_, 1);
    auto frameButton = [top, topRow](const char* name, const QString& text, const char* tip) {
        auto* b = new QToolButton(top);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoRaise(true);
        b->setFixedSize(28, 24);
        topRow->addWidget(b);
        return b;
    };
    connect(frameButton("btnMinimize", QStringLiteral("—"), "最小化"), &QToolButton::clicked,
            this, &QWidget::showMinimized);
    connect(frameButton("btnMaximize", QStringLiteral("□"), "最大化"), &QToolButton::clicked,
            this, &TfrmMain::toggleMaximised);
    connect(frameButton("btnClose", QStringLiteral("✕"), "关闭"), &QToolButton::clicked, this,
            &QWidget::close);
    WindowDrag::install(top);
    WindowDrag::install(panelTitle_);
    layout->addWidget(top);

    tbrMain_ = new QWidget(central);
    tbrMain_->setObjectName(QStringLiteral("tbrMain"));
    auto* bar = new QHBoxLayout(tbrMain_);
    bar->setContentsMargins(2, 2, 2, 2);
    for (const MainPage& page : mainPages()) {
        auto* b = new QToolButton(tbrMain_);
        b->setObjectName(page.button);
        b->setText(page.caption);
        b->setToolTip(page.hint);
        b->setAutoRaise(true);
        b->setMinimumSize(84, 32);
        // Only the button of page index 0 starts enabled; setWorkingEnabled(true) in the
        // working-face step enables the rest.
        b->setEnabled(page.index == 0);
        connect(b, &QToolButton::clicked, this, [this, i = page.index] { showPage(i); });
        bar->addWidget(b);
        pageButtons_ << b;
    }
    bar->addStretch();
    WindowDrag::install(tbrMain_);
    layout->addWidget(tbrMain_);

    pgMain_ = new QStackedWidget(central);
    pgMain_->setObjectName(QStringLiteral("pgMain"));
    PressSink::install(pgMain_);
    welcome_ = new TWelcomePage(dm_, *prompts_, pgMain_);
    connect(welcome_, &TWelcomePage::loginPressed, this, &TfrmMain::login);
    connect(welcome_, &TWelcomePage::recoveryPressed, this, &TfrmMain::recoverPassword);
    connect(welcome_, &TWelcomePage::goodsButtonPressed, this, &TfrmMain::pressGoodsButton);
    pgMain_->addWidget(welcome_);
    // The welcome page is stack index 0. Each further main page gets a nav page, appended in
    // mainPages order and keyed by its index in navPages_.
    for (const MainPage& page : mainPages()) {
        if (page.index == 0)
            continue;
        auto* nav = new TNavPage(
            page, [this](const NavItem& item, QWidget* parent) { return makeItemPage(item, parent); },
            pgMain_);
        pgMain_->addWidget(nav);
        navPages_.insert(page.index, nav);
    }
    layout->addWidget(pgMain_, 1);
    setCentralWidget(central);
    markPageButton(0);

    status_ = new TMainStatusBar(this);
    setStatusBar(status_);
    tray_ = new TMainTray(this);
    connect(tray_, &TMainTray::restoreRequested, this, &TfrmMain::showFromTray);
    connect(tray_, &TMainTray::quitRequested, this, &QWidget::close);
    // Ticks once a second, but is started only in runStage3.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &TfrmMain::timerTick);
}

void TfrmMain::runStage2() {
    // A failed stage 2 ends the program: shutDown_ keeps closeEvent and the destructor from
    // running the lifecycle shutdown, the connection is closed here, and quit is queued to the
    // event loop.
    if (!lifecycle_.stage2()) {
        shutDown_ = true;
        dm_.closeConnection();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    // The tool-only editions start out of the way.
    if (dm_.editionWord() != QLatin1String(kFinanceEdition) &&
        dm_.editionWord() != QLatin1String(kGoodsEdition))
        showMinimized();
    // Rewires the same single-shot timer from stage 2 to stage 3.
    disconnect(stageTimer_, nullptr, this, nullptr);
    connect(stageTimer_, &QTimer::timeout, this, &TfrmMain::runStage3);
    stageTimer_->start(20);
}

void TfrmMain::runStage3() {
    lifecycle_.stage3();
    // deleteLater, because this slot is running from that timer's own timeout.
    stageTimer_->deleteLater();
    welcome_->setLoginEnabled(true);
    if (dm_.editionWord() == QLatin1String(kFinanceEdition))
        welcome_->focusPassword();
    timer1_->start();
    Q_EMIT startFinished();
}

void TfrmMain::showFailureFace(const QString& message) {
    tbrMain_->hide();
    welcome_->showFailureFace();
    infoTip_->showText(message);
}

// Refuses an index out of range and, while dm_.loggedIn is false, every page but 0. Asking for the
// current page succeeds without a signal. Otherwise pageLeaving carries the old index before the
// switch, and the newly shown nav page refreshes. Example: logged out on page 0, showPage(2)
// returns false and nothing changes.
bool TfrmMain::showPage(int index) {
    const int current = pgMain_->currentIndex();
    if (index < 0 || index >= pgMain_->count())
        return false;
    if (index != 0 && !dm_.loggedIn)
        return false;
    if (index == current)
        return true;
    Q_EMIT pageLeaving(current);
    pgMain_->setCurrentIndex(index);
    if (TNavPage* nav = navPages_.value(index))
        nav->refresh();
    markPageButton(index);
    return true;
}

int TfrmMain::currentPage() const { return pgMain_->currentIndex(); }

void TfrmMain::markPageButton(int index) {
    // Example: index 2 makes the third button bold and coloured, and leaves all the others plain
    // and black.
    for (int i = 0; i < pageButtons_.size(); ++i) {
        QToolButton* b = pageButtons_[i];
        QFont font = b->font();
        font.setBold(i == index);
        b->setFont(font);
        // Only the enabled look is set: before login the buttons keep the grey of disabled text.
        QPalette palette = b->palette();
        const QColor colour = i == index ? kCurrentPageColour : QColor(Qt::black);
        palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
        b->setPalette(palette);
    }
}

void TfrmMain::setWorkingEnabled(bool enabled) {
    // Starts at 1: the first button stays enabled in either state.
    for (int i = 1; i < pageButtons_.size(); ++i)
        pageButtons_[i]->setEnabled(enabled);
    for (TNavPage* nav : std::as_const(navPages_))
        nav->setItemsEnabled(enabled);
}

void TfrmMain::login(const QString& typed) {
    dm_.loggingIn = true;
    // The guard clears loggingIn on every return from the switch.
    const auto checked = qScopeGuard([this] { dm_.loggingIn = false; });
    switch (loginGate_.press(dm_.sysConfig().loginPwd, typed)) {
    case LoginOutcome::CloseProgram:
        close();
        return;
    case LoginOutcome::WrongPassword:
        prompts_->warn(kMsgWrongPassword);
        welcome_->focusPassword();
        return;
    case LoginOutcome::Accepted:
        welcome_->showLoggingIn();
        // After an accepted password the idle watch is cleared before the lifecycle's after-login
        // steps run; the title and the desktop tools follow.
        idleWatch_.clear();
        lifecycle_.afterLogin();
        rebuildTitle();
        startDesktopTools();
        return;
    }
}

void TfrmMain::startDesktopTools() {
    // The desktop panel and the reminder check read the books: they start with the login.
    if (desktop_ || shutDown_)
        return;
    desktop_ = new TDesktopTools(dm_.conn(), dm_.hub(), *prompts_, this);
    desktop_->addTrayItems(tray_->menu());
    connect(desktop_, &TDesktopTools::showMainRequested, this, &TfrmMain::showFromTray);
    connect(desktop_, &TDesktopTools::closeRequested, this, &QWidget::close);
    desktop_->start();
}

void TfrmMain::recoverPassword() {
    const store::SysConfig& cfg = dm_.sysConfig();
    const std::optional<QString> answer =
        prompts_->input(kRecoveryCaption, cfg.pwdQuestion + kRecoveryPromptPadding, true);
    if (!answer)
        return;
    // A correct answer does not log in; it only allows a new password to be set, and cancelling
    // that input keeps the old one.
    switch (loginGate_.answer(cfg, *answer)) {
    case LoginOutcome::CloseProgram:
        close();
        return;
    case LoginOutcome::WrongPassword:
        prompts_->warn(kMsgWrongAnswer);
        welcome_->focusPassword();
        return;
    case LoginOutcome::Accepted:
        break;
    }
    const std::optional<QString> newPassword =
        prompts_->input(kRecoveryCaption, kRecoveryNewPasswordPrompt, true);
    if (!newPassword)
        return;
    setPassword(dm_.conn(), *newPassword);
    // Reloaded so that later logins read loginPwd from the updated configuration.
    dm_.reloadSysConfig();
    postCopyData(dm_.mainWindow, kCopyDataShowText, kMsgRecoveredPasswordSet);
    welcome_->focusPassword();
}

// The first page after login: "我的账户" with its overview selected.
void TfrmMain::openWorkingFace() {
    showPage(1);
    navPages_.value(1)->selectItem(QStringLiteral("资金账户"), QStringLiteral("资金分布"));
    trimWorkingSet();
}

// The window's place and size from run to run, in the settings file.
void TfrmMain::saveShape() {
    store::SettingsFile* settings = dm_.settings();
    if (!settings || !dm_.started)
        return;
    // While the window is maximised by toggleMaximised, the normal geometry is saved, so the next
    // start opens at normal size. The shape is stored as "x,y,w,h", and only once dm_.started is
    // set.
    const QRect g = maximised_ ? normalGeometry_ : geometry();
    settings->setValue(QStringLiteral("MainForm"), QStringLiteral("Geometry"),
                       QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

void TfrmMain::restoreShape() {
    store::SettingsFile* settings = dm_.settings();
    if (!settings)
        return;
    const QStringList parts =
        settings->text(QStringLiteral("MainForm"), QStringLiteral("Geometry")).split(QLatin1Char(','));
    // Anything but four comma-separated parts, a window smaller than 200×150, or no screen to
    // place it on keeps the size set in the constructor.
    if (parts.size() != 4)
        return;
    QRect g(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    const QScreen* on = QGuiApplication::screenAt(g.center());
    if (!on)
        on = screen();
    if (!on || g.width() < 200 || g.height() < 150)
        return;
    // A screen that became smaller (or another one) still shows the whole window.
    const QRect area = on->availableGeometry();
    g.setSize(g.size().boundedTo(area.size()));
    // right()+1 is the area's outer edge, since QRect::right is left+width−1. Example: with an
    // area of 0,0 1920×1040 and a saved 1800,900 800×600, the size already fits, left is bounded
    // to 1920−800 = 1120 and top to 1040−600 = 440.
    g.moveLeft(qBound(area.left(), g.left(), area.right() + 1 - g.width()));
    g.moveTop(qBound(area.top(), g.top(), area.bottom() + 1 - g.height()));
    setGeometry(g);
}

void TfrmMain::lockForIdle() {
    // Locking goes straight to stack page 0 rather than through showPage. loggedIn is cleared
    // first, so showPage refuses every working page until the next login.
    dm_.loggedIn = false;
    setWorkingEnabled(false);
    Q_EMIT pageLeaving(pgMain_->currentIndex());
    pgMain_->setCurrentIndex(0);
    markPageButton(0);
    welcome_->showLockFace();
    if (tray_->available())
        hide();
    else
        showMinimized();
}

void TfrmMain::timerTick() {
    status_->showTime(QDateTime::currentDateTime());
    // The rest runs on every tenth one-second tick, that is every ten seconds: the status tip
    // advances, memory is trimmed when that call returns 3, and while logged in the idle watch may
    // lock the window.
    if (++ticks_ % 10 != 0)
        return;
    if (status_->showNextTip() == 3)
        trimWorkingSet();
    if (dm_.loggedIn && idleWatch_.check(dm_.checkIdle, dm_.idleSeconds))
        lockForIdle();
}

void TfrmMain::showFromTray() {
    // Reached from the tray, the desktop tools and Ctrl+Alt+R; once started but logged out, the
    // password field gets the focus.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    if (!dm_.loggedIn && dm_.started)
        welcome_->focusPassword();
}

void TfrmMain::pressGoodsButton(int number) {
    const GoodsRoute route = routeGoodsButton(number, dm_.loggedIn);
    switch (route.kind) {
    case GoodsRoute::Kind::LoginFirst:
        prompts_->warn(kMsgLoginFirst);
        return;
    case GoodsRoute::Kind::ShowLogin:
        welcome_->bringLoginPanelHere();
        return;
    case GoodsRoute::Kind::Exit:
        close();
        return;
    case GoodsRoute::Kind::OpenPage:
        showPage(route.page);
        // An empty item means only the page is shown, with no item selected.
        if (!route.item.isEmpty())
            navPages_.value(route.page)->selectItem(route.group, route.item);
        return;
    case GoodsRoute::Kind::Nothing:
        return;
    }
}

void TfrmMain::setMessageHandler(MainMessage message, MessageHandler handler) {
    messageHandlers_.insert(static_cast<int>(message), std::move(handler));
}

void TfrmMain::addMessageHandler(MainMessage message, MessageHandler handler) {
    // Chains rather than replaces: when a handler is already set, the new one runs after it.
    // Example: addMessageHandler(FuncRight, h) keeps openFuncRights running first, then h.
    MessageHandler previous = messageHandlers_.value(static_cast<int>(message));
    if (!previous) {
        setMessageHandler(message, std::move(handler));
        return;
    }
    setMessageHandler(message, [previous, handler](const MainMessageEvent& e) {
        previous(e);
        handler(e);
    });
}

void TfrmMain::setItemPage(const QString& action, std::function<TBasePage*(QWidget*)> make) {
    itemPages_.insert(action, std::move(make));
}

TBasePage* TfrmMain::makeItemPage(const NavItem& item, QWidget* parent) {
    // Lookup order: first a factory registered with setItemPage for the item's action, then the
    // calculator action, which calls startCalculator, warns if it fails and returns no page, and
    // last a placeholder.
    if (auto make = itemPages_.value(item.action))
        return make(parent);
    if (item.action == QLatin1String("ToolCalcAction")) {
        if (!startCalculator())
            prompts_->warn(kMsgNoCalculator);
        return nullptr;
    }
    // On the 记账 page the placeholder docks above the journal instead of covering it.
    if (TNavPage* bookkeeping = navPage(2); bookkeeping && bookkeeping->isAncestorOf(parent))
        if (TBookkeepingPage* page = TBookkeepingPage::of(*this)) {
            page->openComingSoon(item.caption);
            return nullptr;
        }
    return new TComingSoonPage(item.caption, parent);
}

bool TfrmMain::event(QEvent* event) {
    // Every main message event is consumed here, even when no handler is registered for its
    // number; other events go on to QMainWindow.
    if (event->type() == MainMessageEvent::type()) {
        const auto* message = static_cast<MainMessageEvent*>(event);
        if (auto handler = messageHandlers_.value(static_cast<int>(message->message)))
            handler(*message);
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::openFuncRights() {
    // Created once and shown window-modal; later calls only show and raise it.
    if (!funcRight_) {
        funcRight_ = new TFuncRightForm(dm_, *prompts_, this);
        funcRight_->setWindowModality(Qt::WindowModal);
    }
    funcRight_->show();
    funcRight_->raise();
}

void TfrmMain::rebuildTitle() {
    const QString title = titleWithUserName(windowTitle(), dm_.sysConfig().userName);
    setWindowTitle(title);
    QApplication::setApplicationDisplayName(title);
    panelTitle_->setText(title);
}

// Application shortcuts: they work while the program has the keyboard. Grabbing keys for the
// whole X session would need the native interface; a second start of the program brings the
// window back from anywhere instead (SingleInstance).
void TfrmMain::registerHotKeys() {
    // Each shortcut is kept in hotKeys_ so that closeEvent can delete them.
    auto hotKey = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, slot);
        hotKeys_ << s;
    };
    hotKey(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { showFromTray(); });
    hotKey(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F8), [this] { welcome_->showSelfShow(); });
}

void TfrmMain::applyRights() {
    // Called as the last frame step of prepareWindows; every nav page applies the plan built from
    // the switched-off list in the database.
    const HiddenNavigation hidden =
        planHiddenNavigation(navigationGroups(), readSwitchedOffFunctions(dm_.conn()));
    for (TNavPage* nav : std::as_const(navPages_))
        nav->applyRights(hidden);
}

void TfrmMain::toggleMaximised() {
    // The frameless window maximises by setting its geometry. The normal geometry is kept to
    // restore later and for saveShape, and maximisedGeometry works from the screen's available
    // area.
    if (maximised_) {
        setGeometry(normalGeometry_);
    } else {
        normalGeometry_ = geometry();
        setGeometry(maximisedGeometry(screen()->availableGeometry()));
    }
    maximised_ = !maximised_;
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimised, the window lives in the tray where there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_ && tray_->available())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TfrmMain::mousePressEvent(QMouseEvent* event) {
    // Left presses on the window itself start a frame gesture; the press is accepted whichever
    // button it was.
    if (event->button() == Qt::LeftButton)
        startFrameGesture(this, event->position().toPoint());
    event->accept();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The lifecycle can veto closing; the event is then ignored and nothing is torn down.
    if (!lifecycle_.canClose()) {
        event->ignore();
        return;
    }
    // shutDown_ makes the teardown run once even if close arrives again; the timers are stopped
    // first so that timerTick and pending stages do not fire during it.
    if (!shutDown_) {
        shutDown_ = true;
        timer1_->stop();
        if (stageTimer_)
            stageTimer_->stop();
        tray_->remove();
        // The panel and the check read the books: they go before the connection closes.
        delete desktop_;
        desktop_ = nullptr;
        saveShape();
        hide();
        infoTip_->hide();
        qDeleteAll(hotKeys_);
        hotKeys_.clear();
        lifecycle_.shutdown();
    }
    event->accept();
}

} // namespace tavenor::app
