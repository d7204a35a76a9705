#pragma once

#include "platform/ini/IniFile.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zd {

// What the maker's update file offers one application.
struct UpdateInfo {
    int remoteRel = 0;        // newest release offered; 0 when the section or key is missing
    std::string downloadFile; // installer file name, relative to "/Software/"; may be empty
};

// Path of the update file on the maker's web server and the name it is stored under in the
// program folder.
inline constexpr std::string_view kUpdateFilePath = "/Software/Update.ini";
inline constexpr std::string_view kUpdateFileName = "Update.txt";
// An update file larger than this is refused: the real one holds a few lines.
inline constexpr std::size_t kMaxUpdateFileSize = 1024 * 1024;

// Reads key "REL" (default 0) and "DLFW" (default empty) of section `app`.
UpdateInfo readUpdateInfo(const IniFile& ini, std::string_view app);

// Percent-encodes every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~), so the result
// is one path segment whatever the input holds ('/', '?', '#', '%', spaces, control bytes).
std::string percentEncodeSegment(std::string_view text);

// `webServer` plus "/Software/Update.ini". A trailing slash of `webServer` is dropped.
std::string updateFileAddress(std::string_view webServer);

// `webServer` plus "/Software/" plus `fileName` as one encoded path segment. A name of "."
// or ".." would climb out of the folder once a browser normalises the path, so it is
// dropped and the address ends with "/Software/", as for an empty name.
std::string installerAddress(std::string_view webServer, std::string_view fileName);

} // namespace zd
