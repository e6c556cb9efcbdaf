/*
 * Adds Jet-style scalar SQL functions and a PINYIN collation to a SQLite connection. Every date
 * argument passes through momentOf, which accepts text "Y-M-D[ H:M[:S[.frac]]]" or a Jet serial
 * number and turns it into a day number since 1970-01-01 plus seconds into the day. The calendar
 * arithmetic uses integer day-count conversions in the proleptic Gregorian calendar, and date
 * results come back as text "YYYY-MM-DD HH:MM:SS". A date that does not parse yields NULL, and an
 * unknown interval name raises an SQL error.
 */
#include "SqlFunctions.h"

#include "Moment.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace tavenor::store {

namespace {

// A moment as a day number (days since 1970-01-01) and seconds into the day.
struct Moment {
    long long day = 0;
    int second = 0;
};

// Counts years from March so the leap day falls at the end of the year, and works in 400-year eras
// of 146097 days; 719468 shifts the count to 1970-01-01. Tracing (1970,1,1): y=1969, era=4,
// yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
long long daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// Inverse of daysFromCivil: it finds the era and the year of the era after taking out leap days,
// then the March-based month, and moves January and February into the next year.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Reads exactly `digits` digits and advances p past them; it fails on a short or non-digit input.
bool readNumber(const char*& p, const char* end, int digits, int& out) {
    out = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

// Needs a four-digit year; '-' and '/' are both accepted, even mixed within one text.
std::optional<Moment> parseText(const char* s, int n) {
    const char* p = s;
    const char* end = s + n;
    while (p < end && *p == ' ')
        ++p;
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (!readNumber(p, end, 4, y) || p >= end || (*p != '-' && *p != '/'))
        return std::nullopt;
    ++p;
    // Months and days may have one or two digits ("2010-6-8").
    auto readShort = [&](int& out) {
        out = 0;
        int digits = 0;
        while (p < end && *p >= '0' && *p <= '9' && digits < 2) {
            out = out * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        return digits > 0;
    };
    if (!readShort(mo) || p >= end || (*p != '-' && *p != '/'))
        return std::nullopt;
    ++p;
    if (!readShort(d))
        return std::nullopt;
    if (p < end && (*p == ' ' || *p == 'T')) {
        ++p;
        // The comma expression steps past ':' before minutes are read; an hour without minutes is
        // rejected.
        if (!readShort(h) || p >= end || *p != ':' || !(++p, readShort(mi)))
            return std::nullopt;
        if (p < end && *p == ':') {
            ++p;
            if (!readShort(se))
                return std::nullopt;
            // Fractional seconds are skipped, not rounded.
            if (p < end && *p == '.')
                while (p < end && (*p == '.' || (*p >= '0' && *p <= '9')))
                    ++p;
        }
    }
    while (p < end && *p == ' ')
        ++p;
    // Only blanks may surround the value, and each field must be in range; the day of the month is
    // checked next.
    if (p != end || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    const long long day = daysFromCivil(y, unsigned(mo), unsigned(d));
    int cy, cm, cd;
    civilFromDays(day, cy, cm, cd);
    // A day past the end of its month rolls over in the round trip: 2023-02-30 comes back as March
    // 2, and 2 != 30.
    if (cd != d) // 2023-02-30 and the like
        return std::nullopt;
    return Moment{day, h * 3600 + mi * 60 + se};
}

constexpr long long kJetEpochDay = -25569; // 1899-12-30 as days since 1970-01-01

// Serial 1.5 gives day -25568 (1899-12-31) and second 43200, noon. NULL and BLOB give nothing, so
// the SQL result is NULL.
std::optional<Moment> momentOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return parseText(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                         sqlite3_value_bytes(v));
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double serial = sqlite3_value_double(v);
        const double whole = std::floor(serial);
        Moment m;
        m.day = (long long)whole + kJetEpochDay;
        m.second = int(std::llround((serial - whole) * 86400.0));
        // Rounding can reach a full day, such as a fraction of 0.9999999; that becomes midnight of
        // the next day.
        if (m.second >= 86400) {
            m.second -= 86400;
            ++m.day;
        }
        return m;
    }
    default:
        return std::nullopt;
    }
}

std::string formatMoment(const Moment& m) {
    int y, mo, d;
    civilFromDays(m.day, y, mo, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, m.second / 3600,
                  (m.second / 60) % 60, m.second % 60);
    return buf;
}

// Sunday is 0, so day 0 gives 4. Adding 7 keeps the negative remainders of days before 1970 in
// range.
int weekdaySunday0(long long day) { // 1970-01-01 was a Thursday
    return int(((day % 7) + 7 + 4) % 7);
}

// Lowercased so "YYYY" and "yyyy" match alike; NULL becomes empty text and so an unknown interval.
std::string unitOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    std::string u = t ? reinterpret_cast<const char*>(t) : "";
    for (char& c : u)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return u;
}

