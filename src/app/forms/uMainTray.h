#pragma once
// TMainTray: the tray icon "理财软件" and its menu pmIcon. The menu exists in every session;
// the icon only where the desktop has a system tray. Without one the main window minimises
// like any other window.

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tavenor::app {

class TMainTray : public QObject {
    Q_OBJECT
public:
    explicit TMainTray(QWidget* mainWindow);
    ~TMainTray() override;
    bool available() const { return icon_ != nullptr; }
    QMenu* menu() const { return menu_; }
    void remove();

Q_SIGNALS:
    void restoreRequested(); // a left click on the icon or "理财记账"
    void quitRequested();    // "退出"

private:
    QMenu* menu_;
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace tavenor::app
