/*
 * Shows the goods types in a tree and the goods of the chosen type, or of a search, in a grid,
 * with both menus and the toolbar driven by one set of named actions. Each write goes through
 * changed(): with a change hub it only parks the type key to select in pendingSelect_, and the
 * hub's goods subscription reloads once the change comes back; without a hub it reloads at once.
 * reload() rebuilds the tree quietly and then requery() picks what the grid shows. The goods
 * window is a child frame of the page: its saved signal calls changed(), and its 上一条 / 下一条 buttons
 * call stepGoods(), which moves the grid's row and reopens the window.
 */
#include "uGoodsInfo.h"

#include "GoodsGrids.h"
#include "GoodsTypeTree.h"
#include "store/forms/DataGrid.h"
#include "store/forms/uCustInfoSet.h"
#include "trade/GoodsQueries.h"
#include "uGoodsInfoEdit.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::trade {

namespace {
const QString kGoodsTitle = QStringLiteral("商品信息");
}

TGoodsInfoPage::TGoodsInfoPage(TGoodsEnv env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("tabGoodsInfo"));
    tree_ = new TGoodsTypeTree(this);
    tree_->setObjectName(QStringLiteral("treeGoodsType"));
    tree_->enableDrops();
    tree_->enableInPlaceEditing();
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_ = newGoodsGrid(this, "gridGoodsInfo", env_, goodsColumns());
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Presses and moves on the grid's viewport reach eventFilter, which turns a left-button drag
    // into a goods drag.
    grid_->viewport()->installEventFilter(this);
    edGoodsQuery_ = new QLineEdit(this);
    edGoodsQuery_->setObjectName(QStringLiteral("edGoodsQuery"));
    edGoodsQuery_->setPlaceholderText(QStringLiteral("品名、拼音码、规格或分类"));
    edGoodsQuery_->setMinimumWidth(160);
    btnGoodsQuery_ = new QPushButton(QStringLiteral("查找"), this);
    btnGoodsQuery_->setObjectName(QStringLiteral("btnGoodsQuery"));
    connect(btnGoodsQuery_, &QPushButton::clicked, this, &TGoodsInfoPage::search);
    // The button and Return in the box both run the same search.
    connect(edGoodsQuery_, &QLineEdit::returnPressed, this, &TGoodsInfoPage::search);

    // Each object name is the key under which makeAction stores the action in actions_, and
    // updateActions looks actions up by these exact strings, including the lowercase start of
    // goodsTypeDelAction.
    QAction* typeAdd = makeAction("GoodsTypeAddAction", "增加分类", &TGoodsInfoPage::addType);
    QAction* typeAddCur = makeAction("GoodsTypeAddCurAction", "增加同级", &TGoodsInfoPage::addSibling);
    QAction* typeEdit = makeAction("GoodsTypeEditAction", "修改分类", &TGoodsInfoPage::editType);
    QAction* typeDel = makeAction("goodsTypeDelAction", "删除分类", &TGoodsInfoPage::deleteType);
    QAction* typeUp = makeAction("GoodsTypeUpAction", "上移", &TGoodsInfoPage::moveUp);
    QAction* typeDown = makeAction("GoodsTypeDownAction", "下移", &TGoodsInfoPage::moveDown);
    QAction* typeList = makeAction("GoodsTypeListAction", "列出分类", &TGoodsInfoPage::listTypes);
    QAction* goodsAdd = makeAction("GoodsInfoAddAction", "增加商品", &TGoodsInfoPage::addGoodsAction);
    QAction* goodsEdit = makeAction("GoodsInfoEditAction", "修改", &TGoodsInfoPage::editGoodsAction);
    QAction* goodsDel = makeAction("GoodsInfoDelAction", "删除", &TGoodsInfoPage::deleteGoodsAction);
    QAction* goodsImport = makeAction("GoodsInfoImportAction", "导入", &TGoodsInfoPage::importGoods);
    QAction* goodsExport = makeAction("GoodsInfoExportAction", "导出", &TGoodsInfoPage::exportGoods);
    QAction* goodsPrint = makeAction("GoodsInfoPrintAction", "打印", &TGoodsInfoPage::printGoods);
    QAction* goodsSet = makeAction("GoodsInfoSetAction", "设置列", &TGoodsInfoPage::setColumns);
    // F2 renames and Del deletes the selected type, with the questions of the actions.
    connect(tree_, &TGoodsTypeTree::renameRequested, this, &TGoodsInfoPage::editType);
    connect(tree_, &TGoodsTypeTree::deleteRequested, this, &TGoodsInfoPage::deleteType);

    typeMenu_ = new QMenu(this);
    typeMenu_->setObjectName(QStringLiteral("pmGoodsType"));
    // The menus and the toolbar buttons share these QAction objects, so one setEnabled call in
    // updateActions covers all of them.
    typeMenu_->addActions({typeAdd, typeAddCur, typeEdit, typeDel});
    typeMenu_->addSeparator();
    typeMenu_->addActions({typeUp, typeDown, typeList});
    goodsMenu_ = new QMenu(this);
    goodsMenu_->setObjectName(QStringLiteral("pmGoodsInfo"));
    goodsMenu_->addActions({goodsAdd, goodsEdit, goodsDel});
    goodsMenu_->addSeparator();
    goodsMenu_->addActions({goodsImport, goodsExport, goodsPrint, goodsSet});
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Enabled states are brought up to date just before the menu pops up, so it matches the
        // current type and row count.
        updateActions();
        typeMenu_->popup(tree_->viewport()->mapToGlobal(at));
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateActions();
        goodsMenu_->popup(grid_->viewport()->mapToGlobal(at));
    });

    auto* toolbar = new QHBoxLayout;
    // 列出分类 and 设置列 get no button and are reached only from the menus; each button is named "btn"
    // plus the action's object name.
    for (QAction* a : {typeAdd, typeAddCur, typeEdit, typeDel, typeUp, typeDown, goodsAdd, goodsEdit,
                       goodsDel, goodsImport, goodsExport, goodsPrint}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btn") + a->objectName());
        b->setDefaultAction(a);
        toolbar->addWidget(b);
    }
    toolbar->addStretch();
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("查找商品"), this));
    searchRow->addWidget(edGoodsQuery_, 1);
    searchRow->addWidget(btnGoodsQuery_);

    connect(tree_, &TGoodsTypeTree::currentTypeChanged, this, [this] {
        // Picking a type leaves search mode, so the grid switches to that type's goods.
        searching_ = false;
        requery();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { editType(); });
    connect(tree_, &TGoodsTypeTree::typeDropped, this, &TGoodsInfoPage::dropType);
    connect(tree_, &TGoodsTypeTree::goodsDropped, this, &TGoodsInfoPage::dropGoods);
    connect(tree_, &TGoodsTypeTree::typeRenamed, this, [this](qlonglong key, const QString& text) {
        const std::optional<GoodsTypeRow> type = findGoodsType(env_.db, key);
        if (!type || text == type->name)
            return;
        const ActionResult r = renameGoodsType(env_.db, key, text);
        if (!r.ok())
            env_.prompts.warn(r.message);
        // Without a hub this reload also restores the stored name after a refusal; with a hub it
        // only parks the key.
        changed(key);
        if (!r.ok() && env_.hub)
            reload(key); // nothing was written: the hub stays silent, the old name comes back here
    });
    connect(grid_, &store::DataGrid::rowDoubleClicked, this, [this] { editGoodsAction(); });
    // Edit and delete follow the grid's row count, so they are re-checked each time the model's
    // totals change.
    connect(grid_->model(), &store::GridModel::totalsChanged, this, &TGoodsInfoPage::updateActions);

    editForm_ = new TGoodsInfoEditForm(env_, this);
    connect(editForm_, &TGoodsInfoEditForm::stepRequested, this, &TGoodsInfoPage::stepGoods);
    // No key is passed, so reload keeps search mode if it was on.
    connect(editForm_, &TGoodsInfoEditForm::saved, this, [this] { changed(); });

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(toolbar);
    rightLayout->addLayout(searchRow);
    rightLayout->addWidget(grid_, 1);
    auto* tip = new QLabel(QStringLiteral("提示: 可以用鼠标把商品拖到左边的分类中，也可以拖动分类改变它的上级分类。"), right);
    tip->setObjectName(QStringLiteral("lbGoodsTip"));
    rightLayout->addWidget(tip);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    if (env_.hub)
        env_.hub->subscribe(this, store::DataKind::Goods, [this](const store::DataChange&) {
            // The key is taken and cleared before the reload, so a later change made elsewhere
            // reloads without selecting an old key again.
            const qlonglong select = pendingSelect_;
            pendingSelect_ = -1;
            reload(select);
        });
    // Sets the enabled states before anything has been loaded.
    updateActions();
}

