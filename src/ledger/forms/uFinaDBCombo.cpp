/*
 * Shows an account or a finance item as a combo whose real value lives in the TBoundField field_:
 * every change of the field reselects the entry through showValue, and refreshList rebuilds the
 * names from the data module's lists. Opening the drop-down hands a pointer to field_ to the
 * configured picker instead, so what the picker writes comes back through the field's changed
 * signal.
 */
#include "uFinaDBCombo.h"

#include "uFinaItemSelect.h"

namespace tavenor::ledger {

TFinaDBComboBox::TFinaDBComboBox(TLedgerEnv env, Kind kind, QWidget* parent)
    : QComboBox(parent), env_(env), kind_(kind) {
    connect(&field_, &TBoundField::changed, this, [this] { showValue(); });
    refreshList();
}

void TFinaDBComboBox::refreshList() {
    // Blocking keeps clear and addItem from emitting index changes while the list is rebuilt.
    const QSignalBlocker quiet(this);
    clear();
    if (kind_ == AccountKind) {
        for (const AccountRow& a : env_.dicts.dicFinaInfo)
            addItem(a.name, a.finaId);
    } else {
        // Business type kIncomeKind reads dicFinaItem1; any other value reads dicFinaItem2.
        for (const FinaItemRow& i : itemKind_ == kIncomeKind ? env_.dicts.dicFinaItem1
                                                               : env_.dicts.dicFinaItem2)
            addItem(i.name, i.finaItemId);
    }
    showValue();
}

void TFinaDBComboBox::showValue() {
    const QSignalBlocker quiet(this);
    // A null field gives index -1, an empty combo.
    int index = field_.isNull() ? -1 : findData(field_.value().toInt());
    if (index < 0 && !field_.isNull() && kind_ == AccountKind) {
        // An account the list does not hold (a built-in one, or one just added) is still named.
        if (const auto account = findAccount(env_.db, field_.value().toInt())) {
            addItem(account->name, account->finaId);
            index = count() - 1;
        }
    }
    setCurrentIndex(index);
    // The currency is read again from the database each time an account is shown.
    if (kind_ == AccountKind && !field_.isNull())
        curType_ = accountCurType(env_.db, field_.value().toInt());
}

void TFinaDBComboBox::showPopup() {
    if (kind_ == AccountKind && accountPicker_) {
        accountPicker_->showFor(config_, &field_, nullptr, &curType_, this);
    } else if (kind_ == ItemKind && itemPicker_) {
        // The item lists are requeried before opening so the picker and the combo's names agree.
        env_.dicts.requeryItems(env_.db);
        refreshList();
        itemPicker_->showFor(itemKind_, &field_, &groupName_, this);
    }
}

} // namespace tavenor::ledger
