// The 账户信息 tab and the report window offscreen by object name on small books: the icons'
// captions and tooltips, the pie's slices, gridFinaShow's rows and colours, gridFinaStat's
// rows and the clicks that ask for a report, lbFinaInfoTotal, a rebuild through the change hub;
// the report's ticks to step 20 on its timer driven by hand, "展示" for another period, the link's
// two lines, and the finished report saved and printed to a PDF read back.
#include "OverviewBooks.h"
#include "reports/forms/uFinaInfoShow.h"
#include "reports/forms/uFinaReport.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/Template.h"
#include "store/forms/GridPrint.h"
#include "../support/ScriptedPrompts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::reports;

namespace {

// Looks a child up by object name anywhere below parent, searching recursively, and stops the
// whole run with qFatal when it is missing, so no test ever dereferences a null widget.
template <class T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

class OverviewWindowsTest : public QObject {
    Q_OBJECT
private:
    // The temporary folder lives as long as the test object, so data.dat stays on disk until
    // cleanupTestCase has closed it.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    // The hub is attached to db_ in initTestCase and detached before the connection closes; the
    // overview page listens to it to rebuild after writes.
    store::ChangeHub hub_;

private Q_SLOTS:
    void initTestCase() {
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        // The data file is built from the template first and only then opened read-write and
        // filled with the small books.
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        hub_.attach(db_);
        reports::test::addSmallBooks(db_);
        // One second past the start of today keeps the batch inside the current day and month,
        // which the report's monthly lines and gridFinaStat's 100.00 read.
        const QString now = store::Moment::now().startOfDay().addSecs(1).toString();
        reports::test::addBatch(db_, 1, 1001, 1, "工资", now.toLatin1().constData(), now.toLatin1().constData(), 100, 0, 2);
        // Delivers whatever the inserts queued before any test builds a page.
        QCoreApplication::processEvents();
    }
    void cleanupTestCase() {
        // Detaching first stops the hub from touching a connection that closeDatabase is about to
        // close.
        hub_.detach();
        store::closeDatabase(db_);
    }

