/*
 * Runs the POS sale window over a PosTill, which holds the sale's lines, totals, held sales,
 * settings and last receipt; the widget turns input into till calls and redraws from the till. Key
 * presses in the input box or the grid go through eventFilter, either to lookUp or, through the
 * configurable hot keys, to runAction; the buttons and menu entries also land in runAction. After
 * most actions, afterAction rebuilds the grid from till_->lines(), clears the input box and gives
 * it the focus. The till is created on the first open(), and the other handlers use it without
 * checking, so the window works only after open(). checkout asks the money dialog for the amount
 * received, posts through the till and may print the receipt.
 */
#include "uPos.h"

#include "PosReceiptPrint.h"
#include "uGoodsInfoSelect.h"
#include "uPosMoney.h"
#include "uPosSet.h"

#include "ledger/Accounts.h"
#include "store/AmountInput.h"
#include "store/SettingsFile.h"
#include "trade/Goods.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenor::trade {

namespace {

// Settings section and keys for the column layout. kFields[c] names column c, so its order must
// follow the Col column indexes, with exactly ColCount entries.
const QString kLayoutSection = QStringLiteral("GridLayout_gridPos");
const char* const kFields[] = {"GoodsNo", "GoodsName", "Specifi", "Num", "Unit", "OccurNum", "Price", "Discount",
                               "Amt", "Place"};

// The money window's proposal from the input box: a number typed there, else nothing.
std::optional<Money> typedMoney(const QString& text) {
    // Only a positive amount with up to two decimals counts, and a blank box is rejected
    // separately from parseAmount's verdict. Example: "50" proposes 50.00, while "0" or "-5" give
    // nothing, so checkout falls back to the last amount received.
    store::AmountRules r;
    r.decimals = 2;
    r.allowNegative = false;
    r.allowZero = false;
    const store::ParsedAmount p = store::parseAmount(text, r);
    return p.ok() && !text.trimmed().isEmpty() ? std::optional<Money>(p.value) : std::nullopt;
}

} // namespace

