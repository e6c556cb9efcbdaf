#pragma once
// TNavPage: one of the working pages of the main window (pages 1 to 5). A side bar of
// navigation groups on the left; the page of the chosen item on the right. Item pages are made
// the first time their item is chosen, by the factory the main window hands in.

#include "../FuncRights.h"
#include "../Navigation.h"
#include "uBasePage.h"

#include <QHash>
#include <functional>

class QAction;
class QStackedWidget;
class QToolButton;

namespace tavenor::app {

class TNavPage : public QWidget {
    Q_OBJECT
public:
    // Makes the page of an item; nullptr when the item runs a command instead of showing a page.
    using ItemPageFactory = std::function<TBasePage*(const NavItem&, QWidget* parent)>;

    TNavPage(const MainPage& page, ItemPageFactory factory, QWidget* parent = nullptr);

    // Runs the item of that action, as a click on it does. False for an unknown action.
    bool selectItem(const QString& action);
    bool selectItem(const QString& group, const QString& caption);
    QString currentAction() const { return currentAction_; }
    // Marks an item as chosen, showing `page` for it, without running it (a page that chose its
    // own first item).
    void markItem(const QString& action, TBasePage* page);
    TBasePage* itemPage(const QString& action) const { return pages_.value(action); }
    // Shows a page that several items share (the bookkeeping page of the entry windows),
    // adding it the first time; it is activated as an item page is.
    void showContent(TBasePage* page);
    // The page shown while no item is chosen (in place of the page's caption).
    void setHomePage(TBasePage* page);
    TBasePage* homePage() const { return home_; }
    // Refreshes the shown page (the page came into view again).
    void refresh();
    // Items do nothing until a user has logged in.
    void setItemsEnabled(bool enabled);
    void applyRights(const HiddenNavigation& hidden);

private:
    void runItem(const NavItem& item);

    ItemPageFactory factory_;
    QStackedWidget* content_;
    TBasePage* home_ = nullptr;
    QHash<QString, TBasePage*> pages_;
    QHash<QString, QToolButton*> itemButtons_;
    QList<QAction*> actions_;
    QString currentAction_;
};

} // namespace tavenor::app
