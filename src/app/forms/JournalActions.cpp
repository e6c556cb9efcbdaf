/*
 * Carries out the journal menu's commands on the row under the cursor, in either journal style.
 * The business type (FinaItemType) picks the owner of the batch through ledger::ownerOfType, and
 * reports::journalRowKey reads the row's key from the column that the current style stores it in.
 * The constructor registers one handler per action name, docks the balance correction form on the
 * bookkeeping page, creates the detail viewer, and re-enables the loan actions each time the menu
 * opens. The object is parented to the journal, so it lives exactly as long as the journal does.
 * Every command returns at once when there is no current row.
 */
#include "JournalActions.h"

#include "EntryPages.h"
#include "GoodsPages.h"
#include "SpeciBusiEntry.h"
#include "app/MainMessages.h"
#include "app/uDataModule.h"
#include "invest/Securities.h"
#include "ledger/BatchDeletion.h"
#include "ledger/BusinessTypes.h"
#include "ledger/SpeciBusiChoices.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uFinaBalEdit.h"
#include "ledger/forms/uFinaBatchDetail.h"
#include "reports/Journal.h"
#include "reports/forms/uFinaLog.h"
#include "store/Moment.h"
#include "store/forms/DockHost.h"
#include "trade/GoodsBills.h"
#include "trade/SheetImport.h"
#include "uBookkeepingPage.h"
#include "uMain.h"

#include <QAction>