QAction* TGoodsInfoPage::makeAction(const char* name, const char* caption, void (TGoodsInfoPage::*run)()) {
    // Captions are UTF-8 literals and object names Latin-1.
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, run);
    addAction(a);
    actions_.insert(a->objectName(), a);
    return a;
}

void TGoodsInfoPage::load() { reload(); }

void TGoodsInfoPage::refresh() {
    // With a hub the page follows every change already; without one a visit reads again.
    if (!env_.hub)
        reload();
}

void TGoodsInfoPage::changed(qlonglong selectKey) {
    // With a hub every write comes back as one change, whoever made it; the reload happens then.
    if (env_.hub)
        pendingSelect_ = selectKey;
    else
        reload(selectKey);
}

void TGoodsInfoPage::reload(qlonglong selectKey) {
    // Search mode is remembered because the tree rebuild below could otherwise change it through
    // currentTypeChanged.
    const bool wasSearching = searching_;
    {
        // Blocking the tree's signals keeps the rebuild from firing currentTypeChanged, which
        // would clear searching_ and re-query the grid a second time.
        const QSignalBlocker quiet(tree_);
        tree_->rebuild(env_.db, selectKey);
    }
    // A key to select means a type was just written, so the grid shows that type instead of the
    // search. Example: searching "abc" and then adding type 12 calls reload(12), and the grid
    // shows type 12's goods.
    searching_ = wasSearching && selectKey < 0;
    requery();
}

