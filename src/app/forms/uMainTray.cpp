/*
 * Builds the tray menu first, then the icon. The menu always exists, so menu() is valid even when
 * the desktop has no system tray. The constructor returns early in that case and leaves icon_
 * null, which makes available() false. A left click on the icon and the show action both raise
 * restoreRequested; the quit action raises quitRequested.
 */
#include "uMainTray.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tavenor::app {

TMainTray::TMainTray(QWidget* mainWindow) : QObject(mainWindow) {
    // The menu's parent is the main window, not this object, so the window decides how long it
    // lives.
    menu_ = new QMenu(mainWindow);
    menu_->setObjectName(QStringLiteral("pmIcon"));
    QAction* show = menu_->addAction(QStringLiteral("理财记账"));
    show->setObjectName(QStringLiteral("TrayShowAction"));
    connect(show, &QAction::triggered, this, &TMainTray::restoreRequested);
    // The tray's tools (网页点击, 桌面图, 便利贴, 提醒设置, ...) come with their parts; until then the
    // menu holds only what works.
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("TrayQuitAction"));
    connect(quit, &QAction::triggered, this, &TMainTray::quitRequested);

    // Without a tray, icon_ stays null and no icon is ever made.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon_ = new QSystemTrayIcon(this);
    // Falls back to a standard style icon when the window has none, so the tray entry always has a
    // picture.
    icon_->setIcon(mainWindow->windowIcon().isNull()
                       ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                       : mainWindow->windowIcon());
    icon_->setToolTip(QStringLiteral("理财软件"));
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a single left click restores; other activations, such as the context click that
        // opens the menu, are ignored here.
        if (r == QSystemTrayIcon::Trigger)
            Q_EMIT restoreRequested();
    });
    icon_->show();
}

TMainTray::~TMainTray() { remove(); }

void TMainTray::remove() {
    // icon_ is null when no tray was available, so this check keeps remove() and the destructor
    // valid in that case.
    if (icon_)
        icon_->hide();
}

} // namespace tavenor::app
