/*
 * Builds the main window's status bar and feeds it: a clock label, a tip label that stretches over
 * the spare width, a help button that stays disabled, and a version button whose drop-down menu
 * holds five disabled entries. statusTips() holds the fixed list of tips, and showNextTip() walks
 * through it in a loop. The clock is set once at construction; after that it changes only when
 * showTime() is called with a new time.
 */
#include "uMainStatus.h"

#include "FrameDrag.h"

#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace tavenor::app {

// A function-local static, so the list is built on the first call and every later call returns the
// same object; showNextTip() depends on its size staying fixed.
const QStringList& statusTips() {
    static const QStringList tips{
        QStringLiteral("最小化后，软件缩到右下角的托盘中。只要点右下角的[理财软件]图标，软件就显示出来。"),
        QStringLiteral("不仅可以管理平时的生活费，收支账，还可以管理所有的银行活期卡，定期存折，信用卡，消费卡。"),
        QStringLiteral("把自己的所有联系人记录在通讯录，同时可以分类，可以根据姓名，电话，备注，地址进行查询。"),
        QStringLiteral("通过点击记账的账目，可以灵活修改已保存的单据金额，日期。如果有不当的单据可以删除。"),
        QStringLiteral("请把这个软件告诉您的亲人和朋友吧，他们会感谢您的！实现您的轻松驾驭高品质生活梦想。"),
        QStringLiteral("人不理财，财不理人；咱们好不好，一起来记帐。规划规划咱们的钱途！"),
    };
    return tips;
}

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    clock_ = new QLabel(this);
    clock_->setObjectName(QStringLiteral("statusClock"));
    // The tip pane opens with the welcome text; the rotating tips replace it only once
    // showNextTip() is first called.
    tip_ = new QLabel(kFirstStatusTip, this);
    tip_->setObjectName(QStringLiteral("statusHelpTip"));
    tip_->setMinimumWidth(100);
    auto* help = new QToolButton(this);
    help->setObjectName(QStringLiteral("btnHelpCenter"));
    help->setText(QStringLiteral("帮助中心"));
    help->setAutoRaise(true);
    help->setEnabled(false); // online help is not part of this program yet
    auto* version = new QToolButton(this);
    version->setObjectName(QStringLiteral("btnVersion"));
    version->setText(QStringLiteral("版本:2.2.0.4"));
    version->setToolTip(QStringLiteral("2010年5月25日 正式发布[版本号：2.2.0.4]"));
    version->setAutoRaise(true);
    version->setPopupMode(QToolButton::InstantPopup);
    versionMenu_ = new QMenu(version);
    versionMenu_->setObjectName(QStringLiteral("pmVersion"));
    // Backup and restore are wired by their owner; the update entries have no server yet.
    for (const auto& [name, text] :
         {std::pair{"BackupAction", "数据备份"}, std::pair{"RestoreAction", "数据恢复"},
          std::pair{"NewestVersionAction", "最新版本"}, std::pair{"UpdateSite1Action", "升级站点1"},
          std::pair{"UpdateSite2Action", "升级站点2"}}) {
        // The pairs hold plain char literals, so the Chinese captions need fromUtf8 while the
        // ASCII object names can use fromLatin1.
        QAction* a = versionMenu_->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
    }
    version->setMenu(versionMenu_);
    addWidget(clock_);
    // Stretch factor 1 gives the tip all the spare width; the clock keeps its natural width, and
    // the two permanent buttons sit on the right.
    addWidget(tip_, 1);
    addPermanentWidget(help);
    addPermanentWidget(version);
    WindowDrag::install(clock_);
    WindowDrag::install(tip_);
    // Fills the clock at once, so it is not blank until the first timer tick.
    showTime(QDateTime::currentDateTime());
}

void TMainStatusBar::showTime(const QDateTime& now) {
    const QString text = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Only writes when the formatted second differs, so several calls within one second leave the
    // label untouched.
    if (clock_->text() != text)
        clock_->setText(text);
}

int TMainStatusBar::showNextTip() {
    const int shown = nextTip_;
    tip_->setText(statusTips().at(shown));
    // Wraps to the start: with six tips, showing index 5 sets nextTip_ to 6 % 6 = 0.
    nextTip_ = (nextTip_ + 1) % statusTips().size();
    return shown;
}

} // namespace tavenor::app
