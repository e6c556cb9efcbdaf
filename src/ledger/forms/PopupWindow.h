#pragma once
// The pickers' common frame: a borderless window on top that opens at the control that called
// it, hides when it loses focus, and can be waited for until it hides.

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace tavenor::ledger {

// A value a picker writes into, standing in for the caller's data field.
class TBoundField : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QVariant value() const { return value_; }
    bool isNull() const { return value_.isNull(); }
    void setValue(const QVariant& value) {
        if (value == value_ && value.isNull() == value_.isNull())
            return;
        value_ = value;
        Q_EMIT changed(value_);
    }
Q_SIGNALS:
    void changed(const QVariant& value);

private:
    QVariant value_;
};

class TPopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit TPopupWindow(QWidget* parent = nullptr);
    // Opens below `at` (or where it is, without a control) and gives it the focus.
    void popupAt(QWidget* at);
    // Runs events until the window hides, is destroyed or the application quits. False when
    // the window was destroyed meanwhile: the caller must then not touch it any more.
    [[nodiscard]] bool waitUntilHidden();

Q_SIGNALS:
    void hidden();

protected:
    // What Enter does when the focused control leaves it to the window: choose the current row.
    virtual void confirmChoice() {}
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tavenor::ledger
