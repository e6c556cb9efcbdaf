/*
 * Builds page 0 of the main window: a stack of the home page (picture, hint, calendar panel,
 * self-show link, floating login panel) and the goods page with its grid of buttons. The login
 * panel is a child of a page but in no layout; placeLoginPanel puts it at the top right of
 * whichever page owns it, unless the user dragged it and it still fits, and the event filter on
 * both pages places it again on resize. The public methods switch the faces during start, login,
 * lock and failure. Button presses only leave as loginPressed, recoveryPressed and
 * goodsButtonPressed; the password is not checked here.
 */
#include "uWelcome.h"

#include "../Login.h"
#include "../MainMessages.h"
#include "../Navigation.h"
#include "FrameDrag.h"
#include "organizer/forms/DateWin.h"
#include "store/PasswordHash.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::app {

TWelcomePage::TWelcomePage(TDM& dm, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), dm_(dm), prompts_(prompts) {
    setObjectName(QStringLiteral("tabWelcome"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgWelcome_ = new QStackedWidget(this);
    pgWelcome_->setObjectName(QStringLiteral("pgWelcome"));
    PressSink::install(pgWelcome_);
    layout->addWidget(pgWelcome_);

    // 主页
    tabHome_ = new QWidget(pgWelcome_);
    tabHome_->setObjectName(QStringLiteral("tabHome"));
    tabHome_->setWindowTitle(QStringLiteral("主页"));
    auto* home = new QVBoxLayout(tabHome_);
    auto* picture = new QLabel(QStringLiteral("理财软件"), tabHome_);
    picture->setObjectName(QStringLiteral("imgWelcome"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(420, 260);
    picture->setStyleSheet(QStringLiteral(
        "#imgWelcome { color: white; font-size: 40px; font-weight: bold; border-radius: 8px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2f6fae, stop:1 #7fb8e6); }"));
    WindowDrag::install(picture);
    welcomeHint_ = new QLabel(kWelcomeHint, tabHome_);
    welcomeHint_->setObjectName(QStringLiteral("lbWelcomeHint"));
    welcomeHint_->setWordWrap(true);
    auto* calendar = new QFrame(tabHome_);
    calendar->setObjectName(QStringLiteral("panelCalendar"));
    calendar->setFrameShape(QFrame::StyledPanel);
    // The lunar calendar lives in this panel, on the day the program started; it is placed, not
    // laid out, so that where the user drags it within the panel it stays.
    auto* lunarCalendar = new organizer::TFRM_Date(calendar);
    lunarCalendar->move(4, 4);
    // The panel's minimum size is the calendar plus 4 pixels on each side, matching the move to
    // (4, 4).
    calendar->setMinimumSize(lunarCalendar->size() + QSize(8, 8));
    lbSelfShow_ = new QLabel(QStringLiteral("<a href=\"#\">个性展示</a>"), tabHome_);
    lbSelfShow_->setObjectName(QStringLiteral("lbSelfShow"));
    home->addWidget(picture, 3);
    home->addWidget(welcomeHint_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(calendar, 1);
    bottom->addWidget(lbSelfShow_, 0, Qt::AlignBottom);
    home->addLayout(bottom, 2);
    pgWelcome_->addWidget(tabHome_);

    // The login panel floats on its page so it can be dragged within it.
    panelLogin_ = new QFrame(tabHome_);
    panelLogin_->setObjectName(QStringLiteral("panelLogin"));
    panelLogin_->setFrameShape(QFrame::StyledPanel);
    panelLogin_->setAutoFillBackground(true);
    PanelDrag::install(panelLogin_);
    auto* login = new QGridLayout(panelLogin_);
    auto* pwdLabel = new QLabel(QStringLiteral("登录密码:"), panelLogin_);
    pwdLabel->setAttribute(Qt::WA_TransparentForMouseEvents); // drags the panel below
    edLoginPwd_ = new QLineEdit(panelLogin_);
    edLoginPwd_->setObjectName(QStringLiteral("edLoginPwd"));
    edLoginPwd_->setEchoMode(QLineEdit::Password);
    btnLogin_ = new QPushButton(QStringLiteral("登录"), panelLogin_);
    btnLogin_->setObjectName(QStringLiteral("btnLogin"));
    btnLogin_->setToolTip(QStringLiteral("输入正确密码后点登录，进入理财管理。"));
    // Both stay disabled until setLoginEnabled, prepareLogin or showLockFace enable them.
    btnLogin_->setEnabled(false);
    lbPwdFound_ = new QPushButton(QStringLiteral("找回密码"), panelLogin_);
    lbPwdFound_->setObjectName(QStringLiteral("lbPwdFound"));
    lbPwdFound_->setToolTip(QStringLiteral("密码遗忘了，点此处查询。"));
    lbPwdFound_->setFlat(true);
    lbPwdFound_->setCursor(Qt::PointingHandCursor);
    lbPwdFound_->setEnabled(false);
    login->addWidget(pwdLabel, 0, 1);
    login->addWidget(edLoginPwd_, 0, 2);
    login->addWidget(btnLogin_, 1, 2);
    login->addWidget(lbPwdFound_, 1, 1);
    panelLogin_->adjustSize();

    connect(btnLogin_, &QPushButton::clicked, this,
            [this] { Q_EMIT loginPressed(edLoginPwd_->text()); });
    // Enter clicks only an enabled button, so a disabled login also blocks Enter.
    connect(edLoginPwd_, &QLineEdit::returnPressed, this, [this] {
        if (btnLogin_->isEnabled())
            btnLogin_->click();
    });
    connect(lbPwdFound_, &QPushButton::clicked, this, &TWelcomePage::recoveryPressed);

    // 进销存
    auto* tabGoods = new QWidget(pgWelcome_);
    tabGoods->setObjectName(QStringLiteral("tabGoods"));
    tabGoods->setWindowTitle(QStringLiteral("进销存"));
    auto* grid = new QGridLayout(tabGoods);
    int n = 0;
    // Four buttons per row: button n sits at row n / 4, column n % 4, so the sixth (n = 5) lands
    // at row 1, column 1.
    for (const GoodsButton& g : goodsButtons()) {
        auto* button = new QToolButton(tabGoods);
        button->setObjectName(QStringLiteral("btnGoods%1").arg(g.number));
        button->setText(g.caption);
        button->setProperty("number", g.number);
        button->setMinimumSize(130, 90);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this,
                [this, number = g.number] { Q_EMIT goodsButtonPressed(number); });
        grid->addWidget(button, n / 4, n % 4);
        ++n;
    }
    pgWelcome_->addWidget(tabGoods);
    // Both pages are watched because the panel can belong to either; eventFilter acts only for its
    // current parent.
    tabHome_->installEventFilter(this);
    tabGoods->installEventFilter(this);
}

void TWelcomePage::prepareLogin(bool prefillPassword, bool recoveryEnabled) {
    // Without prefill the field keeps whatever text it already holds.
    if (prefillPassword)
        edLoginPwd_->setText(QString::fromLatin1(store::kFactoryPassword));
    edLoginPwd_->selectAll(); // the caret ends up behind the text
    lbPwdFound_->setEnabled(recoveryEnabled);
}

void TWelcomePage::setLoginEnabled(bool enabled) { btnLogin_->setEnabled(enabled); }

void TWelcomePage::focusPassword() {
    edLoginPwd_->setFocus();
    edLoginPwd_->selectAll();
}

void TWelcomePage::showLoggingIn() {
    btnLogin_->setEnabled(false);
    btnLogin_->setText(QStringLiteral("正在登录"));
    // repaint() paints at once instead of waiting for the event loop, so the new caption is seen
    // before the work that follows.
    btnLogin_->repaint();
}

void TWelcomePage::hideLoginPanel() {
    panelLogin_->hide();
    welcomeHint_->setText(kWelcomeHintLoggedIn);
    edLoginPwd_->clear(); // the typed password does not outlive the login
}

void TWelcomePage::showLockFace() {
    // Shows the page that now holds the panel, which is the goods page if bringLoginPanelHere
    // moved it there.
    pgWelcome_->setCurrentWidget(panelLogin_->parentWidget());
    welcomeHint_->setText(kWelcomeHint);
    edLoginPwd_->clear();
    btnLogin_->setText(QStringLiteral("登录"));
    btnLogin_->setEnabled(true);
    // The recovery button follows the stored setting read from dSysCfg.
    lbPwdFound_->setEnabled(dm_.sysConfig().pwdFoundEnabled);
    panelLogin_->show();
    panelLogin_->raise();
}

void TWelcomePage::showFailureFace() {
    panelLogin_->hide();
    lbSelfShow_->hide();
}

void TWelcomePage::showGoodsFace() {
    // Index 1 is the goods page, the second widget added to the stack.
    pgWelcome_->setCurrentIndex(1);
    welcomeHint_->hide();
}

void TWelcomePage::bringLoginPanelHere() {
    QWidget* shown = pgWelcome_->currentWidget();
    // Moving to a new page clears the dragged flag, so placeLoginPanel sets it at the top right of
    // that page; setParent hides a widget, which is why show() follows in every case.
    if (panelLogin_->parentWidget() != shown) {
        panelLogin_->setParent(shown);
        panelLogin_->setProperty(PanelDrag::kMovedProperty, false);
        placeLoginPanel();
    }
    panelLogin_->show();
    panelLogin_->raise();
    edLoginPwd_->setFocus();
}

void TWelcomePage::showSelfShow() { lbSelfShow_->show(); }

bool TWelcomePage::eventFilter(QObject* watched, QEvent* event) {
    // Only a resize of the page that owns the panel matters.
    if (event->type() == QEvent::Resize && watched == panelLogin_->parentWidget())
        placeLoginPanel();
    return QWidget::eventFilter(watched, event);
}

// Top right of its page until the user drags it elsewhere.
void TWelcomePage::placeLoginPanel() {
    // A dragged panel keeps its place only while it lies wholly inside its page; otherwise it
    // snaps back to the top right.
    if (panelLogin_->property(PanelDrag::kMovedProperty).toBool() &&
        panelLogin_->parentWidget()->rect().contains(panelLogin_->geometry()))
        return;
    QWidget* page = panelLogin_->parentWidget();
    panelLogin_->adjustSize();
    // For a page 800 wide and a panel 300 wide, x = 800 - 300 - 16 = 484 at y = 16; a page
    // narrower than the panel plus 16 clamps x to 0.
    panelLogin_->move(qMax(0, page->width() - panelLogin_->width() - 16), 16);
}

} // namespace tavenor::app
