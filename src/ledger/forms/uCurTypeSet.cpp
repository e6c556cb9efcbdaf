/*
 * A modal dialog listing the foreign currencies from foreignCurrencies in a two-column table, each
 * cell carrying its row's id under Qt::UserRole. Adding, deleting and every cell edit are written
 * to the database at once through the currency functions, then the table is reread so it shows
 * what was stored. grid_'s signals are blocked whenever the program itself fills cells, so only
 * the user's edits reach cellEdited.
 */
#include "uCurTypeSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {
enum Column { NameColumn = 0, RateColumn = 1 };
}

TCurTypeSetForm::TCurTypeSetForm(const QSqlDatabase& db, store::SettingsFile* settings,
                                 store::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), prompts_(prompts) {
    setObjectName(QStringLiteral("CurTypeSetForm"));
    setWindowTitle(QStringLiteral("币种及汇率"));
    setModal(true);
    resize(320, 300);

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("gridCurInfo"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("外币单位"), QStringLiteral("汇率")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd_ = button("btnAdd", "增加");
    btnDel_ = button("btnDel", "删除");
    btnClose_ = button("btnClose", "返回");
    lbRefRate_ = button("lbRefRate", "参考汇率");
    // Enter outside a cell being typed in closes the dialog, as Esc does; edits are written
    // as they are made either way.
    btnClose_->setDefault(true);
    lbRefRate_->setFlat(true);
    lbRefRate_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lbRefRate_->setCursor(Qt::PointingHandCursor);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd_);
    buttons->addWidget(btnDel_);
    buttons->addWidget(btnClose_);
    buttons->addStretch();
    buttons->addWidget(lbRefRate_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(grid_, &QTableWidget::itemChanged, this, &TCurTypeSetForm::cellEdited);
    connect(btnAdd_, &QPushButton::clicked, this, [this] {
        // The new row's id is handed to reload so that row becomes current and ready to be typed
        // in.
        const qint64 id = addCurrency(db_);
        reload(id);
    });
    connect(btnDel_, &QPushButton::clicked, this, [this] {
        // Id 0 means no current row, so nothing is deleted. Afterwards the cursor keeps its row
        // index, clamped: deleting row 2 of 3 leaves row 1 current.
        if (const qint64 id = currentRowId()) {
            const int row = grid_->currentRow();
            deleteCurrency(db_, id);
            reload();
            if (grid_->rowCount() > 0)
                grid_->setCurrentCell(qMin(row, grid_->rowCount() - 1), NameColumn);
        }
    });
    connect(btnClose_, &QPushButton::clicked, this, [this] {
        // A cell still being typed in is written before the dialog goes.
        grid_->setCurrentIndex(QModelIndex());
        accept();
    });
    // Esc rejects the dialog; clearing the index here writes an open cell as the close button
    // does.
    connect(this, &QDialog::rejected, this, [this] { grid_->setCurrentIndex(QModelIndex()); });
    connect(lbRefRate_, &QPushButton::clicked, this,
            [this] { prompts_.openUrl(store::siteUrl(settings_, kRefRatePage)); });
    reload();
}

void TCurTypeSetForm::reload(qint64 currentRowId) {
    // Without this block every setItem would fire itemChanged and write the value straight back.
    const QSignalBlocker quiet(grid_);
    const QList<CurrencyRow> rows = foreignCurrencies(db_);
    // Shrinking to zero first drops every old item before the fresh rows are set.
    grid_->setRowCount(0);
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* name = new QTableWidgetItem(rows[i].name);
        name->setData(Qt::UserRole, rows[i].id);
        auto* rate = new QTableWidgetItem(ratePer100Text(rows[i].rate));
        rate->setData(Qt::UserRole, rows[i].id);
        grid_->setItem(i, NameColumn, name);
        grid_->setItem(i, RateColumn, rate);
        if (rows[i].id == currentRowId)
            grid_->setCurrentCell(i, NameColumn);
    }
    // Delete stays disabled while the list is empty.
    btnDel_->setEnabled(!rows.isEmpty());
}

qint64 TCurTypeSetForm::currentRowId() const {
    const QTableWidgetItem* cell = grid_->item(grid_->currentRow(), NameColumn);
    // grid_->item returns null for row -1, giving 0 when no row is current.
    return cell ? cell->data(Qt::UserRole).toLongLong() : 0;
}

void TCurTypeSetForm::cellEdited(QTableWidgetItem* cell) {
    // Both cells carry the id, so an edit in either column finds its currency.
    const qint64 id = cell->data(Qt::UserRole).toLongLong();
    const ActionResult result = cell->column() == NameColumn
                                    ? renameCurrency(db_, id, cell->text())
                                    : setCurrencyRate(db_, id, cell->text());
    if (!result.ok())
        prompts_.warn(result.message);
    // The row shows what was stored: the trimmed name, the rate as stored, or the old value.
    const QSignalBlocker quiet(grid_);
    // Rereads the stored list and rewrites only the edited currency's row; after a failed write
    // this puts the old value back.
    for (const CurrencyRow& r : foreignCurrencies(db_))
        if (r.id == id) {
            grid_->item(cell->row(), NameColumn)->setText(r.name);
            grid_->item(cell->row(), RateColumn)->setText(ratePer100Text(r.rate));
        }
}

} // namespace tavenor::ledger
