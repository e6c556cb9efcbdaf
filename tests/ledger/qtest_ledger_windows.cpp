// The ledger's windows offscreen, driven by object name on real data files made from the
// template: the category page, the item picker, the currency dialog, the accounts page with the
// account dialog, the account picker and the combo. The windows ask through scripted prompts;
// only the pickers' own waiting loops are answered from a zero timer.
#include "ledger/forms/uCurTypeSet.h"
#include "ledger/forms/uFinaAcct.h"
#include "ledger/forms/uFinaDBCombo.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "ledger/forms/uFinaItemDef.h"
#include "ledger/forms/uFinaItemSelect.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/uFuncForms.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include "../support/ScriptedPrompts.h"
#include "../support/TypeText.h"
#include <functional>
#include <memory>

using namespace tavenor;
using namespace tavenor::ledger;

namespace {

using tavenor::testing::ScriptedPrompts;

// A data file from the template with the data module's ledger lists over it.
struct Books {
    // Holds data.dat and cfg.ini. Declared first, it is destroyed last, after the database is
    // closed, so each test starts from a fresh copy of the template and leaves nothing behind.
    QTemporaryDir dir;
    // Opened read-write on the template copy. Every window and every count() or itemRow() query in
    // a test goes through this one connection.
    QSqlDatabase db;
    // Loaded from the database and then made to follow the hub. Tests therefore see new accounts
    // in it only after the hub's notice has been delivered by the event loop.
    TLedgerDicts dicts;
    store::PickLists pickLists;
    std::unique_ptr<store::SettingsFile> settings;
    // Tests fill inputs and answers before acting, where a nullopt input cancels a box. Afterwards
    // they read what the windows asked or said through inputPrompts, inputValues, warnings,
    // questions and urls.
    ScriptedPrompts prompts;
    // Declared last, so it is destroyed first. The destructor detaches it explicitly before the
    // connection it watches is closed.
    store::ChangeHub hub;

    // Order matters here. The file is built before it is opened, and the lists are loaded before
    // the hub is attached. The dictionaries follow the hub only after it is attached, so they hear
    // every write the test makes later.
    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        settings = std::make_unique<store::SettingsFile>(dir.filePath(QStringLiteral("cfg.ini")));
        pickLists.load(db);
        dicts.load(db);
        hub.attach(db);
        dicts.follow(hub, db, &hub);
    }
    // The hub is detached before the connection is closed, so it is no longer attached to a
    // connection when that connection goes away.
    ~Books() {
        hub.detach();
        store::closeDatabase(db);
    }
    // Bundles the connection, lists, prompts, settings and hub for a window. Every window in these
    // tests is declared after its Books, so the window is destroyed before the Books.
    TLedgerEnv env() { return {db, dicts, pickLists, prompts, settings.get(), &hub}; }
    // Returns the first value of the query's result as an int. For the count(*) queries used
    // throughout, that value is the number of matching rows.
    int count(const QString& sql, const QVariantList& binds = {}) {
        return store::scalar(db, sql, binds).toInt();
    }
    // Looks up an item's row ID by its exact name. Tests read 0 as "no such item", as after a
    // permanent delete.
    qint64 itemRow(const QString& name) {
        return store::scalar(db, QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE FinaItemName = ?"),
                             {name})
            .toLongLong();
    }
};

// findChild searches all descendants, not just direct children. A missing object name is logged
// with the name before the null is returned, and only trigger() checks for that null.
template <typename T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Reads column 0 of each top-level item in display order, which in the category tree is the list
// of groups.
QStringList topLevelTexts(QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Reads the text of one column for every row, from top to bottom.
QStringList columnTexts(QTableWidget* grid, int column = 0) {
    QStringList texts;
    for (int i = 0; i < grid->rowCount(); ++i)
        texts << grid->item(i, column)->text();
    return texts;
}

// The test records a failure if the action is missing or disabled. This keeps a trigger from
// silently doing nothing when the page has greyed the action out.
void trigger(QWidget* w, const char* action) {
    QAction* a = child<QAction>(w, action);
    QVERIFY(a);
    QVERIFY2(a->isEnabled(), action);
    a->trigger();
}

} // namespace

