// The goods windows offscreen, driven by object name on real data files made from the template:
// the 商品管理 page with its actions, menus and drops, the goods window in both modes, the 商品库存
// page and the goods picker. Questions and input boxes are answered by scripted prompts; the
// views follow the change hub attached to the test's connection.
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/DataGrid.h"
#include "trade/Goods.h"
#include "trade/GoodsTypes.h"
#include "trade/forms/GoodsTypeTree.h"
#include "trade/forms/uGoodsInfo.h"
#include "trade/forms/uGoodsInfoEdit.h"
#include "trade/forms/uGoodsInfoSelect.h"
#include "trade/forms/uGoodsStock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include "../support/ScriptedPrompts.h"
#include "../support/TypeText.h"
#include <memory>

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::testing::ScriptedPrompts;

namespace {

// A data file from the template with a hub on its connection.
struct Books {
    // Declared first so it is destroyed last, after the destructor has closed the file inside it.
    QTemporaryDir dir;
    QSqlDatabase db;
    store::PickLists pickLists;
    std::unique_ptr<store::SettingsFile> settings;
    store::ChangeHub hub;
    ScriptedPrompts prompts;

    // Builds a fresh data file from the template, opens it, makes a settings file beside it, loads
    // the pick lists and only then attaches the hub.
    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        settings = std::make_unique<store::SettingsFile>(dir.filePath(QStringLiteral("cfg.ini")));
        pickLists.load(db);
        hub.attach(db);
    }
    // Detaches the hub before closing the connection it watches.
    ~Books() {
        hub.detach();
        store::closeDatabase(db);
    }
    // Passes the hub's address, so views built with this environment reload on the changes it
    // reports.
    TGoodsEnv env() { return {db, pickLists, prompts, settings.get(), &hub, nullptr}; }
    int count(const QString& sql, const QVariantList& binds = {}) { return store::scalar(db, sql, binds).toInt(); }
    // The code must name an existing type; the lookup's result is dereferenced without a check.
    qint64 type(const QString& code) { return findGoodsTypeByCode(db, code)->id; }
    // An empty parent code adds under the root, creating the root first if needed; returns the new
    // type's code, which nests per level, e.g. "01" under the root and "0101" under "01".
    QString addType(const QString& parent, const QString& name) {
        const ActionResult r = addGoodsType(db, parent.isEmpty() ? ensureRootType(db) : type(parent), name);
        return findGoodsType(db, r.key)->code;
    }
    // Starts from the draft the data file proposes (next goods number and default units) and
    // returns the new goods' key.
    int addGoodsNamed(const QString& code, const QString& name, const QString& stock = {}) {
        GoodsDraft d = newGoodsDraft(db);
        d.goodsName = name;
        d.stock = stock;
        return int(addGoods(db, type(code), d, pickLists).key);
    }
};

// Unlike the query test's helper, a missing child only warns and returns null; callers dereference
// it unless they check.
template <typename T> T* child(QObject* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Fails the test when the action is missing or disabled, so a command that the page has turned off
// is never fired behind its back.
void trigger(QWidget* w, const char* action) {
    QAction* a = child<QAction>(w, action);
    QVERIFY(a);
    QVERIFY2(a->isEnabled(), action);
    a->trigger();
}

bool enabled(QWidget* w, const char* action) { return child<QAction>(w, action)->isEnabled(); }

// What the hub has to tell is told now, as on the next turn of the event loop.
void settle() { QCoreApplication::processEvents(); }

// Reads the model's stored value for the field, not the displayed text, so stock comes back as "8"
// rather than a formatted number.
QStringList column(store::DataGrid* grid, const char* field) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->value(r, QString::fromLatin1(field)).toString();
    return out;
}

// Visits every item and makes the one whose key sits in its user data current; an unknown key
// leaves the selection as it was.
void selectType(TGoodsTypeTree* tree, qint64 key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == key)
            tree->setCurrentItem(*it);
}

} // namespace

// Each slot builds its own Books, so every test starts from an empty file and the slots do not
// depend on each other's data.
class GoodsWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageOnAFreshFileMakesTheRootAndAddsTypesThroughTheBox() {
        Books b;
        TGoodsInfoPage page(b.env());
        page.resize(900, 600);
        page.show();
        page.load();
        auto* tree = child<TGoodsTypeTree>(&page, "treeGoodsType");
        // The root is made on the fresh file and selected, and it is the only top-level item.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->currentItem()->text(0), kRootTypeName);
        // On the root: types can be added, nothing else of the type or goods actions.
        QVERIFY(enabled(&page, "GoodsTypeAddAction"));
        for (const char* a : {"GoodsTypeAddCurAction", "goodsTypeDelAction", "GoodsTypeUpAction",
                              "GoodsTypeDownAction", "GoodsInfoAddAction", "GoodsInfoEditAction", "GoodsInfoDelAction"})
            QVERIFY2(!enabled(&page, a), a);

