#pragma once
// TFinaDBComboBox: a combo whose value is an account (kind 1) or a finance item (kind 2) and
// whose drop-down is the shared picker of that kind instead of a list.

#include "LedgerEnv.h"
#include "PopupWindow.h"
#include "uFinaInfoSelect.h"

#include <QComboBox>

namespace tavenor::ledger {

class TFinaItemSelectForm;

class TFinaDBComboBox : public QComboBox {
    Q_OBJECT
public:
    enum Kind { AccountKind = 1, ItemKind = 2 };

    TFinaDBComboBox(TLedgerEnv env, Kind kind, QWidget* parent = nullptr);

    void setAccountPicker(TFinaInfoSelectForm* picker, const TFinaPickerConfig& config) {
        accountPicker_ = picker;
        config_ = config;
    }
    // Items of kind 2: the picker and the business type (1 income, 2 expense).
    void setItemPicker(TFinaItemSelectForm* picker, int itemKind) {
        itemPicker_ = picker;
        itemKind_ = itemKind;
    }

    TBoundField* field() { return &field_; }
    QVariant value() const { return field_.value(); }
    void setValue(const QVariant& value) { field_.setValue(value); }
    int curType() const { return curType_; }
    QString groupName() const { return groupName_; }
    // Rebuilds the names from the data module's lists (after they were requeried).
    void refreshList();

    void showPopup() override;
    void hidePopup() override {}

private:
    void showValue();

    TLedgerEnv env_;
    Kind kind_;
    TFinaInfoSelectForm* accountPicker_ = nullptr;
    TFinaItemSelectForm* itemPicker_ = nullptr;
    TFinaPickerConfig config_;
    int itemKind_ = 2;
    TBoundField field_;
    int curType_ = 0;
    QString groupName_;
};

} // namespace tavenor::ledger
