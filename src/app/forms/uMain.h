#pragma once
// TfrmMain, the main window. It hosts the pages and drives the staged start: stage 1 runs when
// the window is made, stages 2 and 3 on two 20 ms timer ticks. When stage 1 fails the window
// stays on its welcome face with the failure message and can only be closed.

#include "../Lifecycle.h"
#include "MessageBoxes.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QTimer;

namespace tavenor::app {

class TInfoTipForm;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(TDM& dm, LifecycleHooks hooks = {}, UserPrompts* prompts = nullptr,
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    Lifecycle& lifecycle() { return lifecycle_; }
    const Stage1Result& stage1Result() const { return stage1_; }
    TInfoTipForm* infoTip() const { return infoTip_; }

public Q_SLOTS:
    // Brings the window back from the tray or from behind other windows.
    void showFromTray();

Q_SIGNALS:
    void startFinished(); // stage 3 is done (or stage 1 failed)

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runStage2();
    void runStage3();
    void showFailureFace(const QString& message);

    TDM& dm_;
    MessageBoxes boxes_;
    Lifecycle lifecycle_;
    Stage1Result stage1_;
    QLabel* panelTitle_;
    QLabel* welcomeHint_;
    QPointer<QTimer> stageTimer_;
    TInfoTipForm* infoTip_;
    bool shutDown_ = false;
};

} // namespace tavenor::app
