#!/usr/bin/env python3
"""Computes the Chinese calendar of 1901-2050 and writes the two tables of DateCn.

The calendar is computed, not copied: true new moons by the lunar phase series of Meeus
(Astronomical Algorithms, 2nd ed., ch. 49), the apparent longitude of the sun by the abridged
VSOP87 series of the same book (appendix III) with nutation, aberration and the FK5 correction,
Delta T by the polynomials of Espenak and Meeus, all taken at China's standard time (UTC+8).
The rules are those of the Chinese calendar (GB/T 33661-2017):

  - a month begins on the day (UTC+8) of a true new moon;
  - the month that contains the winter solstice is the 11th;
  - when 13 months begin between two 11th months, the first of them (after the 11th) that
    contains no principal term (zhongqi: the sun's longitude a multiple of 30 degrees) is a
    leap month and takes the number of the month before it.

Usage:
  make_lunar_tables.py cpp  > src/organizer/DateCnTables.cpp   the tables as C++
  make_lunar_tables.py days                                     one line a day: date month leap day term
  make_lunar_tables.py close [MINUTES]                          new moons and terms near midnight

The output of `cpp` is decoded again here with the lookup of DateCn for every day of
1901-2050 and compared with the computed calendar; the script stops on any difference.
"""

import math
import sys
from datetime import date, timedelta

FIRST_YEAR, LAST_YEAR = 1901, 2050
CHINA_OFFSET_DAYS = 8 / 24

# ---------------------------------------------------------------------------------------------
# Time scales


def delta_t_seconds(year_fraction):
    """TT - UT by the polynomials of Espenak and Meeus (NASA eclipse pages, 2006)."""
    y = year_fraction
    if y < 1920:
        t = y - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t**2 + 0.0061966 * t**3 - 0.000197 * t**4
    if y < 1941:
        t = y - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t**2 + 0.0020936 * t**3
    if y < 1961:
        t = y - 1950
        return 29.07 + 0.407 * t - t**2 / 233 + t**3 / 2547
    if y < 1986:
        t = y - 1975
        return 45.45 + 1.067 * t - t**2 / 260 - t**3 / 718
    if y < 2005:
        t = y - 2000
        return (63.86 + 0.3345 * t - 0.060374 * t**2 + 0.0017275 * t**3 + 0.000651814 * t**4
                + 0.00002373599 * t**5)
    if y < 2050:
        t = y - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t**2
    u = (y - 1820) / 100
    return -20 + 32 * u * u - 0.5628 * (2150 - y)


def year_of_jd(jd):
    return 2000.0 + (jd - 2451545.0) / 365.25


def tt_to_china_jd(jde):
    """Julian day (TT) -> Julian day counted in China's standard time."""
    return jde - delta_t_seconds(year_of_jd(jde)) / 86400.0 + CHINA_OFFSET_DAYS


def day_number(jd_local):
    """The civil day (as a Julian day number) that contains a local Julian date."""
    return math.floor(jd_local + 0.5)


def jdn_to_date(jdn):
    return date(2000, 1, 1) + timedelta(days=jdn - 2451545)


def date_to_jdn(d):
    return 2451545 + (d - date(2000, 1, 1)).days


# ---------------------------------------------------------------------------------------------
# The sun: abridged VSOP87 for the Earth (amplitudes in 1e-8 rad or au)