TPosForm::TPosForm(TGoodsEnv env, QWidget* parent) : QWidget(parent, Qt::Window), env_(env) {
    setObjectName(QStringLiteral("TPosForm"));
    setWindowTitle(QStringLiteral("POS销售"));
    // The printer name is read from the till's settings each time a receipt prints, so a change of
    // settings takes effect without rebuilding this function.
    printer_ = [this](const QList<ReceiptEntry>& receipt, int widthMm) {
        return printReceiptOn(receipt, widthMm, till_->settings().printer);
    };

    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);

    pnlInput_ = new QWidget(this);
    pnlInput_->setObjectName(QStringLiteral("pnlInput"));
    edGoods_ = new QLineEdit(pnlInput_);
    edGoods_->setObjectName(QStringLiteral("edGoods"));
    edGoods_->setFont(big);
    // Enter and the hot keys typed here are caught in eventFilter before the line edit sees them.
    edGoods_->installEventFilter(this);
    auto* inputRow = new QHBoxLayout(pnlInput_);
    auto* lbInput = new QLabel(QStringLiteral("输入:"), pnlInput_);
    lbInput->setFont(big);
    inputRow->addWidget(lbInput);
    inputRow->addWidget(edGoods_, 1);

    pnlAccount_ = new QWidget(this);
    pnlAccount_->setObjectName(QStringLiteral("pnlAccount"));
    cbFinaID_ = new QComboBox(pnlAccount_);
    cbFinaID_->setObjectName(QStringLiteral("cbFinaID"));
    cbCorpFinaID_ = new QComboBox(pnlAccount_);
    cbCorpFinaID_->setObjectName(QStringLiteral("cbCorpFinaID"));
    // Each choice passes the account's finaId, kept as item data, straight to the till.
    // buildAccounts blocks these signals while it refills the lists.
    connect(cbFinaID_, &QComboBox::currentIndexChanged, this,
            [this] { till_->setSettleId(cbFinaID_->currentData().toInt()); });
    connect(cbCorpFinaID_, &QComboBox::currentIndexChanged, this,
            [this] { till_->setCounterpartId(cbCorpFinaID_->currentData().toInt()); });
    auto* accountRow = new QHBoxLayout(pnlAccount_);
    accountRow->addWidget(new QLabel(QStringLiteral("结算账户:"), pnlAccount_));
    accountRow->addWidget(cbFinaID_, 1);
    accountRow->addWidget(new QLabel(QStringLiteral("对方单位："), pnlAccount_));
    accountRow->addWidget(cbCorpFinaID_, 1);

    grid_ = new QTableWidget(0, ColCount, this);
    grid_->setObjectName(QStringLiteral("gridPos"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                      QStringLiteral("库存"), QStringLiteral("单位"), QStringLiteral("数量"),
                                      QStringLiteral("价格"), QStringLiteral("折扣%"), QStringLiteral("金额"),
                                      QStringLiteral("产地")});
    // Quantity and price headers are bold red. Discount is editable as well but hidden as built,
    // unless restoreLayout shows it.
    for (int c : {ColQty, ColPrice}) {
        QTableWidgetItem* title = grid_->horizontalHeaderItem(c);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setForeground(Qt::red);
    }
    grid_->setColumnHidden(ColDiscount, true);
    grid_->setColumnHidden(ColPlace, true);
    grid_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only on double-click or the edit key, so other keys typed in the grid reach
    // eventFilter as hot keys instead of opening an editor.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellChanged, this, &TPosForm::editCell);
    // The till's current line follows the grid cursor, except during showLines, when filling_ is
    // set and the cursor moves come from the rebuild.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!filling_ && row >= 0)
            till_->setCurrent(row);
    });

    gridMenu_ = new QMenu(this);
    QAction* actDelete = gridMenu_->addAction(QStringLiteral("删除(&D)"), this, [this] { runAction(PosAction::Delete); });
    actDelete->setObjectName(QStringLiteral("actDelete"));
    actDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    gridMenu_->addAction(QStringLiteral("选项"), this, [this] { showSettings(); });
    QAction* actColumns = gridMenu_->addAction(QStringLiteral("设置列"), this, [this] { chooseColumns(); });
    actColumns->setObjectName(QStringLiteral("actColumns"));
    actColumns->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The actions are added to the window as well as to the menu, and with window context, so
    // Ctrl+D and Ctrl+S work anywhere in the window without opening the menu.
    addActions({actDelete, actColumns});
    for (QAction* a : {actDelete, actColumns})
        a->setShortcutContext(Qt::WindowShortcut);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this, actDelete](const QPoint& at) {
        // Delete is enabled only while the sale has lines, checked each time the menu opens.
        actDelete->setEnabled(!till_->lines().isEmpty());
        gridMenu_->exec(grid_->viewport()->mapToGlobal(at));
    });

    lbTotal_ = new QLabel(this);
    lbTotal_->setObjectName(QStringLiteral("lbTotal"));
    QFont totalFont = big;
    totalFont.setPointSize(big.pointSize() + 4);
    lbTotal_->setFont(totalFont);
    lbTotal_->setStyleSheet(QStringLiteral("color: #c00000;"));
    lbLast_ = new QLabel(this);
    lbLast_->setObjectName(QStringLiteral("lbLast"));

    pnlButtons_ = new QWidget(this);
    pnlButtons_->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttonRow = new QHBoxLayout(pnlButtons_);
    // Each button runs its slot on click and is added to the row from left to right.
    auto button = [this, buttonRow](const char* caption, const char* name, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(caption), pnlButtons_);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus); // the focus stays in the input box
        connect(b, &QPushButton::clicked, this, slot);
        buttonRow->addWidget(b);
        return b;
    };
    button("保存", "btnSave", [this] { runAction(PosAction::Checkout); });
    button("挂单", "btnHold", [this] { runAction(PosAction::Hold); });
    button("取单", "btnTake", [this] { runAction(PosAction::TakeBack); });
    button("选项", "btnOption", [this] { runAction(PosAction::Settings); });
    button("清除", "btnClear", [this] { runAction(PosAction::Clear); });
    // Closing goes through closeEvent, which holds an unfinished sale.
    button("关闭", "btnClose", [this] { close(); });
    button("打印", "btnPrint", [this] { runAction(PosAction::Print); });

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("statusBar"));
    status_->setSizeGripEnabled(false);
    // Starts at 0 before the till exists; showLines keeps it current afterwards.
    lbHeld_ = new QLabel(kTextHeldCount.arg(0), status_);
    lbHeld_->setObjectName(QStringLiteral("lbHeld"));
    lbClock_ = new QLabel(status_);
    lbClock_->setObjectName(QStringLiteral("lbClock"));
    auto* lbOption = new QLabel(QStringLiteral("<a href=\"#\">选项</a>"), status_);
    lbOption->setObjectName(QStringLiteral("lbOption"));
    connect(lbOption, &QLabel::linkActivated, this, [this] { showSettings(); });
    status_->addWidget(lbHeld_, 1);
    status_->addPermanentWidget(lbClock_);
    status_->addPermanentWidget(lbOption);
    // The clock label stays empty until the first tick, one second after construction.
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this,
            [this] { lbClock_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    clock_->start(1000);

    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(lbLast_, 1);
    totalRow->addWidget(lbTotal_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlAccount_);
    layout->addWidget(pnlInput_);
    layout->addWidget(grid_, 1);
    layout->addLayout(totalRow);
    layout->addSpacing(10);
    layout->addWidget(pnlButtons_);
    layout->addSpacing(10);
    layout->addWidget(status_);

    // Made once and reused for every checkout.
    money_ = new TPosMoneyForm(this);
    // Runs before the first resize, so the stored widths and hidden columns apply from the start.
    restoreLayout();
    resize(860, 560);
}

