/*
 * A page listing the accounts of one fina type, refilled by requery, which the hub calls on any
 * account or currency change and which emits listed after each refill. Every cell carries its
 * account's finaId under Qt::UserRole, and currentFinaId reads it from the name column. Adding and
 * editing dock the given TFinaInfoEditForm into the right-hand column and open it there; deleting
 * asks first, deletes, and emits accountDeleted, leaving the refill to the hub.
 */
#include "uFinaAcct.h"

#include "uFinaInfoEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {
// ColumnCount comes last so it equals the number of columns, sizing both the grid and the fill
// loop.
enum Column { NameColumn, BalanceColumn, StatusColumn, LoginColumn, UnitColumn, ColumnCount };
}

TFinaAcctPage::TFinaAcctPage(TLedgerEnv env, int finaTypeId, TFinaInfoEditForm* editForm,
                             QWidget* parent)
    : QWidget(parent), env_(env), finaTypeId_(finaTypeId), editForm_(editForm) {
    setObjectName(QStringLiteral("tabFinaAcct%1").arg(finaTypeId));
    // Without a hub no subscription is made and the list changes only when requery is called.
    if (env_.hub)
        env_.hub->subscribe(this, store::DataKind::Accounts | store::DataKind::Currencies,
                            [this](const store::DataChange&) { requery(); });
    lbFinaAcct_ = new QLabel(QStringLiteral("账户管理-->") + finaTypeCaption(finaTypeId), this);
    lbFinaAcct_->setObjectName(QStringLiteral("lbFinaAcct"));
    QFont bold = lbFinaAcct_->font();
    bold.setBold(true);
    lbFinaAcct_->setFont(bold);

    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setObjectName(QStringLiteral("gridFinaInfo"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("账户名称"), QStringLiteral("余额"),
                                      QStringLiteral("状态"), QStringLiteral("管理方式"),
                                      QStringLiteral("单位")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    // Cells are never edited in place; changes go through the docked edit form.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (currentFinaId() != 0)
            editAccount();
    });
    lbFinaInfoSum_ = new QLabel(this);
    lbFinaInfoSum_->setObjectName(QStringLiteral("lbFinaInfoSum"));

    // Each action is also added to the page's own actions and gets a tool button in the row above
    // the grid.
    auto action = [this](const char* name, const char* caption, const char* hint, auto run) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, run);
        addAction(a);
        return a;
    };
    addAction_ = action("FinaInfoAddAction", "增加", "增加一个账户", [this] { addAccount(); });
    editAction_ = action("FinaInfoEditAction", "修改", "修改账户信息和账户余额", [this] { editAccount(); });
    delAction_ = action("FinaInfoDelAction", "删除", "删除指定的账户", [this] { deleteCurrent(); });
    auto* buttons = new QHBoxLayout;
    for (QAction* a : {addAction_, editAction_, delAction_}) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* list = new QVBoxLayout;
    list->addWidget(lbFinaAcct_);
    list->addLayout(buttons);
    list->addWidget(grid_, 1);
    list->addWidget(lbFinaInfoSum_);
    // Empty right-hand column that dockEditForm fills with the edit form.
    dock_ = new QVBoxLayout;
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(dock_);
}

void TFinaAcctPage::requery() {
    // The current row index is kept across the refill; if it falls outside the new list the cursor
    // goes to row 0, e.g. row 4 with 3 rows left.
    const int row = grid_->currentRow();
    const QList<AccountRow> rows = accountsOfType(env_.db, finaTypeId_);
    const CurrencyCache& currencies = env_.dicts.currencies;
    grid_->setRowCount(0);
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const AccountRow& a = rows[i];
        // The order must follow the Column enum, since the loop below places texts[c] in column c.
        const QStringList texts{a.name, currencies.withName(a.curBal, a.curType),
                                a.status == kAccountClosed ? QStringLiteral("销户")
                                                           : QStringLiteral("正常"),
                                a.bankLogin, currencies.name(a.curType)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* cell = new QTableWidgetItem(texts[c]);
            cell->setData(Qt::UserRole, a.finaId);
            // Closed accounts stay listed, greyed in every column.
            if (a.status == kAccountClosed)
                cell->setForeground(Qt::gray);
            grid_->setItem(i, c, cell);
        }
    }
    if (!rows.isEmpty())
        grid_->setCurrentCell(row >= 0 && row < rows.size() ? row : 0, NameColumn);
    grid_->setEnabled(!rows.isEmpty());
    // The total in the base unit comes from totalInBaseUnit over the listed rows, shown to two
    // decimals.
    lbFinaInfoSum_->setText(QStringLiteral("  【合计】 折合人民币总余额: %1元").arg(totalInBaseUnit(rows, currencies).toString(2)));
    editAction_->setEnabled(!rows.isEmpty());
    delAction_->setEnabled(!rows.isEmpty());
    Q_EMIT listed();
}

int TFinaAcctPage::currentFinaId() const {
    const QTableWidgetItem* cell = grid_->item(grid_->currentRow(), NameColumn);
    return cell ? cell->data(Qt::UserRole).toInt() : 0;
}

// Moves the form into this page's dock only when it has another parent; Qt::Widget makes it a
// child widget rather than a window.
void TFinaAcctPage::dockEditForm() {
    if (editForm_->parentWidget() != this) {
        editForm_->setParent(this, Qt::Widget);
        dock_->addWidget(editForm_);
    }
}

void TFinaAcctPage::addAccount() {
    dockEditForm();
    editForm_->openNew(finaTypeId_);
}

// Selects the row carrying finaId and opens it; false when no listed row carries that id.
bool TFinaAcctPage::editAccountOf(int finaId) {
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* cell = grid_->item(r, NameColumn);
        if (cell && cell->data(Qt::UserRole).toInt() == finaId) {
            grid_->setCurrentCell(r, NameColumn);
            editAccount();
            return true;
        }
    }
    return false;
}

void TFinaAcctPage::editAccount() {
    const int finaId = currentFinaId();
    if (finaId == 0)
        return;
    dockEditForm();
    // When openEdit returns false the list is read again.
    if (!editForm_->openEdit(finaId, finaTypeId_))
        requery();
}

void TFinaAcctPage::deleteCurrent() {
    const int finaId = currentFinaId();
    if (finaId == 0)
        return;
    // The name column of the current row gives the name shown in the question.
    const QString name = grid_->item(grid_->currentRow(), NameColumn)->text();
    if (!env_.prompts.ask(QStringLiteral("您确实要删除这个账户[") + name +
                          QStringLiteral("]的所有信息吗?")))
        return;
    deleteAccount(env_.db, finaId); // the hub tells this list and every other view
    Q_EMIT accountDeleted(finaId);
}

} // namespace tavenor::ledger