namespace tavenor::app {

// deletion_ is built from the static removers(), so it does not depend on any member that is still
// uninitialised at that point.
TJournalActions::TJournalActions(TfrmMain& window, TDM& dm, reports::TFinaLogPage* journal,
                                 EntryWindows* entry, TSpeciBusiEntry* speciBusi)
    : QObject(journal), window_(window), dm_(dm), journal_(journal), entry_(entry),
      speciBusi_(speciBusi), deletion_(removers()) {
    setObjectName(QStringLiteral("journalActions"));
    page_ = TBookkeepingPage::of(window);
    // The balance correction form is docked on the bookkeeping page, so corrections open above the
    // journal like the other entry windows.
    balEdit_ = new ledger::TFinaBalEditForm(dm.conn(), window.prompts());
    page_->dock()->dock(balEdit_);
    // The detail viewer is parented to the main window rather than docked; it pops up at the
    // mouse.
    detail_ = new ledger::TFinaBatchDetailForm(dm.conn(), &window);

    journal->setActionHandler(QStringLiteral("FinaLogEditAction"), [this] { edit(); });
    journal->setActionHandler(QStringLiteral("FinaLogDelBackAction"), [this] { remove(); });
    journal->setActionHandler(QStringLiteral("FinaLogEditBalAction"), [this] { adjustBalance(); });
    // Both repayment actions share one handler; openRepayment gets the row's special business, and
    // the menu only enables the action that matches the loan's direction.
    journal->setActionHandler(QStringLiteral("FinaLogBackOutAction"), [this] { repay(); });
    journal->setActionHandler(QStringLiteral("FinaLogBackInAction"), [this] { repay(); });
    journal->setActionHandler(QStringLiteral("FinaLogSetPaidAction"), [this] { markRepaid(); });
    journal->setActionHandler(QStringLiteral("FinaLogImportAction"),
                              [this] { openImportData(window_, dm_, trade::ImportKind::Records); });
    connect(journal, &reports::TFinaLogPage::detailRequested, this, [this](int row, const QPoint& at) {
        // Selecting the clicked row first makes rowType, rowKey and the memo read that row rather
        // than the previously selected one.
        journal_->currentGrid()->selectRow(row); // the row clicked is the row explained
        showDetail(at);
    });
    // The loan actions apply to the batches of a lending or a borrowing only.
    connect(journal, &reports::TFinaLogPage::menuOpening, this, [this] {
        // With no row, or on a row that is not a special business (rowSpeciId gives 0), loan stays
        // 0 and all three loan actions are disabled.
        const int speciId = journal_->currentRow() < 0 ? 0 : rowSpeciId();
        // The loan kind is looked up in the database each time the menu opens, so it follows
        // changes made since the last opening.
        const int loan = speciId == 0 ? 0 : ledger::loanKindOf(dm_.conn(), speciId);
        journal_->action(QStringLiteral("FinaLogBackOutAction"))->setEnabled(loan == ledger::kSpeciPreOut);
        journal_->action(QStringLiteral("FinaLogBackInAction"))->setEnabled(loan == ledger::kSpeciPreIn);
        // Marking as repaid is allowed for lending and borrowing alike, unlike the two repayment
        // actions.
        journal_->action(QStringLiteral("FinaLogSetPaidAction"))->setEnabled(loan != 0);
    });
}

// A goods bill leaves with its stock reversed, a securities trade with its holdings taken back.
ledger::BatchRemovers TJournalActions::removers() {
    ledger::BatchRemovers r;
    // The deletion router calls these for securities and goods bill batches so that holdings and
    // stock are reversed along with the batch.
    r.securities = invest::removeTrade;
    r.goodsBill = trade::removeGoodsBill;
    return r;
}

QVariant TJournalActions::rowValue(const char* field) const {
    return journal_->currentValue(QString::fromLatin1(field));
}

int TJournalActions::rowType() const { return rowValue("FinaItemType").toInt(); }

// The key column differs between the two journal styles, so the lookup is left to journalRowKey,
// which reads fields through this callback.
int TJournalActions::rowKey() const {
    return reports::journalRowKey(journal_->style(),
                                  [this](const QString& field) { return journal_->currentValue(field); });
}

int TJournalActions::rowSpeciId() const {
    return reports::journalRowSpeciId(journal_->style(),
                                      [this](const QString& field) { return journal_->currentValue(field); });
}

void TJournalActions::edit() {
    if (journal_->currentRow() < 0)
        return;
    const int key = rowKey();
    // Correction batches open in the docked balance form; income and expense batches go to the
    // entry windows, and special-business batches go to their own window, both doing nothing if
    // those windows were not supplied. Securities and goods bills use the page's editors when
    // registered; otherwise they, like any unknown owner, only show the under-construction
    // message.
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
    case ledger::BatchOwner::Securities:
        if (page_->hasTradeEditor())
            page_->editTrade(key);
        else
            window_.prompts().info(ledger::kMsgUnderConstruction);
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
    // Nothing is deleted unless the user confirms the question.
    if (journal_->currentRow() < 0 || !window_.prompts().ask(ledger::kMsgDeleteAsk))
        return;
    // byType picks the removal by business type, using the removers given at construction for
    // trades and bills.
    const ledger::PostingOutcome r = deletion_.byType(dm_.conn(), rowType(), rowKey());
    // A refusal is shown as a warning, and the docked windows are left open.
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
    // The new correction uses the row's account and the calendar day of its stored business time,
    // not the time of day.
    const int finaId = rowValue("FinaID").toInt();
    const QDate day = store::Moment::fromStored(rowValue("BusiDate")).date();
    page_->openDocked(balEdit_, [this, finaId, day] { return balEdit_->openNew(finaId, day); });
}

void TJournalActions::repay() {
    if (journal_->currentRow() < 0 || !speciBusi_)
        return;
    // Without the special-business window, repayment does nothing.
    speciBusi_->openRepayment(rowSpeciId());
}

void TJournalActions::markRepaid() {
    if (journal_->currentRow() < 0 || !speciBusi_)
        return;
    speciBusi_->markRepaid(rowSpeciId());
}

void TJournalActions::showDetail(const QPoint& globalPos) {
    if (journal_->currentRow() < 0)
        return;
    // showFor returns false when the batch is no longer stored, for instance after a deletion
    // elsewhere; the user is then told it is gone.
    if (!detail_->showFor(rowType(), rowKey(), rowValue("MyMemo").toString(), globalPos))
        window_.prompts().warn(ledger::kMsgBatchGone);
}

} // namespace tavenor::app
