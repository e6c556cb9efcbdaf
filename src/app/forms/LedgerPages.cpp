/*
 * Registers the ledger's account and item pages and the windows that several pages share: the
 * account editor, the account picker, the item picker, the special-business entry, the income and
 * expense windows and the schedule entry. Page factories build pages on demand and record them
 * through shared QPointers, so the message handlers can reach pages that still exist. Saving in
 * the account editor posts RefreshFinaInfo and RefreshFinaBatch. RefreshFinaInfo either reopens
 * the picker on the new account or requeries every open account page. The entry windows are
 * installed last because they need the item picker created here.
 */
#include "LedgerPages.h"

#include "AccountEditorRoute.h"
#include "EntryPages.h"
#include "ScheduleEntry.h"
#include "SpeciBusiEntry.h"
#include "ledger/forms/uFinaAcct.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "ledger/forms/uFinaItemDef.h"
#include "ledger/forms/uFinaItemSelect.h"
#include "uBasePage.h"
#include "uMain.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tavenor::app {

namespace {

// The four action names match, index by index, the first four entries of ledger::accountTypes().
const char* const kAccountActions[] = {"FinaTypeMoneyAction", "FinaTypeBankAction",
                                       "FinaTypeDebitAction", "FinaTypeCreditAction"};

} // namespace

LedgerWindows installLedgerPages(TfrmMain& window, TDM& dm) {
    const ledger::TLedgerEnv env{dm.conn(), dm.ledgerDicts, dm.pickLists(), window.prompts(),
                                 dm.settings()};
    LedgerWindows w;
    w.finaInfoEdit = new ledger::TFinaInfoEditForm(env, &window);
    w.finaInfoSelect = new ledger::TFinaInfoSelectForm(env, &window);
    w.finaItemSelect = new ledger::TFinaItemSelectForm(dm.conn(), &window);
    w.speciBusi = new TSpeciBusiEntry(window, dm, w.finaInfoSelect);

    // The list grows each time an account factory runs; entries turn null when their page is
    // deleted, and the handler skips those.
    auto accountPages = std::make_shared<QList<QPointer<ledger::TFinaAcctPage>>>();
    auto itemPage = std::make_shared<QPointer<ledger::TFinaItemDefPage>>();
    auto* route = new AccountEditorRoute(w.finaInfoEdit, w.finaInfoSelect, &window);

    for (int i = 0; i < 4; ++i) {
        const int type = ledger::accountTypes().at(i);
        window.setItemPage(QString::fromLatin1(kAccountActions[i]),
                           [env, type, w, accountPages](QWidget* parent) {
                               auto* page = new ledger::TFinaAcctPage(env, type, w.finaInfoEdit);
                               accountPages->append(page);
                               return new TPageHost<ledger::TFinaAcctPage>(page, parent);
                           });
    }
    window.setItemPage(QStringLiteral("DefFinaItemAction"), [env, itemPage](QWidget* parent) {
        auto* page = new ledger::TFinaItemDefPage(env);
        *itemPage = page;
        return new TPageHost<ledger::TFinaItemDefPage>(page, parent);
    });

    QObject::connect(w.finaInfoEdit, &ledger::TFinaInfoEditForm::saved, &window,
                     [&window](int newFinaId) {
                         // The new account's id travels in wParam, so the picker can show it
                         // selected.
                         postMainMessage(&window, MainMessage::RefreshFinaInfo, newFinaId);
                         postMainMessage(&window, MainMessage::RefreshFinaBatch);
                     });
    QObject::connect(w.finaItemSelect, &ledger::TFinaItemSelectForm::setItemsRequested, &window,
                     [&window](int kind) { postMainMessage(&window, MainMessage::FinaItemSet, kind); });

    window.setMessageHandler(MainMessage::RefreshFinaInfo,
                             [w, accountPages, route](const MainMessageEvent& e) {
                                 // takeSavedAsker tells who opened the editor. When the picker
                                 // asked and is still bound to a field, it is shown again on the
                                 // new account (if there is one), and the account pages are not
                                 // requeried.
                                 const bool pickerAsked =
                                     route->takeSavedAsker() == AccountEditorRoute::Asker::Picker;
                                 if (pickerAsked && w.finaInfoSelect->boundField()) {
                                     if (e.wParam != 0)
                                         w.finaInfoSelect->showAgainWith(int(e.wParam));
                                     return;
                                 }
                                 // std::as_const keeps the shared list from detaching while it is
                                 // walked.
                                 for (const auto& page : std::as_const(*accountPages))
                                     if (page)
                                         page->requery();
                             });
    window.setMessageHandler(MainMessage::FinaItemSet, [&window, itemPage](const MainMessageEvent& e) {
        // Selecting the item may build the item page through its factory, which is what fills
        // itemPage before showKind runs.
        window.showPage(4);
        if (TNavPage* nav = window.navPage(4))
            nav->selectItem(QStringLiteral("DefFinaItemAction"));
        if (*itemPage)
            (*itemPage)->showKind(int(e.wParam));
    });
    // The entry windows need the item picker, so they are installed only after it exists.
    w.entry = installEntryWindows(window, dm, w.finaItemSelect);
    w.schedules = new TScheduleEntry(window, dm, w.finaInfoSelect, w.finaItemSelect);
    return w;
}

} // namespace tavenor::app
