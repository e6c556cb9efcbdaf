#include "JournalPage.h"

#include "reports/forms/uFinaLog.h"
#include "uBasePage.h"
#include "uMain.h"

#include <QVBoxLayout>

namespace tavenor::app {

namespace {

// The journal as a page of the page frame: every visit runs the page-entry step.
class TJournalHost : public TBasePage {
public:
    TJournalHost(reports::TFinaLogPage* journal, QWidget* parent) : TBasePage(parent), journal_(journal) {
        setObjectName(QStringLiteral("pgFinaLog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        journal->setParent(this);
        layout->addWidget(journal);
    }

protected:
    void refresh() override { journal_->enterPage(); }

private:
    reports::TFinaLogPage* journal_;
};

constexpr int kBookkeepingPage = 2;

} // namespace

reports::TFinaLogPage* installJournalPage(TfrmMain& window, TDM& dm) {
    auto* journal = new reports::TFinaLogPage(
        reports::TJournalEnv{dm.conn(), dm.ledgerDicts, dm.settings(), window.prompts(), &dm.closing});
    TNavPage* nav = window.navPage(kBookkeepingPage);
    auto* host = new TJournalHost(journal, nav);
    nav->setHomePage(host);

    QObject::connect(&window, &TfrmMain::workingFaceOpening, journal,
                     [journal, &dm] {
                         // The settings file exists only after the start stages.
                         journal->setSettings(dm.settings());
                         journal->openAfterLogin();
                     });
    window.setMessageHandler(MainMessage::RefreshFinaBatch, [journal, &dm](const MainMessageEvent&) {
        if (dm.loggedIn)
            journal->refresh();
    });
    window.addMessageHandler(MainMessage::RefreshFinaInfo,
                             [journal](const MainMessageEvent&) { journal->markRebuild(); });
    return journal;
}

} // namespace tavenor::app
