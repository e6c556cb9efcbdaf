/*
 * Implements the business-mode batch form on top of TFinaEntryForm. It uses a four-column
 * QTableWidget of lines (number, item, amount, note), a batch memo field, add and delete actions,
 * a save action, and F4 item picking. TFinaBatchLineDelegate supplies each column's editor and
 * stores item ids under kItemIdRole beside the shown name. It also turns Enter and F4 into
 * deferred calls back into the form through advanceFrom and pickItemForCurrentLine. The
 * TFinaEntryForm overrides move lines between the grid and FinaBatchLine values: showLines and
 * clearLines fill the grid, gatherLines and gatherExtra read it back, and showTotal re-sums the
 * amounts whenever an amount cell changes. setLine and renumber block the grid's signals, so
 * rebuilding rows does not recompute the total cell by cell.
 */
#include "uFinaBatch.h"

#include "QuickFindCombo.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include "store/AmountInput.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {

// Item cells keep the item id under this role and the item name as display text; id 0 means the
// line has no item.
constexpr int kItemIdRole = Qt::UserRole;
// Shared by showTotal and gatherLines, so the total and the saved lines accept exactly the same
// amount texts.
const store::AmountRules kAmountRules = store::entryAmountRules();

} // namespace

// The editors of the line grid: the quick-find item combo, the amount and the note with its
// remembered texts. Enter commits and moves on through the line.
class TFinaBatchLineDelegate : public QStyledItemDelegate {
public:
    // The form is also the delegate's QObject parent, so the delegate lives exactly as long as the
    // form it calls back into.
    explicit TFinaBatchLineDelegate(TFinaBatchForm* form) : QStyledItemDelegate(form), form_(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        QWidget* editor = nullptr;
        switch (index.column()) {
        case TFinaBatchForm::ColItem: {
            auto* combo = new TQuickFindCombo(parent);
            combo->setObjectName(QStringLiteral("editItem"));
            // The item list is filled again each time an item editor opens, so it reflects the
            // form's lists at that moment.
            form_->fillItemCombo(combo);
            editor = combo;
            break;
        }
        case TFinaBatchForm::ColAmount: {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("editAmount"));
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            editor = edit;
            break;
        }
        case TFinaBatchForm::ColMemo: {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("editMemo"));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr); // the remembered notes drop down; nothing completes inline
            // Remembered notes come from the pick list "FinaGet" when the form's kind is
            // kFinaGetKind, and from "FinaPay" otherwise.
            combo->addItems(form_->env_.pickLists.list(
                form_->kind() == kFinaGetKind ? QStringLiteral("FinaGet") : QStringLiteral("FinaPay")));
            editor = combo;
            break;
        }
        // The record-number column gets no editor, so its cells can never be edited.
        default: return nullptr;
        }
        // Row and column are stored on the editor itself because eventFilter still needs them
        // after the editor has been closed.
        editor->setProperty("row", index.row());
        editor->setProperty("column", index.column());
        // open_ tracks the newest editor for isEditing and commitOpenEditor. Being a QPointer, it
        // turns null if the editor is deleted without passing through destroyEditor.
        open_ = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<TQuickFindCombo*>(editor)) {
            const int id = index.data(kItemIdRole).toInt();
            combo->setCurrentId(id);
            // setCurrentId cannot select an id the list no longer offers. For example, a line
            // stored with id 17 whose item is gone gets a one-off entry with id 17 and the cell's
            // stored name, and that entry is selected.
            if (id != 0 && combo->currentId() != id) {
                // An item booked earlier and deleted since is still named.
                combo->addExtraEntry({id, index.data().toString(), QString()});
                combo->setCurrentId(id);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(index.data().toString());
            edit->selectAll();
        } else if (auto* memo = qobject_cast<QComboBox*>(editor)) {
            // Index -1 keeps the drop-down from preselecting a remembered note before the cell's
            // own note is put in the edit text.
            memo->setCurrentIndex(-1);
            memo->setEditText(index.data().toString());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<TQuickFindCombo*>(editor)) {
            // Typed text not yet matched to an entry is resolved first, so the id and name written
            // come from the same resolved choice.
            combo->resolveTypedText();
            model->setData(index, combo->currentId(), kItemIdRole);
            // A line with id 0 gets empty text, so a cell never shows a name without an id behind
            // it.
            model->setData(index, combo->currentId() ? combo->currentText() : QString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // The amount is kept as trimmed text and parsed only in showTotal and gatherLines.
            // Writing it fires itemChanged, which refreshes the total.
            model->setData(index, edit->text().trimmed());
        } else if (auto* memo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, memo->currentText());
        }
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // open_ is cleared only when the tracked editor itself is destroyed, so a late close of an
        // older editor does not hide a newer one.
        if (open_ == editor)
            open_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    bool isEditing() const { return open_ != nullptr; }

    // What is typed in the open editor counts, as if it had been left.
    void commitOpenEditor() {
        // Emitting commitData makes the view call setModelData for the open editor, so a value
        // still being typed reaches the cell.
        if (open_)
            Q_EMIT const_cast<TFinaBatchLineDelegate*>(this)->commitData(open_);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        // Only unmodified Return/Enter and F4 are taken over; every other key, Tab included, gets
        // the standard delegate handling.
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers() == Qt::NoModifier) {
                const int row = editor->property("row").toInt();
                const int column = editor->property("column").toInt();
                // Committing before closing makes sure the typed value is in the model before the
                // editor goes away.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                QPointer<TFinaBatchForm> form = form_;
                // The move is deferred to the event loop so the view first finishes closing this
                // editor. The QPointer skips the call if the form has been deleted in the
                // meantime.
                QTimer::singleShot(0, form_, [form, row, column] {
                    if (form)
                        form->advanceFrom(row, column);
                });
                // Consuming the key stops the standard handling from also acting on Enter.
                return true;
            }
            if (key->key() == Qt::Key_F4) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Same deferral as for Enter: the picker opens only after the editor has closed
                // and its value has been committed.
                QTimer::singleShot(0, form_, [form = QPointer<TFinaBatchForm>(form_)] {
                    if (form)
                        form->pickItemForCurrentLine();
                });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TFinaBatchForm* form_;
    // mutable because createEditor and destroyEditor are const overrides that still have to record
    // which editor is open.
    mutable QPointer<QWidget> open_;
};

