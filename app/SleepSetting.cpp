/*
 * Reads the countdown length text from the settings file and turns it into seconds, with a fixed
 * fallback for anything that is not a whole number.
 */
#include "app/SleepSetting.h"

#include "platform/ini/IniFile.h"

#include <charconv>

namespace zd {

std::string readSleepTimerValue(const std::filesystem::path& folder) {
    const IniFile ini(folder / kSettingsFileName);
    return ini.readString("AutoRefresh", "Timer", "300");
}

int sleepSecondsFrom(std::string_view text) {
    // std::from_chars accepts a leading '-' but not '+', so one '+' is stripped here by hand.
    // "+-5" would then parse as -5, so it is refused. "+300" gives 300.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return kSleepSecondsFallback;
        }
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A lone "+" is empty by now and falls back. "12s", " 12" and a number beyond int range (ec is
    // result_out_of_range) fall back too.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return kSleepSecondsFallback;
    }
    return value;
}

} // namespace zd
