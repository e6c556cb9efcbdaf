#pragma once
// WarnNotifier: the desktop notification of a reminder tip through the freedesktop
// notification service (org.freedesktop.Notifications on the session bus): summary "信息提示",
// the tip's lines as body, the action "10分钟后再提醒", and the sound "alarm-clock-elapsed" of
// the freedesktop sound theme as the "sound-name" hint where the server plays sounds (its
// capability "sound"); where it does not, the sound file is played by the sound player of the
// session. Without a session bus or a notification server nothing is sent: the tip alone shows.
// Calls never block the window: they are sent asynchronously.

#include <QObject>
#include <QStringList>
#include <QHash>

namespace tavenor::organizer {

class WarnNotifier : public QObject {
    Q_OBJECT
public:
    explicit WarnNotifier(QObject* parent = nullptr);

    // Sends the notification; false when there is no session bus to send it on.
    bool notify(const QStringList& lines, bool sound);
    // The id the server gave the last notification (0 before its answer).
    uint lastId() const { return lastId_; }

Q_SIGNALS:
    void snoozeRequested(const QStringList& lines);
    void sent(uint id);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);

private:
    bool serverPlaysSound_ = false;
    bool capabilitiesKnown_ = false;
    uint lastId_ = 0;
    QHash<uint, QStringList> shown_;
};

} // namespace tavenor::organizer