TPosForm::~TPosForm() = default;

// Created on first use and kept. A save hands the new settings to the till, then re-applies the
// panel visibility and the input-method choice.
TPosSetForm* TPosForm::settingsForm() {
    if (!settingsForm_) {
        settingsForm_ = new TPosSetForm(env_.db, env_.prompts, this);
        connect(settingsForm_, &TPosSetForm::saved, this, [this](const PosSettings& s) {
            till_->setSettings(s);
            applySettings();
        });
        connect(settingsForm_, &TPosSetForm::columnsRequested, this, [this] { chooseColumns(); });
    }
    return settingsForm_;
}

// Created on first use and kept. A goods pick that the till can't add is warned about; any pick
// ends with afterAction, which redraws the sale and clears the input box.
TGoodsInfoSelectForm* TPosForm::picker() {
    if (!picker_) {
        picker_ = new TGoodsInfoSelectForm(env_, this);
        connect(picker_, &TGoodsInfoSelectForm::picked, this, [this](const GoodsPick& pick) {
            if (pick.kind == GoodsPick::Kind::Goods && !till_->addGoods(pick.goodsId))
                env_.prompts.warn(kMsgGoodsGone);
            afterAction();
        });
    }
    return picker_;
}

// Refills the settlement list with open money and bank accounts, and the counterpart list with
// open debit and credit accounts. Closed accounts are skipped in both.
void TPosForm::buildAccounts() {
    // Without blocking, each clear and each addItem would pass an intermediate selection to the
    // till.
    const QSignalBlocker a(cbFinaID_), b(cbCorpFinaID_);
    cbFinaID_->clear();
    cbCorpFinaID_->clear();
    QList<int> settles;
    for (const ledger::AccountRow& r :
         ledger::pickerAccounts(env_.db, {ledger::kFinaTypeMoney, ledger::kFinaTypeBank}, false)) {
        if (r.status == ledger::kAccountClosed)
            continue;
        cbFinaID_->addItem(r.name, r.finaId);
        settles << r.finaId;
    }
    for (const ledger::AccountRow& r :
         ledger::pickerAccounts(env_.db, {ledger::kFinaTypeDebit, ledger::kFinaTypeCredit}, true)) {
        if (r.status == ledger::kAccountClosed)
            continue;
        cbCorpFinaID_->addItem(r.name, r.finaId);
    }
    // The till picks its default settlement account from the pick lists among the listed ids. A
    // counterpart missing from the list falls back to the general customer.
    till_->chooseDefaultSettle(env_.pickLists, settles);
    if (cbCorpFinaID_->findData(till_->counterpartId()) < 0)
        till_->setCounterpartId(kGeneralCustomer);
    // findData gives -1 when the till's id isn't listed, which leaves that box with nothing
    // selected.
    cbFinaID_->setCurrentIndex(cbFinaID_->findData(till_->settleId()));
    cbCorpFinaID_->setCurrentIndex(cbCorpFinaID_->findData(till_->counterpartId()));
    // The signals are still blocked, so the till is told the counterpart directly. If the general
    // customer isn't listed either, currentData is invalid and toInt gives 0, the value that
    // checkout links to the counterpart box.
    till_->setCounterpartId(cbCorpFinaID_->currentData().toInt());
}

