/*
 * A combo whose value is always one row of entries_, held in chosenRow_, while the typed text only
 * filters. Typing reaches filterFor, which narrows the TypedTextFilter proxy over model_ and shows
 * the completer popup on the matching rows. A pick from that popup, from the combo's own list, or
 * by resolving the text on Enter, Tab or focus-out all go through chooseRow, which records the
 * row, shows its name and emits entryChosen once. model_ and entries_ are appended in step, so one
 * row number indexes both. setEntries and setCurrentId change the choice without emitting
 * entryChosen.
 */
#include "QuickFindCombo.h"

#include "store/uFunc.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace tavenor::ledger {

namespace {

// Each item keeps its entry's id and group under these roles, so the filter can rebuild an Entry
// from the model alone.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

// Rows whose name, group or their initials contain the typed text.
class TypedTextFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Trimmed so that surrounding spaces do not narrow the list; invalidateFilter runs
    // filterAcceptsRow again for every row.
    void setTyped(const QString& typed) {
        typed_ = typed.trimmed();
        invalidateFilter();
    }

protected:
    // Rebuilds the Entry from the item's roles so that the popup and resolveTypedText judge a row
    // by the same matches rule.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex i = sourceModel()->index(row, 0, parent);
        TQuickFindCombo::Entry e{i.data(kIdRole).toInt(), i.data(Qt::DisplayRole).toString(),
                                 i.data(kGroupRole).toString()};
        return TQuickFindCombo::matches(e, typed_);
    }

private:
    QString typed_;
};

} // namespace

TQuickFindCombo::TQuickFindCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // never complete inline: what is shown is what was chosen
    model_ = new QStandardItemModel(this);
    setModel(model_);
    auto* filter = new TypedTextFilter(this);
    filter->setSourceModel(model_);
    filter_ = filter;
    // The completer works on the proxy rather than model_, so its popup lists only the filtered
    // rows; UnfilteredPopupCompletion keeps it from filtering a second time by prefix.
    completer_ = new QCompleter(filter_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setWidget(lineEdit());
    completer_->setMaxVisibleItems(12);
    // textEdited fires only on user typing, not on the setText in chooseRow, so showing a chosen
    // name does not reopen the popup.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { filterFor(text); });
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                // Unfiltered completion: the popup's rows are the filter's rows.
                const QModelIndex source = filter_->mapToSource(filter_->index(index.row(), 0));
                chooseRow(source.row());
            });
    // The combo's own drop-down list shows model_ rows, which are entries_ indexes as they stand.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int row) { chooseRow(row); });
    lineEdit()->installEventFilter(this);
    // Installed after the completer's own filter, so it sees the keys first.
    completer_->popup()->installEventFilter(this);
}

// Blank text matches every entry. Otherwise a match is the name containing the text in any case,
// the name's initials containing the text upper-cased, or the same two tests on a non-empty group.
bool TQuickFindCombo::matches(const Entry& entry, const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return true;
    const QString upper = t.toUpper();
    return entry.name.contains(t, Qt::CaseInsensitive) ||
           store::nameInitials(entry.name).contains(upper) ||
           (!entry.group.isEmpty() && (entry.group.contains(t, Qt::CaseInsensitive) ||
                                       store::nameInitials(entry.group).contains(upper)));
}

void TQuickFindCombo::setEntries(const QList<Entry>& entries) {
    // Keeps the chosen id rather than the row, because rows may move: if id 7 was row 2 and lands
    // at row 0, it stays chosen; if it is gone, the choice becomes none.
    const int keep = currentId();
    const QSignalBlocker quiet(this);
    model_->clear();
    entries_.clear();
    for (const Entry& e : entries)
        addExtraEntry(e);
    setCurrentId(keep);
}

// Ids are not checked for repeats; setCurrentId then takes the first row carrying the id.
void TQuickFindCombo::addExtraEntry(const Entry& entry) {
    auto* item = new QStandardItem(entry.name);
    item->setData(entry.id, kIdRole);
    item->setData(entry.group, kGroupRole);
    item->setToolTip(entry.group.isEmpty() ? entry.name : entry.group + QStringLiteral(" / ") + entry.name);
    model_->appendRow(item);
    entries_.append(entry);
}

int TQuickFindCombo::currentId() const {
    return chosenRow_ >= 0 && chosenRow_ < entries_.size() ? entries_[chosenRow_].id : 0;
}

