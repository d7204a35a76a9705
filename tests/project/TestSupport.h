/*
 * Helpers the project tests share: byte-exact file write and read, a recursive listing of a
 * folder, conversion of a local calendar time to a file time, and a LocalClock that always returns
 * one fixed moment.
 */
#pragma once

#include "project/LocalClock.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace zd::project::test {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& p, const std::string& text) {
    // Binary mode keeps text byte for byte, so the CRLF cases in the tests reach the file
    // unchanged.
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every path below `dir`, folders included.
inline std::vector<fs::path> allEntries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out.push_back(e.path());
    }
    return out;
}

// The file time that reads as `t` on the local calendar.
inline fs::file_time_type fileTimeAtLocal(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    return std::chrono::time_point_cast<fs::file_time_type::duration>(
        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

// 2 March 2016, 14:05:09 local time.
inline constexpr LocalDateTime kToday{2016, 3, 2, 14, 5, 9};

inline LocalClock fixedClock(const LocalDateTime& t = kToday) {
    // t is captured by value, so the clock stays valid after the argument is gone.
    return [t] { return t; };
}

} // namespace zd::project::test