EARTH_L = [
    [(175347046, 0, 0), (3341656, 4.6692568, 6283.07585), (34894, 4.6261, 12566.1517),
     (3497, 2.7441, 5753.3849), (3418, 2.8289, 3.5231), (3136, 3.6277, 77713.7715),
     (2676, 4.4181, 7860.4194), (2343, 6.1352, 3930.2097), (1324, 0.7425, 11506.7698),
     (1273, 2.0371, 529.691), (1199, 1.1096, 1577.3435), (990, 5.233, 5884.927),
     (902, 2.045, 26.298), (857, 3.508, 398.149), (780, 1.179, 5223.694), (753, 2.533, 5507.553),
     (505, 4.583, 18849.228), (492, 4.205, 775.523), (357, 2.92, 0.067), (317, 5.849, 11790.629),
     (284, 1.899, 796.298), (271, 0.315, 10977.079), (243, 0.345, 5486.778),
     (206, 4.806, 2544.314), (205, 1.869, 5573.143), (202, 2.458, 6069.777),
     (156, 0.833, 213.299), (132, 3.411, 2942.463), (126, 1.083, 20.775), (115, 0.645, 0.98),
     (103, 0.636, 4694.003), (102, 0.976, 15720.839), (102, 4.267, 7.114), (99, 6.21, 2146.17),
     (98, 0.68, 155.42), (86, 5.98, 161000.69), (85, 1.30, 6275.96), (85, 3.67, 71430.70),
     (80, 1.81, 17260.15), (79, 3.04, 12036.46), (75, 1.76, 5088.63), (74, 3.50, 3154.69),
     (74, 4.68, 801.82), (70, 0.83, 9437.76), (62, 3.98, 8827.39), (61, 1.82, 7084.90),
     (57, 2.78, 6286.60), (56, 4.39, 14143.50), (56, 3.47, 6279.55), (52, 0.19, 12139.55),
     (52, 1.33, 1748.02), (51, 0.28, 5856.48), (49, 0.49, 1194.45), (41, 5.37, 8429.24),
     (41, 2.40, 19651.05), (39, 6.17, 10447.39), (37, 6.04, 10213.29), (37, 2.57, 1059.38),
     (36, 1.71, 2352.87), (36, 1.78, 6812.77), (33, 0.59, 17789.85), (30, 0.44, 83996.85),
     (30, 2.74, 1349.87), (25, 3.16, 4690.48)],
    [(628331966747, 0, 0), (206059, 2.678235, 6283.07585), (4303, 2.6351, 12566.1517),
     (425, 1.590, 3.523), (119, 5.796, 26.298), (109, 2.966, 1577.344), (93, 2.59, 18849.23),
     (72, 1.14, 529.69), (68, 1.87, 398.15), (67, 4.41, 5507.55), (59, 2.89, 5223.69),
     (56, 2.17, 155.42), (45, 0.40, 796.30), (36, 0.47, 775.52), (29, 2.65, 7.11),
     (21, 5.34, 0.98), (19, 1.85, 5486.78), (19, 4.97, 213.30), (17, 2.99, 6275.96),
     (16, 0.03, 2544.31), (16, 1.43, 2146.17), (15, 1.21, 10977.08), (12, 2.83, 1748.02),
     (12, 3.26, 5088.63), (12, 5.27, 1194.45), (12, 2.08, 4694.00), (11, 0.77, 553.57),
     (10, 1.30, 6286.60), (10, 4.24, 1349.87), (9, 2.70, 242.73), (9, 5.64, 951.72),
     (8, 5.30, 2352.87), (6, 2.65, 9437.76), (6, 4.67, 4690.48)],
    [(52919, 0, 0), (8720, 1.0721, 6283.0758), (309, 0.867, 12566.152), (27, 0.05, 3.52),
     (16, 5.19, 26.30), (16, 3.68, 155.42), (10, 0.76, 18849.23), (9, 2.06, 77713.77),
     (7, 0.83, 775.52), (5, 4.66, 1577.34), (4, 1.03, 7.11), (4, 3.44, 5573.14),
     (3, 5.14, 796.30), (3, 6.05, 5507.55), (3, 1.19, 242.73), (3, 6.12, 529.69),
     (3, 0.31, 398.15), (3, 2.28, 553.57), (2, 4.38, 5223.69), (2, 3.75, 0.98)],
    [(289, 5.844, 6283.076), (35, 0, 0), (17, 5.49, 12566.15), (3, 5.20, 155.42),
     (1, 4.72, 3.52), (1, 5.30, 18849.23), (1, 5.97, 242.73)],
    [(114, 3.142, 0), (8, 4.13, 6283.08), (1, 3.84, 12566.15)],
    [(1, 3.14, 0)],
]

