/*
 * Holds the program's navigation as fixed tables: the main pages, the groups of entries on each
 * page and the buttons of the goods face. Each table is a function-local static built on the first
 * call and returned by reference, so every caller shares the same objects. Groups refer to pages
 * by a number that matches mainPages. Goods buttons name a page, a group and an item by caption,
 * and findNavItem turns such a pair of captions back into an entry.
 */
#include "Navigation.h"

namespace tavenor::app {

const QList<MainPage>& mainPages() {
    // Page numbers run from 0 to 5 in list order, so a number is also the page's position in this
    // list. The welcome page carries no hint.
    static const QList<MainPage> pages{
        {0, QStringLiteral("btnWelcome"), QStringLiteral("欢迎"), QString()},
        {1, QStringLiteral("btnActInfo"), QStringLiteral("我的账户"),
         QStringLiteral("管理我的所有资金和资产账户")},
        {2, QStringLiteral("btnActLog"), QStringLiteral("记账"),
         QStringLiteral("开始记录收支，存取款，借贷，理财")},
        {3, QStringLiteral("btnActQuery"), QStringLiteral("查询统计"),
         QStringLiteral("丰富的报表查询统计功能")},
        {4, QStringLiteral("btnSysInfo"), QStringLiteral("基础资料"),
         QStringLiteral("软件基础信息定义，电子表格管理")},
        {5, QStringLiteral("btnRefInfo"), QStringLiteral("相关信息"),
         QStringLiteral("理财管理的各类资讯快速查询")},
    };
    return pages;
}

const QList<NavGroup>& navigationGroups() {
    // Captions and hints are converted from UTF-8, and action names, all ASCII here, as Latin-1. A
    // hint that is left out becomes an empty string.
    auto item = [](const char* caption, const char* action, const char* hint = "") {
        return NavItem{QString::fromUtf8(caption), QString::fromLatin1(action),
                       QString::fromUtf8(hint)};
    };
    // The groups of a page follow each other in display order, which navigationGroupsOfPage keeps.
    // The 账户属性 entry is built directly so that its fourth field can be set to true.
    static const QList<NavGroup> groups{
        {1, QStringLiteral("资金账户"),
         {item("资金分布", "FinaInfoShowAction", "图形显示各个账户的资产情况"),
          item("现金", "FinaTypeMoneyAction"), item("银行", "FinaTypeBankAction"),
          item("应收款", "FinaTypeDebitAction"), item("应付款", "FinaTypeCreditAction")}},
        {1, QStringLiteral("投资理财"),
         {item("定期存贷", "FinaSaveAction"), item("理财产品", "StockInfoAction"),
          item("私家财物", "PropInfoAction"), item("商品库存", "GoodsStockAction")}},
        {2, QStringLiteral("货币"),
         {item("收入", "FinaLogGetAction"), item("支出", "FinaLogPayAction"),
          item("定期收支", "FinaLogTimerAction", "每月固定时间的收入或每天固定的支出等"),
          item("存取转账", "FinaLogTranAction")}},
        {2, QStringLiteral("借贷"),
         {item("借出", "FinaLogPreoutAction"), item("借入", "FinaLogPreinAction"),
          item("收款", "FinaLogNewBackOutAction", "借出归还"),
          item("付款", "FinaLogNewBackInAction", "借入归还的付款业务")}},
        {2, QStringLiteral("投资"),
         {item("买入", "FinaLogStockBuyAction"), item("卖出", "FinaLogStockSaleAction")}},
        {2, QStringLiteral("商品"),
         {item("采购", "FinaLogGoodsBuyAction", "购买商品"), item("销售", "FinaLogGoodsSaleAction"),
          item("POS收银", "FinaLogGoodsPosAction")}},
        {3, QStringLiteral("账户查询"),
         {item("账户变动查询", "QueryFinaChangeAction"), item("指定科目查询", "QueryFinaItemAction"),
          item("按业务查询", "QueryBusiTypeAction"), item("历史交易查询", "QueryHistoryAction"),
          item("当月余额变化", "QueryMonthBalAction"), item("当年余额变化", "QueryYearBalAction")}},
        {3, QStringLiteral("统计分析"),
         {item("收支科目统计", "StatFinaItemAction"), item("收支对比分析", "StatCompareAction"),
          item("收入分配分析", "StatIncomeShareAction"), item("支出分配分析", "StatPayShareAction"),
          item("月份收支统计", "StatMonthAction"), item("年度收支统计", "StatYearAction")}},
        {3, QStringLiteral("商品查询"),
         {item("库存变动查询", "GoodsQueryStockAction"),
          item("商品销售分析", "GoodsQuerySaleAction")}},
        {4, QStringLiteral("基础资料"),
         {item("收支科目", "DefFinaItemAction"), item("商品管理", "DefGoodsInfoAction"),
          NavItem{QStringLiteral("账户属性"), QStringLiteral("DefFinaTypeAction"), QString(),
                  true}}},
        {4, QStringLiteral("登录设置"), {item("登录密码", "DefPwdAction", "管理用户的登录密码")}},
        {4, QStringLiteral("电子表格"),
         {item("通讯录", "CustInfoAction"), item("网址录", "WebInfoAction"),
          item("理财计划", "PlanInfoAction"), item("记事", "LogInfoAction"),
          item("文摘", "TopicInfoAction"), item("心灵对话", "HeartTalkAction"),
          item("人生规划", "LifeInfoAction", "管理一生的重大事件")}},
        {5, QStringLiteral("股票"),
         {item("上海A股", "StockInfoHAAction"), item("上海B股", "StockInfoHBAction"),
          item("上海基金", "StockInfoHJAction"), item("深圳A股", "StockInfoSAAction"),
          item("深圳B股", "StockInfoSBAction"), item("深圳基金", "StockInfoSJAction"),
          item("知识专栏", "StockInfoStudyAction")}},
        {5, QStringLiteral("资讯"),
         {item("实时汇率", "InfoRateAction"), item("银行利率", "InfoBankRateAction"),
          item("信息查询", "InfoQueryAction")}},
        {5, QStringLiteral("工具"),
         {item("普通计算器", "ToolCalcAction"), item("理财计算器", "ToolFinaCalcAction"),
          item("股票计算器", "ToolStockCalcAction"), item("换算工具", "ToolCapitalAction"),
          item("帮助", "HelpAction")}},
    };
    return groups;
}

QList<NavGroup> navigationGroupsOfPage(int page) {
    // Returns copies. Page 0, and any number that no group uses, give an empty list. Each call
    // scans all fifteen groups.
    QList<NavGroup> result;
    for (const NavGroup& g : navigationGroups())
        if (g.page == page)
            result << g;
    return result;
}

const QList<GoodsButton>& goodsButtons() {
    // The login and exit buttons carry page -1 and empty captions, which match no group.
    auto button = [](const char* caption, int number, int page, const char* group,
                     const char* item) {
        return GoodsButton{QString::fromUtf8(caption), number, page, QString::fromUtf8(group),
                           QString::fromUtf8(item)};
    };
    // The group and item captions repeat strings from navigationGroups, so findNavItem(group,
    // item) finds the entry. With empty captions it returns null, since no group has an empty
    // caption.
    static const QList<GoodsButton> buttons{
        button("登录", kGoodsLoginButton, -1, "", ""),
        button("退出", kGoodsExitButton, -1, "", ""),
        button("商品管理", 1011, 4, "基础资料", "商品管理"),
        button("账户管理", 1012, 1, "资金账户", "现金"),
        button("通讯录", 1013, 4, "电子表格", "通讯录"),
        button("采购管理", 1021, 2, "商品", "采购"),
        button("销售管理", 1022, 2, "商品", "销售"),
        button("POS收银", 1023, 2, "商品", "POS收银"),
        button("库存管理", 1031, 1, "投资理财", "商品库存"),
        button("采购销售查询", 1032, 2, "", ""),
        button("库存变动查询", 1033, 3, "商品查询", "库存变动查询"),
        button("商品销售分析", 1034, 3, "商品查询", "商品销售分析"),
    };
    return buttons;
}

const NavItem* findNavItem(const QString& group, const QString& caption) {
    // Group captions are unique in the table, so at most one group's items are searched, and the
    // first item with the caption wins.
    for (const NavGroup& g : navigationGroups())
        if (g.caption == group)
            for (const NavItem& i : g.items)
                if (i.caption == caption)
                    return &i;
    // A returned pointer points into the static table and stays valid for the rest of the run.
    // Null means no entry has that pair of captions.
    return nullptr;
}

} // namespace tavenor::app
