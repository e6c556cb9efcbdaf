/*
 * Registers the diary page behind LogInfoAction. A factory builds the page inside a TBasePage host
 * that passes load and refresh on to it. A shared guarded pointer to the built page lets the
 * LogInfoQuery handler and the page-leaving handler reach it. The page's search-row moves are
 * posted to the main window as LogInfoQuery messages and come back to showSearchRow.
 */
#include "DiaryPage.h"

#include "app/MainMessages.h"
#include "organizer/forms/uLogInfo.h"
#include "uBasePage.h"
#include "app/uDataModule.h"
#include "uMain.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tavenor::app {

namespace {

class TDiaryPageHost : public TBasePage {
public:
    TDiaryPageHost(organizer::TLogInfoPage* page, QWidget* parent) : TBasePage(parent), page_(page) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The host takes ownership of the page and fills itself with it, with no margins.
        page->setParent(this);
        layout->addWidget(page);
    }

protected:
    void load() override { page_->load(); }
    void refresh() override { page_->refresh(); }

private:
    organizer::TLogInfoPage* page_;
};

} // namespace

void installDiaryPage(TfrmMain& window, TDM& dm, store::ChangeHub& hub) {
    // The QPointer becomes null when the page is deleted, so both handlers do nothing before the
    // page is built or after it is gone.
    auto page = std::make_shared<QPointer<organizer::TLogInfoPage>>();
    window.setItemPage(QStringLiteral("LogInfoAction"), [&window, &dm, &hub, page](QWidget* parent) {
        auto* p = new organizer::TLogInfoPage(organizer::TDiaryEnv{dm.conn(), hub, window.prompts(), &window});
        p->setSearchRowRouter([&window](qint64 id) { postMainMessage(&window, MainMessage::LogInfoQuery, id); });
        *page = p;
        return new TDiaryPageHost(p, parent);
    });
    // The row id arrives in wParam, as it was posted by the search-row router.
    window.setMessageHandler(MainMessage::LogInfoQuery, [page](const MainMessageEvent& e) {
        if (*page)
            (*page)->showSearchRow(qint64(e.wParam));
    });
    QObject::connect(&window, &TfrmMain::pageLeaving, &window, [page](int index) {
        if (index == 4 && *page)
            (*page)->hideSearchResults();
    });
}

} // namespace tavenor::app
