/*
 * Sends reminder tips as desktop notifications over the session bus and reports back when the user
 * asks to be reminded later. The constructor subscribes to the server's ActionInvoked signal and
 * asks for its capabilities without waiting. notify queues a Notify call and records the returned
 * id with the tip's lines. It plays the sound file itself only once the server is known not to
 * play sounds. actionInvoked turns the snooze action on a recorded id into snoozeRequested.
 */
#include "WarnNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace tavenor::organizer {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kSnoozeAction = QStringLiteral("snooze");
const QString kSoundName = QStringLiteral("alarm-clock-elapsed");

// The sound file of the freedesktop theme and a player for it, for servers that play nothing.
void playSoundFile() {
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("sounds/freedesktop/stereo/alarm-clock-elapsed.oga"));
    if (file.isEmpty())
        return;
    // The first player found is used. canberra-gtk-play is given the theme sound name with -i; the
    // others are given the file path.
    for (const char* player : {"canberra-gtk-play", "paplay", "pw-play"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (program.isEmpty())
            continue;
        const QStringList args = QLatin1String(player) == QLatin1String("canberra-gtk-play")
                                     ? QStringList{QStringLiteral("-i"), kSoundName}
                                     : QStringList{file};
        QProcess::startDetached(program, args);
        return;
    }
}
} // namespace

WarnNotifier::WarnNotifier(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"))),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        // Until this answer arrives, capabilitiesKnown_ is false, so notify plays no file of its
        // own. An error answer keeps it false.
        capabilitiesKnown_ = !reply.isError();
        serverPlaysSound_ = !reply.isError() && reply.value().contains(QStringLiteral("sound"));
        w->deleteLater();
    });
}

bool WarnNotifier::notify(const QStringList& lines, bool sound) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QVariantMap hints;
    if (sound)
        hints.insert(QStringLiteral("sound-name"), kSoundName);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify's arguments in order are: the application name, 0 to create a new notification rather
    // than replace one, no icon, the summary, the body, the action as a key and label pair, the
    // hints, and -1 for the server's default timeout.
    call << QStringLiteral("Tavenor") << uint(0) << QString() << QStringLiteral("信息提示")
         << lines.join(QLatin1Char('\n')) << QStringList{kSnoozeAction, QStringLiteral("10分钟后再提醒")} << hints
         << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, lines](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError()) {
            lastId_ = reply.value();
            shown_.insert(lastId_, lines);
            Q_EMIT sent(lastId_);
        }
        w->deleteLater();
    });
    if (sound && capabilitiesKnown_ && !serverPlaysSound_)
        playSoundFile();
    // True means only that the call was queued; a later error just skips recording the id and
    // emitting sent.
    return true;
}

void WarnNotifier::actionInvoked(uint id, const QString& action) {
    if (action != kSnoozeAction || !shown_.contains(id))
        return;
    // take removes the id, so a second snooze on the same notification is ignored, as are ids this
    // object never recorded.
    Q_EMIT snoozeRequested(shown_.take(id));
}

} // namespace tavenor::organizer
