/*
 * Runs the account picker popup: a column of type buttons ("所有" plus one per type) and an
 * add-account button beside a grid of accounts with their balances. showFor binds the picker to a
 * caller's fields, which writeBound updates whenever the current row changes, so moving through
 * the grid changes the caller's value at once. choose waits for the popup to hide and returns
 * pick_, which is either a whole type ("1") or an account ("2"). configure has to run before
 * selectType, which reads the allowed types and the built-in setting from config_.
 */
#include "uFinaInfoSelect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {
// 0 stands for all allowed types; a position in this list is what a whole-type pick reports.
const QList<int> kTypeItems{0, kFinaTypeMoney, kFinaTypeBank, kFinaTypeDebit, kFinaTypeCredit};
const QString kAllCaption = QStringLiteral("所有");
// Both roles are stored on the name item in column 0.
enum Role { FinaIdRole = Qt::UserRole, CurTypeRole };
} // namespace

TFinaInfoSelectForm::TFinaInfoSelectForm(TLedgerEnv env, QWidget* parent)
    : TPopupWindow(parent), env_(env) {
    setObjectName(QStringLiteral("FinaInfoSelectForm"));
    setWindowTitle(QStringLiteral("选择账户"));
    resize(380, 260);

    auto* bar = new QVBoxLayout;
    lbFinaType_ = new QLabel(QStringLiteral("账户类型"), this);
    lbFinaType_->setObjectName(QStringLiteral("lbFinaType"));
    lbFinaType_->installEventFilter(this);
    QFont bold = lbFinaType_->font();
    bold.setBold(true);
    lbFinaType_->setFont(bold);
    bar->addWidget(lbFinaType_);
    for (int type : kTypeItems) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btnType%1").arg(type == 0 ? QStringLiteral("All")
                                                                  : QString::number(type)));
        b->setText(type == 0 ? kAllCaption : finaTypeShortCaption(type));
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent behave like radio buttons: checking one
        // unchecks the others.
        b->setAutoExclusive(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, type] { selectType(type); });
        typeButtons_.insert(type, b);
        bar->addWidget(b);
    }
    bar->addSpacing(8);
    btnAddAcct_ = new QToolButton(this);
    btnAddAcct_->setObjectName(QStringLiteral("btnAddAcct"));
    btnAddAcct_->setAutoRaise(true);
    connect(btnAddAcct_, &QToolButton::clicked, this, [this] {
        // The add button shows only for a single type, so the request carries that type.
        const int type = currentType_;
        hide();
        Q_EMIT addAccountRequested(type);
    });
    bar->addWidget(btnAddAcct_);
    bar->addStretch();

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("gridAcct"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("账户"), QStringLiteral("余额")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { color: red; background: palette(tool-tip-base); }"));
    grid_->installEventFilter(this);
    // Each move of the current cell writes the account straight to the bound fields.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { writeBound(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { confirmAccount(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
}

void TFinaInfoSelectForm::configure(const TFinaPickerConfig& config) {
    config_ = config;
    // An empty allowed list means every account type; with exactly one type that type is
    // preselected.
    const QList<int> allowed = config.allowedTypes.isEmpty() ? accountTypes() : config.allowedTypes;
    if (allowed.size() == 1)
        config_.preselectedType = allowed.first();
    for (auto it = typeButtons_.begin(); it != typeButtons_.end(); ++it)
        it.value()->setVisible(it.key() == 0 ? allowed.size() > 1 : allowed.contains(it.key()));
    config_.allowedTypes = allowed;
    // Clearing pick_ keeps an earlier choice from being returned by the next choose.
    pick_.reset();
}

void TFinaInfoSelectForm::selectType(int finaTypeId) {
    currentType_ = finaTypeId;
    if (QToolButton* b = typeButtons_.value(finaTypeId))
        b->setChecked(true);
    // Type 0 lists the accounts of all allowed types.
    const QList<AccountRow> rows = pickerAccounts(
        env_.db, finaTypeId == 0 ? config_.allowedTypes : QList<int>{finaTypeId},
        config_.offerBuiltIn);
    {
        // Signals are blocked while the rows are rebuilt so writeBound runs once, after the list
        // is complete, not for each row.
        const QSignalBlocker quiet(grid_);
        grid_->setRowCount(0);
        grid_->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            auto* name = new QTableWidgetItem(rows[i].name);
            name->setData(FinaIdRole, rows[i].finaId);
            name->setData(CurTypeRole, rows[i].curType);
            grid_->setItem(i, 0, name);
            grid_->setItem(i, 1, new QTableWidgetItem(
                                     env_.dicts.currencies.withName(rows[i].curBal, rows[i].curType)));
        }
        // With no rows nothing is current and writeBound leaves the bound fields untouched.
        if (!rows.isEmpty())
            grid_->setCurrentCell(0, 0);
    }
    writeBound();
    btnAddAcct_->setVisible(finaTypeId != 0);
    btnAddAcct_->setText(QStringLiteral("增加") + finaTypeShortCaption(finaTypeId) +
                         QStringLiteral("账户"));
}

