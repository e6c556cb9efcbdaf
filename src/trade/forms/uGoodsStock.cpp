/*
 * Shows the stock list page: a goods type tree beside a grid of stock rows, with a search box,
 * export and print. The grid shows either the selected type's subtree or a search result,
 * depending on searching_. Selecting a type leaves search mode, a non-blank search enters it, and
 * a blank one leaves it. reload() rebuilds the tree and reruns the current mode. It runs on load,
 * on the 列出分类 action, on each goods change from the hub, and on refresh only when there is no hub.
 */
#include "uGoodsStock.h"

#include "GoodsGrids.h"
#include "GoodsTypeTree.h"
#include "store/forms/DataGrid.h"
#include "trade/GoodsQueries.h"
#include "trade/GoodsTypes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::trade {

namespace {
const QString kStockTitle = QStringLiteral("商品库存信息");
}

TGoodsStockPage::TGoodsStockPage(TGoodsEnv env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("tabGoodsStock"));
    tree_ = new TGoodsTypeTree(this);
    tree_->setObjectName(QStringLiteral("treeGoodsStock"));
    grid_ = newGoodsGrid(this, "gridGoodsStock", env_, stockColumns());
    edQuery_ = new QLineEdit(this);
    edQuery_->setObjectName(QStringLiteral("edGoodsStockQuery"));
    edQuery_->setPlaceholderText(QStringLiteral("编号、品名、拼音码或规格"));
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* query = button("btnGoodsStockQuery", "查找");
    QPushButton* exportButton = button("btnGoodsStockExport", "导出");
    QPushButton* printButton = button("btnGoodsStockPrint", "打印");
    auto* listAction = new QAction(QStringLiteral("列出分类"), this);
    listAction->setObjectName(QStringLiteral("GoodsStockTypeAction"));
    addAction(listAction);
    auto* listButton = new QToolButton(this);
    listButton->setObjectName(QStringLiteral("btnGoodsStockTypeAction"));
    listButton->setDefaultAction(listAction);
    connect(listAction, &QAction::triggered, this, &TGoodsStockPage::reload);
    connect(query, &QPushButton::clicked, this, &TGoodsStockPage::search);
    connect(edQuery_, &QLineEdit::returnPressed, this, &TGoodsStockPage::search);
    connect(exportButton, &QPushButton::clicked, this, &TGoodsStockPage::exportStock);
    connect(printButton, &QPushButton::clicked, this, &TGoodsStockPage::printStock);
    // Choosing a type ends any search, so the grid follows the tree again.
    connect(tree_, &TGoodsTypeTree::currentTypeChanged, this, [this] {
        searching_ = false;
        requery();
    });

    auto* bar = new QHBoxLayout;
    bar->addWidget(listButton);
    bar->addStretch();
    bar->addWidget(edQuery_);
    bar->addWidget(query);
    bar->addWidget(exportButton);
    bar->addWidget(printButton);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar);
    rightLayout->addWidget(grid_, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    if (env_.hub)
        env_.hub->subscribe(this, store::DataKind::Goods, [this](const store::DataChange&) { reload(); });
}

void TGoodsStockPage::load() { reload(); }

void TGoodsStockPage::refresh() {
    // With a hub the page follows every change already; without one a visit reads again.
    if (!env_.hub)
        reload();
}

void TGoodsStockPage::reload() {
    // The flag is saved and restored around the rebuild so that a search survives it. Blocking the
    // tree's signals keeps currentTypeChanged from running requery early, which leaves a single
    // requery at the end.
    const bool wasSearching = searching_;
    {
        const QSignalBlocker quiet(tree_);
        tree_->rebuild(env_.db);
    }
    searching_ = wasSearching;
    requery();
}

void TGoodsStockPage::requery() {
    if (searching_) {
        // Uses searchText_ as captured by the last search, not the box's current text, so a reload
        // reruns that same search.
        showRows(grid_, stockSearchStatement(searchText_));
        return;
    }
    const std::optional<GoodsTypeRow> type = findGoodsType(env_.db, tree_->currentKey());
    // The subtree is addressed by the type's code rather than its id. With no current type,
    // showRows gets no statement.
    showRows(grid_, type ? std::optional(stockOfSubtreeStatement(type->code)) : std::nullopt);
}

void TGoodsStockPage::search() {
    searchText_ = edQuery_->text().trimmed();
    // Example: "  abc " is searched as "abc", while a box holding only spaces ends the search and
    // returns to the tree's type.
    searching_ = !searchText_.isEmpty();
    requery();
}

void TGoodsStockPage::exportStock() { grid_->exportRows(kStockTitle, env_.prompts); }

void TGoodsStockPage::printStock() {
    const QTreeWidgetItem* node = tree_->currentItem();
    // The subtitle is "查找：" plus the search text while searching, otherwise "分类：" plus the current
    // node's text, or empty when no node is current.
    const QString subtitle = searching_ ? QStringLiteral("查找：") + searchText_
                                        : (node ? QStringLiteral("分类：") + node->text(0) : QString());
    grid_->printRows(kStockTitle, subtitle, env_.prompts);
}

} // namespace tavenor::trade
