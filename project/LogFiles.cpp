/*
 * Implements the helpers behind the error list log: dated file names, wildcard matching of names,
 * deletion of old files, an e-mail syntax check, and splitting and joining of lines.
 * deleteOldFiles uses matchesWildcard to choose files and localSeconds to compare each file's
 * local write time with the limit.
 */
#include "project/LogFiles.h"

#include "platform/text/AsciiCase.h"

#include <cstdio>
#include <system_error>

namespace zd::project {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Only ASCII letters, digits and '-', '.' and '_' pass; '@', '+' and any non-ASCII byte are
// rejected.
bool isMailCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool allMailCharacters(std::string_view s) {
    for (const char c : s) {
        if (!isMailCharacter(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string errorListFileName(std::string_view name, const LocalDateTime& today) {
    char date[16];
    // Fields are zero-padded to fixed widths (month 3 and day 9 give "-03-09"), so files with one
    // name sort by date.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
    return "Loglist" + std::string(name) + date + ".txt";
}

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    // Greedy match with one backtrack point: the last '*' seen.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || text::asciiLower(pattern[p]) == text::asciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name, so "a" matches "a*".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

void deleteOldFiles(const fs::path& folder, std::string_view pattern, int daysOld,
                    const LocalDateTime& now) noexcept {
    try {
        const fs::path patternPath{std::string(pattern)};
        const fs::path dir = folder / patternPath.parent_path();
        const std::string namePattern = patternPath.filename().string();
        // Whole days back from now in local seconds; only a file strictly older than this limit is
        // removed.
        const std::int64_t limit = localSeconds(now) - std::int64_t(daysOld) * kSecondsPerDay;

        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            if (!matchesWildcard(entry.path().filename().string(), namePattern)) {
                continue;
            }
            std::error_code entryError;
            if (entry.is_directory(entryError) || entryError) {
                continue;
            }
            const auto written = fs::last_write_time(entry.path(), entryError);
            if (entryError) {
                continue;
            }
            const auto writtenLocal =
                toLocalDateTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                    std::chrono::file_clock::to_sys(written)));
            if (localSeconds(writtenLocal) < limit) {
                fs::remove(entry.path(), entryError);
            }
        }
    } catch (...) {
        // Housekeeping never disturbs the caller.
    }
}

bool isEmailValid(std::string_view MailAddress) {
    const auto at = MailAddress.find('@');
    if (at == std::string_view::npos) {
        return false;
    }
    const std::string_view name = MailAddress.substr(0, at);
    const std::string_view domain = MailAddress.substr(at + 1);
    if (name.empty() || domain.size() < 5) {
        return false;
    }
    const auto dot = domain.find('.');
    // The dot's position counted from 1 may be at most the length minus 2.
    if (dot == std::string_view::npos || dot + 1 > domain.size() - 2) {
        return false;
    }
    return allMailCharacters(name) && allMailCharacters(domain);
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF ends one line, not two, so "a\r\nb" yields "a" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    // Text after the last break becomes a line of its own; a trailing break leaves start at the
    // end and adds nothing.
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace zd::project
