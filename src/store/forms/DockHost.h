#pragma once
// TDockHost: the place inside a page where single-instance windows are docked, borderless,
// one visible at a time. Showing one hides every other docked window first, so an entry
// window never opens on top of another (income, expense, special businesses, bills, trades).
//
// The keyboard of every docked window: a window that comes into view takes the focus on its
// first field (unless it sets it itself); Enter on a focused button presses it; Enter in any
// other field but a multi-line one presses the window's default button (its 保存 or 确定, set
// with QPushButton::setDefault) where it has one; Esc presses its 取消 or 关闭 (btnCancel,
// btnClose), or hides it.

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace tavenor::store {

class TDockHost : public QWidget {
    Q_OBJECT
public:
    explicit TDockHost(QWidget* parent = nullptr);

    // Takes the window in (reparented, borderless, hidden); docking it twice changes nothing.
    void dock(QWidget* window);
    // Hides every other docked window, then shows this one (docking it first when needed).
    void showDocked(QWidget* window);
    // Hides them all.
    void hideAll();
    // The docked window on view, or nothing.
    QWidget* current() const;
    bool holds(QWidget* window) const { return docked_.contains(window); }

protected:
    // A docked window that closes itself leaves no empty frame behind.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QWidget* window, class QKeyEvent* key);
    QStackedLayout* stack_;
    QList<QPointer<QWidget>> docked_;
};

} // namespace tavenor::store
