#pragma once
// TPwdPage (TabSheet12, "登录密码"): the recovery question, the user's name, the change of
// password, the idle lock and the way to the function rights.

#include "../Lifecycle.h"
#include "uBasePage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tavenor::app {

class TPwdPage : public TBasePage {
    Q_OBJECT
public:
    TPwdPage(TDM& dm, UserPrompts& prompts, QWidget* parent = nullptr);

Q_SIGNALS:
    void userNameChanged();
    void funcRightRequested();

protected:
    void refresh() override;

private:
    void saveRecovery();
    void saveUserName();
    void changePassword();
    void cancelPasswordChange();
    void saveIdleLock();
    void showIdleTime(bool shown);

    TDM& dm_;
    UserPrompts& prompts_;
    QCheckBox* cbPwdFoundEnabled_;
    QComboBox* cbPwdQuestion_;
    QLineEdit* edPwdAnswer_;
    QLineEdit* edUserName_;
    QGroupBox* grpPwdChange_;
    QLineEdit* edPwd_;
    QLineEdit* edPwdNew_;
    QRadioButton* rbSafeNot_;
    QRadioButton* rbSafeYes_;
    QSpinBox* edSafeTime_;
    QList<QWidget*> idleTimeWidgets_;
};

} // namespace tavenor::app
