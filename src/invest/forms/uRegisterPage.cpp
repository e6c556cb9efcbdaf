/*
 * The shared base of the register pages: a row of buttons, a grid, a memo box and a totals label.
 * The delegate picks the editor for each field. A registered chooser opens no editor and runs the
 * picker through a queued call; a pick list gives a combo box; anything else gets a line edit.
 * Accepted cell edits, accepted memo saves and data-hub changes of the page's kind all lead to
 * reload. reload keeps the current key and column across the requery, and loading_ blocks
 * re-entry. postMemo writes the memo of memoRow_, which is the row whose memo is on screen, not
 * necessarily the current row.
 */
#include "uRegisterPage.h"

#include "organizer/forms/uShowMemo.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavenor::invest {

// ---- the in-grid editor ------------------------------------------------------------------------

void TRegisterDelegate::setPickList(const QString& field, const QStringList& items, bool fixed) {
    // A fixed list later gives a non-editable combo box.
    pickLists_.insert(field, {items, fixed});
}

void TRegisterDelegate::setChooser(const QString& field,
                                   std::function<void(const QModelIndex&)> choose) {
    choosers_.insert(field, std::move(choose));
}

QString TRegisterDelegate::fieldOf(const QModelIndex& index) const {
    const auto* model = qobject_cast<const store::GridModel*>(index.model());
    // An empty field when the model is not a GridModel or the column is out of range, so no
    // chooser or pick list applies.
    return model && index.column() < model->columns().size()
               ? model->columns()[index.column()].field
               : QString();
}

QWidget* TRegisterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const QString field = fieldOf(index);
    if (choosers_.contains(field)) {
        // The picker is modal: it opens after the view has finished asking for an editor.
        const QPersistentModelIndex at(index);
        QMetaObject::invokeMethod(
            const_cast<TRegisterDelegate*>(this),
            [this, at, field] {
                if (at.isValid())
                    choosers_.value(field)(at);
            },
            Qt::QueuedConnection);
        return nullptr;
    }
    if (pickLists_.contains(field)) {
        auto* box = new QComboBox(parent);
        const auto& [items, fixed] = pickLists_.value(field);
        box->setEditable(!fixed);
        box->addItems(items);
        return box;
    }
    // Every other cell is typed as text (amounts and rates too: their rule reads the text, and
    // a number box would take neither "5000 美元" nor a percent).
    Q_UNUSED(option);
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
}

void TRegisterDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Starts from the displayed text, such as "5000 美元", so the rules of storeField read the same
    // form that the user sees.
    const QString shown = index.data(Qt::DisplayRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int at = box->findText(shown);
        if (box->isEditable()) {
            box->setCurrentText(shown);
            // The first key typed replaces the cell, as in a line box.
            box->lineEdit()->selectAll();
        } else if (at >= 0)
            box->setCurrentIndex(at);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(shown);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TRegisterDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor))
        text = box->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    // An untouched cell writes nothing.
    if (text == index.data(Qt::DisplayRole).toString())
        return;
    model->setData(index, text, Qt::EditRole);
}

// ---- the page -----------------------------------------------------------------------------------

TRegisterPage::TRegisterPage(TInvestEnv env, const QString& memoField, store::DataKind kind,
                             QWidget* parent)
    : QWidget(parent), env_(std::move(env)), memoField_(memoField) {
    auto* layout = new QVBoxLayout(this);
    buttons_ = new QHBoxLayout;
    layout->addLayout(buttons_);
    grid_ = new store::DataGrid(this);
    grid_->model()->setDatabase(env_.db);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    delegate_ = new TRegisterDelegate(grid_);
    grid_->setItemDelegate(delegate_);
    layout->addWidget(grid_, 1);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setMaximumHeight(80);
    // Both the box and its viewport are watched. Focus-out arrives on the box, while double-clicks
    // arrive on the viewport.
    memo_->installEventFilter(this);
    memo_->viewport()->installEventFilter(this);
    layout->addWidget(memo_);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("lblTotals"));
    layout->addWidget(totals_);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // During reload, selectId sets the row and shows its memo itself. Otherwise the memo of
        // the row being left is saved before the new row's memo is shown.
        if (loading_)
            return;
        postMemo();
        showMemo();
    });
    connect(grid_->model(), &store::GridModel::editRefused, this,
            [this](const QString& message) { env_.prompts.warn(message); });
    connect(grid_->model(), &store::GridModel::totalsChanged, this, [this] { updateTotals(); });
    // Any change of this kind reported by the data hub, from any page, re-reads the grid.
    env_.hub.subscribe(this, kind, [this](const store::DataChange&) { reload(); });
}

