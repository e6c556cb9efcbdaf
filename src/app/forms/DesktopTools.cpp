/*
 * Owns the desktop tools built at login: the desktop panel, the reminder alarm, the desktop
 * notifier and the tip window. The alarm's tip signal drives showTip, which fills the tip window,
 * centres it, and hands the new lines to the notifier along with the sound setting read at that
 * moment. Both the snooze button and the notifier's snooze request feed back into the alarm. The
 * panel's requests are passed on as this object's own signals, and start and stop only switch the
 * alarm.
 */
#include "DesktopTools.h"

#include "organizer/forms/WarnNotifier.h"
#include "organizer/forms/uDesktop.h"
#include "store/ConfigStore.h"
#include "uInfoTip.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace tavenor::app {

using organizer::TDesktopForm;

TDesktopTools::TDesktopTools(const QSqlDatabase& db, store::ChangeHub& hub, store::UserPrompts& prompts,
                             QWidget* mainWindow, organizer::TWarnAlarm::Clock clock)
    : QObject(mainWindow), db_(db) {
    // The panel starts hidden; the tray items open it on a page.
    panel_ = new TDesktopForm(db, hub, prompts, mainWindow);
    panel_->setAppTitle(mainWindow->windowTitle());
    panel_->hide();
    connect(panel_, &TDesktopForm::showMainRequested, this, &TDesktopTools::showMainRequested);
    connect(panel_, &TDesktopForm::closeRequested, this, &TDesktopTools::closeRequested);
    alarm_ = new organizer::TWarnAlarm(db, hub, std::move(clock), this);
    notifier_ = new organizer::WarnNotifier(this);
    tip_ = new TInfoTipForm(mainWindow);
    tip_->setObjectName(QStringLiteral("WarnTipForm"));
    QPushButton* later = tip_->addButton(QStringLiteral("10分钟后再提醒"), QStringLiteral("btnSnooze"));
    // The snooze covers every line the tip shows, including lines that joined it while it was
    // open.
    connect(later, &QPushButton::clicked, this, [this] { alarm_->snooze(shownLines_); });
    connect(alarm_, &organizer::TWarnAlarm::tip, this, &TDesktopTools::showTip);
    connect(notifier_, &organizer::WarnNotifier::snoozeRequested, alarm_, &organizer::TWarnAlarm::snooze);
}

TDesktopTools::~TDesktopTools() {
    // The alarm is stopped before the windows go, so no tip arrives at a deleted window.
    alarm_->stop();
    // The windows are the main window's children; they go with the tools.
    delete panel_;
    delete tip_;
}

void TDesktopTools::addTrayItems(QMenu* menu) {
    const struct {
        const char* text;
        const char* name;
        TDesktopForm::Page page;
    } items[] = {{"查找资料", "TraySearchAction", TDesktopForm::Page::Search},
                 {"提醒设置", "TrayWarnAction", TDesktopForm::Page::Reminders},
                 {"设置", "TraySettingsAction", TDesktopForm::Page::Settings}};
    // before ends as the menu's last separator. With no separator it stays null, and insertAction
    // then appends the items at the end.
    QAction* before = nullptr;
    for (QAction* a : menu->actions())
        if (a->isSeparator())
            before = a;
    for (const auto& item : items) {
        auto* action = new QAction(QString::fromUtf8(item.text), menu);
        action->setObjectName(QString::fromLatin1(item.name));
        // The page is copied out of the table so each lambda keeps its own value.
        const TDesktopForm::Page page = item.page;
        connect(action, &QAction::triggered, panel_, [this, page] { panel_->showPage(page); });
        menu->insertAction(before, action);
    }
}

void TDesktopTools::start() { alarm_->start(); }

void TDesktopTools::stop() { alarm_->stop(); }

void TDesktopTools::showTip(const QStringList& lines) {
    // Lines that come while a tip is open join it.
    shownLines_ = tip_->isVisible() ? shownLines_ + lines : lines;
    tip_->showText(shownLines_.join(QLatin1Char('\n')));
    if (const QScreen* screen = tip_->screen())
        tip_->move(screen->availableGeometry().center() - tip_->rect().center());
    tip_->activateWindow();
    // The sound plays when the setting is missing, because its default is "true".
    const bool sound = store::settingIsTrue(
        store::readSetting(db_, QStringLiteral("Warn"), QStringLiteral("PlaySound"), QStringLiteral("true")));
    notifier_->notify(lines, sound);
}

} // namespace tavenor::app
