/*
 * Creates the single special-business form, docks it on the bookkeeping page and connects every
 * way of opening it. These are five side-bar items, a four-item pop-up menu and three main-window
 * actions, each calling openNew or openRepaymentEntry with a kind. All openings go through
 * dockAndRun, which refuses while the data module is closing and otherwise hands the form and an
 * opener to the page. Edit and repayment requests by batch first look up the business id; a lookup
 * giving 0 ends with a warning.
 */
#include "SpeciBusiEntry.h"

#include "../uDataModule.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uSpeciBusi.h"
#include "organizer/DateCn.h"
#include "uBasePage.h"
#include "store/forms/DockHost.h"
#include "uBookkeepingPage.h"
#include "WindowEnv.h"
#include "uMain.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace tavenor::app {

TSpeciBusiEntry::TSpeciBusiEntry(TfrmMain& window, TDM& dm, ledger::TFinaInfoSelectForm* picker)
    : QObject(&window), window_(window), dm_(dm) {
    const ledger::TLedgerEnv env = ledgerEnvOf(window, dm);
    form_ = new ledger::TSpeciBusiForm(env, window.prompts(), &window);
    form_->setAccountPicker(picker);
    form_->setLunarText([](const QDate& day) { return organizer::lunarDateText(day); });

    page_ = TBookkeepingPage::of(window);
    page_->dock()->dock(form_);

    // The side bar's items open their kind in the dialog docked on the 记账 page.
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
    for (const auto& item : items)
        window.setItemPage(QString::fromLatin1(item.action), [open = item.open](QWidget*) -> TBasePage* {
            open();
            return nullptr; // the 记账 page shows it
        });

    tranMenu_ = new QMenu(&window);
    tranMenu_->setObjectName(QStringLiteral("FinaLogTranMenu"));
    const std::pair<const char*, int> tranKinds[] = {
        {"存款", ledger::kSpeciSave}, {"取款", ledger::kSpeciTake},
        {"转账", ledger::kSpeciTransfer}, {"兑换", ledger::kSpeciExchange}};
    for (const auto& [caption, kind] : tranKinds) {
        QAction* a = tranMenu_->addAction(QString::fromUtf8(caption));
        // Each action's object name ends with its kind number, so kind k gives FinaLogTranMenu
        // followed by k.
        a->setObjectName(QStringLiteral("FinaLogTranMenu%1").arg(kind));
        // `kind = kind` copies the structured binding into the lambda, since a binding cannot be
        // captured by name.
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

bool TSpeciBusiEntry::dockAndRun(const std::function<bool()>& open) {
    // An opening queued by a click can come due while the program shuts down (the close waits
    // for the last copy in an event loop); the connection may be gone by then.
    if (dm_.closing)
        return false;
    return page_->openDocked(form_, open);
}

void TSpeciBusiEntry::openNew(int busiProp) {
    dockAndRun([this, busiProp] { return form_->openNew(busiProp); });
}

void TSpeciBusiEntry::openRepaymentEntry(int busiProp) {
    dockAndRun([this, busiProp] { return form_->openRepaymentEntry(busiProp); });
}

bool TSpeciBusiEntry::openEdit(int speciId) {
    return dockAndRun([this, speciId] { return form_->openEdit(speciId); });
}

bool TSpeciBusiEntry::openEditOfBatch(qint64 batchId) {
    const int speciId = ledger::speciIdOfBatch(dm_.conn(), batchId);
    // A 0 means no business holds the batch.
    if (speciId == 0) {
        window_.prompts().warn(ledger::kMsgSpeciGone);
        return false;
    }
    return openEdit(speciId);
}

bool TSpeciBusiEntry::openRepayment(int speciId) {
    // speciIdOfBatch gives 0 for a batch without a business, so openRepaymentOfBatch also ends
    // here.
    if (speciId == 0) {
        window_.prompts().warn(ledger::kMsgSpeciNotLoan);
        return false;
    }
    return dockAndRun([this, speciId] { return form_->openRepaymentOf(speciId); });
}

bool TSpeciBusiEntry::openRepaymentOfBatch(qint64 batchId) {
    return openRepayment(ledger::speciIdOfBatch(dm_.conn(), batchId));
}

bool TSpeciBusiEntry::markRepaid(int speciId) {
    // A refusal comes back as text in the outcome and is shown as a warning.
    const ledger::PostingOutcome r = ledger::markLoanRepaid(dm_.conn(), speciId);
    if (!r.ok()) {
        window_.prompts().warn(r.refusal);
        return false;
    }
    return true;
}

bool TSpeciBusiEntry::markRepaidOfBatch(qint64 batchId) {
    return markRepaid(ledger::speciIdOfBatch(dm_.conn(), batchId));
}

} // namespace tavenor::app