void TPosForm::applySettings() {
    const PosSettings& s = till_->settings();
    pnlAccount_->setVisible(s.accountPanelShown);
    pnlButtons_->setVisible(s.buttonPanelShown);
    // Codes are digits and letters unless names or 规格 are matched: keep the input method out.
    edGoods_->setAttribute(Qt::WA_InputMethodEnabled, s.inputMatch[1] != 0 || s.inputMatch[3] != 0);
}

void TPosForm::open() {
    // The books are read on the first opening, after login.
    if (!till_) {
        // The settings are read from the database once; later changes arrive through the settings
        // form's saved signal.
        till_ = std::make_unique<PosTill>(env_.db, readPosSettings(env_.db));
        applySettings();
    }
    // The accounts are rebuilt on every opening, so accounts added or closed meanwhile are
    // reflected.
    buildAccounts();
    showLines();
    show();
    raise();
    activateWindow();
    afterAction();
}

void TPosForm::showLines() {
    // filling_ stays true until the function returns, so cellChanged and currentCellChanged, fired
    // by setItem and setCurrentCell, don't feed the rebuild back into the till.
    QScopedValueRollback<bool> guard(filling_, true);
    const QList<PosLine>& lines = till_->lines();
    // Every row is rebuilt with fresh items from the till's lines; nothing typed into the grid
    // survives a redraw.
    grid_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const PosLine& l = lines[r];
        const QStringList texts{l.goodsNo,
                                l.goodsName,
                                l.specifi,
                                numberText(l.stock),
                                l.unit,
                                quantityText(l.quantity),
                                store::editableAmount(l.price),
                                numberText(l.discount.toDouble()),
                                l.amount.toString(2),
                                l.place};
        for (int c = 0; c < ColCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Only quantity, price and discount can be edited; editCell reads all three back
            // together.
            const bool editable = c == ColQty || c == ColPrice || c == ColDiscount;
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == ColNum || c == ColQty || c == ColPrice || c == ColDiscount || c == ColAmt)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    }
    // The cursor lands on the quantity cell of the till's current line.
    if (till_->current() >= 0)
        grid_->setCurrentCell(till_->current(), ColQty);
    lbTotal_->setText(kTextTotal.arg(till_->due().toString(2)));
    lbHeld_->setText(kTextHeldCount.arg(till_->heldCount()));
}

void TPosForm::afterAction() {
    showLines();
    edGoods_->clear();
    edGoods_->setFocus();
}

void TPosForm::editCell(int row, int column) {
    // Edits to other columns, and the cellChanged signals fired by showLines itself, are ignored.
    if (filling_ || (column != ColQty && column != ColPrice && column != ColDiscount))
        return;
    // The till gets all three edited texts of the row. After a refused edit, the redraw shows
    // whatever the till holds, so the typed text is dropped.
    const QString problem = till_->editLine(row, grid_->item(row, ColQty)->text(), grid_->item(row, ColPrice)->text(),
                                            grid_->item(row, ColDiscount)->text());
    if (!problem.isEmpty())
        env_.prompts.warn(problem);
    // After the edit has closed, so the grid does not rebuild under its editor.
    QTimer::singleShot(0, this, [this] { afterAction(); });
}

