#pragma once
// TBakTipGroup, the group "手工备份数据提醒：" of the settings page: whether to be reminded of a
// manual backup ("不提醒" rbBakTipNot, "提醒" rbBakTip) and after how many days (edBakTip, at
// least 1, shown with its label "天" only while "提醒" is chosen). "设置" (btnBakTipSet) writes
// System/BakTip and System/BakTipDay into the settings file. The question at close is asked by
// the main window (BackupActions.h) from these settings.

#include <QGroupBox>

class QLabel;
class QRadioButton;
class QSpinBox;

namespace tavenor::app {

class TDM;

class TBakTipGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TBakTipGroup(TDM& dm, QWidget* parent = nullptr);
    // Shows the settings as stored.
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDays(bool shown);
    void save();

    TDM& dm_;
    QRadioButton* rbBakTipNot_;
    QRadioButton* rbBakTip_;
    QSpinBox* edBakTip_;
    QLabel* lbDays_;
};

} // namespace tavenor::app
