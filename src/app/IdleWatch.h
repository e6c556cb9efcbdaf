#pragma once
// The idle lock: when it is switched on and nobody has touched keyboard or mouse for the idle
// time, the working face is locked. The clock and the time of the last input are handed in, so
// the rule runs the same against a real session and a scripted one.
//
// The input source of the program is InputActivity: the last key or mouse event the program
// itself received. Input in other programs does not count, which can only make the lock come
// sooner, never later.

#include <QObject>
#include <functional>

namespace tavenor::app {

class IdleWatch {
public:
    using MsClock = std::function<qint64()>; // milliseconds on a steady clock

    IdleWatch(MsClock now, MsClock lastInput);

    // Whether the idle time has been reached; remembered as the idle flag. A locked face stays
    // locked until the next login clears the flag (input alone does not unlock it).
    bool check(bool enabled, int idleSeconds);
    bool idle() const { return idle_; }
    void clear() { idle_ = false; }

private:
    MsClock now_;
    MsClock lastInput_;
    bool idle_ = false;
};

// Milliseconds of a steady clock shared by the program.
qint64 steadyNowMs();

// Watches every key and mouse event of the application (installed on the application object).
class InputActivity : public QObject {
    Q_OBJECT
public:
    explicit InputActivity(QObject* parent = nullptr);
    qint64 lastInputMs() const { return lastInputMs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 lastInputMs_;
};

} // namespace tavenor::app
