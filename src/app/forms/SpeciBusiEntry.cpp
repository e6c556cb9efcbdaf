#include "SpeciBusiEntry.h"

#include "../uDataModule.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uSpeciBusi.h"
#include "organizer/DateCn.h"
#include "uBasePage.h"
#include "uMain.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>

namespace tavenor::app {

namespace {

constexpr int kBookkeepingPage = 2;
const QString kTranAction = QStringLiteral("FinaLogTranAction");

// The place in the 記账 page's content where the one business dialog docks while an item of
// the side bar that opens it is chosen.
class TSpeciBusiHostPage : public TBasePage {
public:
    TSpeciBusiHostPage(ledger::TSpeciBusiForm* form, QWidget* parent)
        : TBasePage(parent), form_(form) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    // Taking the dialog over keeps what it shows: coming back to the page does not reset it.
    void refresh() override {
        if (form_->parentWidget() == this)
            return;
        const bool visible = form_->isVisible();
        form_->setParent(this);
        layout()->addWidget(form_);
        form_->setVisible(visible);
    }

private:
    ledger::TSpeciBusiForm* form_;
};

} // namespace

TSpeciBusiEntry::TSpeciBusiEntry(TfrmMain& window, TDM& dm, ledger::TFinaInfoSelectForm* picker)
    : QObject(&window), window_(window), dm_(dm) {
    const ledger::TLedgerEnv env{dm.conn(), dm.ledgerDicts, dm.pickLists(), window.prompts(),
                                 dm.settings()};
    form_ = new ledger::TSpeciBusiForm(env, window.prompts(), &window);
    form_->setAccountPicker(picker);
    form_->setLunarText([](const QDate& day) { return organizer::lunarDateText(day); });
    connect(form_, &ledger::TSpeciBusiForm::saved, this,
            [this] { postMainMessage(&window_, MainMessage::RefreshFinaBatch); });

    // The side bar's items dock the dialog; a click opens its kind.
    const struct {
        const char* action;
        std::function<void()> open;
    } items[] = {
        {"FinaLogTranAction", [this] { tranMenu_->popup(QCursor::pos()); }},
        {"FinaLogPreoutAction", [this] { openNew(ledger::kSpeciPreOut); }},
        {"FinaLogPreinAction", [this] { openNew(ledger::kSpeciPreIn); }},
        {"FinaLogNewBackOutAction", [this] { openRepaymentEntry(ledger::kSpeciBackOut); }},
        {"FinaLogNewBackInAction", [this] { openRepaymentEntry(ledger::kSpeciBackIn); }},
    };
    for (const auto& item : items) {
        const QString action = QString::fromLatin1(item.action);
        auto open = item.open;
        window.setItemPage(action, [this, action, open](QWidget* parent) -> TBasePage* {
            auto* page = new TSpeciBusiHostPage(form_, parent);
            // A click that made the page opens the kind once the page is in place (an entry
            // point that selected the item runs its own opening instead).
            if (!pending_)
                QMetaObject::invokeMethod(this, open, Qt::QueuedConnection);
            if (TNavPage* nav = window_.navPage(kBookkeepingPage))
                if (QAction* a = nav->findChild<QAction*>(action))
                    connect(a, &QAction::triggered, this, [this, open] {
                        if (!pending_)
                            open();
                    });
            return page;
        });
    }

    tranMenu_ = new QMenu(&window);
    tranMenu_->setObjectName(QStringLiteral("FinaLogTranMenu"));
    const std::pair<const char*, int> tranKinds[] = {
        {"存款", ledger::kSpeciSave}, {"取款", ledger::kSpeciTake},
        {"转账", ledger::kSpeciTransfer}, {"兑换", ledger::kSpeciExchange}};
    for (const auto& [caption, kind] : tranKinds) {
        QAction* a = tranMenu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QStringLiteral("FinaLogTranMenu%1").arg(kind));
        connect(a, &QAction::triggered, this, [this, kind = kind] { openNew(kind); });
    }

