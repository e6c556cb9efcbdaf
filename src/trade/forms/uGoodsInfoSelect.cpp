/*
 * Builds and runs the goods picker: a type tree beside a goods grid, a search box, a column
 * settings button and a link that hands off to adding goods. open() rebuilds the tree with its
 * signals blocked, then either lists the first type's goods or runs the typed search. choose()
 * wraps open() and waits for the window to hide, returning whatever pick_ then holds. A choice
 * from the grid (double click, Enter on the grid, or confirmChoice) or from the tree (only when
 * allowType_ is set) fills pick_, emits picked() and hides the window. Because pick_ is reset on
 * each open, closing without a choice leaves it empty.
 */
#include "uGoodsInfoSelect.h"

#include "GoodsGrids.h"
#include "GoodsTypeTree.h"
#include "store/forms/DataGrid.h"
#include "store/forms/uCustInfoSet.h"
#include "trade/GoodsQueries.h"
#include "trade/GoodsTypes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::trade {

TGoodsInfoSelectForm::TGoodsInfoSelectForm(TGoodsEnv env, QWidget* parent)
    : TPopupWindow(parent), env_(env) {
    setObjectName(QStringLiteral("TGoodsInfoSelectForm"));
    setWindowTitle(QStringLiteral("选择商品"));
    tree_ = new TGoodsTypeTree(this);
    tree_->setObjectName(QStringLiteral("treeGoodsInfoSelect"));
    grid_ = newGoodsGrid(this, "gridGoodsInfoSelect", env_, goodsColumns());
    // The chosen row in red on the tooltip colour, as the other pickers draw it.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Highlight, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::HighlightedText, Qt::red);
    grid_->setPalette(palette);
    edQuery_ = new QLineEdit(this);
    edQuery_->setObjectName(QStringLiteral("edGoodsSelectQuery"));
    auto* query = new QPushButton(QStringLiteral("查找"), this);
    query->setObjectName(QStringLiteral("btnGoodsSelectQuery"));
    auto* columns = new QToolButton(this);
    columns->setObjectName(QStringLiteral("btnGoodsSelectSet"));
    columns->setText(QStringLiteral("设置列"));
    lbAdd_ = new QLabel(QStringLiteral("<a href=\"add\">增 加</a>"), this);
    lbAdd_->setObjectName(QStringLiteral("lbAdd"));
    lbAdd_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    connect(query, &QPushButton::clicked, this, [this] { search(edQuery_->text()); });
    connect(edQuery_, &QLineEdit::returnPressed, this, [this] { search(edQuery_->text()); });
    connect(columns, &QToolButton::clicked, this, &TGoodsInfoSelectForm::showColumnSettings);
    connect(lbAdd_, &QLabel::linkActivated, this, [this] {
        hide();
        Q_EMIT addGoodsRequested();
    });
    connect(tree_, &TGoodsTypeTree::currentTypeChanged, this, &TGoodsInfoSelectForm::listType);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &TGoodsInfoSelectForm::chooseCurrentType);
    connect(grid_, &store::DataGrid::rowDoubleClicked, this, &TGoodsInfoSelectForm::chooseCurrentGoods);
    grid_->installEventFilter(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(edQuery_, 1);
    bar->addWidget(query);
    bar->addWidget(columns);
    bar->addWidget(lbAdd_);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(grid_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 450});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    resize(640, 360);
    if (env_.hub)
        env_.hub->subscribe(this, store::DataKind::Goods, [this](const store::DataChange&) {
            if (isVisible())
                showRows(grid_, grid_->model()->statement());
        });
}