TFinaBatchForm::TFinaBatchForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent)
    : TFinaEntryForm(env, prompts, kBusinessInput, parent) {
    setObjectName(QStringLiteral("FinaBatchForm"));

    auto* extra = new QWidget(this);
    auto* extraLayout = new QGridLayout(extra);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    edMemo_ = new QLineEdit(extra);
    edMemo_->setObjectName(QStringLiteral("MyMemo"));
    auto* memoLabel = new QLabel(QStringLiteral("备注:"), extra);
    memoLabel->setBuddy(edMemo_);
    extraLayout->addWidget(memoLabel, 0, 0);
    extraLayout->addWidget(edMemo_, 0, 1);
    // The memo label column is made at least as wide as the account label, so the memo field lines
    // up with that column.
    extraLayout->setColumnMinimumWidth(0, lbAccount_->sizeHint().width());
    enterMovesOn(edMemo_);

    auto* linesPart = new QWidget(this);
    auto* linesLayout = new QVBoxLayout(linesPart);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(0, 4, linesPart);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("科目"),
                                      QStringLiteral("金额"), QStringLiteral("说明")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(ColRecNo, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(ColItem, 160);
    grid_->setColumnWidth(ColAmount, 110);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any click or key on a cell opens that cell's editor straight away.
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setTabKeyNavigation(true);
    grid_->setItemDelegate(new TFinaBatchLineDelegate(this));
    // Only amount edits change the total; setLine and renumber block signals, so this does not run
    // while rows are rebuilt.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* cell) {
        if (cell->column() == ColAmount)
            showTotal();
    });
    linesLayout->addWidget(grid_, 1);

    auto* lineButtons = new QHBoxLayout;
    action1_ = new QAction(QStringLiteral("增加(&I)"), this);
    action1_->setObjectName(QStringLiteral("Action1"));
    action1_->setShortcuts({QKeySequence(QStringLiteral("Ctrl+I")), QKeySequence(QStringLiteral("Alt+I"))});
    action1_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action1_, &QAction::triggered, this, [this] { appendLine(); });
    action2_ = new QAction(QStringLiteral("删除(&D)"), this);
    action2_->setObjectName(QStringLiteral("Action2"));
    action2_->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    action2_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action2_, &QAction::triggered, this, [this] { deleteCurrentLine(); });
    action3_ = new QAction(QStringLiteral("保存"), this);
    action3_->setObjectName(QStringLiteral("Action3"));
    connect(action3_, &QAction::triggered, this, [this] { save(); });
    addAction(action1_);
    addAction(action2_);
    addAction(action3_);
    for (QAction* a : {action1_, action2_}) {
        auto* b = new QToolButton(linesPart);
        b->setObjectName(QStringLiteral("btn") + a->objectName());
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        lineButtons->addWidget(b);
    }
    btnPickItem_ = new QToolButton(linesPart);
    btnPickItem_->setObjectName(QStringLiteral("btnPickItem"));
    btnPickItem_->setText(QStringLiteral("选择科目(F4)..."));
    // Clicking the button never takes focus from the grid, so currentRow still names the line the
    // picker fills.
    btnPickItem_->setFocusPolicy(Qt::NoFocus);
    connect(btnPickItem_, &QToolButton::clicked, this, [this] { pickItemForCurrentLine(); });
    lineButtons->addWidget(btnPickItem_);
    lineButtons->addStretch();
    lineButtons->addWidget(new QLabel(QStringLiteral("合计金额:"), linesPart));
    lbSumBal_ = new QLabel(linesPart);
    lbSumBal_->setObjectName(QStringLiteral("lbSumBal"));
    QFont bold = lbSumBal_->font();
    bold.setBold(true);
    lbSumBal_->setFont(bold);
    lineButtons->addWidget(lbSumBal_);
    linesLayout->addLayout(lineButtons);
    auto* pickKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    pickKey->setContext(Qt::WidgetWithChildrenShortcut);
    // This shortcut lets F4 work when no cell editor is open; inside an editor the delegate's own
    // F4 handling applies.
    connect(pickKey, &QShortcut::activated, this, [this] { pickItemForCurrentLine(); });

    buildFrame(linesPart, extra);
    // Tab runs date, account, memo, grid, save, close.
    setTabOrder(busiDate_, comboAccount_);
    setTabOrder(comboAccount_, edMemo_);
    setTabOrder(edMemo_, grid_);
    setTabOrder(grid_, btnSave_);
    setTabOrder(btnSave_, btnClose_);
    resize(620, 420);
}

