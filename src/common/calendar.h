// The calendar of a message area's `created` stamp: local seconds since 1970-01-01
// 00:00, every year divisible by 4 a leap year, in 32-bit arithmetic that wraps.
#pragma once

#include <cstdint>

struct StampDate {
    uint16_t year, month, day, hour, minute, second;  // month and day from 1
};

int32_t StampOfDate(const StampDate& date);
// The date of a stamp of 0 or more.
StampDate DateOfStamp(int32_t seconds);
