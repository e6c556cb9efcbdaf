// The calendar window offscreen, found by object name: the cells of a month with their lower
// line and colours, the chosen day's labels and frame, the year and month menus, "今天".
#include "organizer/forms/DateWin.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTest>

using tavenor::organizer::TFRM_Date;

namespace {

// Expected colours are compared as text with what colourOf cuts from a style sheet, so each must
// match the window's spelling exactly, lowercase hex included.
const QString kRed = QStringLiteral("#e00000");
const QString kBlack = QStringLiteral("#000000");
const QString kOrange = QStringLiteral("#ff8000");
const QString kBlue = QStringLiteral("#0000ff");

// Returns the seven characters from the '#' of the first "color: #" in the label's style sheet, or
// an empty string if there is none; for "color: #e00000;" the match is at 0 and mid(7, 7) gives
// "#e00000".
QString colourOf(const QLabel* label) {
    const QString style = label->styleSheet();
    const int at = style.indexOf(QStringLiteral("color: #"));
    return at < 0 ? QString() : style.mid(at + 7, 7);
}

// Cells are found by the object name DayCell plus a 1-based index up to TFRM_Date::kCellCount; a
// missing one comes back null, and callers use it unchecked.
QWidget* cell(const TFRM_Date& w, int index) {
    return w.findChild<QWidget*>(QStringLiteral("DayCell%1").arg(index));
}
QLabel* label(const TFRM_Date& w, const QString& name) {
    return w.findChild<QLabel*>(name);
}
QString text(const TFRM_Date& w, const char* name) {
    return label(w, QString::fromLatin1(name))->text();
}

// When the action is missing, QVERIFY2 fails the test with the action's name as its message and
// returns from this helper without triggering anything.
void trigger(const TFRM_Date& w, const QString& actionName) {
    auto* action = w.findChild<QAction*>(actionName);
    QVERIFY2(action, qPrintable(actionName));
    action->trigger();
}

} // namespace

// QTest runs each private slot as a test, and runs monthCells once per row that monthCells_data
// adds.
class DateWinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monthCells_data();
    void monthCells();
    void chosenDayLabelsAndFrame();
    void clickingACellChoosesItsDay();
    void menusChangeMonthAndYearKeepingTheDay();
    void todayGoesBackToToday();
};

// Each row gives a month to show, a cell index, and that cell's number and lower line with their
// colours. Cells count from 1 with Sunday in the first column, so in February 2010 day d sits in
// cell d + 1, and Saturday the 6th is cell 7, the end of the first row.
void DateWinTest::monthCells_data() {
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("numberColour");
    QTest::addColumn<QString>("lowerColour");
    // February 2010 begins on a Monday: cell 2 is the 1st, cell 29 the 28th.
    const QDate feb(2010, 2, 14);
    QTest::newRow("lunar day name") << feb << 2 << "1"
                                    << "十八" << kBlack << kBlack;
    QTest::newRow("Gregorian festival") << feb << 3 << "2"
                                        << "湿地日" << kBlack << kOrange;
    QTest::newRow("solar term") << feb << 5 << "4"
                                << "立春" << kBlack << kBlue;
    QTest::newRow("Saturday") << feb << 7 << "6"
                              << "廿三" << kRed << kRed;
    // The number stays red for the weekend, while the lower line shows the festival in orange in
    // place of a lunar day name.
    QTest::newRow("new year's eve on a Saturday") << feb << 14 << "13"
                                                  << "除夕" << kRed << kOrange;
    // The 14th is also 情人节, which lbl3 lists, yet the cell's lower line shows only the lunar
    // festival.
    QTest::newRow("lunar festival before all") << feb << 15 << "14"
                                               << "春节" << kRed << kOrange;
    QTest::newRow("last day") << feb << 29 << "28"
                              << "元宵节" << kRed << kOrange;
    // March 2010 begins on a Monday as well: a lunar first day shows its month in red.
    QTest::newRow("lunar month name") << QDate(2010, 3, 1) << 17 << "16"
                                      << "二月" << kBlack << kRed;
    // 1900 lies outside the lunar table: Gregorian festivals only (1 June, a Friday, is 儿童节).
    QTest::newRow("outside the table") << QDate(1900, 6, 1) << 9 << "4"
                                       << "" << kBlack << kBlack;
    // In June 1900 the 1st is a Friday, so day d sits in cell d + 5: the 4th in cell 9 and the 1st
    // in cell 6.
    QTest::newRow("festival outside") << QDate(1900, 6, 1) << 6 << "1"
                                      << "儿童节" << kBlack << kOrange;
}