    const std::tuple<const char*, const char*, int> mainActions[] = {
        {"FinaLogSaveAction", "存款", ledger::kSpeciSave},
        {"FinaLogTakeAction", "取款", ledger::kSpeciTake},
        {"FinaLogExchangeAction", "兑换", ledger::kSpeciExchange}};
    for (const auto& [name, caption, kind] : mainActions) {
        auto* a = new QAction(QString::fromUtf8(caption), &window);
        a->setObjectName(QString::fromLatin1(name));
        window.addAction(a);
        connect(a, &QAction::triggered, this, [this, kind = kind] { openNew(kind); });
    }
}

bool TSpeciBusiEntry::dockAndRun(const QString& action, std::function<bool()> open) {
    // An opening queued by a click can come due while the program shuts down (the close waits
    // for the last copy in an event loop); the connection may be gone by then.
    if (dm_.closing)
        return false;
    if (!window_.showPage(kBookkeepingPage))
        return false;
    TNavPage* nav = window_.navPage(kBookkeepingPage);
    if (nav && nav->currentAction() != action) {
        // Selecting the item docks the dialog; its own click handler stays quiet meanwhile.
        pending_ = open;
        nav->selectItem(action);
        pending_ = nullptr;
    }
    return open();
}

void TSpeciBusiEntry::openNew(int busiProp) {
    const bool repayment = busiProp == ledger::kSpeciBackOut || busiProp == ledger::kSpeciBackIn;
    const char* action = busiProp == ledger::kSpeciPreOut  ? "FinaLogPreoutAction"
                         : busiProp == ledger::kSpeciPreIn ? "FinaLogPreinAction"
                         : repayment                       ? (busiProp == ledger::kSpeciBackOut
                                                                  ? "FinaLogNewBackOutAction"
                                                                  : "FinaLogNewBackInAction")
                                                           : "FinaLogTranAction";
    dockAndRun(QString::fromLatin1(action), [this, busiProp] { return form_->openNew(busiProp); });
}

void TSpeciBusiEntry::openRepaymentEntry(int busiProp) {
    dockAndRun(QString::fromLatin1(busiProp == ledger::kSpeciBackOut ? "FinaLogNewBackOutAction"
                                                                     : "FinaLogNewBackInAction"),
               [this, busiProp] { return form_->openRepaymentEntry(busiProp); });
}

bool TSpeciBusiEntry::openEdit(int speciId) {
    return dockAndRun(kTranAction, [this, speciId] { return form_->openEdit(speciId); });
}

bool TSpeciBusiEntry::openEditOfBatch(qint64 batchId) {
    const int speciId = ledger::speciIdOfBatch(dm_.conn(), batchId);
    if (speciId == 0) {
        window_.prompts().warn(ledger::kMsgSpeciGone);
        return false;
    }
    return openEdit(speciId);
}

bool TSpeciBusiEntry::openRepaymentOfBatch(qint64 batchId) {
    const int speciId = ledger::speciIdOfBatch(dm_.conn(), batchId);
    if (speciId == 0) {
        window_.prompts().warn(ledger::kMsgSpeciNotLoan);
        return false;
    }
    return dockAndRun(kTranAction, [this, speciId] { return form_->openRepaymentOf(speciId); });
}

bool TSpeciBusiEntry::markRepaidOfBatch(qint64 batchId) {
    const ledger::PostingOutcome r =
        ledger::markLoanRepaid(dm_.conn(), ledger::speciIdOfBatch(dm_.conn(), batchId));
    if (!r.ok()) {
        window_.prompts().warn(r.refusal);
        return false;
    }
    postMainMessage(&window_, MainMessage::RefreshFinaBatch);
    return true;
}

bool TSpeciBusiEntry::isLendingBatch(const QString& batchName) {
    return batchName == ledger::speciKind(ledger::kSpeciPreOut).name;
}

bool TSpeciBusiEntry::isBorrowingBatch(const QString& batchName) {
    return batchName == ledger::speciKind(ledger::kSpeciPreIn).name;
}

bool TSpeciBusiEntry::isLoanBatch(const QString& batchName) {
    return isLendingBatch(batchName) || isBorrowingBatch(batchName);
}

} // namespace tavenor::app