void TGoodsInfoSelectForm::open(QWidget* at, const QString& typed, bool allowType) {
    allowType_ = allowType;
    // Cleared first so that a choice from an earlier opening never becomes this opening's answer.
    pick_.reset();
    {
        // Blocking the tree's signals keeps the rebuild and the first-node selection from firing
        // currentTypeChanged, and so listType, before the query text is set. The grid is then
        // filled once, below.
        const QSignalBlocker quiet(tree_);
        tree_->rebuild(env_.db, -1);
        if (tree_->topLevelItemCount() > 0)
            tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    const QString text = typed.trimmed();
    edQuery_->setText(text);
    // The window is placed before the grid is filled. An empty text lists the selected type and
    // focuses the tree; a typed text is searched and the grid gets the focus, so Enter chooses its
    // first row.
    popupAt(at);
    if (text.isEmpty()) {
        listType();
        tree_->setFocus();
    } else {
        search(text);
        grid_->setFocus();
    }
}

std::optional<GoodsPick> TGoodsInfoSelectForm::choose(QWidget* at, const QString& typed, bool allowType) {
    open(at, typed, allowType);
    // A false answer from waitUntilHidden yields no pick, whatever pick_ holds.
    if (!waitUntilHidden())
        return std::nullopt;
    return pick_;
}

void TGoodsInfoSelectForm::listType() {
    const std::optional<GoodsTypeRow> type = findGoodsType(env_.db, tree_->currentKey());
    // When there is no current type, for example an empty tree, the grid is cleared rather than
    // keeping the previous rows.
    if (!type) {
        grid_->model()->clear();
        return;
    }
    // The root flag goes along with the id because the root lists every goods rather than one
    // type's goods.
    grid_->model()->setStatement(pickerTypeStatement(type->id, type->isRoot()));
    // Selects the first row so that Enter or confirmChoice has a row to choose.
    if (grid_->model()->rowCount() > 0)
        grid_->setCurrentIndex(grid_->model()->index(0, 0));
}

void TGoodsInfoSelectForm::search(const QString& text) {
    // A blank text falls back to the current type's list, so clearing the box and pressing Enter
    // restores the type view.
    if (text.trimmed().isEmpty()) {
        listType();
        return;
    }
    grid_->model()->setStatement(pickerSearchStatement(text));
    if (grid_->model()->rowCount() > 0)
        grid_->setCurrentIndex(grid_->model()->index(0, 0));
}

void TGoodsInfoSelectForm::chooseCurrentGoods() {
    const int row = grid_->currentIndex().row();
    // With no current row, or an empty grid, row is -1; nothing is chosen and the picker stays
    // open.
    if (row < 0 || row >= grid_->model()->rowCount())
        return;
    // In a goods pick typeId stays 0. The id and the name are read by column name from the current
    // row of the model.
    pick_ = GoodsPick{GoodsPick::Kind::Goods, grid_->model()->value(row, QStringLiteral("GoodsID")).toInt(), 0,
                      grid_->model()->value(row, QStringLiteral("GoodsName")).toString()};
    Q_EMIT picked(*pick_);
    hide();
}

void TGoodsInfoSelectForm::chooseCurrentType() {
    // Double clicks on a type are ignored unless the caller allowed type picks.
    if (!allowType_)
        return;
    const std::optional<GoodsTypeRow> type = findGoodsType(env_.db, tree_->currentKey());
    if (!type)
        return;
    // In a type pick goodsId is 0, and the type's row id and name are carried instead.
    pick_ = GoodsPick{GoodsPick::Kind::Type, 0, type->id, type->name};
    Q_EMIT picked(*pick_);
    hide();
}

void TGoodsInfoSelectForm::confirmChoice() {
    // Enter in the search box searches (its own signal did); elsewhere it chooses the goods.
    if (focusWidget() == edQuery_)
        return;
    chooseCurrentGoods();
}

bool TGoodsInfoSelectForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the grid chooses its row (the view itself would only pass the key on).
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseCurrentGoods();
            return true;
        }
    }
    return TPopupWindow::eventFilter(watched, event);
}

void TGoodsInfoSelectForm::showColumnSettings() {
    // This is the closing flag used when the environment has none. It is static so that the
    // reference handed to showAndWait stays valid.
    static const bool notClosing = false;
    auto* popup = new store::TCustInfoSetForm(grid_, QString(), this);
    popup->showAndWait(QPoint(50, 30), env_.closing ? *env_.closing : notClosing);
    // The settings window is built per click and freed only after showAndWait returns.
    popup->deleteLater();
}

} // namespace tavenor::trade