// The window is built on the row's date and must be exposed before the checks, because isVisible
// is false for every cell until the window is shown.
void DateWinTest::monthCells() {
    QFETCH(QDate, shown);
    QFETCH(int, index);
    QFETCH(QString, number);
    QFETCH(QString, lower);
    QFETCH(QString, numberColour);
    QFETCH(QString, lowerColour);
    TFRM_Date w(nullptr, shown);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(cell(w, index)->isVisible());
    QCOMPARE(label(w, QStringLiteral("DayNum%1").arg(index))->text(), number);
    QCOMPARE(label(w, QStringLiteral("DayText%1").arg(index))->text(), lower);
    QCOMPARE(colourOf(label(w, QStringLiteral("DayNum%1").arg(index))), numberColour);
    QCOMPARE(colourOf(label(w, QStringLiteral("DayText%1").arg(index))), lowerColour);
    // Only the cells of the month's days are shown, seven to a row, rows 32 pixels apart.
    int shownCells = 0;
    // Every index from 1 to kCellCount is looked up, so each cell must exist; the visible ones
    // must equal the month's day count, 28 for February 2010.
    for (int i = 1; i <= TFRM_Date::kCellCount; ++i)
        shownCells += cell(w, i)->isVisible() ? 1 : 0;
    QCOMPARE(shownCells, shown.daysInMonth());
    // Cell 8 lies directly under cell 1, one row down; only geometry is compared, so this holds
    // even when cell 1 is hidden, as in February 2010.
    QCOMPARE(cell(w, 8)->y() - cell(w, 1)->y(), 32);
    QCOMPARE(cell(w, 8)->x(), cell(w, 1)->x());
}

// For 14 February 2010 the header labels show the year, the month, the year name with its animal,
// and the star sign; lbl3 joins the lunar and Gregorian festivals with a space, and the Shape2
// frame takes exactly the geometry of cell 15, the 14th.
void DateWinTest::chosenDayLabelsAndFrame() {
    TFRM_Date w(nullptr, QDate(2010, 2, 14));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("农历日历表"));
    QCOMPARE(text(w, "Label1"), QStringLiteral("2010"));
    QCOMPARE(text(w, "Label17"), QStringLiteral("2"));
    QCOMPARE(text(w, "Label21"), QStringLiteral("庚寅虎"));
    QCOMPARE(text(w, "Label22"), QStringLiteral("水瓶座"));
    QCOMPARE(text(w, "lbl1"), QStringLiteral("选定日期为：2010-02-14"));
    QCOMPARE(text(w, "lbl2"), QStringLiteral("庚寅年正月初一"));
    QCOMPARE(text(w, "lbl3"), QStringLiteral("春节 情人节"));
    QCOMPARE(text(w, "lbl4"), QStringLiteral("今天"));
    QCOMPARE(label(w, QStringLiteral("Label1"))->toolTip(), QStringLiteral("按右键改变显示年份"));
    QCOMPARE(label(w, QStringLiteral("Label17"))->toolTip(), QStringLiteral("按右键改变显示月份"));
    QCOMPARE(label(w, QStringLiteral("image_today"))->toolTip(), QStringLiteral("显示今天"));
    auto* frame = w.findChild<QFrame*>(QStringLiteral("Shape2"));
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), cell(w, 15)->geometry());
}

