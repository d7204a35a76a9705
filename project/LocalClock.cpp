/*
 * Turns system-clock instants into local calendar readings, and does arithmetic on readings by
 * treating each local day as exactly 86400 seconds.
 */
#include "project/LocalClock.h"

#include <ctime>

namespace zd::project {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

} // namespace

LocalDateTime toLocalDateTime(std::chrono::system_clock::time_point when) {
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(when));
    std::tm tm{};
    // localtime_r is the POSIX reentrant form: it fills tm without a shared static buffer.
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalDateTime systemLocalNow() {
    return toLocalDateTime(std::chrono::system_clock::now());
}

std::int64_t localSeconds(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} /
                       std::chrono::day{static_cast<unsigned>(t.day)}};
    return std::int64_t(day.time_since_epoch().count()) * kSecondsPerDay + t.hour * 3600 +
           t.minute * 60 + t.second;
}

LocalDateTime addLocalSeconds(const LocalDateTime& t, std::int64_t seconds) {
    using namespace std::chrono;
    const std::int64_t total = localSeconds(t) + seconds;
    // Integer division truncates toward zero, so a negative total needs its remainder moved into
    // 0..86399 and the day moved back by one. A total of -1 gives days 0 and rest -1, which become
    // days -1 and rest 86399, i.e. 23:59:59 of the previous day.
    std::int64_t days = total / kSecondsPerDay;
    std::int64_t rest = total % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {int(ymd.year()),  int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(rest / 3600), int(rest % 3600 / 60),      int(rest % 60)};
}

} // namespace zd::project
