#pragma once
// The common frame of the two income and expense windows (business mode TFinaBatchForm, simple
// mode TFinaBatchSimpleForm): title, date, account, tip, "保存", "关闭" and the mode switch,
// opening a new entry or a stored batch, saving through the posting logic, and the run of new
// entries that follows a save. What differs is how the lines are entered.
//
// Keys: Tab and Enter move through the fields; Ctrl+S saves.

#include "LedgerEnv.h"
#include "ledger/FinaBatchPosting.h"
#include "store/UserPrompts.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavenor::ledger {

class TFinaItemSelectForm;
class TQuickFindCombo;

class TFinaEntryForm : public QWidget {
    Q_OBJECT
public:
    // The Chinese-calendar text of a day, shown beside the date where a window has room for it.
    using LunarText = std::function<QString(const QDate&)>;

    TFinaEntryForm(TLedgerEnv env, store::UserPrompts& prompts, int inputMode,
                   QWidget* parent = nullptr);

    // A new entry of the kind (1 income, 2 expense). False, with the warning, when there is no
    // account yet. `continuing`: reopened after a save, on the same account.
    bool openNew(int kind, bool continuing = false);
    // A stored income or expense batch for editing; false when it is not one.
    bool openBatch(int batchNo);
    // Saves as "保存" does; true when the entry was posted.
    bool save();

    int kind() const { return draft_.kind; }
    int batchNo() const { return draft_.batchNo; }
    int entryMode() const { return draft_.entryMode(); }
    int inputMode() const { return inputMode_; }
    int entryCount() const { return entryCount_; }

    void setItemPicker(TFinaItemSelectForm* picker) { itemPicker_ = picker; }
    static void setLunarText(LunarText text);

Q_SIGNALS:
    // A posting landed (the views hear of the change through the hub).
    void saved(int batchNo, const QList<int>& accountsTouched);
    // The user asked for the other input mode: reopen the same entry there (message 1225).
    void modeSwitchRequested(int entryMode, int batchNo);

protected:
    // The lines part of the window.
    virtual void clearLines() = 0;
    virtual void showLines(const QList<FinaBatchLine>& lines) = 0;
    // The typed lines; nothing (with the message in `problem`) when a field cannot be read.
    virtual std::optional<QList<FinaBatchLine>> gatherLines(QString& problem) = 0;
    virtual void focusLines() = 0;
    virtual int lineCount() const = 0;
    // The kind or the lists changed: refill what the line editors offer.
    virtual void reloadItemLists() {}
    // Fields of the batch that only one window has (the memo of the business window).
    virtual void gatherExtra(FinaBatchDraft& draft) const {}

    // Called by the subclass once its lines part is built: lays the common parts around it.
    void buildFrame(QWidget* linesPart, QWidget* extraFields = nullptr);
    void showTip(const QString& text);
    void switchMode();
    // Enter in a field moves on as Tab does.
    void enterMovesOn(QWidget* field);
    // Fills a quick-find combo with the items of the window's kind, their groups named.
    void fillItemCombo(TQuickFindCombo* combo) const;
    // Opens the item picker at `at` on `current`; the chosen item's id, or nothing.
    std::optional<int> pickItem(QWidget* at, int current);

    bool eventFilter(QObject* watched, QEvent* event) override;

    TLedgerEnv env_;
    store::UserPrompts& prompts_;
    const int inputMode_;
    FinaBatchDraft draft_;
    TFinaItemSelectForm* itemPicker_ = nullptr;

    QLabel* lbTitle_ = nullptr;
    QLabel* lbAccount_ = nullptr;
    QDateTimeEdit* busiDate_ = nullptr;
    QLabel* labelCN_ = nullptr;
    TQuickFindCombo* comboAccount_ = nullptr;
    QLabel* lbTip_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QRadioButton* rbSimple_ = nullptr;
    QRadioButton* rbBusiness_ = nullptr;

    // The currency name of the chosen account ("元" for none).
    QString currencyName() const;
    // The total of the lines changed or the account did: the subclass shows it.
    virtual void showTotal() {}

private:
    void fillAccounts();
    void showTitle();
    void showLunarDate();

    int entryCount_ = 0;
};

} // namespace tavenor::ledger