// 1 means weeks start on Sunday; a missing, NULL or out-of-range argument falls back to 1.
int firstDayArg(int argc, sqlite3_value** argv, int index) {
    if (argc <= index || sqlite3_value_type(argv[index]) == SQLITE_NULL)
        return 1;
    const int fd = sqlite3_value_int(argv[index]);
    return fd >= 1 && fd <= 7 ? fd : 1;
}

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto m = momentOf(argv[0]);
    if (!m)
        return sqlite3_result_null(ctx);
    // Drops the time of day, so the result is midnight of that day.
    m->second = 0;
    resultText(ctx, formatMoment(*m));
}

// Part 0 yields the year, 1 the month and 2 the day.
template <int Part> void fnDatePartOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto m = momentOf(argv[0]);
    if (!m)
        return sqlite3_result_null(ctx);
    int y, mo, d;
    civilFromDays(m->day, y, mo, d);
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? mo : d);
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray text = ::tavenor::store::Moment::now().toString().toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Steps back to the most recent day that is the week's first day. With firstDay 2 (Monday), day 0
// (a Thursday) gives (4-1+7)%7=3 and so day -3.
long long weekStart(long long day, int firstDay) {
    return day - ((weekdaySunday0(day) - (firstDay - 1) + 7) % 7);
}

// Result is argv[2] minus argv[1]. "d" and "y" count days, while yyyy, q and m count calendar
// boundaries and ignore the day within the month. ww counts week starts, and w counts whole 7-day
// spans truncated toward zero. h and n use floor division, so 10:59 to 11:00 is one hour, and
// before 1970 -1 second still falls in hour -1.
void fnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const std::string unit = unitOf(argv[0]);
    auto a = momentOf(argv[1]);
    auto b = momentOf(argv[2]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    int ya, ma, da, yb, mb, db;
    civilFromDays(a->day, ya, ma, da);
    civilFromDays(b->day, yb, mb, db);
    const long long sa = a->day * 86400 + a->second;
    const long long sb = b->day * 86400 + b->second;
    auto floorDiv = [](long long x, long long y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    long long r;
    if (unit == "d" || unit == "y")
        r = b->day - a->day;
    else if (unit == "yyyy")
        r = yb - ya;
    else if (unit == "q")
        r = (yb * 4 + (mb - 1) / 3) - (ya * 4 + (ma - 1) / 3);
    else if (unit == "m")
        r = (yb * 12 + mb) - (ya * 12 + ma);
    else if (unit == "ww")
        r = (weekStart(b->day, firstDayArg(argc, argv, 3)) -
             weekStart(a->day, firstDayArg(argc, argv, 3))) / 7;
    else if (unit == "w")
        r = (b->day - a->day) / 7;
    else if (unit == "h")
        r = floorDiv(sb, 3600) - floorDiv(sa, 3600);
    else if (unit == "n")
        r = floorDiv(sb, 60) - floorDiv(sa, 60);
    else if (unit == "s")
        r = sb - sa;
    else
        return sqlite3_result_error(ctx, "DATEDIFF: unknown interval", -1);
    sqlite3_result_int64(ctx, r);
}

void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const std::string unit = unitOf(argv[0]);
    auto m = momentOf(argv[1]);
    if (!m)
        return sqlite3_result_null(ctx);
    // Only "w" and "ww" use firstDay.
    const int firstDay = firstDayArg(argc, argv, 2);
    int y, mo, d;
    civilFromDays(m->day, y, mo, d);
    const long long jan1 = daysFromCivil(y, 1, 1);
    long long r;
    if (unit == "yyyy")
        r = y;
    else if (unit == "q")
        r = (mo - 1) / 3 + 1;
    else if (unit == "m")
        r = mo;
    else if (unit == "d")
        r = d;
    else if (unit == "y")
        r = m->day - jan1 + 1;
    else if (unit == "w")
        r = (weekdaySunday0(m->day) - (firstDay - 1) + 7) % 7 + 1;
    else if (unit == "ww")
        r = (m->day - weekStart(jan1, firstDay)) / 7 + 1;
    else if (unit == "h")
        r = m->second / 3600;
    else if (unit == "n")
        r = (m->second / 60) % 60;
    else if (unit == "s")
        r = m->second % 60;
    else
        return sqlite3_result_error(ctx, "datepart: unknown interval", -1);
    sqlite3_result_int64(ctx, r);
}

