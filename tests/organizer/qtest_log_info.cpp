// The 记事 page and the memo viewer offscreen by object name, on a data file made from the
// template, with today fixed on Wednesday 12 March 2025: the choosers refill and select, the
// title's colours, the calendar month and its cells, the memo viewer editing a box's field,
// saving after typing stops, the search results moving the page, and the export panel.
#include "ScriptedPrompts.h"
#include "TypeText.h"
#include "AnswerModal.h"

#include "organizer/Diary.h"
#include "organizer/forms/uLogCalendar.h"
#include "organizer/forms/uLogInfo.h"
#include "organizer/forms/uLogQuery.h"
#include "organizer/forms/uShowMemo.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/Template.h"
#include "store/forms/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::organizer;

namespace {

// Looks up a child by object name at any depth; a missing child ends the whole run through qFatal,
// not just the current test.
template <class T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The page is given this date as its today in makePage, so titles such as 今天 and the starting
// choices never depend on the clock.
const QDate kToday(2025, 3, 12);

} // namespace

// Each test gets a new page over the one data file built in initTestCase, with tLogInfo emptied
// and the scripted prompts reset first.
class LogInfoTest : public QObject {
    Q_OBJECT
private:
    // Holds the data file and the exported text file; both are removed when the test object is
    // destroyed.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    // Attached to db_ for the whole run and handed to every page, which hears of changes to the
    // data through it.
    store::ChangeHub hub_;
    // Records the warnings, information messages and file requests the page makes, and answers
    // file requests from its files list.
    testing::ScriptedPrompts prompts_;
    // Owns the top-level window; the page sits in its layout, so resetting it in cleanup deletes
    // the page too.
    std::unique_ptr<QWidget> host_;
    TLogInfoPage* page_ = nullptr;

    // Counts notes of every kind, so a test sees any write the page makes, deletes included.
    qint64 rows() { return store::scalar(db_, QStringLiteral("SELECT count(*) FROM tLogInfo")).toLongLong(); }
    QString title() { return child<QLabel>(page_, "panelLogTitle")->text(); }
    // The title's colour is read from its palette's WindowText role, not from a style sheet.
    QColor titleColour() { return child<QLabel>(page_, "panelLogTitle")->palette().color(QPalette::WindowText); }
    // QComboBox emits activated only for a user's choice, so the signal is emitted by hand after
    // the index is set, to act like a user's pick.
    void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // The host is shown, exposed and made active before the page loads, because later tests depend
    // on window activation and focus events; load and refresh are then called in that order.
    void makePage() {
        host_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host_.get());
        page_ = new TLogInfoPage(TDiaryEnv{db_, hub_, prompts_, host_.get(), [] { return kToday; }});
        layout->addWidget(page_);
        host_->resize(1000, 700);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        host_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host_.get()));
        page_->load();
        page_->refresh();
    }