// Each slot builds its own Books. Tests therefore share no data file, prompts or hub, and can run
// in any order.
class LedgerWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Groups are drawn bold and their items plain. The second kind radio swaps the whole tree to
    // the other kind's groups. A new group or item becomes the current tree item.
    void categoryPageAddsGroupsAndItemsWithTheirBoxes() {
        Books b;
        TFinaItemDefPage page(b.env());
        page.show();
        // show() comes before load(). The tree is filled only by load().
        page.load();
        auto* tree = child<QTreeWidget>(&page, "treeFinaItem");
        QCOMPARE(topLevelTexts(tree).first(), QStringLiteral("工资收入"));
        QVERIFY(tree->topLevelItem(0)->font(0).bold());
        QVERIFY(!tree->topLevelItem(0)->child(0)->font(0).bold());

        child<QRadioButton>(&page, "radioFinaItem2")->click();
        QCOMPARE(topLevelTexts(tree).first(), QStringLiteral("餐饮"));

        ScriptedPrompts& p = b.prompts;
        // Given "  宠物 ", the new group appears as "宠物", so the typed name is trimmed before it is
        // stored and shown.
        p.inputs = {QStringLiteral("  宠物 ")};
        trigger(&page, "FinaItemAddGroupAction");
        QCOMPARE(p.inputPrompts, QStringList{QStringLiteral("增加分类|分类：     ")});
        QCOMPARE(topLevelTexts(tree).last(), QStringLiteral("宠物"));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("宠物"));

        p.inputPrompts.clear();
        p.inputs = {QStringLiteral("猫粮")};
        trigger(&page, "FinaItemAddAction");
        // The item box names the group it will add to. That group is 宠物 here because the new group
        // became current at the step before.
        QCOMPARE(p.inputPrompts, QStringList{QStringLiteral("增加科目|所在种类：宠物")});
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("猫粮"));
        QCOMPARE(b.count(QStringLiteral("SELECT RecNo FROM dFinaItemInfo WHERE FinaItemName = '猫粮'")), 1);
        // No warning at all means both names were accepted on the first try.
        QVERIFY(p.warnings.isEmpty());
    }

    // An item written outside the page (another window, an import) shows in the tree on the
    // next turn of the event loop, without 刷新; a posting does not rebuild the tree.
    void categoryPageFollowsItemsWrittenElsewhere() {
        // The group is written straight through addItemGroup, bypassing the page.
        Books b;
        TFinaItemDefPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<QTreeWidget>(&page, "treeFinaItem");
        const int before = tree->topLevelItemCount();
        QVERIFY(addItemGroup(b.db, kIncomeKind, QStringLiteral("兼职")).ok());
        // The count is still the old one right after the write, so the page's update is queued and
        // not run inside the write.
        QCOMPARE(tree->topLevelItemCount(), before);
        QCoreApplication::processEvents(); // the change hub tells the page
        QCOMPARE(tree->topLevelItemCount(), before + 1);
        QCOMPARE(topLevelTexts(tree).last(), QStringLiteral("兼职"));

        // The item pointer is kept so identity can be compared, not text. A rebuild would replace
        // the tree's items even if their texts came back the same.
        tree->setCurrentItem(tree->topLevelItem(0));
        QTreeWidgetItem* kept = tree->currentItem();
        store::exec(b.db, QStringLiteral("UPDATE dFinaInfo SET FinaName = FinaName"));
        QCoreApplication::processEvents();
        QCOMPARE(tree->currentItem(), kept); // not rebuilt: accounts are not its kind
    }

    // A refused name: the warning, then the same box again holding what was typed; cancelling
    // it writes nothing, and a good name typed into it is taken.
    void categoryPageReopensTheBoxWithTheRefusedText_data() {
        // Each row gives the action to trigger, the text typed into its box, and the single
        // warning that text must produce.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        const QString long60 = QString(60, QChar(0x7A0E)); // 60 × "税"
        QTest::newRow("empty group") << "FinaItemAddGroupAction" << QString()
                                     << QStringLiteral("增加分类需要输入分类的名称！");
        QTest::newRow("blank item") << "FinaItemAddAction" << QStringLiteral("   ")
                                    << QStringLiteral("先输入科目(不能为空)！");
        QTest::newRow("long item") << "FinaItemAddAction" << long60
                                   << QStringLiteral("科目名称不能超过50个字！");
        QTest::newRow("long rename") << "FinaItemEditAction" << long60
                                     << QStringLiteral("科目名称不能超过50个字！");
        QTest::newRow("blank rename") << "FinaItemEditAction" << QStringLiteral(" ")
                                      << QStringLiteral("科目名称不能为空！");
    }
    // The first round refuses the text and then cancels the reopened box. The second round refuses
    // the text again and then types an accepted name into the reopened box.
    void categoryPageReopensTheBoxWithTheRefusedText() {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        Books b;
        TFinaItemDefPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<QTreeWidget>(&page, "treeFinaItem");
        // With 工资 current, the rename rows act on it, and its original name is what the rename box
        // opens with.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)); // 工资
        const int rows = b.count(QStringLiteral("SELECT count(*) FROM dFinaItemInfo"));
        // The rename box opens holding the current name, while the add boxes open empty.
        // inputValues therefore starts with the opening text and then the refused text that the
        // box was reopened with.
        const QString opened = action == QLatin1String("FinaItemEditAction") ? QStringLiteral("工资")
                                                                             : QString();
        // The nullopt answer cancels the reopened box.
        b.prompts.inputs = {typed, std::nullopt};
        trigger(&page, action.toLatin1().constData());
        QCOMPARE(b.prompts.warnings, QStringList{warning});
        QCOMPARE(b.prompts.inputValues, (QStringList{opened, typed}));
        // Both prompts are identical, so the same box is shown again rather than a different one.
        QCOMPARE(b.prompts.inputPrompts[0], b.prompts.inputPrompts[1]);
        // The row count is unchanged and 工资 still exists, so the cancelled round wrote nothing.
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dFinaItemInfo")), rows);
        QVERIFY(b.itemRow(QStringLiteral("工资")) > 0);

        // The second round adds its own warning, making two in total. For a rename, 工资 becomes 房租.
        // For an add, a new item 房租 is written. Either way it becomes the current item.
        b.prompts.inputs = {typed, QStringLiteral("房租")};
        trigger(&page, action.toLatin1().constData());
        QCOMPARE(b.prompts.warnings.size(), 2);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("房租"));
        QVERIFY(b.itemRow(QStringLiteral("房租")) > 0);
    }

    // A double-click opens the rename box with an empty label, prefilled with the item's name.
    // Editing the cell text writes at once, without any box.
    void categoryPageRenamesByBoxAndInPlace() {
        Books b;
        TFinaItemDefPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<QTreeWidget>(&page, "treeFinaItem");
        tree->setCurrentItem(tree->topLevelItem(0)->child(1)); // 奖金
        ScriptedPrompts& p = b.prompts;
        p.inputs = {QStringLiteral("年中奖")};
        // Emitting the signal directly runs the page's double-click handler without needing real
        // mouse coordinates.
        Q_EMIT tree->itemDoubleClicked(tree->currentItem(), 0);
        QCOMPARE(p.inputPrompts, QStringList{QStringLiteral("修改科目名称|")});
        QCOMPARE(p.inputValues, QStringList{QStringLiteral("奖金")});
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("年中奖"));
        QVERIFY(b.itemRow(QStringLiteral("年中奖")) > 0);

        // Edited in the tree: written when it differs; blanks are refused and undone.
        tree->currentItem()->setText(0, QStringLiteral("半年奖"));
        // The setText alone is enough to write the new name to the database.
        QVERIFY(b.itemRow(QStringLiteral("半年奖")) > 0);
        tree->currentItem()->setText(0, QStringLiteral("  "));
        QCOMPARE(p.warnings, QStringList{QStringLiteral("科目名称不能为空！")});
        // The blank text is refused and the cell goes back to the last accepted name, 半年奖, not to
        // the original 奖金.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("半年奖"));
    }

    // Up is disabled on the first group, and Down swaps it with the next one. dropItem takes the
    // dragged item's row and the target's row. Dropping onto an item moves the dragged item into
    // that item's group, after a yes/no question.
    void categoryPageMovesUpDownAndByDrop() {
        Books b;
        TFinaItemDefPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<QTreeWidget>(&page, "treeFinaItem");
        tree->setCurrentItem(tree->topLevelItem(0));
        QVERIFY(!child<QAction>(&page, "FinaItemUpAction")->isEnabled());
        trigger(&page, "FinaItemDownAction");
        QCOMPARE(topLevelTexts(tree).mid(0, 2),
                 (QStringList{QStringLiteral("经营收入"), QStringLiteral("工资收入")}));

        QStringList& seen = b.prompts.questions;
        b.prompts.answers = {true};
        // 利息 sits in 投资收入, so a yes moves 奖金 there. The test checks that it is appended as the
        // group's last child.
        page.dropItem(b.itemRow(QStringLiteral("奖金")), b.itemRow(QStringLiteral("利息")));
        QCOMPARE(seen, QStringList{QStringLiteral("您要把科目[奖金]直接移到[投资收入]分类下吗?")});
        QTreeWidgetItem* invest = store::findTreeItemByKey(tree, b.itemRow(QStringLiteral("投资收入")));
        QCOMPARE(invest->child(invest->childCount() - 1)->text(0), QStringLiteral("奖金"));
        // A drop on its own group asks nothing and changes nothing.
        page.dropItem(b.itemRow(QStringLiteral("奖金")), b.itemRow(QStringLiteral("投资收入")));
        QCOMPARE(seen.size(), 1);
        // "否" leaves it where it was.
        b.prompts.answers = {false};
        page.dropItem(b.itemRow(QStringLiteral("奖金")), b.itemRow(QStringLiteral("工资")));
        QCOMPARE(seen.size(), 2);
        // The group item kept from before the refused drop is still attached to the tree.
        QCOMPARE(invest->treeWidget(), tree);
        QCOMPARE(store::findTreeItemByKey(tree, b.itemRow(QStringLiteral("奖金")))->parent()->text(0),
                 QStringLiteral("投资收入"));
    }

    // The template's first group has 5 items. Deleting 2 leaves 3, and the recycle view shows only
    // that group with its 2 deleted items. Restoring one leaves 1 in the recycle view, and purging
    // the other empties it. Back on the normal view the group then holds 3 + 1 = 4 items.
    void categoryPageRecycleViewRestoresDeletesAndClears() {
        Books b;
        TFinaItemDefPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<QTreeWidget>(&page, "treeFinaItem");
        auto* group = tree->topLevelItem(0);
        // Delete may be enabled only when the current node is childless. The check holds whatever
        // the page selects after load.
        QVERIFY(!child<QAction>(&page, "FinaItemDelAction")->isEnabled() || group->childCount() == 0);
        tree->setCurrentItem(group); // a group with items cannot be deleted
        QVERIFY(!child<QAction>(&page, "FinaItemDelAction")->isEnabled());
        for (const char* name : {"奖金", "加班费"}) {
            tree->setCurrentItem(store::findTreeItemByKey(tree, b.itemRow(QString::fromUtf8(name))));
            trigger(&page, "FinaItemDelAction");
        }
        QCOMPARE(group->childCount(), 3);

        // Recycle mode hides the operations panel, shows the restore panel and disables the kind
        // radios. The kind therefore cannot change while deleted items are listed.
        trigger(&page, "FinaItemBackDelAction");
        QVERIFY(page.recycleMode());
        QVERIFY(child<QFrame>(&page, "panelFinaOper")->isHidden());
        QVERIFY(!child<QFrame>(&page, "panelBackDel")->isHidden());
        QVERIFY(!child<QRadioButton>(&page, "radioFinaItem1")->isEnabled());
        // Only groups that hold deleted items are listed in recycle mode.
        QCOMPARE(topLevelTexts(tree), QStringList{QStringLiteral("工资收入")});
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);

        tree->setCurrentItem(store::findTreeItemByKey(tree, b.itemRow(QStringLiteral("奖金"))));
        trigger(&page, "FinaItemRebackAction");
        QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)); // 加班费
        // A permanent delete removes the row itself, so itemRow returns 0 afterwards. With the
        // group's last deleted item gone, the group leaves the recycle tree too.
        trigger(&page, "FinaItemDelTrueAction");
        QCOMPARE(tree->topLevelItemCount(), 0); // its group went with it
        QCOMPARE(b.itemRow(QStringLiteral("加班费")), 0);
        // Clear is disabled once the recycle view has nothing left in it.
        QVERIFY(!child<QAction>(&page, "FinaItemDelClearAction")->isEnabled());

        child<QPushButton>(&page, "btnBack")->click();
        QVERIFY(!page.recycleMode());
        QVERIFY(child<QRadioButton>(&page, "radioFinaItem1")->isEnabled());
        QCOMPARE(store::findTreeItemByKey(tree, b.itemRow(QStringLiteral("工资收入")))->childCount(), 4);

        // 利息 is soft-deleted and then cleared. This leaves no row flagged IsDel = 1, and the
        // recycle tree is empty.
        tree->setCurrentItem(store::findTreeItemByKey(tree, b.itemRow(QStringLiteral("利息"))));
        trigger(&page, "FinaItemDelAction");
        trigger(&page, "FinaItemBackDelAction");
        trigger(&page, "FinaItemDelClearAction");
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dFinaItemInfo WHERE IsDel = 1")), 0);
    }

    // showFor is non-modal and writes back through the field and group-name pointers on OK. choose
    // runs its own waiting loop and returns the choice, or nothing. The zero timers run inside
    // that loop.
    void itemPickerBoundToAFieldAndAsModalChoice() {
        Books b;
        TFinaItemSelectForm picker(b.db);
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择科目"));
        TBoundField field;
        QString groupName;
        // The item list follows the selected group: choosing 交通 replaces 早餐 with 公交地铁 at the top.
        picker.showFor(kExpenseKind, &field, &groupName, nullptr);
        auto* groups = child<QTableWidget>(&picker, "gridFinaItemGroup");
        auto* items = child<QTableWidget>(&picker, "gridFinaItem");
        QCOMPARE(columnTexts(groups).first(), QStringLiteral("餐饮"));
        QCOMPARE(columnTexts(items).first(), QStringLiteral("早餐"));
        groups->setCurrentCell(1, 0); // 交通
        QCOMPARE(columnTexts(items).first(), QStringLiteral("公交地铁"));
        items->setCurrentCell(2, 0);
        child<QToolButton>(&picker, "btnOK")->click();
        QVERIFY(picker.isHidden());
        // The field receives FinaItemID, not the row ID that itemRow() returns. The expected value
        // is therefore read from that column.
        const int trainId = store::scalar(b.db, QStringLiteral("SELECT FinaItemID FROM dFinaItemInfo WHERE "
                                                              "FinaItemName = '火车飞机'")).toInt();
        QCOMPARE(field.value().toInt(), trainId);
        QCOMPARE(groupName, QStringLiteral("交通"));

        // Modal: opens on the current item; a double-click chooses.
        std::optional<ItemChoice> chosen;
        // The timer fires inside choose's loop. It first checks that the picker reopened on the
        // current item passed in (trainId's group and item), then double-clicks row 0 to choose
        // it.
        QTimer::singleShot(0, [&] {
            QCOMPARE(groups->item(groups->currentRow(), 0)->text(), QStringLiteral("交通"));
            QCOMPARE(items->item(items->currentRow(), 0)->text(), QStringLiteral("火车飞机"));
            items->setCurrentCell(0, 0);
            Q_EMIT items->cellDoubleClicked(0, 0);
        });
        chosen = picker.choose(kExpenseKind, nullptr, trainId);
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("公交地铁"));

        // "取消" returns nothing; "设置科目" asks for the category page of the kind.
        QTimer::singleShot(0, [&] { child<QToolButton>(&picker, "btnCancel")->click(); });
        // Cancel ends the wait with no value.
        QVERIFY(!picker.choose(kIncomeKind, nullptr, 0));
        QSignalSpy asked(&picker, &TFinaItemSelectForm::setItemsRequested);
        QTimer::singleShot(0, [&] { child<QToolButton>(&picker, "btnSetItem")->click(); });
        // The setup button also ends the wait with no value, but it emits setItemsRequested
        // carrying the kind it was showing.
        QVERIFY(!picker.choose(kIncomeKind, nullptr, 0));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toInt(), kIncomeKind);
    }

    // Rates are shown per 100 units: the grid's 50 is stored as CurRate 0.5, and 美元 shows 682. A
    // new row starts as 新币种 at 100 and is written at once as CurType 4. Cell edits write
    // immediately.
    void currencyDialogShowsRatesPerHundredAndWritesEdits() {
        Books b;
        TCurTypeSetForm dialog(b.db, b.settings.get(), b.prompts);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("币种及汇率"));
        auto* grid = child<QTableWidget>(&dialog, "gridCurInfo");
        QCOMPARE(columnTexts(grid), (QStringList{QStringLiteral("港元"), QStringLiteral("美元"),
                                                 QStringLiteral("日元")}));
        QCOMPARE(columnTexts(grid, 1), (QStringList{QStringLiteral("88"), QStringLiteral("682"),
                                                    QStringLiteral("7.2")}));
        child<QPushButton>(&dialog, "btnAdd")->click();
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->item(3, 0)->text(), QStringLiteral("新币种"));
        QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("100"));
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dCurInfo WHERE CurType = 4")), 1);

        grid->item(3, 0)->setText(QStringLiteral("欧元"));
        grid->item(3, 1)->setText(QStringLiteral("50"));
        QCOMPARE(store::scalar(b.db, QStringLiteral("SELECT CurRate FROM dCurInfo WHERE CurType = 4")).toDouble(), 0.5);
        // The text is not a number, so the warning is shown and the cell goes back to 50. The name
        // edit made before stays written.
        grid->item(3, 1)->setText(QStringLiteral("五十"));
        QCOMPARE(b.prompts.warnings, QStringList{QStringLiteral("汇率请输入大于0的数字！")});
        QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("50"));
        QCOMPARE(store::scalar(b.db, QStringLiteral("SELECT CurTypeName FROM dCurInfo WHERE CurType = 4")).toString(),
                 QStringLiteral("欧元"));

        // The reference-rate button hands its URL to the prompts, which record it instead of
        // opening a browser.
        child<QPushButton>(&dialog, "lbRefRate")->click();
        QCOMPARE(b.prompts.urls.size(), 1);
        QVERIFY(b.prompts.urls.first().endsWith(QStringLiteral("fina/safe.aspx")));

        grid->setCurrentCell(0, 0);
        // Deleting the current first row removes the CurType 1 row from dCurInfo, and 美元 moves to
        // the top.
        child<QPushButton>(&dialog, "btnDel")->click();
        QCOMPARE(columnTexts(grid).first(), QStringLiteral("美元"));
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dCurInfo WHERE CurType = 1")), 0);
        child<QPushButton>(&dialog, "btnClose")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void accountsPageAddsEditsAndDeletesThroughTheDialog() {
        Books b;
        // The dialog docks into the page, so it goes first, before the page's host.
        QWidget host;
        // Declared after host, the form is destroyed before host deletes the page. Its destructor
        // removes it from the page's children, so the page never deletes a stack object.
        TFinaInfoEditForm form(b.env());
        // Page ownership passes to host through the parent. host's destruction deletes the page.
        TFinaAcctPage& page = *new TFinaAcctPage(b.env(), kFinaTypeMoney, &form, &host);
        host.show();
        page.load();
        QCOMPARE(child<QLabel>(&page, "lbFinaAcct")->text(), QStringLiteral("账户管理-->现金"));
        auto* grid = child<QTableWidget>(&page, "gridFinaInfo");
        // The template holds no cash accounts. The empty grid is disabled and Delete is greyed
        // out.
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(!grid->isEnabled());
        QVERIFY(!child<QAction>(&page, "FinaInfoDelAction")->isEnabled());

        // For an add, the dialog docks into the page, fixes the account type, hides the balance
        // tip and defaults to 元.
        trigger(&page, "FinaInfoAddAction");
        QVERIFY(form.isVisible());
        QCOMPARE(form.parentWidget(), &page);
        QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("增加现金账户"));
        QCOMPARE(child<QLabel>(&form, "labelTip")->text(), QStringLiteral("现金类:钱包,超市卡,购物券,公交卡"));
        QVERIFY(child<QLabel>(&form, "labelCurBalTip")->isHidden());
        QVERIFY(!child<QRadioButton>(&form, "radioFinaType1")->isEnabled());
        auto* name = child<QComboBox>(&form, "cbFinaName");
        QCOMPARE(name->itemText(0), QStringLiteral("现金"));
        auto* balance = child<QLineEdit>(&form, "edCurBal");
        auto* currency = child<QComboBox>(&form, "cbCurtype");
        QCOMPARE(currency->currentText(), QStringLiteral("元"));

        // A balance typed as text is refused; the dialog stays.
        name->setEditText(QStringLiteral("我的钱包"));
        balance->setText(QStringLiteral("一百"));
        QSignalSpy saved(&form, &TFinaInfoEditForm::saved);
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(b.prompts.warnings, QStringList{QStringLiteral("账户余额必须是数字！")});
        QVERIFY(form.isVisible());
        QCOMPARE(saved.size(), 0);

        balance->setText(QStringLiteral("100"));
        currency->setCurrentIndex(currency->findText(QStringLiteral("美元")));
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(saved.size(), 1);
        // On an add, saved carries the new FinaID, 1001 here. On an edit it carries 0, as at the
        // double-click below.
        QCOMPARE(saved.first().first().toInt(), 1001);
        QVERIFY(form.isHidden());
        QCoreApplication::processEvents();
        // The list picks up the new account only after the hub's queued notice has been delivered
        // by processEvents.
        QCOMPARE(b.dicts.dicFinaInfo.size(), 1); // the data module's lists follow
        page.requery();
        QCOMPARE(columnTexts(grid), QStringList{QStringLiteral("我的钱包")});
        // The balance shows with its currency name. The total converts it: 100 US dollars at 682
        // per 100 gives 682.00 yuan.
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("100 美元"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("正常"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("美元"));
        QCOMPARE(child<QLabel>(&page, "lbFinaInfoSum")->text(),
                 QStringLiteral("  【合计】 折合人民币总余额: 682.00元"));

        // Edit by double-click: close the account and change the balance.
        Q_EMIT grid->cellDoubleClicked(0, 0);
        QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("修改现金类[我的钱包]账户"));
        QVERIFY(child<QRadioButton>(&form, "radioFinaType2")->isEnabled());
        QCOMPARE(balance->text(), QStringLiteral("100"));
        // Changing 100 to 80 and closing the account is expected to record one 修改余额 batch of 80 −
        // 100 = −20. The row then shows 销户 in grey.
        balance->setText(QStringLiteral("80"));
        child<QCheckBox>(&form, "chkStatus")->setChecked(true);
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(saved.last().first().toInt(), 0);
        page.requery();
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("销户"));
        QCOMPARE(grid->item(0, 0)->foreground().color(), QColor(Qt::gray));
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM tFinaBatch WHERE BatchName = '修改余额' AND OccurBal = -20")), 1);

        // Delete with its question; "否" keeps it, "是" deletes it.
        b.prompts.answers = {false};
        // Answering 否 asks the question and leaves the row in place.
        trigger(&page, "FinaInfoDelAction");
        QCOMPARE(b.prompts.questions, QStringList{QStringLiteral("您确实要删除这个账户[我的钱包]的所有信息吗?")});
        QCOMPARE(grid->rowCount(), 1);
        b.prompts.answers = {true};
        trigger(&page, "FinaInfoDelAction");
        QCoreApplication::processEvents(); // the change hub tells the page
        QCOMPARE(grid->rowCount(), 0);
        // The delete also removes the account's batches, including the −20 balance change recorded
        // above.
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM tFinaBatch")), 0);
    }

    // The name is saved exactly as typed, key by key: the suggestions never complete it inline;
    // an empty name is refused and the dialog keeps what was typed.
    void accountDialogSavesTheNameAsTyped_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("bank prefix") << kFinaTypeBank << QStringLiteral("工商银行") << QString();
        QTest::newRow("one character") << kFinaTypeMoney << QStringLiteral("现") << QString();
        QTest::newRow("a suggestion") << kFinaTypeMoney << QStringLiteral("零钱包") << QString();
        QTest::newRow("blanks") << kFinaTypeMoney << QStringLiteral("  ")
                                << QStringLiteral("账户名称不能为空！");
    }
    void accountDialogSavesTheNameAsTyped() {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        Books b;
        TFinaInfoEditForm form(b.env());
        form.show();
        form.openNew(type);
        auto* name = child<QComboBox>(&form, "cbFinaName");
        QVERIFY(name->count() > 0);
        // The text is typed key by key. The combo's text must equal exactly what was typed
        // afterwards, with no completion appended.
        tavenor::testing::typeText(name->lineEdit(), typed);
        QCOMPARE(name->currentText(), typed);
        QSignalSpy saved(&form, &TFinaInfoEditForm::saved);
        child<QPushButton>(&form, "btnOK")->click();
        if (!warning.isEmpty()) {
            QCOMPARE(b.prompts.warnings, QStringList{warning});
            QCOMPARE(saved.size(), 0);
            QVERIFY(form.isVisible());
            QCOMPARE(name->currentText(), typed);
            // Two rows remain, as in the template, so the refused save wrote nothing.
            QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dFinaInfo")), 2);
            return;
        }
        QCOMPARE(saved.size(), 1);
        // The stored name is read back through the FinaID that saved carried.
        QCOMPARE(findAccount(b.db, saved.first().first().toInt())->name, typed);
    }

    // Enter confirms and Esc cancels in every ledger dialog.
    void dialogsConfirmOnEnterAndCancelOnEscape_data() {
        // Three windows × two keys give six rows. Each row names the window, the key to press and
        // whether that key must confirm.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirmed");
        for (const char* w : {"account dialog", "item picker", "currency dialog"}) {
            QTest::addRow("%s Enter", w) << QString::fromLatin1(w) << int(Qt::Key_Return) << true;
            QTest::addRow("%s Esc", w) << QString::fromLatin1(w) << int(Qt::Key_Escape) << false;
        }
    }
    void dialogsConfirmOnEnterAndCancelOnEscape() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(bool, confirmed);
        Books b;
        if (window == QLatin1String("account dialog")) {
            TFinaInfoEditForm form(b.env());
            form.show();
            form.openNew(kFinaTypeMoney);
            auto* name = child<QComboBox>(&form, "cbFinaName");
            tavenor::testing::typeText(name->lineEdit(), QStringLiteral("钱包"));
            QSignalSpy saved(&form, &TFinaInfoEditForm::saved);
            QSignalSpy cancelled(&form, &TFinaInfoEditForm::cancelled);
            // The key goes to the balance field. Enter must save and Esc must cancel, and the
            // dialog hides either way.
            QTest::keyClick(child<QLineEdit>(&form, "edCurBal"), Qt::Key(key));
            QCOMPARE(saved.size(), confirmed ? 1 : 0);
            QCOMPARE(cancelled.size(), confirmed ? 0 : 1);
            QVERIFY(form.isHidden());
        } else if (window == QLatin1String("item picker")) {
            TFinaItemSelectForm picker(b.db);
            // Row 1 of the income kind's first group is 奖金, the name an Enter must return. The key
            // is sent inside choose's loop.
            QTimer::singleShot(0, [&] {
                child<QTableWidget>(&picker, "gridFinaItem")->setCurrentCell(1, 0);
                QTest::keyClick(child<QTableWidget>(&picker, "gridFinaItem"), Qt::Key(key));
            });
            const std::optional<ItemChoice> chosen = picker.choose(kIncomeKind, nullptr, 0);
            QCOMPARE(chosen.has_value(), confirmed);
            if (chosen)
                QCOMPARE(chosen->name, QStringLiteral("奖金"));
        } else {
            TCurTypeSetForm dialog(b.db, b.settings.get(), b.prompts);
            // exec() runs its own loop, so the key is sent from a zero timer. The result code
            // tells whether the dialog was accepted or rejected.
            QTimer::singleShot(0, [&] {
                QTest::keyClick(child<QTableWidget>(&dialog, "gridCurInfo"), Qt::Key(key));
            });
            QCOMPARE(dialog.exec(), confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }

    // One width for every type; the name hint shown whole, wrapped under the field.
    void accountDialogLayoutIsTheSameForEveryType() {
        // One form is reused for every type, so a width left over from an earlier type would show.
        Books b;
        TFinaInfoEditForm form(b.env());
        form.show();
        for (int type : accountTypes()) {
            form.openNew(type);
            // processEvents lets the layout settle after the type changes, before sizes are read.
            QCoreApplication::processEvents();
            QCOMPARE(form.width(), kFinaInfoEditWidth);
            auto* hint = child<QLabel>(&form, "labelNameTip");
            QCOMPARE(hint->text(), finaTypeHints(type).nameHint);
            QVERIFY(hint->isVisible());
            // A height of at least heightForWidth means the wrapped hint is not clipped. Its right
            // edge must also lie inside the form.
            QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                     qPrintable(hint->text()));
            QVERIFY(hint->geometry().right() <= form.width());
            // The same height rule is applied to every visible word-wrapped label, not just the
            // hint.
            for (auto* label : form.findChildren<QLabel*>())
                if (label->isVisible() && label->wordWrap())
                    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                             qPrintable(label->objectName()));
        }
    }

    void accountDialogRefusesAnAccountDeletedMeanwhile() {
        Books b;
        TFinaInfoEditForm form(b.env());
        AccountDraft d;
        d.finaTypeId = kFinaTypeBank;
        d.name = QStringLiteral("工资卡");
        // saveAccount returns the new key, which openEdit then loads.
        const int finaId = int(saveAccount(b.db, d).key);
        QVERIFY(form.openEdit(finaId, kFinaTypeBank));
        QCOMPARE(child<QLabel>(&form, "labelTip")->text(),
                 QStringLiteral("银行类:银行存折/卡,银行定期,股票资金户,理财账户,社保,医保"));
        // The account is deleted after openEdit has loaded it and before OK is clicked.
        deleteAccount(b.db, finaId);
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(b.prompts.warnings, QStringList{QStringLiteral("该账户已不存在，可能已被删除！")});
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dFinaInfo WHERE FinaID = ?"), {finaId}), 0);
        // Opening the deleted account fails, and it warns a second time.
        QVERIFY(!form.openEdit(finaId, kFinaTypeBank));
        QCOMPARE(b.prompts.warnings.size(), 2);
    }

    void accountDialogHintsForReceivablesAndTheCurrencyLink() {
        Books b;
        TFinaInfoEditForm form(b.env());
        // The runner replaces the currency dialog, so the link click only adds a currency row
        // directly and shows nothing.
        form.setCurrencyDialogRunner([&b](QWidget*) { addCurrency(b.db); });
        form.show();
        form.openNew(kFinaTypeDebit);
        QCOMPARE(child<QLabel>(&form, "lbTitle")->text(), QStringLiteral("增加应收款账户"));
        // Only the receivable type shows the balance tip explaining the sign.
        QVERIFY(child<QLabel>(&form, "labelCurBalTip")->isVisible());
        QCOMPARE(child<QLabel>(&form, "labelCurBalTip")->text(),
                 QStringLiteral("当前余额，一般为正数. 正数表示借出给他人尚未归还, 负数表示他人已归还并多收取"));
        auto* currency = child<QComboBox>(&form, "cbCurtype");
        currency->setCurrentIndex(2); // 美元
        child<QPushButton>(&form, "lbCurSet")->click();
        // After the link, the currency list is reloaded to five entries, with the new one at index
        // 4. The selection stays on 美元, and the dictionary already knows the new currency.
        QCOMPARE(currency->count(), 5);
        QCOMPARE(currency->itemText(4), QStringLiteral("新币种"));
        QCOMPARE(currency->currentText(), QStringLiteral("美元"));
        QCOMPARE(b.dicts.currencies.name(4), QStringLiteral("新币种"));
        QSignalSpy cancelled(&form, &TFinaInfoEditForm::cancelled);
        child<QPushButton>(&form, "btnCancel")->click();
        QVERIFY(form.isHidden());
        QCOMPARE(cancelled.size(), 1);
        // Cancel writes no account: dFinaInfo still holds the template's two rows.
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dFinaInfo")), 2);
    }

    void accountPickerTypeBarBoundFieldAndModalChoice() {
        Books b;
        // Saved in order, these get FinaIDs 1001 (钱包) to 1004 (小王). The two bank accounts use
        // currency 2, which the grid shows as 美元.
        for (auto [type, name] : {std::pair{kFinaTypeMoney, "钱包"}, {kFinaTypeBank, "工资卡"},
                                  {kFinaTypeBank, "定期"}, {kFinaTypeDebit, "小王"}}) {
            AccountDraft d;
            d.finaTypeId = type;
            d.name = QString::fromUtf8(name);
            d.balanceText = QStringLiteral("10");
            d.curType = type == kFinaTypeBank ? 2 : 0;
            saveAccount(b.db, d);
        }
        TFinaInfoSelectForm picker(b.env());
        TBoundField field;
        int curType = -1;
        // Opening on the bank type writes its first account, 1002, and that account's currency
        // straight away, before any click. curType starts at −1 so that write is visible.
        picker.showFor(TFinaPickerConfig{{}, kFinaTypeBank, false, false}, &field, nullptr, &curType, nullptr);
        auto* grid = child<QTableWidget>(&picker, "gridAcct");
        QVERIFY(!child<QToolButton>(&picker, "btnTypeAll")->isHidden());
        QCOMPARE(columnTexts(grid), (QStringList{QStringLiteral("工资卡"), QStringLiteral("定期")}));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("10 美元"));
        QCOMPARE(field.value().toInt(), 1002);
        QCOMPARE(curType, 2);
        QCOMPARE(child<QToolButton>(&picker, "btnAddAcct")->text(), QStringLiteral("增加银行账户"));
        grid->setCurrentCell(1, 0); // the cursor writes as it moves
        QCOMPARE(field.value().toInt(), 1003);
        // The 所有 button lists all four accounts, hides the add button and writes the first listed
        // account, 1001.
        child<QToolButton>(&picker, "btnTypeAll")->click();
        QCOMPARE(columnTexts(grid).size(), 4);
        QVERIFY(child<QToolButton>(&picker, "btnAddAcct")->isHidden());
        QCOMPARE(field.value().toInt(), 1001); // a type click writes its first account
        grid->setCurrentCell(2, 0);
        QCOMPARE(field.value().toInt(), 1003);
        picker.hide();

        // Reopened on the field's account.
        picker.showFor(TFinaPickerConfig{{}, kFinaTypeBank, false, false}, &field, nullptr, nullptr, nullptr);
        QCOMPARE(picker.currentFinaId(), 1003);
        picker.hide();

        // One allowed type: no "所有", that type preselected; built-ins when asked.
        QTimer::singleShot(0, [&] {
            QVERIFY(child<QToolButton>(&picker, "btnTypeAll")->isHidden());
            QVERIFY(child<QToolButton>(&picker, "btnType1")->isHidden());
            QCOMPARE(columnTexts(grid), (QStringList{QStringLiteral("大众客户"), QStringLiteral("小王")}));
            grid->setCurrentCell(1, 0);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        const std::optional<TFinaPick> account =
            picker.choose(TFinaPickerConfig{{kFinaTypeDebit}, 0, true, true}, nullptr);
        QVERIFY(account);
        // Kind "2" marks a single account. Kind "1" below marks a whole account type, with the
        // type's number as its ID.
        QCOMPARE(account->kind, QStringLiteral("2"));
        QCOMPARE(account->id, 1004);
        QCOMPARE(account->name, QStringLiteral("小王"));

        // A whole type by a double-click on the header.
        QTimer::singleShot(0, [&] {
            child<QToolButton>(&picker, "btnType2")->click();
            QTest::mouseDClick(child<QLabel>(&picker, "lbFinaType"), Qt::LeftButton);
        });
        const std::optional<TFinaPick> type = picker.choose(TFinaPickerConfig{{}, 0, true, true}, nullptr);
        QVERIFY(type);
        QCOMPARE(type->kind, QStringLiteral("1"));
        QCOMPARE(type->id, 2);
        QCOMPARE(type->name, QStringLiteral("银行"));

        // Escape: nothing. The add item asks for the account dialog of its type.
        QTimer::singleShot(0, [&] { QTest::keyClick(&picker, Qt::Key_Escape); });
        QVERIFY(!picker.choose(TFinaPickerConfig{}, nullptr));
        QSignalSpy add(&picker, &TFinaInfoSelectForm::addAccountRequested);
        // Opened for cash, the add button emits the cash type and hides the picker.
        picker.showFor(TFinaPickerConfig{{}, kFinaTypeMoney, false, false}, &field, nullptr, nullptr, nullptr);
        child<QToolButton>(&picker, "btnAddAcct")->click();
        QVERIFY(picker.isHidden());
        QCOMPARE(add.size(), 1);
        QCOMPARE(add.first().first().toInt(), kFinaTypeMoney);
    }

    // A picker deleted while a caller waits on it (its owner window closed): the wait ends with
    // nothing chosen instead of running for ever.
    void pickerWaitEndsWhenThePickerIsDestroyed_data() {
        QTest::addColumn<bool>("accountPicker");
        QTest::newRow("accounts") << true;
        QTest::newRow("items") << false;
    }
    // The picker is a child of owner, so deleting owner from the zero timer deletes the picker
    // while choose is still waiting in its loop.
    void pickerWaitEndsWhenThePickerIsDestroyed() {
        QFETCH(bool, accountPicker);
        Books b;
        auto* owner = new QWidget;
        bool answered = false;
        QTimer::singleShot(0, [owner] { delete owner; });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // 5000 ms bounds the wait. If the timer is still active after choose returns, the wait
        // ended because of the deletion, not the timeout.
        watchdog.start(5000);
        // Should the wait not end, the watchdog ends every running loop and the test fails.
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        if (accountPicker) {
            auto* picker = new TFinaInfoSelectForm(b.env(), owner);
            // An empty result counts as the expected answer.
            answered = !picker->choose(TFinaPickerConfig{}, nullptr).has_value();
        } else {
            auto* picker = new TFinaItemSelectForm(b.db, owner);
            answered = !picker->choose(kIncomeKind, nullptr, 0).has_value();
        }
        QVERIFY(watchdog.isActive());
        QVERIFY(answered);
    }

    void comboOpensThePickerOfItsKind() {
        Books b;
        AccountDraft d;
        d.finaTypeId = kFinaTypeMoney;
        d.name = QStringLiteral("钱包");
        saveAccount(b.db, d);
        // The account was saved directly and the hub's notice is never processed here, so the list
        // is reloaded by hand before the combo reads names from it.
        b.dicts.requeryAccounts(b.db);
        TFinaInfoSelectForm accounts(b.env());
        TFinaItemSelectForm items(b.db);
        TFinaDBComboBox accountCombo(b.env(), TFinaDBComboBox::AccountKind);
        accountCombo.setAccountPicker(&accounts, TFinaPickerConfig{{}, kFinaTypeMoney, false, false});
        // For this combo, showPopup opens the picker instead of a drop-down list. The picker
        // writes the first cash account, 1001, straight into the combo, which shows its name.
        accountCombo.showPopup();
        QVERIFY(accounts.isVisible());
        QCOMPARE(accountCombo.value().toInt(), 1001);
        QCOMPARE(accountCombo.currentText(), QStringLiteral("钱包"));
        accounts.hide();

        TFinaDBComboBox itemCombo(b.env(), TFinaDBComboBox::ItemKind);
        itemCombo.setItemPicker(&items, kIncomeKind);
        itemCombo.showPopup();
        QVERIFY(items.isVisible());
        QCOMPARE(items.kind(), kIncomeKind);
        // OK with the picker's first selection fills the combo with 工资 and its group 工资收入.
        child<QToolButton>(&items, "btnOK")->click();
        QCOMPARE(itemCombo.currentText(), QStringLiteral("工资"));
        QCOMPARE(itemCombo.groupName(), QStringLiteral("工资收入"));
    }
};

int main(int argc, char** argv) {
    // Offscreen is used unless the environment already names a platform, so the windows can be
    // shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication, not a QCoreApplication, is needed before any widget is created.
    QApplication app(argc, argv);
    LedgerWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_ledger_windows.moc"
