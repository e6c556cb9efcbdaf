#pragma once
// TFinaInfoSelectForm, "选择账户": the account picker. A bar of account types on the left, the
// accounts on the right. Bound to a field it writes the account under the cursor as the cursor
// moves; as a modal choice it returns an account (kind "2") or, when the caller allows it, a
// whole type (kind "1"). The add item asks for the account dialog of its type.

#include "LedgerEnv.h"
#include "PopupWindow.h"

#include <QList>
#include <QMap>
#include <optional>

class QLabel;
class QTableWidget;
class QToolButton;

namespace tavenor::ledger {

struct TFinaPickerConfig {
    QList<int> allowedTypes;   // empty: all four
    int preselectedType = 0;   // 0: "所有"
    bool offerBuiltIn = false; // the counterparts 101 and 102 too
    bool allowWholeType = false;
};

struct TFinaPick {
    QString kind; // "1" a type, "2" an account
    int id = 0;   // FinaID, or the type item 0 所有, 1 现金, 2 银行, 3 应收, 4 应付
    QString name;
};

class TFinaInfoSelectForm : public TPopupWindow {
    Q_OBJECT
public:
    explicit TFinaInfoSelectForm(TLedgerEnv env, QWidget* parent = nullptr);

    // Bound use: the account under the cursor goes into `finaField`, its currency into
    // `curTypeField` and `curType` (each optional).
    void showFor(const TFinaPickerConfig& config, TBoundField* finaField,
                 TBoundField* curTypeField, int* curType, QWidget* at);
    // Modal use; nothing when the picker closed without a choice.
    std::optional<TFinaPick> choose(const TFinaPickerConfig& config, QWidget* at);

    // Shows the type item's accounts (0 for "所有").
    void selectType(int finaTypeId);
    // Puts the cursor on the account; false when it is not listed.
    bool locateAccount(int finaId);
    // The account currently chosen, 0 when none.
    int currentFinaId() const;
    // Again at the last control with the last settings, the new account selected (after the
    // account dialog added it).
    void showAgainWith(int finaId);
    // The bound field (or nullptr), so the main window can reopen the picker for it.
    TBoundField* boundField() const { return finaField_; }

Q_SIGNALS:
    void addAccountRequested(int finaTypeId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void confirmChoice() override { confirmAccount(); }

private:
    void configure(const TFinaPickerConfig& config);
    void writeBound();
    void confirmAccount();

    TLedgerEnv env_;
    TFinaPickerConfig config_;
    QLabel* lbFinaType_;
    QMap<int, QToolButton*> typeButtons_; // by type, 0 for "所有"
    QToolButton* btnAddAcct_;
    QTableWidget* grid_;
    int currentType_ = 0;
    TBoundField* finaField_ = nullptr;
    TBoundField* curTypeField_ = nullptr;
    int* curType_ = nullptr;
    QWidget* at_ = nullptr;
    std::optional<TFinaPick> pick_;
};

} // namespace tavenor::ledger