void TPosForm::lookUp(const QString& text) {
    // NotFound warns and still clears the box. Several opens the goods picker with the trimmed
    // text and leaves the box as typed. Any other result just redraws.
    const PosScan r = till_->scan(text);
    if (r.kind == PosScan::Kind::NotFound) {
        env_.prompts.warn(r.message);
    } else if (r.kind == PosScan::Kind::Several) {
        picker()->open(edGoods_, text.trimmed());
        return; // the picker has the focus until it chooses or closes
    }
    afterAction();
}

void TPosForm::runAction(PosAction action) {
    // Most actions end in afterAction. Checkout, Settings and Focus return before it, and a
    // refused quantity or price or a failed locate return early so the text stays for correction.
    switch (action) {
    case PosAction::Checkout:
        checkout();
        return;
    case PosAction::Quantity:
    case PosAction::Price:
        // With no lines in the sale, a quantity or price key only clears the box.
        if (!till_->lines().isEmpty()) {
            const QString problem = action == PosAction::Quantity ? till_->setQuantity(edGoods_->text())
                                                                  : till_->setPrice(edGoods_->text());
            if (!problem.isEmpty()) {
                env_.prompts.warn(problem);
                edGoods_->selectAll();
                edGoods_->setFocus();
                return;
            }
        }
        break;
    case PosAction::Hold:
        till_->hold();
        break;
    case PosAction::TakeBack: {
        QString dropped;
        // The dropped text is shown only when the take-back succeeded and reported something.
        if (till_->takeBack(&dropped) && !dropped.isEmpty())
            env_.prompts.warn(dropped);
        break;
    }
    case PosAction::Delete:
        till_->deleteCurrent();
        break;
    case PosAction::Clear:
        till_->clear();
        break;
    case PosAction::Settings:
        showSettings();
        return;
    case PosAction::Print:
        printLast();
        break;
    case PosAction::Up:
        till_->up();
        break;
    case PosAction::Down:
        till_->down();
        break;
    case PosAction::Locate:
        if (!till_->locate(edGoods_->text()))
            return; // not a whole number: the text stays
        break;
    case PosAction::Focus:
        edGoods_->setFocus();
        return;
    }
    afterAction();
}

void TPosForm::checkout() {
    // When no counterpart is set, the focus goes to the counterpart box; for any other problem it
    // goes to the settlement box.
    if (const QString problem = till_->checkoutProblem(); !problem.isEmpty()) {
        env_.prompts.warn(problem);
        (till_->counterpartId() == 0 ? cbCorpFinaID_ : cbFinaID_)->setFocus();
        return;
    }
    // A due the till finds too small ends quietly with a redraw, without the money dialog.
    if (till_->dueTooSmall()) {
        afterAction();
        return;
    }
    // The proposal is the number typed in the box, else the last amount received; the box is
    // cleared before the dialog opens.
    const Money proposed = typedMoney(edGoods_->text()).value_or(till_->lastReceived());
    edGoods_->clear();
    const TPosMoneyForm::Answer answer = money_->ask(till_->due(), proposed, till_->settings().changeStep);
    if (!answer.accepted) {
        afterAction();
        return;
    }
    const PosCheckout r = till_->checkout(answer.received, env_.pickLists);
    // A refusal from the till is warned about and the window redraws.
    if (!r.ok()) {
        env_.prompts.warn(r.refusal);
        afterAction();
        return;
    }
    // Example: a checkout with due 37.50, received 50.00 and change 12.50 shows 上一单：应收 37.50  实收
    // 50.00  找零 12.50.
    lbLast_->setText(QStringLiteral("上一单：应收 %1  实收 %2  找零 %3")
                         .arg(r.due.toString(2), r.received.toString(2), r.change.toString(2)));
    afterAction();
    // The receipt prints after the redraw, so a printing warning comes with the finished sale
    // already cleared from view.
    if (till_->settings().printCheck)
        printReceiptEntries(r.receipt);
}

void TPosForm::printReceiptEntries(const QList<ReceiptEntry>& receipt) {
    // The printer function returns an empty string on success; any other text goes into the
    // warning.
    const QString problem = printer_(receipt, till_->settings().paperWidthMm);
    if (!problem.isEmpty())
        env_.prompts.warn(kMsgReceiptFailed.arg(problem));
}