void TRegisterPage::setEditable(const QStringList& fields) {
    grid_->model()->setEditHook(fields, [this](const store::GridModel& m, int row,
                                               const QString& field, const QString& text) {
        // A non-empty refusal is returned to the grid model instead of reloading.
        const QString refusal = storeField(m.key(row).toLongLong(), field, text);
        // Read again once the editor has closed (a reset under an open editor loses it).
        if (refusal.isEmpty())
            QMetaObject::invokeMethod(this, &TRegisterPage::reload, Qt::QueuedConnection);
        return refusal;
    });
}

void TRegisterPage::showAdded(const ledger::ActionResult& added) {
    if (!added.ok()) {
        env_.prompts.warn(added.message);
        return;
    }
    reload();
    // Selects the new key in column 1 and opens its editor, so the new row can be typed into at
    // once.
    selectId(added.key, 1);
    grid_->setFocus();
    grid_->edit(grid_->currentIndex());
}

void TRegisterPage::deleteCurrent(const QString& question,
                                  const std::function<void(qint64)>& remove) {
    const std::optional<qint64> id = currentId();
    if (!id || !env_.prompts.ask(question))
        return;
    remove(*id);
    reload();
}

std::optional<qint64> TRegisterPage::currentId() const {
    const QModelIndex at = grid_->currentIndex();
    // No current cell and an empty model both give no id.
    if (!at.isValid() || grid_->model()->rowCount() == 0)
        return std::nullopt;
    return grid_->model()->key(at.row()).toLongLong();
}

void TRegisterPage::selectId(std::optional<qint64> id, int column) {
    store::GridModel* m = grid_->model();
    int row = 0;
    // An id that is absent or not found falls back to row 0. An empty model sets no current cell,
    // but showMemo still runs and clears the memo box.
    if (id) {
        // Registers are small lists kept in one table; the row is found by its key.
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->key(r).toLongLong() == *id) {
                row = r;
                break;
            }
        }
    }
    if (m->rowCount() > 0)
        grid_->setCurrentIndex(m->index(row, column));
    showMemo();
}

void TRegisterPage::reload() {
    // loading_ stops a nested reload, for example from a hub callback, and mutes the row-change
    // handler while the selection is restored.
    if (loading_)
        return;
    loading_ = true;
    const std::optional<qint64> keep = currentId();
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    grid_->model()->requery();
    selectId(keep, column);
    rowsChanged(grid_->model()->rowCount() > 0);
    loading_ = false;
}

void TRegisterPage::showMemo() {
    // Records which row the memo box belongs to, so that a later postMemo writes to that row even
    // after the selection has moved.
    memoRow_ = currentId();
    const QModelIndex at = grid_->currentIndex();
    memo_->setPlainText(memoRow_ ? grid_->model()->value(at.row(), memoField_).toString()
                                 : QString());
    memo_->setEnabled(memoRow_.has_value());
}

void TRegisterPage::postMemo() {
    if (!memoRow_)
        return;
    const std::optional<qint64> row = memoRow_;
    QString stored;
    store::GridModel* m = grid_->model();
    // The stored memo of memoRow_ is read from the loaded rows. When the text is unchanged,
    // nothing is written and nothing is reloaded.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->key(r).toLongLong() == *row)
            stored = m->value(r, memoField_).toString();
    if (memo_->toPlainText() == stored)
        return;
    const QString refusal = storeField(*row, memoField_, memo_->toPlainText());
    if (!refusal.isEmpty())
        env_.prompts.warn(refusal);
    else
        QMetaObject::invokeMethod(this, &TRegisterPage::reload, Qt::QueuedConnection);
}

bool TRegisterPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::FocusOut)
        postMemo();
    if (watched == memo_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        memo_->isEnabled()) {
        // A double-click opens the larger memo editor, and the memo is saved only when editBox
        // returns true. Returning true keeps the double-click from reaching the text box.
        if (organizer::TShowMemoForm::editBox(memo_, env_.mainWindow ? env_.mainWindow : window()))
            postMemo();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavenor::invest
