// The 记事 page inside the main window: the side-bar entry "记事" shows the page (not the
// placeholder) on the current day, a move in the search results reaches the page through
// message 1130, leaving the 基础资料 page hides the results, and the note being typed is saved
// when the window closes.
#include "AppTestSupport.h"
#include "app/StandardHooks.h"
#include "app/forms/DiaryPage.h"
#include "app/forms/uComingSoon.h"
#include "app/forms/uMain.h"
#include "app/forms/uNavPage.h"
#include "organizer/Diary.h"
#include "organizer/forms/uLogInfo.h"
#include "organizer/forms/uLogQuery.h"
#include "store/ChangeHub.h"
#include "store/forms/DataGrid.h"
#include "../support/TypeText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

class DiaryPageInWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts from a fresh program folder, data module and main window, with the diary
    // page installed before the window shows; it waits up to 10 s for startup, logs in by pressing
    // Return in the password field, then opens page 4 and selects the diary item so that page_ can
    // be found.
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        dm_ = std::make_unique<app::TDM>(folder_->paths);
        window_ = std::make_unique<app::TfrmMain>(*dm_, app::standardHooks(), &prompts_);
        app::installDiaryPage(*window_, *dm_, dm_->hub());
        QSignalSpy finished(window_.get(), &app::TfrmMain::startFinished);
        window_->show();
        QVERIFY(finished.wait(10000));
        QTest::keyClick(window_->findChild<QLineEdit*>(QStringLiteral("edLoginPwd")), Qt::Key_Return);
        QVERIFY(dm_->loggedIn);
        QVERIFY(window_->showPage(4));
        window_->navPage(4)->selectItem(QStringLiteral("LogInfoAction"));
        // page_ is null if selecting the item created no diary page, and the check stops the test
        // there.
        page_ = window_->findChild<organizer::TLogInfoPage*>();
        QVERIFY(page_);
    }
    void cleanup() {
        // The window may already be gone, because theNoteBeingTypedIsSavedWhenTheWindowCloses
        // closes and resets it itself.
        if (window_)
            window_->close();
        // The window was built over *dm_, so it is released before the data module, and the folder
        // goes last.
        window_.reset();
        dm_.reset();
        folder_.reset();
    }

    void theEntryShowsThePageOnToday() {
        QVERIFY(page_->isVisible());
        // Passes whether the placeholder was never created or exists but is hidden.
        QVERIFY(!window_->findChild<app::TComingSoonPage*>(QStringLiteral("ComingSoonPage")) ||
                !window_->findChild<app::TComingSoonPage*>(QStringLiteral("ComingSoonPage"))->isVisible());
        const QString title = page_->findChild<QLabel*>(QStringLiteral("panelLogTitle"))->text();
        // The title must begin with the prefix and today's date in ISO form; the full title is
        // printed if it does not.
        QVERIFY2(title.startsWith(QStringLiteral("今天日记 ") + QDate::currentDate().toString(Qt::ISODate)),
                 qPrintable(title));
    }

    void searchRowsComeThroughMessage1130AndLeavingHidesThem() {
        // Saves a month note whose title matches the search text, so the search below has exactly
        // one row to return.
        organizer::saveNote(dm_->conn(), organizer::LogKind::Month, QDate(2025, 6, 1), QStringLiteral("找我"),
                            QStringLiteral("月事实"));
        page_->findChild<QRadioButton*>(QStringLiteral("radioLogQuery"))->click();
        page_->findChild<QLineEdit*>(QStringLiteral("editRadioLogQuery"))->setText(QStringLiteral("找我"));
        page_->findChild<QPushButton*>(QStringLiteral("btnRadioLogQuery"))->click();
        organizer::TLogQueryForm* results = page_->searchResults();
        QVERIFY(results && results->isVisible());
        QCOMPARE(results->grid()->model()->rowCount(), 1);
        // The row reaches the page on the next turn, as a posted message does.
        QTRY_COMPARE(page_->findChild<QLabel*>(QStringLiteral("panelLogTitle"))->text(),
                     QStringLiteral("月记 2025年06月"));
        QCOMPARE(page_->findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo5"))->toPlainText(),
                 QStringLiteral("月事实"));
        // Page 1 is any page other than 基础资料; moving there must hide the results form too.
        QVERIFY(window_->showPage(1));
        QVERIFY(!results->isVisible());
    }

    void theNoteBeingTypedIsSavedWhenTheWindowCloses() {
        auto* plan = page_->findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo7"));
        typeText(plan, QStringLiteral("关窗前写的"));
        const QSqlDatabase db = dm_->conn();
        // Typing alone writes nothing: no note rows and an empty plan for today.
        QCOMPARE(store::scalar(db, QStringLiteral("SELECT count(*) FROM tLogInfo")).toInt(), 0);
        QCOMPARE(organizer::loadNote(db, organizer::LogKind::Day, QDate::currentDate()).plan, QString());
        // Closing the window is what should save the note; resetting dm_ releases its connection
        // before the file is reopened.
        window_->close();
        window_.reset();
        dm_.reset();
        // A read-only connection opened after dm_ is gone shows what actually reached the data
        // file.
        QSqlDatabase check = store::openDatabase(folder_->paths.dataFile(), store::OpenMode::ReadOnly);
        QCOMPARE(organizer::loadNote(check, organizer::LogKind::Day, QDate::currentDate()).plan,
                 QStringLiteral("关窗前写的"));
        // Closed here so the folder can be removed in cleanup.
        store::closeDatabase(check);
    }

private:
    std::unique_ptr<ProgramFolder> folder_;
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    // Not owned here: it is found inside window_ and is only valid while the window lives.
    organizer::TLogInfoPage* page_ = nullptr;
};

QTEST_MAIN(DiaryPageInWindowTest)
#include "test_diary_page.moc"
