#include "GoodsRouting.h"

namespace tavenor::app {

GoodsRoute routeGoodsButton(int number, bool loggedIn) {
    using Kind = GoodsRoute::Kind;
    if (number >= kFirstGoodsButtonNeedingLogin && !loggedIn)
        return {Kind::LoginFirst};
    if (number == kGoodsLoginButton)
        return {Kind::ShowLogin};
    if (number == kGoodsExitButton)
        return {Kind::Exit};
    for (const GoodsButton& b : goodsButtons())
        if (b.number == number)
            return {Kind::OpenPage, b.page, b.group, b.item};
    return {};
}

} // namespace tavenor::app