void TPosForm::printLast() {
    // Reprints the till's last receipt; with none, nothing happens.
    if (!till_->lastReceipt().isEmpty())
        printReceiptEntries(till_->lastReceipt());
}

void TPosForm::showSettings() {
    // The dialog is loaded from the till's settings before each run. It is modal, and afterAction
    // runs once it closes.
    TPosSetForm* form = settingsForm();
    form->load(till_->settings());
    form->exec();
    afterAction();
}

bool TPosForm::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the input box or the grid are handled here; everything else passes on.
    if (event->type() != QEvent::KeyPress || (watched != edGoods_ && watched != grid_))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the box is always consumed, but an auto-repeated Enter doesn't look the code up
    // again. Enter in the grid goes through the hot-key mapping instead.
    if (watched == edGoods_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (!key->isAutoRepeat())
            lookUp(edGoods_->text());
        return true;
    }
    const int action = posActionOfHotKey(till_->settings(), posHotKeyOf(key->key(), key->modifiers().toInt()));
    // Keys that map to no action pass on to the focused widget.
    if (action < 0)
        return QWidget::eventFilter(watched, event);
    // A key held down runs its action once.
    if (!key->isAutoRepeat())
        runAction(PosAction(action));
    return true;
}

void TPosForm::closeEvent(QCloseEvent* event) {
    // An unfinished sale is held, not thrown away. At shut-down the books may be closed already:
    // the sale then stays the sale in progress, which the next opening shows.
    const bool booksOpen = env_.db.isOpen() && !(env_.closing && *env_.closing);
    if (till_ && booksOpen && !till_->lines().isEmpty()) {
        till_->hold();
        // Redraws so that the held count in the status bar includes the sale just held.
        showLines();
    }
    saveLayout();
    if (picker_)
        picker_->hide();
    event->accept();
}

// One key per column field, "width,shown", as the shared grid keeps its layouts.
void TPosForm::saveLayout() {
    // Without a settings store, the layout is neither saved nor restored. Example: a shown
    // quantity column 80 pixels wide is saved as "80,1".
    if (!env_.settings)
        return;
    for (int c = 0; c < ColCount; ++c)
        env_.settings->setValue(kLayoutSection, QString::fromLatin1(kFields[c]),
                                QStringLiteral("%1,%2").arg(grid_->columnWidth(c)).arg(grid_->isColumnHidden(c) ? 0 : 1));
}

void TPosForm::restoreLayout() {
    if (!env_.settings)
        return;
    for (int c = 0; c < ColCount; ++c) {
        const QStringList parts =
            env_.settings->text(kLayoutSection, QString::fromLatin1(kFields[c])).split(QLatin1Char(','));
        // A missing or malformed key leaves that column as it was built.
        if (parts.size() < 2)
            continue;
        // Widths of 10 or less are ignored, and the name column's stored width never applies
        // because that column stretches. Example: "5,0" hides the column and keeps its built
        // width.
        if (const int width = parts[0].toInt(); width > 10 && c != ColName)
            grid_->setColumnWidth(c, width);
        grid_->setColumnHidden(c, parts[1] == QLatin1String("0"));
    }
}

void TPosForm::chooseColumns() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuColumns"));
    // There is one checkable entry per column, including the discount and place columns that are
    // hidden as built.
    for (int c = 0; c < ColCount; ++c) {
        QAction* a = menu.addAction(grid_->horizontalHeaderItem(c)->text());
        a->setCheckable(true);
        a->setChecked(!grid_->isColumnHidden(c));
        // Each toggle applies at once and saves the layout, so a change stays even if the menu is
        // closed without another choice.
        connect(a, &QAction::toggled, this, [this, c](bool shown) {
            grid_->setColumnHidden(c, !shown);
            saveLayout();
        });
    }
    // The menu opens at the grid's top-left corner; exec blocks until it closes, and then the
    // focus returns to the input box.
    menu.exec(grid_->mapToGlobal(QPoint(0, 0)));
    edGoods_->setFocus();
}

} // namespace tavenor::trade