private Q_SLOTS:
    // Builds the data file from the template once, opens it read-write and attaches the hub;
    // cleanupTestCase detaches the hub before it closes the database.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        hub_.attach(db_);
    }
    void cleanupTestCase() {
        hub_.detach();
        store::closeDatabase(db_);
    }
    // Each test starts from no notes, empty prompts and a fresh page on kToday.
    void init() {
        store::exec(db_, QStringLiteral("DELETE FROM tLogInfo"));
        prompts_ = {};
        makePage();
    }
    void cleanup() {
        host_.reset();
        page_ = nullptr;
    }

    // The year chooser starts at 2000 and reaches at least 2030; month and day texts are padded
    // with spaces.
    void choosersStartOnTodayAndRefill() {
        QCOMPARE(child<QComboBox>(page_, "cbYear01")->currentText(), QStringLiteral("2025年"));
        QCOMPARE(child<QComboBox>(page_, "cbYear01")->itemText(0), QStringLiteral("2000年"));
        QVERIFY(child<QComboBox>(page_, "cbYear01")->count() >= 31);
        QCOMPARE(child<QComboBox>(page_, "cbMonth01")->currentText(), QStringLiteral("  3月"));
        auto* days = child<QListWidget>(page_, "listDay01");
        QCOMPARE(days->count(), 31);
        QCOMPARE(days->currentItem()->text(), QStringLiteral("  12日"));
        QCOMPARE(title(), QStringLiteral("今天日记 2025-03-12 星期三"));
        QVERIFY(child<QWidget>(page_, "panelLogDay")->isVisible());
        QVERIFY(!child<QWidget>(page_, "panelLogWeek")->isVisible());
        QVERIFY(!child<QWidget>(page_, "editRadioLogQuery")->isVisible());

        // Picking February keeps the 12th and lists the 28 days of 2025; the title's word becomes
        // 历史 because the date is before today.
        choose(child<QComboBox>(page_, "cbMonth01"), 1);
        QCOMPARE(days->count(), 28);
        QCOMPARE(days->currentItem()->text(), QStringLiteral("  12日"));
        QCOMPARE(title(), QStringLiteral("历史日记 2025-02-12 星期三"));

        // Week mode: 2025 has 52 weeks, and week 11 runs from Monday 10 to Sunday 16 March. Index
        // 26 of cbYear02 is 2026 (2000 + 26), which lists 53 weeks starting Monday 29 December
        // 2025; the page keeps row 10, week 11, now 9 to 15 March.
        child<QRadioButton>(page_, "radioLogWeek")->click();
        QVERIFY(child<QWidget>(page_, "panelLogWeek")->isVisible());
        QVERIFY(!child<QWidget>(page_, "panelLogDay")->isVisible());
        auto* weeks = child<QListWidget>(page_, "listWeek02");
        QCOMPARE(weeks->count(), 52);
        QCOMPARE(weeks->currentItem()->text(), QStringLiteral("11周:3.10-3.16"));
        QCOMPARE(title(), QStringLiteral("本周周记 2025年 第11周:3.10-3.16"));
        choose(child<QComboBox>(page_, "cbYear02"), 26);
        QCOMPARE(weeks->count(), 53);
        QCOMPARE(weeks->item(0)->text(), QStringLiteral("1 周:12.29-1.4"));
        QCOMPARE(weeks->currentRow(), 10);
        QCOMPARE(title(), QStringLiteral("未来周记 2026年 第11周:3.9-3.15"));

        // The month and year lists open on today's month and year; row 1 of the month list is
        // February, which the title calls 上月.
        child<QRadioButton>(page_, "radioLogMonth")->click();
        QCOMPARE(child<QListWidget>(page_, "listMonth03")->currentItem()->text(), QStringLiteral(" 3月"));
        child<QListWidget>(page_, "listMonth03")->setCurrentRow(1);
        QCOMPARE(title(), QStringLiteral("上月月记 2025年 2月"));
        child<QRadioButton>(page_, "radioLogYear")->click();
        QCOMPARE(child<QListWidget>(page_, "listYear")->currentItem()->text(), QStringLiteral("2025年"));
        QCOMPARE(title(), QStringLiteral("今年年记 2025年"));

        // Query mode shows its search box and button and hides the view switch, the export button
        // and the period panel; visiting periods has written no row.
        child<QRadioButton>(page_, "radioLogQuery")->click();
        QVERIFY(child<QWidget>(page_, "editRadioLogQuery")->isVisible());
        QVERIFY(child<QWidget>(page_, "btnRadioLogQuery")->isVisible());
        QVERIFY(!child<QWidget>(page_, "rgDiaryShow")->isVisible());
        QVERIFY(!child<QWidget>(page_, "btnLogExport")->isVisible());
        QVERIFY(!child<QWidget>(page_, "panelLogYear")->isVisible());
        QCOMPARE(rows(), 0); // nothing opened wrote anything
    }

    // Day rows count from 0, so row 10 is the 11th: today is blue, a past day black and a future
    // day red.
    void titleColoursFollowTheTense() {
        auto* days = child<QListWidget>(page_, "listDay01");
        QCOMPARE(titleColour(), QColor(Qt::blue));
        days->setCurrentRow(10);
        QCOMPARE(title(), QStringLiteral("昨天日记 2025-03-11 星期二"));
        QCOMPARE(titleColour(), QColor(Qt::black));
        days->setCurrentRow(13);
        QCOMPARE(title(), QStringLiteral("后天日记 2025-03-14 星期五"));
        QCOMPARE(titleColour(), QColor(Qt::red));
    }

    // RzDBMemo7 holds the plan. Typing writes nothing at once; QTRY polls for up to 4000 ms, which
    // is enough for the save two seconds after the last key.
    void aNoteIsSavedTwoSecondsAfterTypingStops() {
        auto* plan = child<QPlainTextEdit>(page_, "RzDBMemo7");
        plan->setFocus();
        testing::typeText(plan, QStringLiteral("M1 交房租"));
        QCOMPARE(rows(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 4000);
        QCOMPARE(loadNote(db_, LogKind::Day, kToday).plan, QStringLiteral("M1 交房租"));
        // The hub's news of the page's own save leaves the box as typed.
        QTest::qWait(50);
        QCOMPARE(plan->toPlainText(), QStringLiteral("M1 交房租"));
        // The day list marks the day in bold.
        QTRY_VERIFY(child<QListWidget>(page_, "listDay01")->item(11)->font().bold());
        // Item 11 is the 12th, polled with QTRY until bold; the 11th has no note and stays plain.
        QVERIFY(!child<QListWidget>(page_, "listDay01")->item(10)->font().bold());
    }

    void theWindowLosingFocusOrMinimisedSavesAtOnce_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("deactivated") << 0;
        QTest::newRow("minimised") << 1;
    }
    // Both ways must save synchronously, since rows are counted right after with no wait:
    // sendEvent delivers the deactivation straight to the host, while minimising goes through the
    // window state.
    void theWindowLosingFocusOrMinimisedSavesAtOnce() {
        QFETCH(int, how);
        auto* plan = child<QPlainTextEdit>(page_, "RzDBMemo7");
        testing::typeText(plan, QStringLiteral("马上存"));
        QCOMPARE(rows(), 0);
        if (how == 0) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(host_.get(), &deactivate);
        } else {
            host_->setWindowState(Qt::WindowMinimized);
        }
        QCOMPARE(rows(), 1);
        QCOMPARE(loadNote(db_, LogKind::Day, kToday).plan, QStringLiteral("马上存"));
    }

    // RzDBMemo5 holds the facts; a focus-out event sent straight to the box saves at once.
    void leavingTheBoxOrThePeriodSavesAtOnceAndEmptyNotesGo() {
        auto* facts = child<QPlainTextEdit>(page_, "RzDBMemo5");
        facts->setFocus();
        testing::typeText(facts, QStringLiteral("只写了事实"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(facts, &out);
        QCOMPARE(rows(), 1);
        QCOMPARE(loadNote(db_, LogKind::Day, kToday).facts, QStringLiteral("只写了事实"));
        // A future day opened and left writes nothing.
        child<QListWidget>(page_, "listDay01")->setCurrentRow(20);
        // Rows 20 and 21 are the 21st and 22nd, future days visited with nothing typed.
        child<QListWidget>(page_, "listDay01")->setCurrentRow(21);
        QCOMPARE(rows(), 1);
        // Back on today, emptying the note deletes it when the period changes.
        child<QListWidget>(page_, "listDay01")->setCurrentRow(11);
        // Returning to row 11 reloads the saved facts; once they are cleared, moving to row 12
        // deletes today's row and the count drops to 0.
        QCOMPARE(facts->toPlainText(), QStringLiteral("只写了事实"));
        facts->clear();
        child<QListWidget>(page_, "listDay01")->setCurrentRow(12);
        QCOMPARE(rows(), 0);
    }

    // The 3rd's note is stored directly, while today's plan is only typed; switching to the
    // calendar must save it first so that it shows in cell 11.
    void theCalendarMonthHasItsDaysUnderTheirWeekdays() {
        saveNote(db_, LogKind::Day, QDate(2025, 3, 3), QStringLiteral("计划三号"), QStringLiteral("事实三号"));
        auto* plan = child<QPlainTextEdit>(page_, "RzDBMemo7");
        testing::typeText(plan, QStringLiteral("今天的计划"));
        child<QRadioButton>(page_, "rbDiaryCalendar")->click();
        QVERIFY(page_->calendarShown());
        // The plain note was saved before the calendar read it: one row, shown in its cell.
        TLogCalendar* cal = page_->calendar();
        QCOMPARE(cal->cellCount(), 31);
        QCOMPARE(rows(), 2);
        QCOMPARE(cal->cellMemo(11)->toPlainText(), QStringLiteral("今天的计划"));
        // 1 March 2025 is a Saturday: the last column of the first row; the 2nd opens row two.
        QCOMPARE(cal->cellPosition(0), qMakePair(1, 6));
        // In month view cell i is day i + 1, and positions are (row, column) with Sunday in column
        // 0 and day rows starting at 1: the 2nd to 8th fill row 2, and the 31st, a Monday, lands
        // at (6, 1).
        QCOMPARE(cal->cellPosition(1), qMakePair(2, 0));
        QCOMPARE(cal->cellPosition(30), qMakePair(6, 1));
        QCOMPARE(cal->cellLabel(0)->text(), QStringLiteral("2025-03-01"));
        QCOMPARE(cal->cellMemo(0)->size(), QSize(100, 70));
        // lbWeekday0 is Sunday and is marked red; lbWeekday3, Wednesday, is not.
        auto* sunday = child<QLabel>(cal, "lbWeekday0");
        QCOMPARE(sunday->text(), QStringLiteral("星期日"));
        QVERIFY(sunday->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(!child<QLabel>(cal, "lbWeekday3")->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(cal->cellLabel(0)->styleSheet().contains(QStringLiteral("green")));
        // A cell cleared by the user clears the plan; the facts keep the note.
        QCOMPARE(cal->cellMemo(2)->toPlainText(), QStringLiteral("计划三号"));
        // Clearing the 3rd's cell and typing into the 5th's are written when the view switches
        // back to plain: the 3rd keeps its facts with an empty plan, and the 5th gains a row,
        // making three.
        cal->cellMemo(2)->clear();
        testing::typeText(cal->cellMemo(4), QStringLiteral("五号"));
        child<QRadioButton>(page_, "rbDiaryPlain")->click();
        QVERIFY(!page_->calendarShown());
        const DiaryNote third = loadNote(db_, LogKind::Day, QDate(2025, 3, 3));
        QVERIFY(third.plan.isEmpty());
        QCOMPARE(third.facts, QStringLiteral("事实三号"));
        QCOMPARE(loadNote(db_, LogKind::Day, QDate(2025, 3, 5)).plan, QStringLiteral("五号"));
        QCOMPARE(rows(), 3);

        // Weeks: 15 in rows of 5 from ten weeks before.
        child<QRadioButton>(page_, "radioLogWeek")->click();
        child<QRadioButton>(page_, "rbDiaryCalendar")->click();
        // Week view has fifteen cells in rows of 5, starting ten weeks before week 11, so cell 0
        // is week 1, 30 December 2024 to 5 January 2025; rows count from 0 here, so the last cell
        // is at (2, 4).
        QCOMPARE(cal->cellCount(), 15);
        QCOMPARE(cal->cellDate(0), QDate(2024, 12, 30));
        QCOMPARE(cal->cellLabel(0)->text(), QStringLiteral("12.30-1.5"));
        QCOMPARE(cal->cellPosition(14), qMakePair(2, 4));
        child<QRadioButton>(page_, "radioLogMonth")->click();
        // Month view starts twelve months before March 2025, and year view ten years before 2025.
        QCOMPARE(cal->cellLabel(0)->text(), QStringLiteral("2024年3月"));
        child<QRadioButton>(page_, "radioLogYear")->click();
        QCOMPARE(cal->cellLabel(0)->text(), QStringLiteral("2015年"));
        QCOMPARE(rows(), 3); // untouched cells write nothing
    }

    // answerModal runs the callback on the modal that the double-click opens, and checked proves
    // it ran; the viewer shows the box's text, a line is added, and OK carries the whole text
    // back.
    void theMemoViewerEditsTheBoxsField() {
        auto* facts = child<QPlainTextEdit>(page_, "RzDBMemo5");
        testing::typeText(facts, QStringLiteral("第一行"));
        bool checked = false;
        testing::answerModal([&](QWidget* modal) {
            auto* viewer = qobject_cast<TShowMemoForm*>(modal);
            QVERIFY(viewer);
            QCOMPARE(viewer->size(), QSize(700, 447));
            QVERIFY(viewer->windowFlags().testFlag(Qt::FramelessWindowHint));
            auto* memo = child<QPlainTextEdit>(viewer, "memoShow");
            QCOMPARE(memo->toPlainText(), QStringLiteral("第一行"));
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QVERIFY(child<QPushButton>(viewer, "btnOK")->isDefault());
            QCOMPARE(child<QPushButton>(viewer, "btnOK")->text(), QStringLiteral("OK"));
            memo->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Return);
            testing::typeText(memo, QStringLiteral("第二行"));
            checked = true;
            child<QPushButton>(viewer, "btnOK")->click();
        });
        // Double-clicking the box's viewport opens the viewer; the edited text is in the database
        // right afterwards, with no wait.
        QTest::mouseDClick(facts->viewport(), Qt::LeftButton);
        QVERIFY(checked);
        QCOMPARE(facts->toPlainText(), QStringLiteral("第一行\n第二行"));
        QCOMPARE(loadNote(db_, LogKind::Day, kToday).facts, QStringLiteral("第一行\n第二行"));
        // One undo step takes the viewer's edit back in the box.
        facts->undo();
        QCOMPARE(facts->toPlainText(), QStringLiteral("第一行"));
    }

    // Two of the three notes contain 存钱: a week note saved with 4 June and a day note of 3 June;
    // 花钱 on 4 June does not match.
    void theSearchResultsMoveThePage() {
        saveNote(db_, LogKind::Week, QDate(2025, 6, 4), QStringLiteral("存钱 周"), QStringLiteral("周事实"));
        saveNote(db_, LogKind::Day, QDate(2025, 6, 3), QStringLiteral("存钱 日"), QString());
        saveNote(db_, LogKind::Day, QDate(2025, 6, 4), QStringLiteral("花钱"), QString());
        child<QRadioButton>(page_, "radioLogQuery")->click();
        testing::typeText(child<QLineEdit>(page_, "editRadioLogQuery"), QStringLiteral("存钱"));
        child<QPushButton>(page_, "btnRadioLogQuery")->click();
        TLogQueryForm* results = page_->searchResults();
        QVERIFY(results && results->isVisible());
        QCOMPARE(results->windowTitle(), QStringLiteral("记事查询结果"));
        QVERIFY(results->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        store::DataGrid* grid = results->grid();
        // There are two results; row 1 is the week, with its period in column 1. The page opens on
        // the first result, the day of 3 June, and selecting row 1 moves it to the week.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("类型"));
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("23周:06.02-06.08"));
        QCOMPARE(title(), QStringLiteral("日记 2025-06-03"));
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(title(), QStringLiteral("周记 23周:06.02-06.08"));
        QCOMPARE(child<QPlainTextEdit>(page_, "RzDBMemo5")->toPlainText(), QStringLiteral("周事实"));
        // Edits of a shown row land in that row; the results keep their row.
        child<QPlainTextEdit>(page_, "RzDBMemo5")->moveCursor(QTextCursor::End);
        testing::typeText(child<QPlainTextEdit>(page_, "RzDBMemo5"), QStringLiteral("，加"));
        // savePending must return true, and the typed text is then in the week's row; the note
        // saved with 4 June reads back under 2 June, the Monday of the same week.
        QVERIFY(page_->savePending());
        QCOMPARE(loadNote(db_, LogKind::Week, QDate(2025, 6, 2)).facts, QStringLiteral("周事实，加"));
        // After 50 ms for the hub's news, the grid still has row 1 selected and the page stays on
        // the week.
        QTest::qWait(50);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(title(), QStringLiteral("周记 23周:06.02-06.08"));
        // Leaving search mode hides the results.
        child<QRadioButton>(page_, "radioLogDay")->click();
        QVERIFY(!results->isVisible());
        QCOMPARE(title(), QStringLiteral("今天日记 2025-03-12 星期三"));
    }

    // Export checks its choices in order. With no log type chosen it gives the first warning and
    // focuses clLogType; with no content type it gives the second and focuses clLogContent. No
    // file is asked for until both are chosen.
    void theExportPanelWarnsThenWritesTheFile() {
        child<QPushButton>(page_, "btnLogExport")->click();
        auto* panel = child<QWidget>(page_, "panelLogExport");
        QVERIFY(panel->isVisible());
        auto* run = child<QPushButton>(page_, "btnLogExportRun");
        run->click();
        QCOMPARE(prompts_.warnings, QStringList{QStringLiteral("请选择要导出的日记类型！")});
        QVERIFY(child<QWidget>(page_, "clLogType")->hasFocus());
        child<QListWidget>(page_, "clLogType")->item(0)->setCheckState(Qt::Checked);
        run->click();
        QCOMPARE(prompts_.warnings.last(), QStringLiteral("请选择要导出的内容类型！"));
        QVERIFY(child<QWidget>(page_, "clLogContent")->hasFocus());
        QVERIFY(prompts_.fileRequests.isEmpty());
        // With the first type and the second content item checked, the export includes the facts
        // typed just before, with no wait for the timed save.
        child<QListWidget>(page_, "clLogContent")->item(1)->setCheckState(Qt::Checked);
        testing::typeText(child<QPlainTextEdit>(page_, "RzDBMemo5"), QStringLiteral("刚写的"));
        const QString path = dir_.filePath(QStringLiteral("记事.txt"));
        // The scripted prompt answers the save request with this path; the request itself is
        // recorded as one '|'-joined string.
        prompts_.files = {path};
        run->click();
        QCOMPARE(prompts_.fileRequests, QStringList{QStringLiteral("TXT|save|记事")});
        QCOMPARE(prompts_.infos, QStringList{QStringLiteral("文件导出成功：记事.txt")});
        QVERIFY(!panel->isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file starts with the UTF-8 byte order mark and uses CRLF line ends: a heading with
        // the date, the text, a blank line, a dashed separator and another blank line.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF") +
                                     QStringLiteral("日记：2025-03-12\r\n刚写的\r\n\r\n------------\r\n\r\n").toUtf8());
        // "取消" hides the panel.
        child<QPushButton>(page_, "btnLogExport")->click();
        child<QPushButton>(page_, "btnLogExportCancel")->click();
        QVERIFY(!panel->isVisible());
    }
};

// Runs offscreen unless a platform is already set in the environment.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LogInfoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_log_info.moc"