EARTH_R = [
    [(100013989, 0, 0), (1670700, 3.0984635, 6283.07585), (13956, 3.05525, 12566.1517),
     (3084, 5.1985, 77713.7715), (1628, 1.1739, 5753.3849), (1576, 2.8469, 7860.4194),
     (925, 5.453, 11506.770), (542, 4.564, 3930.210), (472, 3.661, 5884.927),
     (346, 0.964, 5507.553), (329, 5.900, 5223.694), (307, 0.299, 5573.143),
     (243, 4.273, 11790.629), (212, 5.847, 1577.344), (186, 5.022, 10977.079),
     (175, 3.012, 18849.228), (110, 5.055, 5486.778), (98, 0.89, 6069.78), (86, 5.69, 15720.84),
     (86, 1.27, 161000.69), (85, 0.27, 17260.15), (63, 0.92, 529.69), (57, 2.01, 83996.85),
     (56, 5.24, 71430.70), (49, 3.25, 2544.31), (47, 2.58, 775.52), (45, 5.54, 9437.76),
     (43, 6.01, 6275.96), (39, 5.36, 4694.00), (38, 2.39, 8827.39), (37, 0.83, 19651.05),
     (37, 4.90, 12139.55), (36, 1.67, 12036.46), (35, 1.84, 2942.46), (33, 0.24, 7084.90),
     (32, 0.18, 5088.63), (32, 1.78, 398.15), (28, 1.21, 6286.60), (28, 1.90, 6279.55),
     (26, 4.59, 10447.39)],
    [(103019, 1.10749, 6283.07585), (1721, 1.0644, 12566.1517), (702, 3.142, 0),
     (32, 1.02, 18849.23), (31, 2.84, 5507.55), (25, 1.32, 5223.69), (18, 1.42, 1577.34),
     (10, 5.91, 10977.08), (9, 1.42, 6275.96), (9, 0.27, 5486.78)],
    [(4359, 5.7846, 6283.0758), (124, 5.579, 12566.152), (12, 3.14, 0), (9, 3.63, 77713.77),
     (6, 1.87, 5573.14), (3, 5.47, 18849.23)],
    [(145, 4.273, 6283.076), (7, 3.92, 12566.15)],
    [(4, 2.56, 6283.08)],
]


def vsop(series, tau):
    total = 0.0
    for power, terms in enumerate(series):
        total += sum(a * math.cos(b + c * tau) for a, b, c in terms) * tau**power
    return total / 1e8


def sun_apparent_longitude(jde):
    """Apparent geocentric longitude of the sun in degrees, 0 <= x < 360."""
    tau = (jde - 2451545.0) / 365250.0
    t = tau * 10
    earth_l = vsop(EARTH_L, tau)
    earth_r = vsop(EARTH_R, tau)
    theta = math.degrees(earth_l) + 180.0
    fk5 = -0.09033 / 3600.0
    omega = math.radians(125.04452 - 1934.136261 * t)
    sun_mean = math.radians(280.4665 + 36000.7698 * t)
    moon_mean = math.radians(218.3165 + 481267.8813 * t)
    nutation = (-17.20 * math.sin(omega) - 1.32 * math.sin(2 * sun_mean)
                - 0.23 * math.sin(2 * moon_mean) + 0.21 * math.sin(2 * omega)) / 3600.0
    aberration = -20.4898 / 3600.0 / earth_r
    return (theta + fk5 + nutation + aberration) % 360.0


def sun_reaches(longitude, jde_guess):
    """The instant (TT) near jde_guess when the sun's apparent longitude equals `longitude`."""
    jde = jde_guess
    for _ in range(50):
        diff = (longitude - sun_apparent_longitude(jde) + 180.0) % 360.0 - 180.0
        jde += diff * 365.2422 / 360.0
        if abs(diff) < 1e-9:
            break
    return jde


# ---------------------------------------------------------------------------------------------
# The moon: true new moons


