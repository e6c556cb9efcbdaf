#pragma once
// TLifeInfoPage: the 人生规划 page. "出生日期:", "性别:" (男/女), "初始化" (LifeInfoInitAction)
// and "清除" (LifeInfoClearAction), the plan in gridLifeInfo and the remark box.

#include "uRegisterPage.h"

#include <QAction>

class QDateEdit;
class QRadioButton;

namespace tavenor::invest {

class TLifeInfoPage : public TRegisterPage {
    Q_OBJECT
public:
    explicit TLifeInfoPage(TInvestEnv env, QWidget* parent = nullptr);

    QAction* initAction() const { return init_; }
    QAction* clearAction() const { return clear_; }
    void initPlan();
    void clearPlan();

protected:
    QString storeField(qint64 id, const QString& field, const QString& text) override;

private:
    QDateEdit* birth_;
    QRadioButton* male_;
    QRadioButton* female_;
    QAction* init_;
    QAction* clear_;
};

} // namespace tavenor::invest