void TFinaBatchForm::setLine(int row, const FinaBatchLine& line) {
    // Blocking signals keeps creating the four cells from firing itemChanged and showTotal once
    // per cell; callers refresh the total themselves.
    const QSignalBlocker quiet(grid_);
    auto* recNo = new QTableWidgetItem;
    // The number cell is enabled but neither selectable nor editable.
    recNo->setFlags(Qt::ItemIsEnabled);
    recNo->setTextAlignment(Qt::AlignCenter);
    grid_->setItem(row, ColRecNo, recNo);
    auto* item = new QTableWidgetItem(line.finaItemId ? line.itemName : QString());
    item->setData(kItemIdRole, line.finaItemId);
    grid_->setItem(row, ColItem, item);
    // A line with no item and a zero amount shows a blank amount, so a new line looks empty. A
    // zero on a line that has an item is shown as a number.
    auto* amount = new QTableWidgetItem(line.amount.isZero() && line.finaItemId == 0
                                            ? QString()
                                            : plainAmount(line.amount));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->setItem(row, ColAmount, amount);
    grid_->setItem(row, ColMemo, new QTableWidgetItem(line.memo));
}

void TFinaBatchForm::renumber() {
    const QSignalBlocker quiet(grid_);
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (QTableWidgetItem* cell = grid_->item(r, ColRecNo))
            cell->setText(QString::number(r + 1));
    // Delete is enabled only while at least one row exists.
    action2_->setEnabled(grid_->rowCount() > 0);
}

void TFinaBatchForm::clearLines() {
    edMemo_->clear();
    grid_->setRowCount(0);
    // Clearing always leaves one blank line and puts its item cell in edit through appendLine.
    appendLine();
}

void TFinaBatchForm::showLines(const QList<FinaBatchLine>& lines) {
    // The batch memo comes from the base form's draft_, not from the lines.
    edMemo_->setText(draft_.memo);
    // Dropping to zero rows first discards the old cells, so every row is rebuilt by setLine.
    grid_->setRowCount(0);
    grid_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        setLine(r, lines[r]);
    renumber();
    // An empty batch still gets one blank line to type into.
    if (lines.isEmpty())
        appendLine();
}

void TFinaBatchForm::appendLine() {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    setLine(row, {});
    renumber();
    showTotal();
    editCell(row, ColItem);
}

void TFinaBatchForm::deleteCurrentLine() {
    const int row = grid_->currentRow();
    // Without a current row nothing is deleted.
    if (row < 0)
        return;
    grid_->removeRow(row);
    renumber();
    showTotal();
    // The cursor stays on the same row index, or moves to the new last row when the last one was
    // removed. For example, with 3 rows, deleting index 2 leaves the cursor on index 1.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(std::min(row, grid_->rowCount() - 1), ColItem);
}

void TFinaBatchForm::editCell(int row, int column) {
    grid_->setFocus();
    const QModelIndex target = grid_->model()->index(row, column);
    // Moving the current cell closes the open editor (keeping what it holds) and opens the
    // new cell's editor; edit() only where that did not happen.
    if (grid_->currentIndex() != target)
        grid_->setCurrentIndex(target);
    // isEditing reports whether setCurrentIndex already opened an editor; only if not is one
    // opened explicitly, so the cell is never asked to edit twice.
    if (!static_cast<TFinaBatchLineDelegate*>(grid_->itemDelegate())->isEditing())
        grid_->edit(target);
}