def new_moon(k):
    """Instant (TT) of the true new moon of lunation k (k = 0: January 2000)."""
    t = k / 1236.85
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t**2 - 0.000000150 * t**3
           + 0.00000000073 * t**4)
    e = 1 - 0.002516 * t - 0.0000074 * t**2
    m = math.radians(2.5534 + 29.10535670 * k - 0.0000014 * t**2 - 0.00000011 * t**3)
    mp = math.radians(201.5643 + 385.81693528 * k + 0.0107582 * t**2 + 0.00001238 * t**3
                      - 0.000000058 * t**4)
    f = math.radians(160.7108 + 390.67050284 * k - 0.0016118 * t**2 - 0.00000227 * t**3
                     + 0.000000011 * t**4)
    om = math.radians(124.7746 - 1.56375588 * k + 0.0020672 * t**2 + 0.00000215 * t**3)
    s = math.sin
    jde += (-0.40720 * s(mp) + 0.17241 * e * s(m) + 0.01608 * s(2 * mp) + 0.01039 * s(2 * f)
            + 0.00739 * e * s(mp - m) - 0.00514 * e * s(mp + m) + 0.00208 * e * e * s(2 * m)
            - 0.00111 * s(mp - 2 * f) - 0.00057 * s(mp + 2 * f) + 0.00056 * e * s(2 * mp + m)
            - 0.00042 * s(3 * mp) + 0.00042 * e * s(m + 2 * f) + 0.00038 * e * s(m - 2 * f)
            - 0.00024 * e * s(2 * mp - m) - 0.00017 * s(om) - 0.00007 * s(mp + 2 * m)
            + 0.00004 * s(2 * mp - 2 * f) + 0.00004 * s(3 * m) + 0.00003 * s(mp + m - 2 * f)
            + 0.00003 * s(2 * mp + 2 * f) - 0.00003 * s(mp + m + 2 * f)
            + 0.00003 * s(mp - m + 2 * f) - 0.00002 * s(mp - m - 2 * f)
            - 0.00002 * s(3 * mp + m) + 0.00002 * s(4 * mp))
    planetary = [
        (0.000325, 299.77, 0.107408, -0.009173), (0.000165, 251.88, 0.016321, 0),
        (0.000164, 251.83, 26.651886, 0), (0.000126, 349.42, 36.412478, 0),
        (0.000110, 84.66, 18.206239, 0), (0.000062, 141.74, 53.303771, 0),
        (0.000060, 207.14, 2.453732, 0), (0.000056, 154.84, 7.306860, 0),
        (0.000047, 34.52, 27.261239, 0), (0.000042, 207.19, 0.121824, 0),
        (0.000040, 291.34, 1.844379, 0), (0.000037, 161.72, 24.198154, 0),
        (0.000035, 239.56, 25.513099, 0), (0.000023, 331.55, 3.592518, 0)]
    for amp, a0, a1, a2 in planetary:
        jde += amp * math.sin(math.radians(a0 + a1 * k + a2 * t * t))
    return jde


# ---------------------------------------------------------------------------------------------
# The calendar


def term_longitude(number):
    """Term 1 is 小寒 (285 degrees), term 24 冬至 (270 degrees)."""
    return (285 + 15 * (number - 1)) % 360


# Instants these series put within seconds of midnight, closer than their accuracy (about
# 10 s; they run some 8-10 s late against the published times of 2021 and 2026). The day is
# settled by a finer computation (full VSOP87), which agrees with that lateness.
# (year, term) -> the local date of the term.
SETTLED_TERMS = {
    (1979, 2): date(1979, 1, 20),  # 大寒: here 00:00:02 on the 21st, finer 23:59:5x on the 20th
}


def solar_terms(year):
    """[(term number 1..24, local JD)] of a Gregorian year, in order."""
    out = []
    for n in range(1, 25):
        guess = date_to_jdn(date(year, 1, 6)) + (n - 1) * 15.2184
        local = tt_to_china_jd(sun_reaches(term_longitude(n), guess))
        settled = SETTLED_TERMS.get((year, n))
        if settled is not None:
            local = date_to_jdn(settled)  # noon of that day
        out.append((n, local))
    return out


