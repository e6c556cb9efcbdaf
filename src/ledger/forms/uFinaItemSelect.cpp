/*
 * Builds the two-grid finance-item picker: the left grid lists the groups of kind_, the right grid
 * the items of the current group, and each row keeps its FinaItemID under Qt::UserRole. loadGroups
 * fills the groups with signals blocked, puts the cursor on the first and then fills the items
 * itself; later moves in the group grid refill the items. showFor and choose both reset the bound
 * field, the group-name target and the last choice before loading, then position on a known item
 * and pop up. confirm records chosen_, writes the bound field when there is one and hides the
 * picker, which choose waits for.
 */
#include "uFinaItemSelect.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {

// One column, read-only, one whole row at a time.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QString& title) {
    auto* grid = new QTableWidget(0, 1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels({title});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The chosen row in red on the tip colour, as every picker marks it.
    grid->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { color: red; background: palette(tool-tip-base); }"));
    return grid;
}

void fill(QTableWidget* grid, const QList<ItemChoice>& rows) {
    // Going to zero rows first drops the old rows and cells before the grid is sized for the new
    // list.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* cell = new QTableWidgetItem(rows[i].name);
        cell->setData(Qt::UserRole, rows[i].finaItemId);
        grid->setItem(i, 0, cell);
    }
}

std::optional<ItemChoice> rowOf(const QTableWidget* grid) {
    // No current row (-1) finds no cell, so an empty grid gives nothing.
    const QTableWidgetItem* cell = grid->item(grid->currentRow(), 0);
    if (!cell)
        return std::nullopt;
    return ItemChoice{cell->data(Qt::UserRole).toInt(), cell->text()};
}

bool selectRow(QTableWidget* grid, int finaItemId) {
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, 0)->data(Qt::UserRole).toInt() == finaItemId) {
            // This raises currentCellChanged; on the group grid that refills the items, so a group
            // must be selected before its item.
            grid->setCurrentCell(i, 0);
            return true;
        }
    return false;
}

} // namespace

TFinaItemSelectForm::TFinaItemSelectForm(const QSqlDatabase& db, QWidget* parent)
    : TPopupWindow(parent), db_(db) {
    setObjectName(QStringLiteral("FinaItemSelectForm"));
    setWindowTitle(QStringLiteral("选择科目"));
    resize(360, 260);
    gridGroup_ = makeGrid(this, "gridFinaItemGroup", QStringLiteral("分类"));
    gridItem_ = makeGrid(this, "gridFinaItem", QStringLiteral("科目"));
    auto button = [this](const char* name, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(hint));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        return b;
    };
    btnOK_ = button("btnOK", "选定");
    btnCancel_ = button("btnCancel", "取消");
    btnSetItem_ = button("btnSetItem", "设置科目");

    auto* grids = new QHBoxLayout;
    grids->addWidget(gridGroup_);
    grids->addWidget(gridItem_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    buttons->addWidget(btnSetItem_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    // loadGroups blocks this signal while filling and calls loadItems itself.
    connect(gridGroup_, &QTableWidget::currentCellChanged, this, [this] { loadItems(); });
    connect(gridItem_, &QTableWidget::currentCellChanged, this, [this] {
        // Moving writes only while the field is still empty, so browsing never overwrites a value
        // already there; confirming always writes. loadItems blocks this signal, so the first item
        // selected on loading writes nothing.
        if (field_ && field_->isNull())
            if (const auto item = currentItem())
                writeBound(*item);
    });
    connect(gridItem_, &QTableWidget::cellDoubleClicked, this, [this] { confirm(); });
    connect(btnOK_, &QToolButton::clicked, this, [this] { confirm(); });
    // Hiding without confirming leaves chosen_ empty, so choose returns nothing.
    connect(btnCancel_, &QToolButton::clicked, this, &QWidget::hide);
    connect(btnSetItem_, &QToolButton::clicked, this, [this] {
        hide();
        // The picker hides before the request, carrying the kind it was showing.
        Q_EMIT setItemsRequested(kind_);
    });
}

void TFinaItemSelectForm::loadGroups() {
    const QSignalBlocker quiet(gridGroup_);
    fill(gridGroup_, pickerGroups(db_, kind_));
    if (gridGroup_->rowCount() > 0)
        gridGroup_->setCurrentCell(0, 0);
    loadItems();
}

void TFinaItemSelectForm::loadItems() {
    const std::optional<ItemChoice> group = currentGroup();
    const QSignalBlocker quiet(gridItem_);
    // Without a current group the item grid is emptied.
    fill(gridItem_, group ? pickerItems(db_, group->finaItemId) : QList<ItemChoice>{});
    if (gridItem_->rowCount() > 0)
        gridItem_->setCurrentCell(0, 0);
}

std::optional<ItemChoice> TFinaItemSelectForm::currentGroup() const { return rowOf(gridGroup_); }
std::optional<ItemChoice> TFinaItemSelectForm::currentItem() const { return rowOf(gridItem_); }

bool TFinaItemSelectForm::locate(int groupFinaItemId, int finaItemId) {
    // When the group is not listed the item grid is left as it was.
    if (!selectRow(gridGroup_, groupFinaItemId))
        return false;
    return selectRow(gridItem_, finaItemId);
}

void TFinaItemSelectForm::writeBound(const ItemChoice& item) {
    // The group name is written only when a target was given and a group is current; field_ must
    // be set, which both callers check.
    if (groupName_)
        if (const auto group = currentGroup())
            *groupName_ = group->name;
    field_->setValue(item.finaItemId);
}

void TFinaItemSelectForm::confirm() {
    const std::optional<ItemChoice> item = currentItem();
    if (!item)
        return;
    if (field_)
        writeBound(*item);
    chosen_ = item;
    hide();
}

void TFinaItemSelectForm::showFor(int kind, TBoundField* field, QString* groupName, QWidget* at) {
    kind_ = kind;
    field_ = field;
    groupName_ = groupName;
    chosen_.reset();
    loadGroups();
    // Positions only when the field holds a value that findLiveItem finds; otherwise the first
    // group and its first item stay selected, and a failed locate is ignored.
    if (field_ && !field_->isNull())
        if (const auto item = findLiveItem(db_, field_->value().toInt()))
            locate(item->group, item->finaItemId);
    popupAt(at);
}

std::optional<ItemChoice> TFinaItemSelectForm::choose(int kind, QWidget* at, int currentFinaItemId) {
    kind_ = kind;
    // With no field, moving in the item grid writes nothing.
    field_ = nullptr;
    groupName_ = nullptr;
    chosen_.reset();
    loadGroups();
    if (const auto item = findLiveItem(db_, currentFinaItemId))
        locate(item->group, item->finaItemId);
    popupAt(at);
    // Both a false wait and a close without confirming give nothing; otherwise the confirmed item.
    if (!waitUntilHidden())
        return std::nullopt;
    return chosen_;
}

} // namespace tavenor::ledger