void TGoodsInfoPage::requery() {
    // Three cases: a search shows its hits, a chosen type shows its goods, and with neither the
    // grid is given no statement.
    const qlonglong key = tree_->currentKey();
    if (searching_)
        showRows(grid_, goodsSearchStatement(searchText_));
    else if (key >= 0)
        showRows(grid_, goodsOfTypeStatement(key));
    else
        showRows(grid_, std::nullopt);
    updateActions();
}

void TGoodsInfoPage::search() {
    searchText_ = edGoodsQuery_->text().trimmed();
    // An empty or blank search ends search mode and goes back to the type's goods.
    searching_ = !searchText_.isEmpty();
    requery();
}

int TGoodsInfoPage::currentGoodsId() const {
    const int row = grid_->currentIndex().row();
    // Row -1 (no current row) or a row past the model's end both give 0.
    if (row < 0 || row >= grid_->model()->rowCount())
        return 0;
    return grid_->model()->value(row, QStringLiteral("GoodsID")).toInt();
}

void TGoodsInfoPage::updateActions() {
    const qlonglong key = tree_->currentKey();
    // The root has no parent, so type actions that need a parent stay off on it and when nothing
    // is selected.
    const bool hasParent = key >= 0 && !tree_->currentIsRoot();
    QTreeWidgetItem* node = tree_->currentItem();
    const QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    // The node's position among its siblings is -1 for a top-level item. Example: with three
    // siblings, index 0 disables 上移 and index 2 disables 下移.
    const int index = parent ? parent->indexOfChild(node) : -1;
    const bool hasRows = grid_->model()->rowCount() > 0;
    actions_.value(QStringLiteral("GoodsTypeAddCurAction"))->setEnabled(hasParent);
    actions_.value(QStringLiteral("goodsTypeDelAction"))->setEnabled(hasParent);
    actions_.value(QStringLiteral("GoodsTypeUpAction"))->setEnabled(hasParent && index > 0);
    actions_.value(QStringLiteral("GoodsTypeDownAction"))
        ->setEnabled(hasParent && parent && index < parent->childCount() - 1);
    // Goods can only be added under a type below the root.
    actions_.value(QStringLiteral("GoodsInfoAddAction"))->setEnabled(hasParent);
    actions_.value(QStringLiteral("GoodsInfoEditAction"))->setEnabled(hasRows);
    actions_.value(QStringLiteral("GoodsInfoDelAction"))->setEnabled(hasRows);
}

void TGoodsInfoPage::addType() {
    const QTreeWidgetItem* node = tree_->currentItem();
    // With no selected item the new type goes to the first level, and parent key 0 is passed
    // below.
    const QString prompt = node ? QStringLiteral("上级商品分类：") + node->text(0) + QStringLiteral("     ")
                                : QStringLiteral("第一级商品分类：     ");
    const std::optional<QString> name = env_.prompts.input(QStringLiteral("增加下级分类"), prompt, false);
    if (!name)
        return;
    const ActionResult r = addGoodsType(env_.db, node ? tree_->currentKey() : 0, *name);
    if (!r.ok()) {
        env_.prompts.warn(r.message);
        return;
    }
    // Selects the new type once the tree is rebuilt.
    changed(r.key);
}