def new_moons_between(jdn_from, jdn_to):
    """[(local JD)] of the new moons whose day lies in [jdn_from, jdn_to)."""
    k = math.floor((year_of_jd(jdn_from) - 2000) * 12.3685) - 2
    out = []
    while True:
        local = tt_to_china_jd(new_moon(k))
        if day_number(local) >= jdn_to:
            return out
        if day_number(local) >= jdn_from:
            out.append(local)
        k += 1


def compute_calendar():
    """Returns (months, terms): months as [(start jdn, number, leap)] in order, covering
    1900-11 to 2051-02; terms as {year: [(number, local JD)]}."""
    terms = {y: solar_terms(y) for y in range(FIRST_YEAR - 2, LAST_YEAR + 3)}
    winter = {y: day_number(terms[y][23][1]) for y in terms}
    principal_days = sorted(day_number(jd) for y in terms for n, jd in terms[y] if n % 2 == 0)
    months = []
    for y in range(FIRST_YEAR - 1, LAST_YEAR + 2):
        # From the month that holds the winter solstice of y-1 up to the one of y.
        starts = [day_number(jd) for jd in new_moons_between(winter[y - 1] - 31, winter[y] + 1)]
        first = max(i for i, s in enumerate(starts) if s <= winter[y - 1])
        last = max(i for i, s in enumerate(starts) if s <= winter[y])
        span = starts[first:last]
        ends = starts[first + 1:last + 1]
        leap_at = -1
        if len(span) == 13:
            for i in range(1, 13):
                if not any(span[i] <= p < ends[i] for p in principal_days):
                    leap_at = i
                    break
            assert leap_at > 0, y
        else:
            assert len(span) == 12, (y, len(span))
        number = 11
        for i, start in enumerate(span):
            if i == leap_at:
                months.append((start, months[-1][1], True))
                continue
            months.append((start, number, False))
            number = number % 12 + 1
    months.append((starts[last], 11, False))
    return months, terms


def day_list(months):
    """{jdn: (month, leap, day)} for every day between the first and the last month start."""
    days = {}
    for (start, number, leap), (end, _, _) in zip(months, months[1:]):
        for jdn in range(start, end):
            days[jdn] = (number, leap, jdn - start + 1)
    return days


# ---------------------------------------------------------------------------------------------
# The encodings


def encode_year(year, months, days):
    jan1 = date_to_jdn(date(year, 1, 1))
    dec31 = date_to_jdn(date(year, 12, 31))
    number, leap, day = days[jan1]
    assert number in (11, 12), (year, number)
    first = max(i for i, m in enumerate(months) if m[0] <= jan1)
    mask = 0
    leap_follows = 0
    k = 0
    i = first
    while months[i][0] <= dec31:
        length = months[i + 1][0] - months[i][0]
        assert length in (29, 30), (year, length)
        assert k < 16, year
        if length == 30:
            mask |= 1 << (15 - k)
        if k > 0 and months[i][2]:
            leap_follows = months[i - 1][1]
        i += 1
        k += 1
    return [(0x80 if number == 12 else 0) | day, mask >> 8, mask & 0xFF, leap_follows]


def encode_terms(year, terms):
    out = []
    for month in range(1, 13):
        first = jdn_to_date(day_number(terms[year][2 * month - 2][1]))
        second = jdn_to_date(day_number(terms[year][2 * month - 1][1]))
        assert first.month == month and second.month == month, (year, month)
        high, low = 15 - first.day, second.day - 15
        assert 0 <= high < 16 and 0 < low < 16, (year, month)
        out.append(high << 4 | low)
    return out


