/*
 * Maps a goods-face button number to a route: the login gate first, then the login and exit
 * buttons, then the table of goods buttons.
 */
#include "GoodsRouting.h"

namespace tavenor::app {

GoodsRoute routeGoodsButton(int number, bool loggedIn) {
    using Kind = GoodsRoute::Kind;
    // The gate comes first, so any number at or above the threshold is refused before other
    // checks.
    if (number >= kFirstGoodsButtonNeedingLogin && !loggedIn)
        return {Kind::LoginFirst, -1, {}, {}};
    if (number == kGoodsLoginButton)
        return {Kind::ShowLogin, -1, {}, {}};
    if (number == kGoodsExitButton)
        return {Kind::Exit, -1, {}, {}};
    for (const GoodsButton& b : goodsButtons())
        if (b.number == number)
            return {Kind::OpenPage, b.page, b.group, b.item};
    // An unknown number gives the default route, Nothing.
    return {};
}

} // namespace tavenor::app
