#include "uMain.h"

#include "uInfoTip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenor::app {

TfrmMain::TfrmMain(TDM& dm, LifecycleHooks hooks, UserPrompts* prompts, QWidget* parent)
    : QMainWindow(parent), dm_(dm), boxes_(this),
      lifecycle_(dm, prompts ? *prompts : static_cast<UserPrompts&>(boxes_), std::move(hooks)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tavenor"));
    resize(1000, 680);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pgWelcome"));
    auto* layout = new QVBoxLayout(central);
    panelTitle_ = new QLabel(QStringLiteral("Tavenor"), central);
    panelTitle_->setObjectName(QStringLiteral("panelTitle"));
    QFont titleFont = panelTitle_->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    panelTitle_->setFont(titleFont);
    welcomeHint_ = new QLabel(kWelcomeHint, central);
    welcomeHint_->setObjectName(QStringLiteral("lbWelcomeHint"));
    welcomeHint_->setWordWrap(true);
    layout->addWidget(panelTitle_);
    layout->addWidget(welcomeHint_);
    layout->addStretch();
    setCentralWidget(central);
    infoTip_ = new TInfoTipForm(this);

    stage1_ = lifecycle_.stage1();
    if (!stage1_.ok) {
        showFailureFace(stage1_.message);
        QTimer::singleShot(0, this, &TfrmMain::startFinished);
        return;
    }
    QApplication::setApplicationDisplayName(stage1_.title);
    setWindowTitle(stage1_.title);
    panelTitle_->setText(stage1_.title);
    stageTimer_ = new QTimer(this);
    stageTimer_->setSingleShot(true);
    connect(stageTimer_, &QTimer::timeout, this, &TfrmMain::runStage2);
    stageTimer_->start(20);
}

TfrmMain::~TfrmMain() {
    if (!shutDown_)
        lifecycle_.shutdown();
}

void TfrmMain::runStage2() {
    if (!lifecycle_.stage2()) {
        shutDown_ = true;
        dm_.closeConnection();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    disconnect(stageTimer_, nullptr, this, nullptr);
    connect(stageTimer_, &QTimer::timeout, this, &TfrmMain::runStage3);
    stageTimer_->start(20);
}

void TfrmMain::runStage3() {
    lifecycle_.stage3();
    stageTimer_->deleteLater();
    Q_EMIT startFinished();
}

void TfrmMain::showFailureFace(const QString& message) {
    welcomeHint_->setText(kWelcomeHint);
    infoTip_->showText(message);
}

void TfrmMain::showFromTray() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!lifecycle_.canClose()) {
        event->ignore();
        return;
    }
    if (!shutDown_) {
        shutDown_ = true;
        if (stageTimer_)
            stageTimer_->stop();
        hide();
        infoTip_->hide();
        lifecycle_.shutdown();
    }
    event->accept();
}

} // namespace tavenor::app
