#pragma once
// TDesktopTools: the desktop panel "桌面管理", the reminder check and its tip and notification,
// made live once the user has logged in. The tray menu's "查找资料", "提醒设置" and "设置" open
// the panel on its search, reminder and settings page. A reminder tip is the window "信息提示"
// (always on top, in front) with "确定" and "10分钟后再提醒", plus a desktop notification;
// the sound follows the setting "提醒时播放声音".

#include "organizer/forms/uWarnAlarm.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QWidget;

namespace tavenor::organizer {
class TDesktopForm;
class TWarnAlarm;
class WarnNotifier;
} // namespace tavenor::organizer

namespace tavenor::store {
class ChangeHub;
class UserPrompts;
} // namespace tavenor::store

namespace tavenor::app {

class TInfoTipForm;

class TDesktopTools : public QObject {
    Q_OBJECT
public:
    TDesktopTools(const QSqlDatabase& db, store::ChangeHub& hub, store::UserPrompts& prompts, QWidget* mainWindow,
                  organizer::TWarnAlarm::Clock clock = &organizer::Moment::now);
    ~TDesktopTools() override;

    // Adds "查找资料", "提醒设置" and "设置" to the tray menu, before its last separator.
    void addTrayItems(QMenu* menu);
    // Starts the reminder check (at login).
    void start();
    void stop();

    organizer::TDesktopForm* panel() const { return panel_; }
    organizer::TWarnAlarm* alarm() const { return alarm_; }
    TInfoTipForm* tip() const { return tip_; }

Q_SIGNALS:
    void showMainRequested();
    void closeRequested();

private:
    void showTip(const QStringList& lines);

    // The program's connection itself (TDM's), never a copy: a reopened file is seen, and
    // closing the file leaves no connection in use.
    const QSqlDatabase& db_;
    organizer::TDesktopForm* panel_;
    organizer::TWarnAlarm* alarm_;
    organizer::WarnNotifier* notifier_;
    TInfoTipForm* tip_;
    QStringList shownLines_;
};

} // namespace tavenor::app
