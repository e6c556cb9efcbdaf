#pragma once
// Where a picture button of the goods face leads. The routing has no state of its own: the
// answer depends only on the button's number and on whether a user is logged in. The main
// window carries the answer out (warns, shows the login panel, closes, or opens the page and
// its item).

#include "Navigation.h"

#include <QString>

namespace tavenor::app {

struct GoodsRoute {
    enum class Kind {
        LoginFirst, // the button needs a logged-in user: "请先登录！"
        ShowLogin,  // 登录: the login panel onto the goods face
        Exit,       // 退出: the program closes
        OpenPage,   // `page`, then the item `item` of `group` when one is given
        Nothing,    // a number that no button has
    };
    Kind kind = Kind::Nothing;
    int page = -1;
    QString group;
    QString item;
};

GoodsRoute routeGoodsButton(int number, bool loggedIn);

} // namespace tavenor::app
