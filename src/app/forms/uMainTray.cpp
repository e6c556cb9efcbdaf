#include "uMainTray.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tavenor::app {

TMainTray::TMainTray(QWidget* mainWindow) : QObject(mainWindow) {
    menu_ = new QMenu(mainWindow);
    menu_->setObjectName(QStringLiteral("pmIcon"));
    QAction* show = menu_->addAction(QStringLiteral("理财记账"));
    show->setObjectName(QStringLiteral("TrayShowAction"));
    connect(show, &QAction::triggered, this, &TMainTray::restoreRequested);
    // The tools of the tray belong to parts that are not built yet: present, but switched off.
    auto later = [this](const char* text) {
        menu_->addAction(QString::fromUtf8(text))->setEnabled(false);
    };
    later("网页点击");
    later("邮件群发");
    later("屏幕截图");
    menu_->addSeparator();
    later("桌面图");
    later("便利贴");
    later("查找资料");
    later("提醒设置");
    later("课程表");
    later("背书复习");
    menu_->addSeparator();
    later("设置");
    QAction* quit = menu_->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("TrayQuitAction"));
    connect(quit, &QAction::triggered, this, &TMainTray::quitRequested);

    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon_ = new QSystemTrayIcon(this);
    icon_->setIcon(mainWindow->windowIcon().isNull()
                       ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                       : mainWindow->windowIcon());
    icon_->setToolTip(QStringLiteral("理财软件"));
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            Q_EMIT restoreRequested();
    });
    icon_->show();
}

TMainTray::~TMainTray() { remove(); }

void TMainTray::remove() {
    if (icon_)
        icon_->hide();
}

} // namespace tavenor::app
