// The small shared helpers: day numbers, URL encoding, date formats, waits, the
// kinds of file dialogs and where pop-up lists open.
#include "TestDataFile.h"
#include "store/uFunc.h"

#include <QCoreApplication>
#include <QTimer>

namespace tavenor::store::test {
namespace {

// The result reads as year × 10000 + month × 100 + day. For 2024-03-05 that is 20240000 + 300 + 5
// = 20240305.
TEST(Func, DayNumber) {
    EXPECT_EQ(dayNumber(QDate(2024, 3, 5)), 20240305);
    EXPECT_EQ(dayNumber(QDate(1999, 12, 31)), 19991231);
}

// Every UTF-8 byte becomes %XX in upper-case hex, letters included. The three bytes of 中 give
// three escapes, and an empty string stays empty.
TEST(Func, UrlEncodingWritesEveryUtf8Byte) {
    EXPECT_EQ(urlEncode(QString()), QString());
    EXPECT_EQ(urlEncode(QStringLiteral("a b")), QStringLiteral("%61%20%62"));
    EXPECT_EQ(urlEncode(QStringLiteral("中")), QStringLiteral("%E4%B8%AD"));
    EXPECT_EQ(urlEncode(QStringLiteral("/?")), QStringLiteral("%2F%3F"));
}

// Month, day, hour, minute and second are all zero-padded to two digits, so 7:08:09 shows as
// 07:08:09.
TEST(Func, DateFormats) {
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(moment.date().toString(QLatin1String(kShortDateFormat)),
              QStringLiteral("2024-03-05"));
    EXPECT_EQ(moment.time().toString(QLatin1String(kShortTimeFormat)), QStringLiteral("07:08:09"));
    EXPECT_EQ(moment.toString(QLatin1String(kLongTimeFormat)),
              QStringLiteral("2024-03-05 07:08:09"));
}

TEST(Func, WaitsProcessEventsAndEndOnTheClosingFlag) {
    bool closing = false;
    bool started = false;
    bool delivered = false;
    // A zero-delay timer is only delivered if the wait runs the event loop.
    QTimer::singleShot(0, [&] { delivered = true; });
    waitProcessingEvents(20, closing, started);
    EXPECT_TRUE(delivered);

    // A wait of a minute ends as soon as an event sets the closing flag.
    started = true;
    QTimer::singleShot(0, [&] { closing = true; });
    // Without the closing flag this wait would last a minute. The test ends promptly only if the
    // wait returns as soon as the timer sets the flag.
    waitProcessingEvents(60000, closing, started);
    EXPECT_TRUE(closing);

    closing = false;
    delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    // Even a zero wait must run the event loop once, or delivered would stay false.
    waitInRounds(0, closing); // one round
    EXPECT_TRUE(delivered);
    QTimer::singleShot(0, [&] { closing = true; });
    waitInRounds(60000, closing);
    EXPECT_TRUE(closing);

    // Only called: no result is checked.
    trimMemory(); // hands memory back; pending events still run
}

// ---- File dialog kinds ---------------------------------------------------------------------

struct FileKindCase {
    const char* kind;
    bool save;
    // A value must be the exact defaultExtension the spec reports.
    const char* extension; // nullptr: the kind is unknown to this dialog
    // Compared entry by entry and in order with the spec's filters.
    QStringList filters;
};

class FileKindTest : public ::testing::TestWithParam<FileKindCase> {};

TEST_P(FileKindTest, ExtensionAndFilters) {
    const FileKindCase& c = GetParam();
    const auto dialogKind = fileDialogSpec(QString::fromLatin1(c.kind), c.save);
    // For an unknown kind, the spec must be empty and nothing else is checked.
    if (!c.extension) {
        EXPECT_FALSE(dialogKind.has_value()) << c.kind << (c.save ? " save" : " open");
        return;
    }
    ASSERT_TRUE(dialogKind.has_value()) << c.kind << (c.save ? " save" : " open");
    EXPECT_EQ(dialogKind->defaultExtension, QString::fromLatin1(c.extension));
    EXPECT_EQ(dialogKind->filters, c.filters);
}

const QStringList kTextFilters = {QStringLiteral("文本文件 (*.txt)"),
                                  QStringLiteral("格式文件 (*.rtf)"),
                                  QStringLiteral("所有文件 (*)")};
const QStringList kPictureOpen = {QStringLiteral("图片文件 (*.jpg *.bmp)"),
                                  QStringLiteral("所有文件 (*)")};
// Unlike the list for opening, the save list has no all-files entry; the backup lists differ in
// the same way.
const QStringList kPictureSave = {QStringLiteral("图片文件 (*.jpg *.bmp)")};
const QStringList kBackupOpen = {QStringLiteral("理财数据文件 (*.dat)"),
                                 QStringLiteral("所有文件 (*)")};
const QStringList kBackupSave = {QStringLiteral("理财数据文件 (*.dat)")};
const QStringList kExcel = {QStringLiteral("EXCEL (*.xls)")};
// Imports open .xlsx workbooks and CSV text as well.
const QStringList kExcelOpen = {QStringLiteral("EXCEL (*.xls *.xlsx *.csv)")};
const QStringList kExe = {QStringLiteral("执行程序 (*.exe)"), QStringLiteral("批处理程序 (*.bat)")};
const QStringList kReport = {QStringLiteral("报表文件 (*.fr3)"), QStringLiteral("所有文件 (*)")};

// On saving, only txt, pic, backup and excel are known, so EXE and REPORT are expected to yield no
// spec.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileKindTest,
    ::testing::Values(
        // Opening: TXT, PIC and BACKUP exactly; EXCEL, EXE and REPORT in any case.
        FileKindCase{"TXT", false, "txt", kTextFilters}, FileKindCase{"txt", false, nullptr, {}},
        FileKindCase{"PIC", false, "jpg", kPictureOpen}, FileKindCase{"Pic", false, nullptr, {}},
        FileKindCase{"BACKUP", false, "dat", kBackupOpen},
        FileKindCase{"backup", false, nullptr, {}}, FileKindCase{"EXCEL", false, "xls", kExcelOpen},
        FileKindCase{"excel", false, "xls", kExcelOpen}, FileKindCase{"exe", false, "exe", kExe},
        FileKindCase{"Report", false, "fr3", kReport}, FileKindCase{"ZIP", false, nullptr, {}},
        FileKindCase{"", false, nullptr, {}},
        // Saving: four kinds, any case.
        FileKindCase{"txt", true, "txt", kTextFilters},
        FileKindCase{"Pic", true, "jpg", kPictureSave},
        FileKindCase{"backup", true, "dat", kBackupSave},
        FileKindCase{"Excel", true, "xls", kExcel}, FileKindCase{"EXE", true, nullptr, {}},
        FileKindCase{"REPORT", true, nullptr, {}}));

// ---- Pop-up placement ----------------------------------------------------------------------

struct PopupCase {
    const char* what;
    QRect control;
    QSize popup;
    // Position and size the placement must return, in the same coordinates as the work area.
    QRect expected;
};

class PopupTest : public ::testing::TestWithParam<PopupCase> {};

// A work area of 1000 × 700 whose top left is at (0, 20), below a panel.
const QRect kWorkArea(0, 20, 1000, 700); // bottom 719, right 999

TEST_P(PopupTest, Placement) {
    const PopupCase& c = GetParam();
    // The case label is printed on failure.
    EXPECT_EQ(placePopup(c.control, c.popup, kWorkArea), c.expected) << c.what;
}

// Worked cases: at x 850, a popup 300 wide would end at 1149, past 999, so it moves to x = 1000 -
// 300 = 700. A control at y 600 has 720 - 624 = 96 pixels below and 580 above, so a 200-high popup
// opens above at 400. At y 300, the 396 pixels below beat the 280 above, so a 500-high popup is
// cut to 396. At y 500, the 480 pixels above win, and a 600-high popup becomes 480 at y 20.
INSTANTIATE_TEST_SUITE_P(
    Placements, PopupTest,
    ::testing::Values(PopupCase{"below, left edges aligned", QRect(100, 100, 120, 24),
                                QSize(300, 200), QRect(100, 124, 300, 200)},
                      PopupCase{"narrowed to the work area", QRect(100, 100, 120, 24),
                                QSize(1200, 200), QRect(0, 124, 1000, 200)},
                      PopupCase{"shifted left", QRect(850, 100, 120, 24), QSize(300, 200),
                                QRect(700, 124, 300, 200)},
                      PopupCase{"shifted right", QRect(-50, 100, 120, 24), QSize(300, 200),
                                QRect(0, 124, 300, 200)},
                      PopupCase{"above when more room there", QRect(100, 600, 120, 24),
                                QSize(300, 200), QRect(100, 400, 300, 200)},
                      PopupCase{"below and cut when more room below", QRect(100, 300, 120, 24),
                                QSize(300, 500), QRect(100, 324, 300, 396)},
                      PopupCase{"above and cut at the top", QRect(100, 500, 120, 24),
                                QSize(300, 600), QRect(100, 20, 300, 480)}));

} // namespace
} // namespace tavenor::store::test