// Clicking cell 5 chooses the 4th, which falls before the lunar new year on the 14th, so the lunar
// date and Label21 move back to 己丑 and the frame follows to cell 5.
void DateWinTest::clickingACellChoosesItsDay() {
    TFRM_Date w(nullptr, QDate(2010, 2, 14));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(cell(w, 5), Qt::LeftButton);
    QCOMPARE(w.chosenDate(), QDate(2010, 2, 4));
    QCOMPARE(text(w, "lbl1"), QStringLiteral("选定日期为：2010-02-04"));
    QCOMPARE(text(w, "lbl2"), QStringLiteral("己丑年腊月廿一"));
    QCOMPARE(text(w, "lbl3"), QStringLiteral("立春"));
    QCOMPARE(text(w, "Label21"), QStringLiteral("己丑牛"));
    QCOMPARE(w.findChild<QFrame*>(QStringLiteral("Shape2"))->geometry(), cell(w, 5)->geometry());
    // A hidden cell takes no click.
    QVERIFY(!cell(w, 1)->isVisible());
}

// The menus are checked without showing the window. The year menu has 15 entries, 1900 to 2040 in
// steps of ten, and each opens a submenu; the first submenu holds eleven years ending at 1910.
void DateWinTest::menusChangeMonthAndYearKeepingTheDay() {
    TFRM_Date w(nullptr, QDate(2010, 1, 31));
    QMenu* years = w.findChild<QMenu*>(QStringLiteral("MenuYear"));
    QCOMPARE(years->actions().size(), 15);
    QCOMPARE(years->actions().first()->text(), QStringLiteral("1900"));
    QCOMPARE(years->actions().last()->text(), QStringLiteral("2040"));
    const QList<QAction*> decade = years->actions().first()->menu()->actions();
    QCOMPARE(decade.size(), 11);
    QCOMPARE(decade.last()->text(), QStringLiteral("1910"));
    QMenu* months = w.findChild<QMenu*>(QStringLiteral("MenuMonth"));
    QCOMPARE(months->actions().size(), 12);
    // Month actions are named MenuMonth_1 to MenuMonth_12, and year actions inside the submenus
    // are named MenuYear_<year>; trigger finds either kind by that name.
    QCOMPARE(months->actions().first()->objectName(), QStringLiteral("MenuMonth_1"));

    trigger(w, QStringLiteral("MenuMonth_2")); // the 31st is clamped to the month
    QCOMPARE(w.chosenDate(), QDate(2010, 2, 28));
    QCOMPARE(text(w, "Label17"), QStringLiteral("2"));
    QCOMPARE(text(w, "lbl3"), QStringLiteral("元宵节"));
    trigger(w, QStringLiteral("MenuYear_2009")); // February 2009 has 28 days as well
    QCOMPARE(w.chosenDate(), QDate(2009, 2, 28));
    QCOMPARE(text(w, "Label1"), QStringLiteral("2009"));
    // 1900 is not a leap year (divisible by 100 but not by 400), so the 28th is kept, and lbl2
    // shows only the year's name.
    trigger(w, QStringLiteral("MenuYear_1900"));
    QCOMPARE(w.chosenDate(), QDate(1900, 2, 28));
    QCOMPARE(text(w, "lbl2"), QStringLiteral("庚子年")); // no lunar date before 1901
    QCOMPARE(text(w, "Label21"), QStringLiteral("庚子鼠"));
}

// The test starts far from today so each return can be seen: lbl4 brings back today's date, then
// the year menu moves away to 2001 before image_today is clicked to return again.
void DateWinTest::todayGoesBackToToday() {
    TFRM_Date w(nullptr, QDate(1999, 9, 9));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(label(w, QStringLiteral("lbl4")), Qt::LeftButton);
    QCOMPARE(w.chosenDate(), QDate::currentDate());
    trigger(w, QStringLiteral("MenuYear_2001"));
    QTest::mouseClick(label(w, QStringLiteral("image_today")), Qt::LeftButton);
    QCOMPARE(w.chosenDate(), QDate::currentDate());
}

// Runs offscreen unless a platform is already set, and makes Chinese (China) the default QLocale
// before any test runs, so text formatted through the default locale is the same on every machine.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    DateWinTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_date_win.moc"