bool TFinaInfoSelectForm::locateAccount(int finaId) {
    for (int i = 0; i < grid_->rowCount(); ++i)
        if (grid_->item(i, 0)->data(FinaIdRole).toInt() == finaId) {
            grid_->setCurrentCell(i, 0);
            return true;
        }
    return false;
}

int TFinaInfoSelectForm::currentFinaId() const {
    const QTableWidgetItem* cell = grid_->item(grid_->currentRow(), 0);
    // No current row (-1) gives no item, hence 0.
    return cell ? cell->data(FinaIdRole).toInt() : 0;
}

void TFinaInfoSelectForm::writeBound() {
    const QTableWidgetItem* cell = grid_->item(grid_->currentRow(), 0);
    if (!cell)
        return;
    if (finaField_)
        finaField_->setValue(cell->data(FinaIdRole));
    if (curTypeField_)
        curTypeField_->setValue(cell->data(CurTypeRole));
    if (curType_)
        *curType_ = cell->data(CurTypeRole).toInt();
}

void TFinaInfoSelectForm::confirmAccount() {
    const QTableWidgetItem* cell = grid_->item(grid_->currentRow(), 0);
    if (!cell)
        return;
    // "2" marks a single account; the double-click on the type caption gives "1".
    pick_ = TFinaPick{QStringLiteral("2"), cell->data(FinaIdRole).toInt(), cell->text()};
    writeBound();
    hide();
}

void TFinaInfoSelectForm::showFor(const TFinaPickerConfig& config, TBoundField* finaField,
                                  TBoundField* curTypeField, int* curType, QWidget* at) {
    // The account the field held before the picker opened is found again below.
    const QVariant before = finaField ? finaField->value() : QVariant();
    finaField_ = finaField;
    curTypeField_ = curTypeField;
    curType_ = curType;
    at_ = at;
    configure(config);
    selectType(config_.preselectedType);
    // selectType already wrote the first row into the field; if the old account is not in the
    // list, its value is put back, e.g. a field holding 12 with row 7 first gets 12 again.
    if (!before.isNull() && !locateAccount(before.toInt()) && finaField_)
        finaField_->setValue(before); // not listed (closed, deleted): left as it was
    popupAt(at);
    grid_->setFocus();
}

void TFinaInfoSelectForm::showAgainWith(int finaId) {
    // Rebuilds the list for the type shown before and reopens at the last anchor with finaId
    // selected.
    selectType(currentType_);
    locateAccount(finaId);
    popupAt(at_);
}

std::optional<TFinaPick> TFinaInfoSelectForm::choose(const TFinaPickerConfig& config, QWidget* at) {
    finaField_ = nullptr;
    curTypeField_ = nullptr;
    curType_ = nullptr;
    at_ = at;
    configure(config);
    selectType(config_.preselectedType);
    popupAt(at);
    // When the wait fails, nothing is returned; otherwise pick_, which stays empty if the popup
    // hid without a choice.
    if (!waitUntilHidden())
        return std::nullopt;
    return pick_;
}

bool TFinaInfoSelectForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbFinaType_ && event->type() == QEvent::MouseButtonDblClick &&
        config_.allowWholeType) {
        // The index is the type's position in kTypeItems, e.g. 0 for "所有" and 2 for kFinaTypeBank.
        const int index = int(kTypeItems.indexOf(currentType_));
        pick_ = TFinaPick{QStringLiteral("1"), index,
                          currentType_ == 0 ? kAllCaption : finaTypeShortCaption(currentType_)};
        hide();
        return true;
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the grid confirms the current row, as a double-click does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirmAccount();
            return true;
        }
    }
    return TPopupWindow::eventFilter(watched, event);
}

} // namespace tavenor::ledger
