/*
 * Keeps the module's error list in memory and in one text file per name and day under
 * ProjDir/LogList. SetErrorListFileName picks that file, reloads any lines it already holds, and
 * prunes .txt files there that are older than 60 days. AddErrorList appends a line stamped with
 * the time of day and then rewrites the whole file. Until a file name is set, lines stay only in
 * memory.
 */
#include "platform/fs/AtomicFile.h"
#include "project/LogFiles.h"
#include "project/TDataModuleMRV.h"

#include <cstdio>
#include <system_error>

namespace zd::project {
namespace fs = std::filesystem;

namespace {

constexpr int kErrorListDaysKept = 60;

std::string timeOfDay(const LocalDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

} // namespace

void TDataModuleMRV::SetErrorListFileName(std::string_view FileName) {
    ErrorList.clear();
    const fs::path folder = ProjDir / "LogList";
    std::error_code ignored;
    fs::create_directory(folder, ignored);

    const LocalDateTime now = clock_();
    ErrorListName = folder / errorListFileName(FileName, now);
    if (fs::exists(ErrorListName, ignored)) {
        ErrorList = splitLines(readWholeFile(ErrorListName));
    }
    deleteOldFiles(folder, "*.txt", kErrorListDaysKept, now);
}

void TDataModuleMRV::AddErrorList(std::string_view ErrorString) {
    // A clock reading of 9:05:03 turns "x" into "x @ 09:05:03".
    ErrorList.push_back(std::string(ErrorString) + " @ " + timeOfDay(clock_()));
    if (ErrorListName.empty()) {
        return;
    }
    try {
        writeFileAtomically(ErrorListName, joinLines(ErrorList));
    } catch (const std::exception&) {
        // The line stays in ErrorList and goes out with the next successful write.
    }
}

void TDataModuleMRV::DeleteOldFiles(const fs::path& Path, std::string_view RFiles,
                                    int DaysOld) const {
    deleteOldFiles(Path, RFiles, DaysOld, clock_());
}

bool TDataModuleMRV::IsEmailValid(std::string_view MailAddress) const {
    return isEmailValid(MailAddress);
}

} // namespace zd::project
