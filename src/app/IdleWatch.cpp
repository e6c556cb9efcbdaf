/*
 * Implements the idle rule against the two clocks it is handed, and the event filter that stamps
 * the steady-clock time of each key, mouse and wheel event.
 */
#include "IdleWatch.h"

#include <QEvent>
#include <chrono>

namespace tavenor::app {

IdleWatch::IdleWatch(MsClock now, MsClock lastInput)
    : now_(std::move(now)), lastInput_(std::move(lastInput)) {}

bool IdleWatch::check(bool enabled, int idleSeconds) {
    // The flag is only ever set here, so a disabled check leaves an earlier true in place; the
    // qint64 cast keeps idleSeconds times 1000 from overflowing int.
    if (enabled && now_() - lastInput_() >= qint64(idleSeconds) * 1000)
        idle_ = true;
    return idle_;
}

qint64 steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

InputActivity::InputActivity(QObject* parent) : QObject(parent), lastInputMs_(steadyNowMs()) {}

bool InputActivity::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        lastInputMs_ = steadyNowMs();
        break;
    default:
        break;
    }
    // The event is always passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace tavenor::app
