#pragma once

#include "project/LocalClock.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// File housekeeping and checks behind the module's error list log. Nothing here raises an
// error to its caller except where a contract says so.
namespace zd::project {

// "Loglist" + `name` + the date as YYYY-MM-DD + ".txt": one log file per name and day.
std::string errorListFileName(std::string_view name, const LocalDateTime& today);

// Whether `name` matches `pattern`, where '*' stands for any run of characters and '?' for
// one; letters match without regard to ASCII case, as file names do on the maker's platform.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// Deletes the files in `folder` matching `pattern` (hidden ones included; folders skipped)
// whose last-write time, read on the local calendar, is earlier than `now` minus `daysOld`
// days: a file written exactly that long ago to the second stays. `pattern` may start with
// sub-folders ("old/*.txt"). Fails silently: a file that cannot be deleted stays, and an
// error while listing ends the run.
void deleteOldFiles(const std::filesystem::path& folder, std::string_view pattern, int daysOld,
                    const LocalDateTime& now) noexcept;

// Syntax check of an e-mail address: a non-empty name before the first '@', a domain of at
// least five characters after it whose first '.' leaves at least two characters behind it,
// and only A-Z, a-z, 0-9, '-', '.' and '_' in both parts. The empty text is not valid.
bool isEmailValid(std::string_view MailAddress);

// Lines of a text file as a string list reads them: CR LF, LF or CR end a line; a final line
// break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// The lines joined as a string list writes them: each followed by a line break.
std::string joinLines(const std::vector<std::string>& lines);

} // namespace zd::project