    void overviewTabShowsEverything() {
        TFinaInfoShowPage page({db_, &hub_});
        page.resize(1000, 700);
        page.show();
        // load comes before refresh; the checks below read what refresh draws.
        page.load();
        page.refresh();
        auto* icons = child<QListWidget>(&page, "lvFinaInfo");
        QCOMPARE(icons->count(), 8);
        QCOMPARE(icons->item(0)->text(), QStringLiteral("现金\r\n1000.5元"));
        // Tooltip lines are separated by \r\n, like the icon captions.
        QCOMPARE(icons->item(1)->toolTip(), QStringLiteral("账户类型：银行\r\n账户数：2\r\n金额：5682元\r\n占比：52%"));
        // The pie: one slice per positive amount (资产 is 0).
        child<QRadioButton>(&page, "rbPieShow")->click();
        // Clicking the radio button swaps the icon list for the chart, so the two are never
        // visible together.
        auto* pie = child<QChartView>(&page, "chartFinaInfo");
        QVERIFY(pie->isVisible());
        QVERIFY(!icons->isVisible());
        // The chart's first series is taken as a QPieSeries; qobject_cast gives null if it is
        // anything else.
        auto* series = qobject_cast<QPieSeries*>(pie->chart()->series().first());
        QCOMPARE(series->count(), 7);
        QCOMPARE(series->slices().first()->label(), QStringLiteral("现金 \r\n1000.5元 9%"));

        auto* show = child<QTableWidget>(&page, "gridFinaShow");
        // Eleven rows: subtotals and account rows, with the 合计 row last at index 10.
        QCOMPARE(show->rowCount(), 11);
        QCOMPARE(show->item(0, 0)->text(), QStringLiteral("现金"));
        // Subtotal rows are dark green and bold, a foreign-currency amount is blue, a negative one
        // red and the total row purple.
        QCOMPARE(show->item(0, 0)->foreground().color(), QColor(Qt::darkGreen));
        QVERIFY(show->item(0, 0)->font().bold());
        QCOMPARE(show->item(4, 1)->text(), QStringLiteral("100 美元"));
        QCOMPARE(show->item(4, 1)->foreground().color(), QColor(Qt::blue));
        QCOMPARE(show->item(9, 1)->foreground().color(), QColor(Qt::red)); // 李四 −2000
        QCOMPARE(show->item(10, 0)->text(), QStringLiteral("合计"));
        QCOMPARE(show->item(10, 0)->foreground().color(), QColor(0x800080));
        QCOMPARE(show->font().pointSize(), 10);
        QSignalSpy accounts(&page, &TFinaInfoShowPage::accountRequested);
        // A double click as the view sees it: a press, then the second press of the pair.
        const auto doubleClick = [show](int row) {
            // The centre of the first-column cell of that row, in viewport coordinates.
            const QPoint at = show->visualItemRect(show->item(row, 0)).center();
            // mouseDClick alone sends no first press, so the click before it completes the pair
            // the way a real double click arrives.
            QTest::mouseClick(show->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(show->viewport(), Qt::LeftButton, {}, at);
        };
        doubleClick(4);
        doubleClick(0); // a subtotal does nothing
        // Only row 4 is an account row here, so one signal arrives, carrying that row's account
        // id.
        QCOMPARE(accounts.count(), 1);
        QCOMPARE(accounts.first().first().toInt(), 1003);

        auto* stat = child<QTableWidget>(&page, "gridFinaStat");
        // Three period rows; column 1 holds the amount and column 3 the report's name.
        QCOMPARE(stat->rowCount(), 3);
        QCOMPARE(stat->item(0, 1)->text(), QStringLiteral("100.00"));
        QCOMPARE(stat->item(2, 3)->text(), QStringLiteral("财务年报"));
        QSignalSpy reports(&page, &TFinaInfoShowPage::reportRequested);
        QTest::mouseClick(stat->viewport(), Qt::LeftButton, {}, stat->visualItemRect(stat->item(1, 3)).center());
        QTest::mouseClick(stat->viewport(), Qt::LeftButton, {}, stat->visualItemRect(stat->item(2, 1)).center());
        QTest::mouseClick(stat->viewport(), Qt::LeftButton, {}, stat->visualItemRect(stat->item(0, 0)).center()); // the period's name opens nothing
        // Clicks on row 1 and row 2 ask for reports 2 and 3, one per row; a click on column 0 asks
        // for nothing.
        QCOMPARE(reports.count(), 2);
        QCOMPARE(reports[0].first().toInt(), 2);
        QCOMPARE(reports[1].first().toInt(), 3);

        auto* total = child<QLabel>(&page, "lbFinaInfoTotal");
        QVERIFY(total->wordWrap());
        // The news label wraps and opens with the funds total, 5759.50.
        QVERIFY(total->text().startsWith(QStringLiteral("  【快讯】  一、拥有资金:5759.50 元. ")));

        // A change heard by the hub builds the tab once more.
        const int before = page.builds();
        // The write goes straight to the database; only the hub's notice, delivered by
        // processEvents, makes the page rebuild.
        store::exec(db_, QStringLiteral("UPDATE dFinaInfo SET CurBal = 2000.5 WHERE FinaID = 1001"));
        QCoreApplication::processEvents();
        QCOMPARE(page.builds(), before + 1);
        QCOMPARE(icons->item(0)->text(), QStringLiteral("现金\r\n2000.5元"));
        // The balance goes back to 1000.5 so the report test sees the same books.
        store::exec(db_, QStringLiteral("UPDATE dFinaInfo SET CurBal = 1000.5 WHERE FinaID = 1001"));
        QCoreApplication::processEvents();
    }

    void reportTicksToTheEnd() {
        // The scripted prompts hand out queued file names and record file requests and warnings in
        // place of dialogs.
        testing::ScriptedPrompts prompts;
        TFinaReportForm report({db_, QStringLiteral("Tavenor-【小王】"), QStringLiteral("小王"), QStringLiteral("tibbe@b.example"),
                                QStringLiteral("https://b.example/"), &prompts},
                               ReportKind::Month);
        // A monthly report shows the year combo and hides the date picker; isVisibleTo checks this
        // before the window is shown.
        QVERIFY(child<QComboBox>(&report, "dtBusiYear")->isVisibleTo(&report));
        QVERIFY(!child<QWidget>(&report, "dtBusiDate")->isVisibleTo(&report));
        report.show();
        QCOMPARE(report.windowTitle(), QStringLiteral("财务月报"));
        // Showing starts an 800 ms timer at step -4, four waiting ticks before step 0.
        QVERIFY(report.timer()->isActive());
        QCOMPARE(report.timer()->interval(), 800);
        QCOMPARE(report.step(), -4);
        QVERIFY(report.picture()->isVisible());
        QCOMPARE(report.lines(), QStringList{QStringLiteral("尊贵的[Tavenor-【小王】]小王总设计师，我是您最贴心能干的秘书Tibbe，先向您问好！")});
        // The ticks by hand: four of waiting, then the steps.
        for (int i = 0; i < 4; ++i)
            report.tick();
        QCOMPARE(report.step(), 0);
        // At step 0 the picture hides; the greeting is still the only line.
        QVERIFY(!report.picture()->isVisible());
        QCOMPARE(report.lines().size(), 1);
        report.tick();
        // The first real step adds the month line with the current month's number.
        QCOMPARE(report.lines().last(), QStringLiteral("很幸运能为您汇报Tavenor-【小王】。这月是%1月.").arg(store::Moment::now().date().month()));
        while (!report.finished())
            report.tick();
        // The reading ends at step 20 and stops the timer; the picture comes back with its
        // finished tooltip.
        QCOMPARE(report.step(), 20);
        QVERIFY(!report.timer()->isActive());
        QVERIFY(report.picture()->isVisible());
        QCOMPARE(report.picture()->toolTip(), QStringLiteral("汇报完毕！"));
        auto* link = child<QLabel>(&report, "lbPic");
        QVERIFY(link->isVisible());
        // Kept to check that the link adds exactly two lines.
        const int lines = int(report.lines().size());
        QVERIFY(report.lines().contains(QStringLiteral("    [1]: 您获得工资的100.00元收入。 ")));

        // Saved through the file dialog as text and as a page, read back.
        QTemporaryDir out;
        // Each save click takes the next queued name: the .txt file first, then the .htm one.
        prompts.files = {out.filePath(QStringLiteral("r.txt")), out.filePath(QStringLiteral("r.htm"))};
        child<QPushButton>(&report, "btnSave")->click();
        child<QPushButton>(&report, "btnSave")->click();
        // The first request names the file filter, the dialog mode and a default name built from
        // the window title.
        QCOMPARE(prompts.fileRequests.first(), QStringLiteral("TXT|save|财务月报.txt"));
        QFile f(out.filePath(QStringLiteral("r.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The text file is UTF-8 with a byte-order mark, then the lines joined by \n with a
        // trailing newline.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), report.lines().join(u'\n') + u'\n');
        QFile page(out.filePath(QStringLiteral("r.htm")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.contains(QStringLiteral("<title>财务月报</title>")));
        // In the page each line becomes a paragraph with its leading spaces kept.
        QVERIFY(html.contains(QStringLiteral(">    [1]: 您获得工资的100.00元收入。 </p>")));
        // A folder that is not there: said, nothing written.
        prompts.files = {out.filePath(QStringLiteral("none/r.txt"))};
        child<QPushButton>(&report, "btnSave")->click();
        // The warning is kMsgReportNotSaved followed by the path asked for.
        QCOMPARE(prompts.warnings, QStringList{kMsgReportNotSaved + out.filePath(QStringLiteral("none/r.txt"))});

        // Printed: the lines on paper, read back from the PDF.
        const QString pdf = out.filePath(QStringLiteral("r.pdf"));
        // Prints the title and lines through reportPrintDocument straight into a PDF, without any
        // print dialog.
        QVERIFY(store::printDocumentToPdf(reportPrintDocument(report.windowTitle(), report.lines()), pdf));
        QProcess p;
        // pdftotext must be on the PATH; if it cannot start, waitForFinished returns false and the
        // check fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // -1 waits without a timeout.
        QVERIFY(p.waitForFinished(-1));
        // pdftotext drops the spaces between Chinese characters: compare without them.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
        // Besides the lines themselves, the signature and the page footer 第1页 must appear on
        // paper.
        for (const QString& expected :
             {QStringLiteral("财务月报"), QStringLiteral("尊贵的[Tavenor-【小王】]小王总设计师"), QStringLiteral("[1]:您获得工资的100.00元收入。"),
              QStringLiteral("汇报人：Tibbe。"), QStringLiteral("第1页")})
            QVERIFY2(text.contains(expected), qPrintable(expected));

        // The link: the picture goes, two lines come.
        QMetaObject::invokeMethod(link, "linkActivated", Q_ARG(QString, QStringLiteral("#")));
        QVERIFY(!link->isVisible());
        QVERIFY(!report.picture()->isVisible());
        // Two lines are added, a contact line and then the goodbye.
        QCOMPARE(report.lines().size(), lines + 2);
        QCOMPARE(report.lines().last(), QStringLiteral("总设计师，bye-bye！"));
        QVERIFY(report.lines()[lines].endsWith(QStringLiteral("发邮件：tibbe@b.example 或者访问https://b.example/告诉我哦。")));

        // "展示" for July 2025: from the start, no greeting, the empty month said at once.
        child<QComboBox>(&report, "dtBusiYear")->setCurrentIndex(child<QComboBox>(&report, "dtBusiYear")->findData(2025));
        // The month combo counts from January at index 0, so 6 is July.
        child<QComboBox>(&report, "dtBusiMonth")->setCurrentIndex(6);
        // RzBitBtn2 is the 展示 button: the step resets to -4, the lines are cleared and the timer
        // runs again.
        child<QPushButton>(&report, "RzBitBtn2")->click();
        QCOMPARE(report.step(), -4);
        QVERIFY(report.lines().isEmpty());
        QVERIFY(report.timer()->isActive());
        QTest::keyClick(&report, Qt::Key_Escape); // finishes the reading, keeps the window
        QVERIFY(report.finished());
        QVERIFY(report.isVisible());
        // No greeting this time: the first line is already the month line.
        QCOMPARE(report.lines().first(), QStringLiteral("很幸运能为您汇报Tavenor-【小王】。这月是7月."));
        QVERIFY(report.lines().contains(QStringLiteral("   这月还没有记账哦。")));
        // RzBitBtn1 hides the window.
        child<QPushButton>(&report, "RzBitBtn1")->click();
        QVERIFY(!report.isVisible());
    }
};

int main(int argc, char** argv) {
    // Offscreen is only the default; a platform set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication rather than QCoreApplication, since both tests build widgets.
    QApplication app(argc, argv);
    OverviewWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_overview_windows.moc"
