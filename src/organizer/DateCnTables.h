#pragma once
// The two tables behind DateCn, for the Gregorian years 1901-2050 at UTC+8. They are produced
// by tools/lunar-tables/make_lunar_tables.py (see its README for how they were computed and
// checked); DateCnTables.cpp is its output.
//
// kLunarYears, four bytes a year from 1901:
//   byte 0, bit 7    the lunar month that contains 1 January is the 12th (set) or the 11th;
//   byte 0, bits 0-6 the lunar day of 1 January;
//   bytes 1-2        a 16-bit mask, byte 1 high: bit 15 - k set when the k-th month counted
//                    from the one that contains 1 January has 30 days, clear for 29;
//   byte 3           the number of the month that a leap month follows; 0 when none.
// kSolarTerms, one byte a Gregorian month from January 1901: the first term of the month falls
// on day 15 - high half, the second on day 15 + low half.

#include <array>
#include <cstdint>

namespace tavenor::organizer::tables {

extern const std::array<std::uint8_t, 600> kLunarYears;
extern const std::array<std::uint8_t, 1800> kSolarTerms;

} // namespace tavenor::organizer::tables
