#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zd {

// Name of the settings file in the program folder. It is only read, never written.
inline constexpr std::string_view kSettingsFileName = "mrvNuvo.ini";

// Countdown length used when the settings text is not a whole number.
inline constexpr int kSleepSecondsFallback = 120;

// The inactivity countdown length as text: [AutoRefresh] Timer of the settings file in
// `folder`, "300" when the file, the section or the key is missing (a key present with an
// empty value gives ""). Never fails: an unreadable file counts as missing.
std::string readSleepTimerValue(const std::filesystem::path& folder);

// Seconds for a countdown text: a decimal whole number in 32-bit range with an optional sign
// and nothing else around it, or kSleepSecondsFallback when the text is not one.
int sleepSecondsFrom(std::string_view text);

} // namespace zd
