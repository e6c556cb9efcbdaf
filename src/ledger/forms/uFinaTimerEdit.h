#pragma once
// TFinaTimerEditForm ("定期收支编辑"): one schedule, new or stored. The rule decides which
// parameter shows: the day of the month, the weekday, the date, or none. "确定" hands the draft
// to the schedule logic, shows its refusal or "增加成功!"/"修改成功!" and hides; "取消" hides.

#include "LedgerEnv.h"
#include "ledger/Schedules.h"
#include "store/UserPrompts.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tavenor::ledger {

class TFinaDBComboBox;
class TFinaInfoSelectForm;
class TFinaItemSelectForm;
struct TFinaPickerConfig;

class TFinaTimerEditForm : public QWidget {
    Q_OBJECT
public:
    TFinaTimerEditForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent = nullptr);

    void setPickers(TFinaInfoSelectForm* accounts, TFinaItemSelectForm* items);

    // A new schedule of the kind (1 income, 2 expense) with the start values.
    void openNew(int finaItemType);
    // A stored schedule; false (after the warning) when it is gone.
    bool openEdit(qint64 id);
    const ScheduleDraft& draft() const { return draft_; }

Q_SIGNALS:
    void saved(qint64 id); // the list requeries (message 1224)
    void cancelled();

private:
    void showDraft();
    void showRule(int busiType);
    void save();

    TLedgerEnv env_;
    store::UserPrompts& prompts_;
    ScheduleDraft draft_;
    TFinaItemSelectForm* itemPicker_ = nullptr;

    QLabel* lbTitle_;
    TFinaDBComboBox* cbFinaInfo_;
    TFinaDBComboBox* cbFinaItem_;
    QLineEdit* edOccurBal_;
    QComboBox* cbBusiType_;
    QWidget* pnlP1_;
    QSpinBox* edP1_;
    QWidget* pnlP2_;
    QComboBox* cbP2_;
    QWidget* pnlP3_;
    QDateEdit* edP3_;
    QLineEdit* edMyMemo_;
};

} // namespace tavenor::ledger
