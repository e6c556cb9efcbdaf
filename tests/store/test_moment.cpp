// Stored times read and computed as wall-clock moments, whatever the machine's time zone.
#include "../support/ZoneGuard.h"
#include "store/Moment.h"

#include <gtest/gtest.h>

using tavenor::store::Moment;
using tavenor::test::ZoneGuard;

namespace {

// One case: the zone that ZoneGuard sets for the test, and a stored wall-clock text in that zone.
// The text falls in an hour the zone skipped or repeated, or is an ordinary moment in UTC.
struct ZoneMoment {
    const char* zone;
    const char* stored; // inside an hour the zone skipped or repeated
};

class MomentInZoneTest : public ::testing::TestWithParam<ZoneMoment> {};

} // namespace

// In these hours a wall-clock time is missing or ambiguous. The text must still come back
// unchanged through parse, fromStored and the editable form, and the arithmetic must count
// wall-clock seconds.
TEST_P(MomentInZoneTest, ReadsWritesAndAddsWithoutTheZone) {
    // The guard is held to the end of the test, so every call below runs under the case's zone.
    const ZoneGuard zone(GetParam().zone);
    const QString stored = QString::fromLatin1(GetParam().stored);
    const auto m = Moment::parse(stored);
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->isNull());
    EXPECT_EQ(m->toString(), stored);
    // fromStored must give the same Moment that parse gives for the same text.
    EXPECT_EQ(Moment::fromStored(stored), *m);
    EXPECT_EQ(Moment::fromEditable(m->toEditable()), *m);
    // An hour later and back is the same wall clock, an hour apart, whatever the zone did.
    EXPECT_EQ(m->addSecs(3600).addSecs(-3600), *m);
    EXPECT_EQ(m->secsTo(m->addSecs(2)), 2);
    // left(10) keeps the date part, so "1988-04-17 02:30:00" must start its day at "1988-04-17
    // 00:00:00".
    EXPECT_EQ(m->startOfDay().toString(), stored.left(10) + QStringLiteral(" 00:00:00"));
    // nextDay lies after m, so counting seconds from it back to m gives a negative number.
    EXPECT_EQ(m->nextDay().secsTo(*m) < 0, true);
    EXPECT_LT(*m, m->addSecs(1));
}

INSTANTIATE_TEST_SUITE_P(
    SkippedAndRepeatedHours, MomentInZoneTest,
    ::testing::Values(ZoneMoment{"Asia/Shanghai", "1988-04-17 02:30:00"},   // skipped
                      ZoneMoment{"Asia/Shanghai", "1988-09-11 01:30:00"},   // repeated
                      ZoneMoment{"America/New_York", "2026-03-08 02:30:00"}, // skipped
                      ZoneMoment{"America/New_York", "2026-11-01 01:30:00"}, // repeated
                      ZoneMoment{"UTC", "2000-02-29 23:59:59"}));

// parse trims blanks and accepts a 'T' between date and time. It fills missing seconds, or a
// missing time, with zeros. It refuses 29 February of 2026, which is not a leap year, hour 24,
// one-digit seconds, day-first order, empty text and full-width digits.
TEST(MomentTest, ParsesTheStoredFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {"2026-12-13 08:05:09", "2026-12-13 08:05:09"},
        {" 2026-12-13T08:05:09 ", "2026-12-13 08:05:09"},
        {"2026-12-13 08:05", "2026-12-13 08:05:00"},
        {"2026-12-13", "2026-12-13 00:00:00"},
        {"2026-02-29", nullptr},
        {"2026-12-13 24:00:00", nullptr},
        {"2026-12-13 08:05:0", nullptr},
        {"13/12/2026", nullptr},
        {"", nullptr},
        {"２０２６-12-13", nullptr},
    };
    for (const auto& c : cases) {
        const auto m = Moment::parse(QString::fromUtf8(c.text));
        // A nullptr marks a refused text. Such text must also read as a null Moment through
        // fromStored, not only fail in parse.
        if (!c.stored) {
            EXPECT_FALSE(m.has_value()) << c.text;
            EXPECT_TRUE(Moment::fromStored(QString::fromUtf8(c.text)).isNull()) << c.text;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->toString(), QString::fromLatin1(c.stored)) << c.text;
    }
}

// A default Moment is null. It stays null after addSecs, is stored as a null QVariant, and sorts
// before 1 January of year 1.
TEST(MomentTest, NullIsStoredAsNullAndSortsFirst) {
    const Moment null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.toStored().isNull());
    EXPECT_TRUE(null.addSecs(5).isNull());
    EXPECT_LT(null, Moment::of(QDate(1, 1, 1)));
    EXPECT_TRUE(Moment::fromStored(QVariant()).isNull());
}

// 2024 is a leap year, so one second after 23:59:59 on 28 February is 29 February. Two days later
// keeps the time of day and lands on 1 March.
TEST(MomentTest, DaysAndYearsAddAsTheCalendarSays) {
    const Moment m = *Moment::parse(u"2024-02-28 23:59:59");
    EXPECT_EQ(m.addSecs(1).toString(), QStringLiteral("2024-02-29 00:00:00"));
    EXPECT_EQ(m.addDays(2).toString(), QStringLiteral("2024-03-01 23:59:59"));
    EXPECT_EQ(m.nextDay().toString(), QStringLiteral("2024-02-29 00:00:00"));
    // dayEndText gives the midnight that starts the next day, here crossing from 2025 into 2026.
    EXPECT_EQ(tavenor::store::dayEndText(QDate(2025, 12, 31)), QStringLiteral("2026-01-01 00:00:00"));
}
