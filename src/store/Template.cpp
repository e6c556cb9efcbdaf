/*
 * Builds the delivered template data file. buildTemplateFile creates a new database, lays down the
 * schema and indexes, fills it through seedTemplate and compacts it. seedTemplate runs inside one
 * transaction and inserts the settings row, account types, currencies, the two counterpart
 * accounts, the income and expense item trees, the ID counters and the starter pick-lists. The
 * item and pick-list tables are function-local statics, built on first use, and starterPickList
 * also serves callers that need one list's defaults.
 */
#include "Template.h"

#include "Database.h"
#include "Moment.h"
#include "PasswordHash.h"
#include "Schema.h"

#include <QFileInfo>
#include <utility>
#include <vector>

namespace tavenor::store {

namespace {

// One level-1 item with its level-2 children; the order in the vectors becomes the order of RecNo.
struct ItemGroup {
    const char* name;
    std::vector<const char*> children;
};

// A two-level tree of household income and expense items.
const std::vector<ItemGroup>& incomeItems() {
    static const std::vector<ItemGroup> items = {
        {"工资收入", {"工资", "奖金", "加班费", "津贴补贴", "年终奖"}},
        {"经营收入", {"销售收入", "服务收入", "其他经营收入"}},
        {"投资收入", {"利息", "股息红利", "租金收入", "理财收益"}},
        {"其他收入", {"礼金收入", "报销款", "退款", "中奖", "其他"}},
    };
    return items;
}

const std::vector<ItemGroup>& expenseItems() {
    static const std::vector<ItemGroup> items = {
        {"餐饮", {"早餐", "午餐", "晚餐", "水果零食", "饮料酒水", "买菜"}},
        {"交通", {"公交地铁", "出租车", "火车飞机", "加油", "停车过路", "车辆保养"}},
        {"居住", {"房租", "房贷", "水费", "电费", "燃气费", "物业费", "维修"}},
        {"通讯", {"手机话费", "宽带网费", "邮寄快递"}},
        {"购物", {"服装鞋帽", "日用品", "家电数码", "家具家居"}},
        {"医疗", {"门诊", "药品", "住院", "体检保健"}},
        {"教育", {"学费", "书籍文具", "培训进修"}},
        {"娱乐", {"旅游", "运动健身", "电影演出", "聚会"}},
        {"人情", {"礼金", "孝敬长辈", "请客送礼", "捐赠"}},
        {"金融保险", {"保险费", "银行手续费", "贷款利息"}},
        {"其他支出", {"其他"}},
    };
    return items;
}

// Keys are the DefType values written into dDefInfo; each entry's position gives its RecNo,
// counting from 1.
const std::vector<std::pair<const char*, std::vector<const char*>>>& starterLists() {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> lists = {
        {"FinaDebit", {"服装店老客户王老板", "批发客户李姐", "同学张伟", "朋友刘强"}},
        {"FinaCredit", {"工行信用卡", "招行信用卡", "服装店供货商", "银行贷款"}},
        {"FinaMoney", {"现金", "零钱包", "备用金"}},
        {"FinaBank", {"工商银行储蓄卡", "建设银行储蓄卡", "农业银行储蓄卡", "招商银行储蓄卡",
                      "中国银行储蓄卡", "支付宝", "微信零钱"}},
        {"FinaInputType", {"2"}},
        {"Goods_Unit", {"个", "件", "只", "条", "瓶", "包", "盒", "箱", "袋", "斤", "千克", "米"}},
        {"Goods_Unit2", {"箱", "包", "盒", "件", "打"}},
        {"Goods_Specifi", {"小号", "中号", "大号", "500克", "1升"}},
        {"Goods_Place", {"北京", "上海", "广州", "浙江义乌", "本地"}},
        {"Goods_Color", {"红色", "黄色", "蓝色", "绿色", "白色", "黑色", "灰色"}},
        {"Goods_Level", {"一级", "二级", "合格品", "优等品"}},
        {"Goods_Material", {"纯棉", "化纤", "皮革", "塑料", "不锈钢", "木材"}},
    };
    return lists;
}

} // namespace

// Unlike insertCounterpartAccounts, this statement does not look for existing rows first.
void insertSeedCurrencies(const QSqlDatabase& db) {
    exec(db, QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES"
                            "(0, '元', 1), (1, '港元', 0.88), (2, '美元', 6.82), (3, '日元', 0.072)"));
}

void insertCounterpartAccounts(const QSqlDatabase& db) {
    // 101 gets FinaTypeID 31 and 102 gets 32, the receivable and payable types that seedTemplate
    // creates. The ID is bound twice, as the new FinaID and in the NOT EXISTS test, so a repeated
    // call leaves an existing account alone.
    const std::pair<int, const char*> accounts[] = {{101, "大众客户"}, {102, "普通供应商"}};
    for (const auto& [finaId, name] : accounts)
        exec(db,
             QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, "
                            "CurBal, BankID, BankLogin, IsUpdate, Status) "
                            "SELECT ?, ?, 0, ?, 0, 0, 0, '', 0, 2 "
                            "WHERE NOT EXISTS (SELECT 1 FROM dFinaInfo WHERE FinaID = ?)"),
             {finaId, finaId == 101 ? 31 : 32, QString::fromUtf8(name), finaId});
}

