#pragma once
// The pages of the main window, the navigation groups of their side bars and the picture
// buttons of the goods face. Item captions double as the function names of the rights window,
// so a caption identifies the item to hide.

#include <QList>
#include <QString>

namespace tavenor::app {

struct MainPage {
    int index;
    QString button;  // object name of its toolbar button
    QString caption; // toolbar caption and page title
    QString hint;
};

struct NavItem {
    QString caption;
    QString action; // object name of the action the item runs
    QString hint;
    bool hiddenByDesign = false; // kept for old settings, never shown
};

struct NavGroup {
    int page;
    QString caption;
    QList<NavItem> items;
};

// A picture button of the goods face: it shows `page` and runs the item `item` of `group`
// (no item: the page only; page -1: a button with an effect of its own).
struct GoodsButton {
    QString caption;
    int number;
    int page;
    QString group;
    QString item;
};

inline constexpr int kGoodsLoginButton = 1002;
inline constexpr int kGoodsExitButton = 1003;
// Buttons from this number on need a logged-in user.
inline constexpr int kFirstGoodsButtonNeedingLogin = 1004;

const QList<MainPage>& mainPages();
const QList<NavGroup>& navigationGroups();
QList<NavGroup> navigationGroupsOfPage(int page);
const QList<GoodsButton>& goodsButtons();
// The item with that caption in that group, or nullptr.
const NavItem* findNavItem(const QString& group, const QString& caption);

} // namespace tavenor::app