// Id 0 never matches, so setCurrentId(0) clears the choice and the text.
void TQuickFindCombo::setCurrentId(int id) {
    int row = -1;
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id && id != 0) {
            row = i;
            break;
        }
    const QSignalBlocker quiet(this);
    chosenRow_ = row;
    setCurrentIndex(row);
    if (row < 0)
        lineEdit()->clear();
}

// Rows out of range, such as -1, are ignored. Signals are blocked while the index and text change,
// so listeners hear only entryChosen.
void TQuickFindCombo::chooseRow(int row) {
    if (row < 0 || row >= entries_.size())
        return;
    completer_->popup()->hide();
    {
        const QSignalBlocker quiet(this);
        chosenRow_ = row;
        setCurrentIndex(row);
        lineEdit()->setText(entries_[row].name);
    }
    Q_EMIT entryChosen(entries_[row].id);
}

// Example: entries 餐饮 (id 3) and 交通 (id 5), none chosen, typed "交": no exact name, the second pass
// finds 交通 at row 1, chooseRow(1) emits entryChosen(5). Typed "xyz": nothing matches and the
// previous choice is shown again.
bool TQuickFindCombo::resolveTypedText() {
    const QString typed = lineEdit()->text().trimmed();
    // The field already shows the chosen name: nothing changes and no second entryChosen is sent.
    if (chosenRow_ >= 0 && typed == entries_[chosenRow_].name)
        return true;
    // An exact name first, then the first entry the text finds.
    int best = -1;
    // Two passes so an exact name beats an earlier row that merely contains it: with rows "AB"
    // then "A", typed "A" takes "A", not "AB".
    for (int i = 0; i < entries_.size() && best < 0; ++i)
        if (entries_[i].name == typed)
            best = i;
    // Blank text is excluded here because matches accepts every entry on it; clearing the field
    // therefore keeps the previous choice instead of taking row 0.
    for (int i = 0; i < entries_.size() && best < 0; ++i)
        if (!typed.isEmpty() && matches(entries_[i], typed))
            best = i;
    if (best >= 0) {
        // Same row: only its full name is put back into the text, without a signal.
        if (best != chosenRow_)
            chooseRow(best);
        else
            lineEdit()->setText(entries_[best].name);
        return true;
    }
    // Nothing found: the previous choice stays and is shown again.
    const QSignalBlocker quiet(this);
    setCurrentIndex(chosenRow_);
    if (chosenRow_ < 0)
        lineEdit()->clear();
    return chosenRow_ >= 0;
}

void TQuickFindCombo::filterFor(const QString& typed) {
    static_cast<TypedTextFilter*>(filter_)->setTyped(typed);
    // Blank text or no matching row hides the popup instead of showing the whole list or an empty
    // one.
    if (typed.trimmed().isEmpty() || filter_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    completer_->complete(lineEdit()->rect());
    // The first match is taken by Enter or Tab without an arrow key.
    completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
}

// While the popup is shown the choice is left to its keys and clicks; otherwise leaving the field
// settles the typed text.
void TQuickFindCombo::focusOutEvent(QFocusEvent* event) {
    if (!completer_->popup()->isVisible())
        resolveTypedText();
    QComboBox::focusOutEvent(event);
}

void TQuickFindCombo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        resolveTypedText();
    QComboBox::keyPressEvent(event);
}

bool TQuickFindCombo::eventFilter(QObject* watched, QEvent* event) {
    // While the list is shown it has the keys: Enter and Tab take the marked entry (the first
    // one unless an arrow key moved on) and then go on to the field, so they move on as usual.
    if (watched == completer_->popup() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            const QModelIndex marked = completer_->popup()->currentIndex();
            // Nothing marked means row 0; the bound check covers a filter left with no rows.
            const int row = marked.isValid() ? marked.row() : 0;
            if (row < filter_->rowCount())
                chooseRow(filter_->mapToSource(filter_->index(row, 0)).row());
            completer_->popup()->hide();
            // The key is sent on to the line edit so Enter and Tab still move on; returning true
            // keeps the completer from handling it too.
            QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(lineEdit(), &again);
            return true;
        }
    }
    // Tab leaves the field with the match taken, as Enter does.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            resolveTypedText();
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace tavenor::ledger
