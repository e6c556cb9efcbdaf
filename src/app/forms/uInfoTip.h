#pragma once
// TInfoTipForm: the information window "信息提示" with one label and "确定", always on top.
// The borderless variant without a button is the embedded progress tip of the main window.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tavenor::app {

class TInfoTipForm : public QDialog {
    Q_OBJECT
public:
    enum class Kind { WithButton, Embedded };
    explicit TInfoTipForm(QWidget* parent = nullptr, Kind kind = Kind::WithButton);
    void showText(const QString& text);
    QString text() const;
    // A further button beside "确定" that also closes the tip (the reminders' "10分钟后再提醒").
    QPushButton* addButton(const QString& caption, const QString& objectName);

private:
    QLabel* label_;
    QPushButton* okButton_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

} // namespace tavenor::app
