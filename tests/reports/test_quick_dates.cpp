// The quick views and the date-range filter as ranges on the date columns select exactly the
// rows of their day-difference forms, on moments around midnight, week starts (Sunday) and
// year ends; the date-range filter leaves out midnight of the day after its end.
#include "reports/QuickDates.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "../store/TestDataFile.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;

namespace {

// Moments from 2024-12-20 to 2026-01-12: every day at midnight, one second before, noon and
// 23:59:59, plus a day stored without its time.
QStringList probeMoments() {
    QStringList moments;
    for (QDate d(2024, 12, 20); d <= QDate(2026, 1, 12); d = d.addDays(1)) {
        const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
        moments << day + QStringLiteral(" 00:00:00") << day + QStringLiteral(" 00:00:01")
                << day + QStringLiteral(" 12:00:00") << day + QStringLiteral(" 23:59:59");
        if (d.day() % 5 == 0)
            moments << day;
    }
    return moments;
}

class QuickDatesTest : public store::test::DataFileTest,
                       public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        store::exec(db(), QStringLiteral("CREATE TEMP TABLE probe(d TEXT)"));
        for (const QString& m : probeMoments())
            store::exec(db(), QStringLiteral("INSERT INTO probe VALUES (?)"), {m});
    }
    QStringList select(const QString& where, const QVariantList& binds) {
        QStringList rows;
        QSqlQuery q = store::exec(db(), QStringLiteral("SELECT d FROM probe WHERE ") + where +
                                            QStringLiteral(" ORDER BY d"), binds);
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    QStringList byRange(const reports::DayRange& r) {
        QString where = QStringLiteral("d >= ?");
        QVariantList binds{reports::dayText(r.from)};
        if (r.toExclusive.isValid()) {
            where += QStringLiteral(" AND d < ?");
            binds << reports::dayText(r.toExclusive);
        }
        return select(where, binds);
    }
};

// The day-difference forms of the five quick views, with now() in place of the clock.
const char* const kJetForms[] = {
    "DATEDIFF('d', ?, d) = 0",
    "DATEDIFF('d', d, ?) = 0",
    "DATEDIFF('d', d, ?) < 3",
    "datepart('yyyy', ?) = datepart('yyyy', d) AND datepart('ww', ?) = datepart('ww', d)",
    "datepart('yyyy', ?) = datepart('yyyy', d) AND datepart('m', ?) = datepart('m', d)",
};

} // namespace

TEST_P(QuickDatesTest, RangeSelectsWhatTheDayDifferenceSelects) {
    const QDateTime now = QDateTime::fromString(QString::fromLatin1(GetParam()), Qt::ISODate);
    ASSERT_TRUE(now.isValid());
    const QString nowText = store::Moment::of(now.date(), now.time()).toString();
    for (int view = 1; view <= 5; ++view) {
        const QString form = QString::fromLatin1(kJetForms[view - 1]);
        QVariantList binds;
        for (int i = 0; i < form.count(QLatin1Char('?')); ++i)
            binds << nowText;
        const QStringList expected = select(form, binds);
        ASSERT_FALSE(expected.isEmpty()) << view;
        EXPECT_EQ(byRange(reports::quickViewRange(view, now.date())), expected)
            << "view " << view << " at " << GetParam();
    }
}

// Around year ends (2024-12-31 is a Tuesday, 2025-12-31 a Wednesday), on Sundays and
// Saturdays, first days of months, at midnight and just before it.
INSTANTIATE_TEST_SUITE_P(Moments, QuickDatesTest,
                         ::testing::Values("2025-01-01T00:00:00", "2024-12-31T23:59:59",
                                           "2025-01-04T12:00:00", "2025-01-05T00:00:00",
                                           "2025-03-01T08:00:00", "2025-06-15T00:00:01",
                                           "2025-06-21T23:59:59", "2025-12-28T10:00:00",
                                           "2025-12-31T23:59:59", "2025-11-30T00:00:00"));

TEST_F(QuickDatesTest, FutureBatchesAreInTheLastThreeDays) {
    const QStringList rows = byRange(reports::quickViewRange(3, QDate(2025, 6, 15)));
    EXPECT_TRUE(rows.contains(QStringLiteral("2025-06-13 00:00:00")));
    EXPECT_FALSE(rows.contains(QStringLiteral("2025-06-12 23:59:59")));
    EXPECT_TRUE(rows.contains(QStringLiteral("2026-01-12 23:59:59"))); // in the future
}