// Integers give decimal digits, and floats give up to 15 significant digits with an uppercase
// exponent if one is needed. Text and blobs pass through unchanged.
void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return resultText(ctx, std::to_string(sqlite3_value_int64(argv[0])));
    case SQLITE_FLOAT: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15G", sqlite3_value_double(argv[0]));
        return resultText(ctx, buf);
    }
    default:
        return sqlite3_result_value(ctx, argv[0]);
    }
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The count is clamped to 0 through 1048576 spaces.
    const long long n = std::max<long long>(0, std::min<long long>(sqlite3_value_int64(argv[0]),
                                                                   1 << 20));
    resultText(ctx, std::string(size_t(n), ' '));
}

// Character (not byte) positions of a UTF-8 text.
template <bool FromRight> void fnSide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    // A negative count becomes 0, giving empty text; counts are in QString units.
    const qsizetype n = std::max<qsizetype>(0, sqlite3_value_int64(argv[1]));
    const QByteArray out = (FromRight ? s.right(n) : s.left(n)).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

int collatePinyin(void*, int na, const void* a, int nb, const void* b) {
    // Ordering follows the Chinese (China) locale; thread_local gives each thread its own
    // collator.
    thread_local QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    return collator.compare(QString::fromUtf8(static_cast<const char*>(a), na),
                            QString::fromUtf8(static_cast<const char*>(b), nb));
}

} // namespace

void registerSqlFunctions(sqlite3* h) {
    // The deterministic flag lets SQLite reuse results for equal arguments; now reads the clock,
    // so it leaves the flag out.
    constexpr int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"isnull", 1, det, fnIsNull},        {"DateValue", 1, det, fnDateValue},
        {"Year", 1, det, fnDatePartOf<0>},   {"Month", 1, det, fnDatePartOf<1>},
        {"Day", 1, det, fnDatePartOf<2>},    {"now", 0, SQLITE_UTF8, fnNow},
        {"DATEDIFF", 3, det, fnDateDiff},    {"DATEDIFF", 4, det, fnDateDiff},
        {"datepart", 2, det, fnDatePart},    {"datepart", 3, det, fnDatePart},
        {"cstr", 1, det, fnCStr},            {"space", 1, det, fnSpace},
        {"right", 2, det, fnSide<true>},     {"left", 2, det, fnSide<false>},
    };
    // DATEDIFF and datepart are registered twice, and SQLite picks the entry by the number of
    // arguments in the call.
    for (const Fn& f : fns)
        sqlite3_create_function_v2(h, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr,
                                   nullptr);
    // Queries reach the collation as COLLATE PINYIN.
    sqlite3_create_collation_v2(h, "PINYIN", SQLITE_UTF8, nullptr, collatePinyin, nullptr);
}

} // namespace tavenor::store
