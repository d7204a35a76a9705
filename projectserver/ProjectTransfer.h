#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zd {

namespace rpc {
class Connection;
}

inline constexpr std::string_view kMrvIniName = "mrv.ini";
inline constexpr std::string_view kLocalDirName = "LocalDir";
inline constexpr std::string_view kVersionFileName = "version.ini";

// The folder that holds the local project folders: LocalDir in the program's folder.
std::filesystem::path localDirOf(const std::filesystem::path& programDir);

// Points the connection at the project server named in mrv.ini in `programDir` (section
// "DataSnap": TCPHost/TCPPort for tcp/ip, HTTPHost/HTTPPort for http; defaults localhost,
// 10016 and 10017). The connection is closed first; with `TryOpen` it is then opened, and a
// failure to open is swallowed. Returns whether the connection is open.
bool ConnectToDataSnap(rpc::Connection& SQLConnection1, const std::filesystem::path& programDir,
                       bool TCPIP, bool TryOpen);

// One step of a transfer, for progress reports. `file` is relative to the local project
// folder, with "/" between folders.
struct TransferEvent {
    enum class Kind {
        Received,   // a file was downloaded (put in place when the transfer commits)
        NoStream,   // the server had no content for a file; nothing was written
        UpToDate,   // a project file's recorded version is not older than the server's (a
                    // server version below 0: the server does not hold the file)
        Sent,       // a file was uploaded
        SubProject, // a sub-project's version was recorded (`file` is its folder)
    };
    Kind kind;
    std::string file;
    std::size_t bytes = 0;
    std::optional<int> version; // the server's version, where the step has one
};
using TransferProgress = std::function<void(const TransferEvent&)>;

// Downloads project `ProjectID` into `localDir`/ProjectID: the project files whose server
// version is newer than the one recorded in version.ini, every file of every mobile and touch
// sub-project, and the server data files. `localDir` is not created. Files are received into
// temporary files as they arrive; once the last reply has come and nothing followed it, they
// are renamed into place and the version file is written, so a transfer that fails leaves the
// folder as it was (and removes the folders it made and left empty). Opens the connection with
// its current settings and closes it at the end, also after a failure. Throws rpc::RpcError for
// a failed call and std::system_error / std::filesystem::filesystem_error for a local failure.
// Throws std::invalid_argument before connecting when `ProjectID` is not usable as a folder
// name.
void DataSnapServerProjectGET(rpc::Connection& SQLConnection1,
                              const std::filesystem::path& localDir, const std::string& ProjectID,
                              const TransferProgress& progress = {});

// Uploads the project files present in `localDir`/ProjectID and the files of each sub-folder
// of its Mobiel and Touch folders (in name order, which gives each its position), each sent as
// it is read. The versions the server reports are recorded when the whole upload succeeded.
// Connection handling and errors as for the download.
void DataSnapServerProjectPUT(rpc::Connection& SQLConnection1,
                              const std::filesystem::path& localDir, const std::string& ProjectID,
                              const TransferProgress& progress = {});

// Whether a project or sub-project name can be a folder name and a version-file key: not
// empty, not "." or "..", no path separator, control character (C0, DEL, C1), line or paragraph
// separator (U+2028, U+2029) or '=', no blank at either end, and not starting with '[', ';' or
// '#'.
bool isUsableFolderName(std::string_view name);

} // namespace zd
