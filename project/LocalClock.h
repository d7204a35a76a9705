#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace zd::project {

// A reading of the wall clock in the local time zone, as the user's calendar shows it.
struct LocalDateTime {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

// Gives the local date and time now. The module reads "today" and "now" only through one of
// these, so tests can fix them.
using LocalClock = std::function<LocalDateTime()>;

// The system clock read in the local time zone.
LocalDateTime systemLocalNow();

// A point in time read in the local time zone (whole seconds, fractions dropped).
LocalDateTime toLocalDateTime(std::chrono::system_clock::time_point when);

// Seconds from 1970-01-01 00:00:00 on the local calendar, every day counted as 86400 seconds,
// so two readings compare and subtract as their wall-clock texts do.
std::int64_t localSeconds(const LocalDateTime& t);

// The reading `seconds` earlier (or later, when negative) on the same local calendar.
LocalDateTime addLocalSeconds(const LocalDateTime& t, std::int64_t seconds);

} // namespace zd::project
