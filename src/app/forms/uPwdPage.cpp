/*
 * Settings page for signing in and locking: the password-recovery question, the user's name, the
 * password change, the idle lock, a backup-tip group and a button for function rights. refresh()
 * reloads the system config from the data module and fills every field from it. Each set button
 * writes through its own helper on dm_.conn(), then reports through prompts_; the password change
 * is reported through a message posted to the main window instead. The idle lock also updates
 * dm_.checkIdle and dm_.idleSeconds directly, so the running idle check uses the new values at
 * once.
 */
#include "uPwdPage.h"

#include "../Login.h"
#include "../MainMessages.h"
#include "store/forms/uFuncForms.h"
#include "uBakTip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavenor::app {

namespace {
// Gives each button an object name at creation so it can be found by name later.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
// Buttons at their natural width, on the left: a form row would stretch them across the page.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}
// With secret set, typed characters are masked, as the two password fields need.
QLineEdit* edit(const QString& name, QWidget* parent, bool secret = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

TPwdPage::TPwdPage(TDM& dm, UserPrompts& prompts, QWidget* parent)
    : TBasePage(parent), dm_(dm), prompts_(prompts) {
    setObjectName(QStringLiteral("TabSheet12"));
    setWindowTitle(QStringLiteral("登录密码"));
    auto* layout = new QVBoxLayout(this);
    auto* initial = new QLabel(QStringLiteral("初始密码为654321. "), this);
    initial->setObjectName(QStringLiteral("lbPwdInit"));
    layout->addWidget(initial);

    auto* found = new QGroupBox(QStringLiteral("密码忘记时回答问题:"), this);
    found->setObjectName(QStringLiteral("grpPwdFound"));
    auto* foundForm = new QFormLayout(found);
    cbPwdFoundEnabled_ = new QCheckBox(QStringLiteral("允许密码找回"), found);
    cbPwdFoundEnabled_->setObjectName(QStringLiteral("cbPwdFoundEnabled"));
    cbPwdQuestion_ = new QComboBox(found);
    cbPwdQuestion_->setObjectName(QStringLiteral("cbPwdQuestion"));
    store::makeSuggestionCombo(cbPwdQuestion_);
    cbPwdQuestion_->addItems({QStringLiteral("我最喜欢做的事情是什么?"),
                              QStringLiteral("我最爱的人叫什么?"),
                              QStringLiteral("我的出生日期是什么?")});
    edPwdAnswer_ = edit(QStringLiteral("edPwdAnswer"), found);
    auto* foundSet = button(QStringLiteral("btnPwdFoundSet"), QStringLiteral("设置"), found);
    foundForm->addRow(cbPwdFoundEnabled_);
    foundForm->addRow(QStringLiteral("问题:"), cbPwdQuestion_);
    foundForm->addRow(QStringLiteral("答案:"), edPwdAnswer_);
    foundForm->addRow(buttonRow({foundSet}));
    // Ticking the box enables the question and the answer fields; refresh() sets their starting
    // state, since the box's toggled signal only fires on a change.
    connect(cbPwdFoundEnabled_, &QCheckBox::toggled, cbPwdQuestion_, &QWidget::setEnabled);
    connect(cbPwdFoundEnabled_, &QCheckBox::toggled, edPwdAnswer_, &QWidget::setEnabled);
    connect(foundSet, &QPushButton::clicked, this, &TPwdPage::saveRecovery);
    layout->addWidget(found);

    auto* name = new QGroupBox(QStringLiteral("设置软件用户称呼:"), this);
    name->setObjectName(QStringLiteral("grpUserName"));
    auto* nameRow = new QHBoxLayout(name);
    edUserName_ = edit(QStringLiteral("edUserName"), name);
    edUserName_->setMaxLength(kMaxUserNameLength); // typing stops where the column ends
    auto* nameSet = button(QStringLiteral("btnUserNameSet"), QStringLiteral("设置"), name);
    nameRow->addWidget(new QLabel(QStringLiteral("用户名字:"), name));
    nameRow->addWidget(edUserName_);
    nameRow->addWidget(nameSet);
    connect(nameSet, &QPushButton::clicked, this, &TPwdPage::saveUserName);
    layout->addWidget(name);

    auto* showChange = button(QStringLiteral("btnPwdChange"), QStringLiteral("修改密码"), this);
    layout->addWidget(showChange, 0, Qt::AlignLeft);
    grpPwdChange_ = new QGroupBox(QStringLiteral("密码修改"), this);
    grpPwdChange_->setObjectName(QStringLiteral("grpPwdChange"));
    auto* changeForm = new QFormLayout(grpPwdChange_);
    edPwd_ = edit(QStringLiteral("edPwd"), grpPwdChange_, true);
    edPwdNew_ = edit(QStringLiteral("edPwdNew"), grpPwdChange_, true);
    auto* modify = button(QStringLiteral("btnPwdModify"), QStringLiteral("修改"), grpPwdChange_);
    auto* cancel = button(QStringLiteral("btnPwdCancel"), QStringLiteral("取消"), grpPwdChange_);
    changeForm->addRow(QStringLiteral("原密码:"), edPwd_);
    changeForm->addRow(QStringLiteral("新密码:"), edPwdNew_);
    changeForm->addRow(buttonRow({modify, cancel}));
    // The change form stays hidden until the change button is pressed; cancelling or a successful
    // change hides it again.
    grpPwdChange_->hide();
    connect(showChange, &QPushButton::clicked, grpPwdChange_, &QWidget::show);
    connect(modify, &QPushButton::clicked, this, &TPwdPage::changePassword);
    connect(cancel, &QPushButton::clicked, this, &TPwdPage::cancelPasswordChange);
    layout->addWidget(grpPwdChange_);

    auto* safe = new QGroupBox(QStringLiteral("离开电脑的安全"), this);
    safe->setObjectName(QStringLiteral("grpSafe"));
    auto* safeRow = new QHBoxLayout(safe);
    rbSafeNot_ = new QRadioButton(QStringLiteral("不要密码"), safe);
    rbSafeNot_->setObjectName(QStringLiteral("rbSafeNot"));
    rbSafeYes_ = new QRadioButton(QStringLiteral("密码保护"), safe);
    rbSafeYes_->setObjectName(QStringLiteral("rbSafeYes"));
    auto* timeLabel = new QLabel(QStringLiteral("离开时间:"), safe);
    timeLabel->setObjectName(QStringLiteral("lbSafeTime"));
    edSafeTime_ = new QSpinBox(safe);
    edSafeTime_->setObjectName(QStringLiteral("edSafeTime"));
    // Whole minutes, from 1 up to 1440 (one day).
    edSafeTime_->setRange(1, 24 * 60);
    auto* minuteLabel = new QLabel(QStringLiteral("分钟"), safe);
    minuteLabel->setObjectName(QStringLiteral("lbSafeMinute"));
    auto* safeSet = button(QStringLiteral("btnSafeSet"), QStringLiteral("设置"), safe);
    // These three widgets are shown only while password protection is chosen.
    idleTimeWidgets_ = {timeLabel, edSafeTime_, minuteLabel};
    // The casts give the braced list a single element type, so the loop can take all six widgets.
    for (QWidget* w : {static_cast<QWidget*>(rbSafeNot_), static_cast<QWidget*>(rbSafeYes_),
                       static_cast<QWidget*>(timeLabel), static_cast<QWidget*>(edSafeTime_),
                       static_cast<QWidget*>(minuteLabel), static_cast<QWidget*>(safeSet)})
        safeRow->addWidget(w);
    safeRow->addStretch();
    connect(rbSafeYes_, &QRadioButton::toggled, this, &TPwdPage::showIdleTime);
    connect(safeSet, &QPushButton::clicked, this, &TPwdPage::saveIdleLock);
    layout->addWidget(safe);

    layout->addWidget(new TBakTipGroup(dm_, this));

    auto* rights = button(QStringLiteral("btnFuncRight"), QStringLiteral("功能权限"), this);
    // The page only forwards the request; whoever connects to the signal opens the rights window.
    connect(rights, &QPushButton::clicked, this, &TPwdPage::funcRightRequested);
    layout->addWidget(rights, 0, Qt::AlignLeft);
    layout->addStretch();
}

void TPwdPage::refresh() {
    // Reloads first, so values written elsewhere since the last visit are the ones shown.
    dm_.reloadSysConfig();
    const store::SysConfig& cfg = dm_.sysConfig();
    cbPwdFoundEnabled_->setChecked(cfg.pwdFoundEnabled);
    cbPwdQuestion_->setEnabled(cfg.pwdFoundEnabled);
    edPwdAnswer_->setEnabled(cfg.pwdFoundEnabled);
    cbPwdQuestion_->setEditText(cfg.pwdQuestion);
    // The answer is kept as a hash; the field only takes a new one.
    edPwdAnswer_->clear();
    // The hint only appears when an answer is stored; otherwise the field is plain and empty.
    edPwdAnswer_->setPlaceholderText(cfg.pwdAnswer.isEmpty() ? QString()
                                                             : QStringLiteral("已设置，不填则不变"));
    edUserName_->setText(cfg.userName.trimmed());
    rbSafeYes_->setChecked(dm_.checkIdle);
    rbSafeNot_->setChecked(!dm_.checkIdle);
    // Stored seconds become whole minutes, at least 1: 300 gives 5, while 30 gives 0, which is
    // raised to 1.
    edSafeTime_->setValue(qMax(1, dm_.idleSeconds / 60));
    // Called directly because setChecked() above emits toggled only when the state actually
    // changes.
    showIdleTime(dm_.checkIdle);
}

void TPwdPage::showIdleTime(bool shown) {
    for (QWidget* w : idleTimeWidgets_)
        w->setVisible(shown);
}

void TPwdPage::saveRecovery() {
    const Outcome outcome = saveRecoverySettings(dm_.conn(), cbPwdFoundEnabled_->isChecked(),
                                                 cbPwdQuestion_->currentText(),
                                                 edPwdAnswer_->text());
    // On failure the helper's message is shown as a warning and the typed values stay in the
    // fields for another try.
    if (!outcome.ok) {
        prompts_.warn(outcome.message);
        return;
    }
    dm_.reloadSysConfig();
    // refresh() also clears the answer field, so the answer just saved never stays on screen.
    refresh();
    prompts_.info(outcome.message);
}

void TPwdPage::saveUserName() {
    if (!app::saveUserName(dm_.conn(), edUserName_->text()))
        return; // longer than the column; the field shows what is wrong
    dm_.reloadSysConfig();
    // Emitted after the reload, so anything that reacts to it reads the new name.
    Q_EMIT userNameChanged();
    prompts_.info(kMsgUserNameSaved);
}

void TPwdPage::changePassword() {
    const Outcome outcome = app::changePassword(dm_.conn(), edPwd_->text(), edPwdNew_->text());
    if (!outcome.ok) {
        prompts_.warn(outcome.message);
        return;
    }
    dm_.reloadSysConfig();
    // Success is reported by posting the text to the main window rather than through a prompt on
    // this page.
    postCopyData(dm_.mainWindow, kCopyDataShowText, outcome.message);
    // Only runs on success; after a failure both typed passwords stay for correction.
    cancelPasswordChange();
}

void TPwdPage::cancelPasswordChange() {
    edPwd_->clear();
    edPwdNew_->clear();
    grpPwdChange_->hide();
}

void TPwdPage::saveIdleLock() {
    const bool protect = rbSafeYes_->isChecked();
    saveIdleSettings(dm_.conn(), protect, edSafeTime_->value());
    dm_.checkIdle = protect;
    // The spin box holds minutes and the data module holds seconds: 5 minutes is stored as 300.
    dm_.idleSeconds = edSafeTime_->value() * 60;
    prompts_.info(kMsgIdleSaved);
}

} // namespace tavenor::app
