/*
 * Converts between dates and second counts by walking whole years from 1970 and then whole months,
 * with both directions sharing the same length helpers so that they agree.
 */
#include "common/calendar.h"

namespace {
constexpr uint32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint32_t kSecondsPerDay = 86400;

bool IsLeapYear(uint32_t year) { return year % 4 == 0; }
uint32_t YearDays(uint32_t year) { return 365 + (IsLeapYear(year) ? 1 : 0); }
// month 1-12
uint32_t MonthDays(uint32_t month, uint32_t year) { return kMonthDays[month - 1] + (month == 2 && IsLeapYear(year)); }
}  // namespace

// 1972-03-01 00:00 gives 31 + 29 days for the months and 730 for two years: 790 days, or 68256000
// seconds.
int32_t StampOfDate(const StampDate& date) {
    uint32_t days = uint32_t(date.day) - 1;
    // The bound of 12 keeps a larger month from reading past kMonthDays.
    for (uint32_t m = 1; m < date.month && m <= 12; ++m) days += MonthDays(m, date.year);
    for (uint32_t y = 1970; y < date.year; ++y) days += YearDays(y);
    return int32_t(((days * 24 + date.hour) * 60 + date.minute) * 60 + date.second);
}

StampDate DateOfStamp(int32_t seconds) {
    uint32_t days = uint32_t(seconds) / kSecondsPerDay, rest = uint32_t(seconds) % kSecondsPerDay;
    uint32_t year = 1970, month = 1;
    for (; days >= YearDays(year); ++year) days -= YearDays(year);
    // The year must be settled first, since it decides February's length.
    for (; days >= MonthDays(month, year); ++month) days -= MonthDays(month, year);
    return {uint16_t(year),        uint16_t(month),          uint16_t(days + 1),
            uint16_t(rest / 3600), uint16_t(rest / 60 % 60), uint16_t(rest % 60)};
}