        // Answers are consumed in order from this list; the spaces around the name are trimmed
        // before saving.
        b.prompts.inputs = {QStringLiteral(" 饮料 ")};
        trigger(&page, "GoodsTypeAddAction");
        // Each recorded prompt is the box title and its label joined by "|".
        QCOMPARE(b.prompts.inputPrompts, QStringList{QStringLiteral("增加下级分类|上级商品分类：所有分类     ")});
        settle();
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("饮料"));
        // The first type under the root gets code 01.
        QCOMPARE(findGoodsType(b.db, tree->currentKey())->code, QStringLiteral("01"));
        QVERIFY(enabled(&page, "GoodsInfoAddAction"));
        QVERIFY(enabled(&page, "GoodsTypeAddCurAction"));

        // 增加同级: a sibling of the selection, under its parent.
        b.prompts.inputs = {QStringLiteral("文具")};
        // The prompt still names the root as parent because the new type is a sibling of 饮料, which
        // sits under the root; it gets code 02.
        trigger(&page, "GoodsTypeAddCurAction");
        QCOMPARE(b.prompts.inputPrompts.last(), QStringLiteral("增加下级分类|上级商品分类：所有分类     "));
        settle();
        QCOMPARE(findGoodsType(b.db, tree->currentKey())->code, QStringLiteral("02"));
        // As the last of two siblings the new type can move up but not down.
        QVERIFY(enabled(&page, "GoodsTypeUpAction"));
        QVERIFY(!enabled(&page, "GoodsTypeDownAction"));

        // An empty name ends the command with the message; cancelling writes nothing either.
        b.prompts.inputs = {QStringLiteral("  "), std::nullopt};
        trigger(&page, "GoodsTypeAddAction");
        trigger(&page, "GoodsTypeAddAction");
        QCOMPARE(b.prompts.warnings, QStringList{kMsgTypeNameEmpty});
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsType")), 3);

        // F2 renames through the box; up swaps the order.
        b.prompts.inputs = {QStringLiteral("办公文具")};
        // F2 on the tree opens the rename box, prefilled with the current name.
        QTest::keyClick(tree, Qt::Key_F2);
        QCOMPARE(b.prompts.inputPrompts.last(), QStringLiteral("修改商品分类名称|文具　　　　"));
        QCOMPARE(b.prompts.inputValues.last(), QStringLiteral("文具"));
        settle();
        QCOMPARE(findGoodsTypeByCode(b.db, QStringLiteral("02"))->name, QStringLiteral("办公文具"));
        // Moving 办公文具 up puts it before 饮料 under the root and keeps it selected.
        trigger(&page, "GoodsTypeUpAction");
        settle();
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("办公文具"));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("办公文具"));
    }

    void goodsWindowAddsInContinueModeAndEditsWithPriorAndNext() {
        Books b;
        const QString drinks = b.addType({}, QStringLiteral("饮料"));
        TGoodsInfoPage page(b.env());
        page.resize(900, 600);
        page.show();
        page.load();
        auto* tree = child<TGoodsTypeTree>(&page, "treeGoodsType");
        selectType(tree, b.type(drinks));
        trigger(&page, "GoodsInfoAddAction");
        TGoodsInfoEditForm* form = page.editForm();
        QVERIFY(form->isVisible());
        // The edit window opens at a fixed position on the page.
        QCOMPARE(form->pos(), QPoint(30, 10));
        QCOMPARE(child<QLabel>(form, "lbTitle")->text(), QStringLiteral("新 增 商 品"));
        // The first goods number on an empty file; after each save in add mode the next number is
        // proposed.
        QCOMPARE(child<QLineEdit>(form, "edGoodsNo")->text(), QStringLiteral("100001"));
        QCOMPARE(child<QComboBox>(form, "cbUnit")->currentText(), QStringLiteral("只"));
        QCOMPARE(child<QComboBox>(form, "cbUnit2")->currentText(), QStringLiteral("箱"));
        // The previous and next buttons only show in edit mode.
        QVERIFY(!child<QPushButton>(form, "btnPrior")->isVisible());

        // No name: the message, nothing saved, the name field gets the focus.
        child<QPushButton>(form, "btnOK")->click();
        QCOMPARE(b.prompts.warnings, QStringList{kMsgGoodsNameEmpty});
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsInfo")), 0);

        // Enter walks the fields; Ctrl+S saves; the window stays for the next goods.
        auto* name = child<QLineEdit>(form, "edGoodsName");
        name->setFocus();
        testing::typeText(name, QStringLiteral("苹果汁"));
        QTest::keyClick(name, Qt::Key_Return);
        // Return moves the focus on to the next field instead of saving.
        QVERIFY(form->focusWidget() != name);
        child<QLineEdit>(form, "edNum")->setText(QStringLiteral("12"));
        child<QLineEdit>(form, "edPriceInRef")->setText(QStringLiteral("2.5"));
        // Ctrl+S saves from any field; in add mode the window stays open and clears for the next
        // goods.
        QTest::keyClick(child<QLineEdit>(form, "edNum"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(child<QLabel>(form, "tipOper")->text(), kTipSaved);
        QVERIFY(form->isVisible());
        QCOMPARE(child<QLineEdit>(form, "edGoodsNo")->text(), QStringLiteral("100002"));
        settle();
        QCOMPARE(column(page.grid(), "GoodsName"), QStringList{QStringLiteral("苹果汁")});

        // A number another goods has: a tip, and it is saved all the same.
        child<QLineEdit>(form, "edGoodsName")->setText(QStringLiteral("橙汁"));
        child<QLineEdit>(form, "edGoodsNo")->setText(QStringLiteral("100001"));
        // The duplicate check runs when the number field finishes editing; it only shows a tip and
        // does not block the save.
        Q_EMIT child<QLineEdit>(form, "edGoodsNo")->editingFinished();
        QCOMPARE(child<QLabel>(form, "tipOper")->text(), QStringLiteral("编号已被商品[苹果汁]使用"));
        // The add and edit commands wait while the window is open.
        page.grid()->setCurrentIndex(page.grid()->model()->index(0, 0));
        // While the add window is open, the edit command leaves it in add mode, so the OK below
        // saves 橙汁 as a second goods.
        trigger(&page, "GoodsInfoEditAction");
        QCOMPARE(child<QLabel>(form, "lbTitle")->text(), QStringLiteral("新 增 商 品"));
        child<QPushButton>(form, "btnOK")->click();
        settle();
        QCOMPARE(page.grid()->model()->rowCount(), 2);
        QTest::keyClick(child<QLineEdit>(form, "edGoodsName"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());

        // Edit mode on the second row: 上一条 goes to the first, the stock field sets Num.
        page.grid()->setCurrentIndex(page.grid()->model()->index(1, 0));
        // A double-click on a row opens the window in edit mode for that row.
        Q_EMIT page.grid()->rowDoubleClicked(1, QPoint());
        QCOMPARE(child<QLabel>(form, "lbTitle")->text(), QStringLiteral("修 改 商 品"));
        QCOMPARE(child<QLineEdit>(form, "edGoodsName")->text(), QStringLiteral("橙汁"));
        QVERIFY(child<QPushButton>(form, "btnPrior")->isVisible());
        // 上一条 loads the first row, including the stock and price saved earlier.
        child<QPushButton>(form, "btnPrior")->click();
        QCOMPARE(child<QLineEdit>(form, "edGoodsName")->text(), QStringLiteral("苹果汁"));
        QCOMPARE(child<QLineEdit>(form, "edNum")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLineEdit>(form, "edPriceInRef")->text(), QStringLiteral("2.5"));
        child<QLineEdit>(form, "edNum")->setText(QStringLiteral("8"));
        // In edit mode OK saves and closes; the stock field stored 8 into Num, and 橙汁, saved
        // without stock, shows 0.
        child<QPushButton>(form, "btnOK")->click();
        QVERIFY(!form->isVisible());
        settle();
        QCOMPARE(column(page.grid(), "Num"), (QStringList{QStringLiteral("8"), QStringLiteral("0")}));
        // The grid's current row follows the goods just edited.
        QCOMPARE(page.grid()->currentIndex().row(), 0);
        // Leaving the page hides the window without saving.
        Q_EMIT page.grid()->rowDoubleClicked(0, QPoint());
        QVERIFY(form->isVisible());
        page.hide();
        QVERIFY(form->isHidden());
    }

    void deletionsAskTheirQuestionsAndCountTheGoodsOfTheType() {
        Books b;
        const QString fruit = b.addType({}, QStringLiteral("水果"));
        const QString apples = b.addType(fruit, QStringLiteral("苹果类"));
        // Two goods under the child type 苹果类, which sits under 水果.
        b.addGoodsNamed(apples, QStringLiteral("红富士"));
        b.addGoodsNamed(apples, QStringLiteral("国光"));
        TGoodsInfoPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<TGoodsTypeTree>(&page, "treeGoodsType");
        selectType(tree, b.type(fruit));
        trigger(&page, "goodsTypeDelAction");
        // A type that still has child types is refused with a warning and no question.
        QCOMPARE(b.prompts.warnings.last(), QStringLiteral("因为[水果]分类下还有其它分类，所以不能删除[水果]分类！"));

        // A search shows one goods of the type; the question still knows of both.
        selectType(tree, b.type(apples));
        // The search narrows the grid to one goods, but the question below is about the type's
        // goods in the file.
        child<QLineEdit>(&page, "edGoodsQuery")->setText(QStringLiteral("国光"));
        child<QPushButton>(&page, "btnGoodsQuery")->click();
        QCOMPARE(column(page.grid(), "GoodsName"), QStringList{QStringLiteral("国光")});
        // Answering no leaves both goods in place.
        b.prompts.answers = {false};
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(b.prompts.questions.last(), QStringLiteral("[苹果类]分类下有商品，是否将[苹果类]中的商品一并删除？"));
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsInfo")), 2);

        // The goods row: its own question.
        b.prompts.answers = {true};
        // Deletes the current row, the only one the search shows; its stock row goes with it.
        trigger(&page, "GoodsInfoDelAction");
        QCOMPARE(b.prompts.questions.last(), QStringLiteral("您确实要删除[国光]商品吗？"));
        settle();
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsInfo")), 1);
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsStock")), 1);

        b.prompts.answers = {true};
        // Answering yes deletes the type together with its remaining goods and their stock rows,
        // leaving 水果 with no child types.
        trigger(&page, "goodsTypeDelAction");
        settle();
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsInfo")), 0);
        QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM dGoodsStock")), 0);
        QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 0);
    }

    void dropsReparentTypesAndRefileGoodsAfterTheirQuestions() {
        Books b;
        const QString food = b.addType({}, QStringLiteral("食品"));
        const QString snacks = b.addType(food, QStringLiteral("零食"));
        const QString drinks = b.addType({}, QStringLiteral("饮料"));
        const int chips = b.addGoodsNamed(snacks, QStringLiteral("薯片"));
        TGoodsInfoPage page(b.env());
        page.show();
        page.load();
        // On its own child: asked, then refused; nothing moves.
        b.prompts.answers = {true};
        // The question comes before the check, so the move into its own child is refused only
        // after a yes.
        page.dropType(b.type(food), b.type(snacks));
        QCOMPARE(b.prompts.questions.last(), QStringLiteral("您要把分类[食品]直接移到[零食]分类下吗?"));
        QCOMPARE(b.prompts.warnings.last(), kMsgMoveIntoOwnChild);
        // On itself or its parent: not taken up at all.
        const int asked = int(b.prompts.questions.size());
        page.dropType(b.type(snacks), b.type(food));
        page.dropType(b.type(snacks), b.type(snacks));
        QCOMPARE(int(b.prompts.questions.size()), asked);
        // Under 饮料: the subtree is re-coded, the goods follow.
        b.prompts.answers = {true};
        // 食品 (01) moves under 饮料 (02) and becomes 0201, so 零食 becomes 020101 and its goods take
        // that code.
        page.dropType(b.type(food), b.type(drinks));
        settle();
        QCOMPARE(store::scalar(b.db, QStringLiteral("SELECT TypeNo FROM dGoodsInfo WHERE GoodsID = ?"), {chips}).toString(),
                 QStringLiteral("020101"));
        QCOMPARE(page.tree()->currentItem()->text(0), QStringLiteral("食品"));
        // A goods row dropped on a type, after the question; on the root nothing happens.
        const qint64 row = findGoods(b.db, chips)->id;
        // Dropping on the root still puts its question, the count rises by one.
        page.dropGoods(row, ensureRootType(b.db));
        QCOMPARE(int(b.prompts.questions.size()), asked + 1);
        b.prompts.answers = {true};
        // Moves the goods to 饮料, whose code is 02 after the earlier move.
        page.dropGoods(row, b.type(QStringLiteral("02")));
        QCOMPARE(b.prompts.questions.last(), QStringLiteral("您要把商品[薯片]改成[饮料]分类吗?"));
        QCOMPARE(findGoods(b.db, chips)->typeNo, QStringLiteral("02"));
    }

    void theViewsReloadOnceWhenAnotherWindowChangesGoods() {
        Books b;
        const QString drinks = b.addType({}, QStringLiteral("饮料"));
        TGoodsInfoPage page(b.env());
        TGoodsStockPage stock(b.env());
        page.show();
        stock.show();
        page.load();
        stock.load();
        selectType(page.tree(), b.type(drinks));
        settle();
        // Each reload of a grid model is counted through its totalsChanged signal.
        QSignalSpy pageReads(page.grid()->model(), &store::GridModel::totalsChanged);
        QSignalSpy stockReads(stock.grid()->model(), &store::GridModel::totalsChanged);
        // The goods are added by the store functions, not through a window; the views hear of it
        // only through the hub.
        b.addGoodsNamed(drinks, QStringLiteral("可乐"), QStringLiteral("3"));
        b.addGoodsNamed(drinks, QStringLiteral("雪碧"), QStringLiteral("4"));
        QCOMPARE(pageReads.size(), 0);
        settle();
        // Both additions lead to one reload per view, and only after the event loop runs.
        QCOMPARE(pageReads.size(), 1);
        QCOMPARE(stockReads.size(), 1);
        QCOMPARE(column(page.grid(), "GoodsName"), (QStringList{QStringLiteral("可乐"), QStringLiteral("雪碧")}));
        QCOMPARE(stock.grid()->model()->rowCount(), 2);
    }

    void stockPageListsTheSubtreeAndWritesItsTitle() {
        Books b;
        const QString drinks = b.addType({}, QStringLiteral("饮料"));
        const QString juice = b.addType(drinks, QStringLiteral("果汁"));
        const QString pens = b.addType({}, QStringLiteral("文具"));
        b.addGoodsNamed(juice, QStringLiteral("苹果汁"), QStringLiteral("3"));
        b.addGoodsNamed(pens, QStringLiteral("铅笔"), QStringLiteral("10"));
        // Sets prices on every stock row; the stock amount uses the out price, 3 × 0.8 = 2.4 and
        // 10 × 0.8 = 8, footer 10.4.
        store::exec(b.db, QStringLiteral("UPDATE dGoodsStock SET PriceInNew = 0.5, PriceOutNew = 0.8"));
        QStringList outputs;
        store::DataGrid::setOutputHooks(
            {[&](store::DataGrid& g, const QString& name) { outputs << g.objectName() + QLatin1Char('|') + name; },
             [&](store::DataGrid& g, const QString& title, const QString& subtitle) {
                 outputs << g.objectName() + QLatin1Char('|') + title + QLatin1Char('|') + subtitle;
             }});
        TGoodsStockPage page(b.env());
        page.show();
        page.load();
        auto* tree = child<TGoodsTypeTree>(&page, "treeGoodsStock");
        // The stock page also opens on the root, with the first level expanded, listing goods of
        // every type.
        QCOMPARE(tree->currentItem()->text(0), kRootTypeName);
        QVERIFY(tree->topLevelItem(0)->child(0)->isExpanded());
        auto* grid = child<store::DataGrid>(&page, "gridGoodsStock");
        QCOMPARE(column(grid, "GoodsName"), (QStringList{QStringLiteral("苹果汁"), QStringLiteral("铅笔")}));
        QCOMPARE(column(grid, "AmtStock"), (QStringList{QStringLiteral("2.4"), QStringLiteral("8")}));
        QCOMPARE(grid->footerText(grid->model()->columnOf(QStringLiteral("AmtStock"))), QStringLiteral("10.4"));
        // Choosing 饮料 lists its whole subtree, here the goods of its child 果汁.
        selectType(tree, b.type(drinks));
        QCOMPARE(column(grid, "GoodsName"), QStringList{QStringLiteral("苹果汁")});
        child<QLineEdit>(&page, "edGoodsStockQuery")->setText(QStringLiteral("QB"));
        // The search finds 铅笔 although 饮料 is selected, so it is not limited to the chosen type.
        child<QPushButton>(&page, "btnGoodsStockQuery")->click();
        QCOMPARE(column(grid, "GoodsName"), QStringList{QStringLiteral("铅笔")});
        child<QPushButton>(&page, "btnGoodsStockExport")->click();
        child<QPushButton>(&page, "btnGoodsStockPrint")->click();
        // The print subtitle carries the search text; the stock page's title is fixed.
        QCOMPARE(outputs, (QStringList{QStringLiteral("gridGoodsStock|商品库存信息"),
                                       QStringLiteral("gridGoodsStock|商品库存信息|查找：QB")}));

        TGoodsInfoPage info(b.env());
        info.show();
        info.load();
        outputs.clear();
        trigger(&info, "GoodsInfoExportAction");
        trigger(&info, "GoodsInfoPrintAction");
        // On the goods page the subtitle names the selected type, here the root.
        QCOMPARE(outputs, (QStringList{QStringLiteral("gridGoodsInfo|商品信息"),
                                       QStringLiteral("gridGoodsInfo|商品信息|分类：所有分类")}));
        store::DataGrid::setOutputHooks({});
    }

    void pickerSearchesTheTypedTextAndReturnsTheChosenGoods() {
        Books b;
        const QString drinks = b.addType({}, QStringLiteral("饮料"));
        const int cola = b.addGoodsNamed(drinks, QStringLiteral("可乐"));
        b.addGoodsNamed(drinks, QStringLiteral("矿泉水"));
        TGoodsInfoSelectForm picker(b.env());
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择商品"));
        auto* grid = child<store::DataGrid>(&picker, "gridGoodsInfoSelect");
        // A typed text is searched at once; Enter on the grid chooses the row. (What the picker
        // shows is noted while it waits and checked after; a stray picker is hidden later.)
        QStringList shown;
        bool gridFocused = false;
        // Runs while choose waits: notes what the grid lists and whether it has the focus, then
        // Enter chooses the current row.
        QTimer::singleShot(0, [&] {
            shown = column(grid, "GoodsName");
            gridFocused = picker.focusWidget() == grid;
            QTest::keyClick(grid, Qt::Key_Return);
        });
        // Hides the picker after three seconds so a choose that never got its answer still
        // returns.
        QTimer::singleShot(3000, &picker, &QWidget::hide);
        // The text is searched trimmed as soon as the picker opens, which leaves only 可乐.
        std::optional<GoodsPick> pick = picker.choose(nullptr, QStringLiteral(" KL "));
        QCOMPARE(shown, QStringList{QStringLiteral("可乐")});
        QVERIFY(gridFocused);
        QVERIFY(pick);
        QCOMPARE(pick->goodsId, cola);
        QCOMPARE(pick->name, QStringLiteral("可乐"));
        // Without a text the root lists every goods; Esc closes without a choice.
        int rows = 0;
        QTimer::singleShot(0, [&] {
            rows = grid->model()->rowCount();
            QTest::keyClick(&picker, Qt::Key_Escape);
        });
        // With no text the root lists both goods; Esc gives no pick.
        QVERIFY(!picker.choose(nullptr, QString()));
        QCOMPARE(rows, 2);
        // A type is chosen only when the caller allows it.
        bool stayed = false;
        // Without the allow flag choosing the type keeps the picker open; hiding it then ends
        // choose with no pick.
        QTimer::singleShot(0, [&] {
            selectType(picker.tree(), b.type(drinks));
            picker.chooseCurrentType();
            stayed = picker.isVisible();
            picker.hide();
        });
        QVERIFY(!picker.choose(nullptr, QString()));
        QVERIFY(stayed);
        QTimer::singleShot(0, [&] {
            selectType(picker.tree(), b.type(drinks));
            Q_EMIT picker.tree()->itemDoubleClicked(picker.tree()->currentItem(), 0);
        });
        // The third argument allows a type, so a double-click on 饮料 returns it as a type pick.
        pick = picker.choose(nullptr, QString(), true);
        QVERIFY(pick);
        QCOMPARE(pick->kind, GoodsPick::Kind::Type);
        QCOMPARE(pick->name, QStringLiteral("饮料"));
        // "增 加" asks for goods management and closes.
        QSignalSpy asked(&picker, &TGoodsInfoSelectForm::addGoodsRequested);
        // The add link emits addGoodsRequested once and closes the picker without a pick.
        QTimer::singleShot(0, [&] { Q_EMIT child<QLabel>(&picker, "lbAdd")->linkActivated(QStringLiteral("add")); });
        QVERIFY(!picker.choose(nullptr, QString()));
        QCOMPARE(asked.size(), 1);
    }
};

int main(int argc, char** argv) {
    // Runs offscreen unless the environment already names a platform; QApplication is needed
    // because the tests build widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GoodsWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_goods_windows.moc"
