#pragma once
// TMainStatusBar: the status bar of the main window with its clock, the tip pane that shows
// the six tips in turn, "帮助中心" and the version button with its menu.

#include <QStatusBar>

class QLabel;
class QMenu;
class QToolButton;

namespace tavenor::app {

inline const QString kFirstStatusTip = QStringLiteral(
    "尊敬的理财软件用户，欢迎您：开心记账，幸福理财。在右上角的登录窗口输入密码，默认为654321.");
const QStringList& statusTips();

class TMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TMainStatusBar(QWidget* parent = nullptr);
    void showTime(const QDateTime& now);
    // Shows the next of the tips and returns its index (0 to 5).
    int showNextTip();
    QMenu* versionMenu() const { return versionMenu_; }

private:
    QLabel* clock_;
    QLabel* tip_;
    QMenu* versionMenu_;
    int nextTip_ = 0;
};

} // namespace tavenor::app