TEST_F(QuickDatesTest, FilterTakesBothDaysButNotMidnightAfter) {
    const QStringList rows = byRange(reports::filterRange(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(rows.first(), QStringLiteral("2025-03-01 00:00:00"));
    EXPECT_EQ(rows.last(), QStringLiteral("2025-03-31 23:59:59"));
    EXPECT_FALSE(rows.contains(QStringLiteral("2025-04-01 00:00:00")));
    EXPECT_FALSE(rows.contains(QStringLiteral("2025-04-01")));
}

struct MenuCase {
    reports::DateMenuItem item;
    const char* now;
    const char* start;
    const char* end;
};

class DateMenuTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(DateMenuTest, PeriodOfEachItem) {
    const MenuCase& c = GetParam();
    const QDateTime now = QDateTime::fromString(QString::fromLatin1(c.now), Qt::ISODate);
    const reports::MenuPeriod p = reports::dateMenuPeriod(c.item, now);
    EXPECT_EQ(p.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), QString::fromLatin1(c.start));
    EXPECT_EQ(p.end.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), QString::fromLatin1(c.end));
}

using I = reports::DateMenuItem;
// 2025-01-05 is a Sunday: its week started on Monday 2024-12-30.
INSTANTIATE_TEST_SUITE_P(
    Items, DateMenuTest,
    ::testing::Values(
        MenuCase{I::Today, "2025-01-05T10:30:00", "2025-01-05T10:30:00", "2025-01-05T10:30:00"},
        MenuCase{I::Yesterday, "2025-01-01T10:30:00", "2024-12-31T10:30:00", "2024-12-31T10:30:00"},
        MenuCase{I::LastThreeDays, "2025-01-01T10:30:00", "2024-12-30T10:30:00", "2025-01-01T10:30:00"},
        MenuCase{I::ThisWeek, "2025-01-05T10:30:00", "2024-12-30T00:00:00", "2025-01-05T10:30:00"},
        MenuCase{I::LastWeek, "2025-01-05T10:30:00", "2024-12-23T00:00:00", "2024-12-29T23:59:59"},
        MenuCase{I::ThisMonth, "2025-03-31T10:30:00", "2025-03-01T00:00:00", "2025-03-31T10:30:00"},
        MenuCase{I::LastMonth, "2025-03-31T10:30:00", "2025-02-01T00:00:00", "2025-02-28T23:59:59"},
        MenuCase{I::ThisYear, "2025-03-31T10:30:00", "2025-01-01T00:00:00", "2025-03-31T10:30:00"},
        MenuCase{I::LastYear, "2025-03-31T10:30:00", "2024-01-01T00:00:00", "2024-12-31T23:59:59"},
        MenuCase{I::All, "2025-03-31T10:30:00", "2015-01-01T00:00:00", "2025-03-31T10:30:00"}));

// What the journal's date edits show for each quick view: the Monday of the week (also across
// a year end) and the first of the month; only 今天账目 keeps the other filters.
TEST(QuickViewDates, StartEndAndFilterReset) {
    struct Case {
        int view;
        QDate today, start;
        bool resets;
    };
    const Case cases[] = {
        {1, QDate(2025, 6, 18), QDate(2025, 6, 18), true},
        {2, QDate(2025, 6, 18), QDate(2025, 6, 18), false},
        {3, QDate(2026, 1, 1), QDate(2025, 12, 30), true},
        {4, QDate(2025, 6, 18), QDate(2025, 6, 16), true},
        {4, QDate(2025, 6, 22), QDate(2025, 6, 16), true}, // a Sunday: the week began on Monday
        {4, QDate(2026, 1, 1), QDate(2025, 12, 29), true},
        {5, QDate(2025, 6, 18), QDate(2025, 6, 1), true},
    };
    for (const Case& c : cases) {
        const reports::QuickViewDates d = reports::quickViewDates(c.view, c.today);
        EXPECT_EQ(d.start, c.start) << c.view << " " << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(d.end, c.today) << c.view;
        EXPECT_EQ(d.resetsFilters, c.resets) << c.view;
    }
}
