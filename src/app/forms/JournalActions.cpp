#include "JournalActions.h"

#include "EntryPages.h"
#include "SpeciBusiEntry.h"
#include "app/MainMessages.h"
#include "app/uDataModule.h"
#include "ledger/BatchCorrection.h"
#include "ledger/forms/uFinaBalEdit.h"
#include "ledger/forms/uFinaBatchDetail.h"
#include "reports/forms/uFinaLog.h"
#include "store/forms/DockHost.h"
#include "uBookkeepingPage.h"
#include "uMain.h"

#include <QAction>
#include <QDateTime>

namespace tavenor::app {

TJournalActions::TJournalActions(TfrmMain& window, TDM& dm, reports::TFinaLogPage* journal,
                                 EntryWindows* entry, TSpeciBusiEntry* speciBusi)
    : QObject(journal), window_(window), dm_(dm), journal_(journal), entry_(entry),
      speciBusi_(speciBusi) {
    setObjectName(QStringLiteral("journalActions"));
    page_ = TBookkeepingPage::of(window);
    balEdit_ = new ledger::TFinaBalEditForm(dm.conn(), window.prompts());
    page_->dock()->dock(balEdit_);
    detail_ = new ledger::TFinaBatchDetailForm(dm.conn(), &window);

    journal->setActionHandler(QStringLiteral("FinaLogEditAction"), [this] { edit(); });
    journal->setActionHandler(QStringLiteral("FinaLogDelBackAction"), [this] { remove(); });
    journal->setActionHandler(QStringLiteral("FinaLogEditBalAction"), [this] { adjustBalance(); });
    journal->setActionHandler(QStringLiteral("FinaLogBackOutAction"), [this] { repay(); });
    journal->setActionHandler(QStringLiteral("FinaLogBackInAction"), [this] { repay(); });
    journal->setActionHandler(QStringLiteral("FinaLogSetPaidAction"), [this] { markRepaid(); });
    connect(journal, &reports::TFinaLogPage::detailRequested, this, [this](int row, const QPoint& at) {
        journal_->currentGrid()->selectRow(row); // the row clicked is the row explained
        showDetail(at);
    });
    // The loan actions apply to the batches of a lending or a borrowing only.
    connect(journal, &reports::TFinaLogPage::menuOpening, this, [this] {
        const QString name = rowValue("BatchName").toString();
        journal_->action(QStringLiteral("FinaLogBackOutAction"))
            ->setEnabled(TSpeciBusiEntry::isLendingBatch(name));
        journal_->action(QStringLiteral("FinaLogBackInAction"))
            ->setEnabled(TSpeciBusiEntry::isBorrowingBatch(name));
        journal_->action(QStringLiteral("FinaLogSetPaidAction"))
            ->setEnabled(TSpeciBusiEntry::isLoanBatch(name));
    });
}

QVariant TJournalActions::rowValue(const char* field) const {
    return journal_->currentValue(QString::fromLatin1(field));
}

int TJournalActions::rowType() const { return rowValue("FinaItemType").toInt(); }

int TJournalActions::rowKey() const {
    if (journal_->style() == reports::JournalStyle::Business)
        return rowValue("GoodsBatchID").toInt();
    const int type = rowType();
    if (type >= 3 && type <= 8)
        return rowValue("SpeciID").toInt();
    if (type == 11 || type == 12)
        return rowValue("GoodsBatchID").toInt();
    return rowValue("BatchNo").toInt();
}

void TJournalActions::edit() {
    if (journal_->currentRow() < 0)
        return;
    const int key = rowKey();
    switch (ledger::ownerOfType(rowType())) {
    case ledger::BatchOwner::Correction:
        page_->openDocked(balEdit_, [this, key] { return balEdit_->openEdit(key); });
        break;
    case ledger::BatchOwner::IncomeExpense:
        if (entry_)
            entry_->editBatch(key);
        break;
    case ledger::BatchOwner::SpeciBusi:
        if (speciBusi_)
            speciBusi_->openEdit(key);
        break;
    case ledger::BatchOwner::GoodsBill:
        if (page_->hasBillEditor())
            page_->editBill(key);
        else
            window_.prompts().info(ledger::kMsgUnderConstruction);
        break;
    default: window_.prompts().info(ledger::kMsgUnderConstruction); break;
    }
}

void TJournalActions::remove() {
    if (journal_->currentRow() < 0 || !window_.prompts().ask(ledger::kMsgDeleteAsk))
        return;
    const ledger::PostingOutcome r = ledger::deleteByType(dm_.conn(), rowType(), rowKey());
    if (!r.ok()) {
        window_.prompts().warn(r.refusal);
        return;
    }
    // A window still open on what was deleted would write it back.
    page_->dock()->hideAll();
    window_.prompts().info(ledger::kMsgDeleteDone);
}

void TJournalActions::adjustBalance() {
    if (journal_->currentRow() < 0)
        return;
    const int finaId = rowValue("FinaID").toInt();
    const QDate day = rowValue("BusiDate").toDateTime().date();
    page_->openDocked(balEdit_, [this, finaId, day] { return balEdit_->openNew(finaId, day); });
}

// The loan's SpeciID: the row's own in the account style, the key in the business style.
void TJournalActions::repay() {
    if (journal_->currentRow() < 0 || !speciBusi_)
        return;
    const int type = rowType();
    speciBusi_->openRepayment(type >= 3 && type <= 8 ? rowKey() : 0);
}

void TJournalActions::markRepaid() {
    if (journal_->currentRow() < 0 || !speciBusi_)
        return;
    const int type = rowType();
    speciBusi_->markRepaid(type >= 3 && type <= 8 ? rowKey() : 0);
}

void TJournalActions::showDetail(const QPoint& globalPos) {
    if (journal_->currentRow() < 0)
        return;
    if (!detail_->showFor(rowType(), rowKey(), rowValue("MyMemo").toString(), globalPos))
        window_.prompts().warn(ledger::kMsgBatchGone);
}

} // namespace tavenor::app