void TGoodsInfoPage::addSibling() {
    QTreeWidgetItem* node = tree_->currentItem();
    // The root and an empty selection have no level to add a sibling to.
    if (!node || !node->parent())
        return;
    // Moves the selection up to the parent so that addType adds under it.
    tree_->setCurrentItem(node->parent());
    addType();
}

void TGoodsInfoPage::editType() {
    QTreeWidgetItem* node = tree_->currentItem();
    // The root cannot be renamed.
    if (!node || !node->parent())
        return;
    const QString old = node->text(0);
    const std::optional<QString> typed = env_.prompts.input(
        QStringLiteral("修改商品分类名称"), old + QStringLiteral("　　　　"), false, old);
    // A cancelled prompt, or a name that is unchanged after trimming, writes nothing.
    if (!typed || typed->trimmed() == old)
        return;
    const qlonglong key = tree_->currentKey();
    const ActionResult r = renameGoodsType(env_.db, key, *typed);
    if (!r.ok()) {
        env_.prompts.warn(r.message);
        return;
    }
    {
        // The trimmed name is set with the tree's signals blocked, so the tree's own rename path
        // does not run for the same name again.
        const QSignalBlocker quiet(tree_);
        node->setText(0, typed->trimmed());
    }
    changed(key);
}

void TGoodsInfoPage::deleteType() {
    if (!tree_->currentItem() || tree_->currentIsRoot())
        return;
    const qlonglong key = tree_->currentKey();
    const TypeDeletion plan = planTypeDeletion(env_.db, key);
    // A non-empty refusal from the plan stops before any question is asked.
    if (!plan.refusal.isEmpty()) {
        env_.prompts.warn(plan.refusal);
        return;
    }
    if (!env_.prompts.ask(plan.question))
        return;
    // The plan's goods count tells the logic whether the type's goods go with it.
    const ActionResult r = deleteGoodsType(env_.db, key, plan.goods > 0);
    if (!r.ok()) {
        env_.prompts.warn(r.message);
        return;
    }
    changed();
}

void TGoodsInfoPage::moveUp() {
    const qlonglong key = tree_->currentKey();
    // Only a move that the logic made selects the type again; a type already at the end reloads
    // nothing.
    if (moveGoodsTypeBy(env_.db, key, -1))
        changed(key);
}

void TGoodsInfoPage::moveDown() {
    const qlonglong key = tree_->currentKey();
    if (moveGoodsTypeBy(env_.db, key, 1))
        changed(key);
}

// Re-reads the tree and grid with no key, so search mode is kept.
void TGoodsInfoPage::listTypes() { reload(); }

void TGoodsInfoPage::dropType(qlonglong draggedKey, qlonglong targetKey) {
    // A drop the logic does not accept is ignored without a message.
    if (!typeDropAccepted(env_.db, draggedKey, targetKey))
        return;
    const QString name = findGoodsType(env_.db, draggedKey)->name;
    const QString target = findGoodsType(env_.db, targetKey)->name;
    if (!env_.prompts.ask(QStringLiteral("您要把分类[%1]直接移到[%2]分类下吗?").arg(name, target)))
        return;
    const TypeMove m = moveGoodsType(env_.db, draggedKey, targetKey);
    if (!m.ok()) {
        env_.prompts.warn(m.message);
        return;
    }
    // Keeps the moved type selected under its new parent.
    changed(draggedKey);
}

void TGoodsInfoPage::dropGoods(qlonglong goodsRowId, qlonglong targetKey) {
    const std::optional<GoodsTypeRow> target = findGoodsType(env_.db, targetKey);
    // A missing target or the root is ignored without a message.
    if (!target || target->isRoot())
        return;
    // The goods is looked up by its row ID, the value the drag carries, not by GoodsID.
    const QString name = store::scalar(env_.db, QStringLiteral("SELECT GoodsName FROM dGoodsInfo WHERE ID = ?"),
                                       {goodsRowId})
                             .toString();
    if (!env_.prompts.ask(kAskRefileGoods.arg(name, target->name)))
        return;
    if (refileGoods(env_.db, goodsRowId, targetKey))
        changed();
}

void TGoodsInfoPage::addGoodsAction() {
    // While the goods window is open a second add is ignored, so typing in progress is not
    // replaced.
    if (editForm_->isVisible() || !tree_->currentItem() || tree_->currentIsRoot())
        return;
    editForm_->openAdd(tree_->currentKey());
}