void TFinaBatchForm::advanceFrom(int row, int column) {
    // Before the note, Enter moves right (item → amount → note). After the note it goes to the
    // next line's item, or appends a line when this was the last.
    if (column < ColMemo) {
        editCell(row, column + 1);
        return;
    }
    if (row + 1 < grid_->rowCount())
        editCell(row + 1, ColItem);
    else
        appendLine();
}

void TFinaBatchForm::pickItemForCurrentLine() {
    int row = grid_->currentRow();
    // With no current row, a blank line is appended first and its row is used.
    if (row < 0) {
        appendLine();
        row = grid_->currentRow();
    }
    QTableWidgetItem* cell = grid_->item(row, ColItem);
    // The picker starts on the line's current item id, or on 0 when the row has no item cell.
    const std::optional<int> chosen = pickItem(grid_, cell ? cell->data(kItemIdRole).toInt() : 0);
    if (!chosen)
        return;
    QString name;
    // The name is looked up in the cached list for this form's kind (dicFinaItem1 for
    // kFinaGetKind, dicFinaItem2 otherwise); the last match wins.
    for (const FinaItemRow& i : kind() == kFinaGetKind ? env_.dicts.dicFinaItem1 : env_.dicts.dicFinaItem2)
        if (i.finaItemId == *chosen)
            name = i.name;
    // If the cache lacks the id, the name is read via findLiveItem. If neither has it, the id is
    // stored with an empty name.
    if (name.isEmpty())
        if (const auto live = findLiveItem(env_.db, *chosen))
            name = live->name;
    cell->setData(kItemIdRole, *chosen);
    cell->setText(name);
    // After picking, editing continues in the same line's amount cell.
    editCell(row, ColAmount);
}

// The total of the amounts typed so far; a line still empty or refused counts nothing.
void TFinaBatchForm::showTotal() {
    QList<Money> amounts;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* cell = grid_->item(r, ColAmount);
        const store::ParsedAmount a = store::parseAmount(cell ? cell->text() : QString(), kAmountRules);
        // Blank or refused amounts are skipped, so the amounts "12.50", "", "7" add up to 19.50.
        if (a.ok())
            amounts << a.value;
    }
    const std::optional<Money> total = amountsTotal(amounts);
    // When amountsTotal yields no value, kMsgTotalOutOfRange is shown instead of a total and
    // currency.
    lbSumBal_->setText(total ? plainAmount(*total) + QLatin1Char(' ') + currencyName() : kMsgTotalOutOfRange);
}

std::optional<QList<FinaBatchLine>> TFinaBatchForm::gatherLines(QString& problem) {
    // Committing the open editor first includes a value that is still being typed.
    static_cast<TFinaBatchLineDelegate*>(grid_->itemDelegate())->commitOpenEditor();
    QList<FinaBatchLine> lines;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        FinaBatchLine line;
        // setLine creates all four cells of every row, which these direct item() reads rely on.
        line.finaItemId = grid_->item(r, ColItem)->data(kItemIdRole).toInt();
        line.itemName = grid_->item(r, ColItem)->text();
        const store::ParsedAmount a = store::parseAmount(grid_->item(r, ColAmount)->text(), kAmountRules);
        // An empty amount is accepted; any other problem stops gathering. The message is prefixed
        // with the 1-based line, so row index 2 gives kMsgLinePrefix.arg(3), and that amount cell
        // becomes current.
        if (!a.ok() && a.problem != store::AmountProblem::Empty) {
            problem = kMsgLinePrefix.arg(r + 1) + store::amountProblemText(a.problem, kAmountRules);
            grid_->setCurrentCell(r, ColAmount);
            return std::nullopt;
        }
        line.amount = a.value;
        line.memo = grid_->item(r, ColMemo)->text();
        lines.append(line);
    }
    return lines;
}

// Only the batch memo is added to the draft here; the lines travel through gatherLines.
void TFinaBatchForm::gatherExtra(FinaBatchDraft& draft) const { draft.memo = edMemo_->text(); }

// With lines present, typing starts in the first line's item; otherwise the grid just takes focus.
void TFinaBatchForm::focusLines() {
    if (grid_->rowCount() > 0)
        editCell(0, ColItem);
    else
        grid_->setFocus();
}

int TFinaBatchForm::lineCount() const { return grid_->rowCount(); }

// Nothing is cached here: the item editor is filled through fillItemCombo each time it opens.
void TFinaBatchForm::reloadItemLists() {}

} // namespace tavenor::ledger