// The list name must match exactly, case included; an unknown name gives an empty list.
QStringList starterPickList(const QString& list) {
    QStringList texts;
    for (const auto& [name, entries] : starterLists())
        if (list == QLatin1String(name))
            for (const char* t : entries)
                texts << QString::fromUtf8(t);
    return texts;
}

// Every statement up to tx.commit() belongs to one transaction; the database must already hold the
// schema.
void seedTemplate(const QSqlDatabase& db, const QDate& madeOn) {
    Transaction tx(db);
    // Only the hash of the factory password is stored; BusiDate is madeOn at midnight, in the
    // file's date text.
    exec(db,
         QStringLiteral("INSERT INTO dSysCfg(LoginPwd, PwdFoundEnabled, PwdQuestion, PwdAnswer, "
                        "UserName, SoftTitle, SqlVer, AppVer, BusiDate) "
                        "VALUES(?, 0, '', '', ' ', 'Tavenor', ?, '', ?)"),
         {hashSecret(QString::fromLatin1(kFactoryPassword)),
          QString::fromLatin1(kSchemaVersionText), dayStartText(madeOn)});

    const std::pair<int, const char*> types[] = {
        {1, "现金"}, {2, "银行"}, {31, "应收款"}, {32, "应付款"}, {4, "资产"}};
    for (const auto& [code, name] : types)
        exec(db, QStringLiteral("INSERT INTO dFinaType(FinaTypeID, FinaTypeName) VALUES(?, ?)"),
             {code, QString::fromUtf8(name)});

    insertSeedCurrencies(db);
    insertCounterpartAccounts(db);

    // One counter numbers both trees, so IDs never repeat across income and expense. Worked: 工资收入
    // gets 1 and its five children 2..6, then 经营收入 gets 7. The income tree ends at 21, and the
    // expense tree runs from 22 to 77, which is the value later stored as the FinaItemID counter.
    int itemId = 0;
    auto addTree = [&](int itemType, const std::vector<ItemGroup>& groups) {
        // Group RecNo restarts for each tree, and child RecNo restarts for each group.
        int groupRecNo = 0;
        for (const ItemGroup& g : groups) {
            const int groupId = ++itemId;
            exec(db,
                 QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, "
                                "FinaItemGroup, FinaItemName, FinaItemLevel, RecNo, IsDel) "
                                "VALUES(?, ?, 0, ?, 1, ?, 0)"),
                 {groupId, itemType, QString::fromUtf8(g.name), ++groupRecNo});
            int childRecNo = 0;
            for (const char* child : g.children)
                exec(db,
                     QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, "
                                    "FinaItemGroup, FinaItemName, FinaItemLevel, RecNo, IsDel) "
                                    "VALUES(?, ?, ?, ?, 2, ?, 0)"),
                     {++itemId, itemType, groupId, QString::fromUtf8(child), ++childRecNo});
        }
    };
    // Type 1 marks income items and 2 expense items; the two fixed items below use type 0 and IDs
    // far above the counter.
    addTree(1, incomeItems());
    addTree(2, expenseItems());
    exec(db, QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, "
                            "FinaItemName, FinaItemLevel, RecNo, IsDel) VALUES"
                            "(?, 0, 0, '余额调整', 1, 0, 0), (?, 0, 0, '未分类', 1, 0, 0)"),
         {kBalanceCorrectionItemID, kUnassignedItemID});

    // User accounts are numbered from 1001, clear of the counterparts 101 and 102.
    exec(db, QStringLiteral("INSERT INTO dIDInfo(IDType, IDValue) VALUES('FinaID', 1000), "
                            "('FinaItemID', ?)"),
         {itemId});

    // Each list's entries are numbered 1, 2, 3 … as RecNo within their DefType.
    for (const auto& entry : starterLists()) {
        const QString list = QString::fromLatin1(entry.first);
        int recNo = 0;
        for (const QString& text : starterPickList(list))
            exec(db, QStringLiteral("INSERT INTO dDefInfo(DefType, RecNo, DefText) VALUES(?, ?, ?)"),
                 {list, ++recNo, text});
    }
    tx.commit();
}

// An existing path is refused before anything is opened, so no file is overwritten. VACUUM runs
// after seedTemplate has committed, since SQLite does not vacuum inside a transaction.
void buildTemplateFile(const QString& path, const QDate& madeOn) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("目标文件已存在: %1").arg(path));
    QSqlDatabase db = openDatabase(path, OpenMode::Create);
    try {
        createSchema(db);
        ensureIndexes(db);
        seedTemplate(db, madeOn);
        exec(db, QStringLiteral("VACUUM"));
    } catch (...) {
        closeDatabase(db);
        throw;
    }
    closeDatabase(db);
}

} // namespace tavenor::store