def decode(year_table, d):
    """The lunar (month, leap, day) of a date, by the lookup that DateCn does."""
    entry = year_table[d.year - FIRST_YEAR]
    first_number = 12 if entry[0] & 0x80 else 11
    jan1_day = entry[0] & 0x7F
    mask = entry[1] << 8 | entry[2]
    n = (d - date(d.year, 1, 1)).days
    length = lambda k: 30 if mask & (1 << (15 - k)) else 29
    if n <= length(0) - jan1_day:
        leap = False
        if d.year > FIRST_YEAR:
            prev = decode(year_table, date(d.year - 1, 12, 31))
            leap = prev[1] and prev[0] == first_number
        return first_number, leap, n + jan1_day
    total = length(0) - jan1_day
    number, leap = first_number, False
    k = 1
    while True:
        if not leap and number == entry[3]:
            leap = True
        else:
            number, leap = number % 12 + 1, False
        if n <= total + length(k):
            return number, leap, n - total
        total += length(k)
        k += 1


def build():
    months, terms = compute_calendar()
    days = day_list(months)
    years = [encode_year(y, months, days) for y in range(FIRST_YEAR, LAST_YEAR + 1)]
    term_bytes = [b for y in range(FIRST_YEAR, LAST_YEAR + 1) for b in encode_terms(y, terms)]
    d = date(FIRST_YEAR, 1, 1)
    while d.year <= LAST_YEAR:
        got = decode(years, d)
        want = days[date_to_jdn(d)]
        if got != want:
            sys.exit(f"decoding {d} gives {got}, the calendar says {want}")
        d += timedelta(days=1)
    return months, terms, days, years, term_bytes


def write_cpp(years, term_bytes):
    print("// Generated by tools/lunar-tables/make_lunar_tables.py; do not edit by hand.")
    print("// The Chinese calendar and the solar terms of 1901-2050 at UTC+8, computed from true new")
    print("// moons and the apparent longitude of the sun (see tools/lunar-tables/README.md).")
    print()
    print('#include "DateCnTables.h"')
    print()
    print("namespace tavenor::organizer::tables {")
    print()
    print("// Per year: lunar day of 1 January (bit 7: in the 12th month), the month-length mask")
    print("// (high byte, low byte) and the month that a leap month follows.")
    print(f"const std::array<std::uint8_t, {len(years) * 4}> kLunarYears = {{")
    for i, entry in enumerate(years):
        print("    " + ", ".join(f"0x{b:02X}" for b in entry) + f",  // {FIRST_YEAR + i}")
    print("};")
    print()
    print("// Per month: high half 15 - day of the first term, low half day of the second term - 15.")
    print(f"const std::array<std::uint8_t, {len(term_bytes)}> kSolarTerms = {{")
    for y in range(LAST_YEAR - FIRST_YEAR + 1):
        row = term_bytes[y * 12:(y + 1) * 12]
        print("    " + ", ".join(f"0x{b:02X}" for b in row) + f",  // {FIRST_YEAR + y}")
    print("};")
    print()
    print("} // namespace tavenor::organizer::tables")


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "cpp"
    months, terms, days, years, term_bytes = build()
    if mode == "cpp":
        write_cpp(years, term_bytes)
    elif mode == "days":
        term_days = {day_number(jd): n for y in terms for n, jd in terms[y]}
        d = date(FIRST_YEAR, 1, 1)
        while d.year <= LAST_YEAR:
            jdn = date_to_jdn(d)
            number, leap, day = days[jdn]
            print(f"{d.isoformat()}\t{number}\t{int(leap)}\t{day}\t{term_days.get(jdn, 0)}")
            d += timedelta(days=1)
    elif mode == "close":
        limit = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
        first, last = date_to_jdn(date(FIRST_YEAR, 1, 1)), date_to_jdn(date(LAST_YEAR, 12, 31))
        events = [("new moon", jd) for jd in new_moons_between(first - 30, last + 31)]
        events += [(f"term {n}", jd) for y in range(FIRST_YEAR, LAST_YEAR + 1) for n, jd in terms[y]]
        for what, jd in sorted(events, key=lambda e: e[1]):
            minutes = ((jd + 0.5) % 1.0) * 1440.0
            margin = min(minutes, 1440.0 - minutes)
            if margin < limit:
                stamp = jdn_to_date(day_number(jd)).isoformat()
                print(f"{stamp}\t{what}\t{int(minutes // 60):02d}:{minutes % 60:05.2f}\t"
                      f"{margin:.2f} min from midnight")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
