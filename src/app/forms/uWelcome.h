#pragma once
// TWelcomePage: page 0 of the main window. Its inner page control pgWelcome holds "主页" (the
// welcome picture, the login panel, the calendar panel and the self-show link) and "进销存"
// (the picture buttons of the goods face). It reports a login attempt and a picture button to
// the main window; the recovery of a forgotten password it runs itself.

#include "../Lifecycle.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tavenor::app {

class TWelcomePage : public QWidget {
    Q_OBJECT
public:
    TWelcomePage(TDM& dm, UserPrompts& prompts, QWidget* parent = nullptr);

    // Stage 1: the factory password is typed in for the user; recovery only when switched on.
    void prepareLogin(bool prefillPassword, bool recoveryEnabled);
    void setLoginEnabled(bool enabled);
    void focusPassword();
    // The pressed login button while the working face opens.
    void showLoggingIn();
    void hideLoginPanel();
    // Back to the locked face: the login panel with an empty field and "登录".
    void showLockFace();
    // The face of a failed start: the welcome picture only.
    void showFailureFace();
    void showGoodsFace();
    // Moves the login panel onto the page of pgWelcome that is shown.
    void bringLoginPanelHere();
    void showSelfShow();

Q_SIGNALS:
    void loginPressed(const QString& typed);
    // "找回密码": the main window asks the question, counting it as a login try.
    void recoveryPressed();
    void goodsButtonPressed(int number);

protected:
    // Keeps the login panel at the top right of its page while the page changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeLoginPanel();

    TDM& dm_;
    UserPrompts& prompts_;
    QStackedWidget* pgWelcome_;
    QWidget* tabHome_;
    QLabel* welcomeHint_;
    QFrame* panelLogin_;
    QLineEdit* edLoginPwd_;
    QPushButton* btnLogin_;
    QPushButton* lbPwdFound_;
    QLabel* lbSelfShow_;
};

} // namespace tavenor::app