void TGoodsInfoPage::editGoodsAction() {
    const int goodsId = currentGoodsId();
    if (editForm_->isVisible() || goodsId == 0)
        return;
    // openEdit returns false only after warning that the goods is gone, and the page then re-reads
    // so the row disappears.
    if (!editForm_->openEdit(goodsId))
        changed();
}

void TGoodsInfoPage::deleteGoodsAction() {
    const int goodsId = currentGoodsId();
    if (goodsId == 0)
        return;
    // The name for the question comes from the grid row that currentGoodsId just read.
    const QString name =
        grid_->model()->value(grid_->currentIndex().row(), QStringLiteral("GoodsName")).toString();
    if (!env_.prompts.ask(kAskDeleteGoods.arg(name)))
        return;
    const ActionResult r = deleteGoods(env_.db, goodsId);
    if (!r.ok())
        env_.prompts.warn(r.message);
    // Runs after a failure as well: without a hub it re-reads at once, and with a hub it only
    // parks -1 for a change that may not arrive.
    changed();
    if (!r.ok() && env_.hub)
        reload(); // gone already: show the list without it
}

void TGoodsInfoPage::importGoods() { Q_EMIT importRequested(); }

void TGoodsInfoPage::exportGoods() { grid_->exportRows(kGoodsTitle, env_.prompts); }

void TGoodsInfoPage::printGoods() {
    const QTreeWidgetItem* node = tree_->currentItem();
    // The printout's subtitle names the search text while searching, otherwise the selected type,
    // otherwise nothing.
    const QString subtitle = searching_ ? QStringLiteral("查找：") + searchText_
                                        : (node ? QStringLiteral("分类：") + node->text(0) : QString());
    grid_->printRows(kGoodsTitle, subtitle, env_.prompts);
}

void TGoodsInfoPage::setColumns() {
    // showAndWait needs a flag by reference, so a static false stands in when the environment
    // gives no closing flag.
    static const bool notClosing = false;
    auto* popup = new store::TCustInfoSetForm(grid_, QString(), this);
    popup->showAndWait(QPoint(50, 30), env_.closing ? *env_.closing : notClosing);
    // Deleted later, not at once, because the popup has only just returned from its own wait.
    popup->deleteLater();
}

void TGoodsInfoPage::stepGoods(int step) {
    // The step is relative to the current row. Example: on row 0, 上一条 gives row -1 and does
    // nothing, as does 下一条 on the last row.
    const int row = grid_->currentIndex().row() + step;
    if (row < 0 || row >= grid_->model()->rowCount())
        return;
    // Keeps the current column, so only the row changes.
    grid_->setCurrentIndex(grid_->model()->index(row, grid_->currentIndex().column()));
    if (!editForm_->openEdit(currentGoodsId()))
        changed();
}

void TGoodsInfoPage::hideEvent(QHideEvent* event) {
    // Leaving the page closes the goods window without saving.
    editForm_->hide();
    QWidget::hideEvent(event);
}

bool TGoodsInfoPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            // Remembers where the left button went down, as the start point for the drag distance.
            if (e->button() == Qt::LeftButton)
                dragFrom_ = e->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The drag starts once the Manhattan distance reaches the platform's drag distance.
            // Example: with a distance of 10, a move of 6 right and 4 down starts it.
            if ((e->buttons() & Qt::LeftButton) &&
                (e->position().toPoint() - dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
                startGoodsDrag();
                // Consuming the move keeps the grid from also extending its selection while the
                // drag starts.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TGoodsInfoPage::startGoodsDrag() {
    // The drag carries the grid's current row, which the press has normally just set.
    const int row = grid_->currentIndex().row();
    if (row < 0)
        return;
    auto* mime = new QMimeData;
    // The row ID goes as Latin-1 bytes under the goods MIME type, which is what dropGoods later
    // receives as goodsRowId, and the name goes as plain text.
    mime->setData(QLatin1String(kGoodsMime), grid_->model()->value(row, QStringLiteral("ID")).toString().toLatin1());
    mime->setText(grid_->model()->value(row, QStringLiteral("GoodsName")).toString());
    auto* drag = new QDrag(grid_);
    drag->setMimeData(mime);
    // exec blocks until the drop ends; a drop on a type reaches the page through the tree's
    // goodsDropped signal.
    drag->exec(Qt::MoveAction);
}

} // namespace tavenor::trade
