/*
 * Copies a project between the local project folder and the project server, in either direction. A
 * download validates the project ID, then fetches each project file whose server version is newer
 * than the one in the version file. It then fetches the mobiel and touch sub-projects and the
 * server-data files, staging everything in a TransferStaging that is committed only after
 * endCalls. An upload sends each project file, mobiel sub-project and touch sub-project that
 * exists on disk, and records the versions the server reports in the same staged version file.
 * CloseOnExit closes the connection on every exit path, including exceptions.
 */
#include "projectserver/ProjectTransfer.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcError.h"
#include "projectserver/TServerMethods1Client.h"
#include "projectserver/TransferFiles.h"
#include "projectserver/uFileNames.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zd {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMobielFolder = "Mobiel";
constexpr std::string_view kTouchFolder = "Touch";
constexpr std::string_view kServerDataFolder = "ServerData";
// Key, in the "serverdata" section of the version file, holding the server-data version.
constexpr std::string_view kServerDataKey = "ServerData";

// Closes the connection when the transfer ends, however it ends.
class CloseOnExit {
public:
    // Keeps only a reference, so the connection must outlive this guard; the transfer functions
    // construct it before open() so a failed open is closed too.
    explicit CloseOnExit(rpc::Connection& connection) : connection_(connection) {}
    ~CloseOnExit() { connection_.close(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    rpc::Connection& connection_;
};

// Called before the connection is opened, so an unusable ID throws std::invalid_argument without
// any server contact.
void requireUsableProjectID(const std::string& ProjectID) {
    if (!isUsableFolderName(ProjectID)) {
        throw std::invalid_argument("\"" + ProjectID +
                                    "\" cannot be used as a project folder name");
    }
}

// A name from the server becomes a folder and a key: one that could leave the project folder
// or break the version file ends the transfer.
void requireUsableServerName(const std::string& name, const char* call) {
    // Protocol-kind RpcError naming the server call that supplied `name`, so the progress of a bad
    // reply is attributable.
    if (!isUsableFolderName(name)) {
        throw rpc::RpcError(rpc::RpcError::Kind::Protocol, call,
                            "the server named a sub-project \"" + name +
                                "\", which cannot be a folder name");
    }
}

// Receives a file from `fetch` (a GetFile call writing into the stream it is given) as the
// bytes arrive. Returns the size kept for the commit, or nothing when the server sent no
// stream.
template <typename Fetch>
std::optional<std::size_t> receiveFile(TransferStaging& staging, const fs::path& target,
                                       Fetch&& fetch, const fs::path& folder = {}) {
    // `folder`, when given, is passed to the staging so that folder is made only for a file that
    // actually arrives.
    auto file = staging.beginFile(target, folder);
    // The fetch writes into a borrowed handle over the staged file; an empty returned handle means
    // the server had no stream for this file.
    const rpc::StreamHandle got = fetch(rpc::StreamHandle::borrowed(*file));
    if (!got) {
        return std::nullopt;
    }
    // Hands the staged file back to the staging and returns the byte count it keeps for the
    // commit.
    return staging.receive(std::move(file));
}

// Silent when no progress callback is set; bytes default to 0 and version to none for events that
// carry neither.
void report(const TransferProgress& progress, TransferEvent::Kind kind, std::string file,
            std::size_t bytes = 0, std::optional<int> version = std::nullopt) {
    if (progress) {
        progress(TransferEvent{kind, std::move(file), bytes, version});
    }
}

// One sub-project kind: its local folder, its section in the version file, the server call named
// in errors, the highest file number (inclusive) and the function giving a file name from its
// number.
struct SubProjectSet {
    std::string_view folder;
    const char* section;
    const char* nameCall;
    int lastFileNr;
    std::string (*fileName)(int);
};

constexpr SubProjectSet kMobielSet{kMobielFolder, "mobiel", "TServerMethods1.GetMobielNaamVersie",
                                   kLastMobielFileNr, &GetMobielFileName};
constexpr SubProjectSet kTouchSet{kTouchFolder, "touch", "TServerMethods1.GetTouchNaamVersie",
                                  kLastTouchFileNr, &GetTouchFileName};

void downloadSubProjects(TServerMethods1Client& proxy, const SubProjectSet& set,
                         const std::string& ProjectID, const fs::path& dir,
                         TransferStaging& staging, std::string& Naam, std::int32_t& Versie,
                         const TransferProgress& progress) {
    // The set is told apart by its folder, which selects the Mobiel or the Touch server calls
    // throughout.
    const bool mobiel = set.folder == kMobielFolder;
    const std::int32_t count = mobiel ? proxy.GetMobiel(ProjectID) : proxy.GetTouch(ProjectID);
    // A count of zero or below makes no folder and writes no version.
    if (count <= 0) {
        return;
    }
    const fs::path setDir = dir / set.folder;
    staging.makeFolder(setDir);
    for (std::int32_t i = 0; i < count; ++i) {
        if (mobiel) {
            // Fills Naam and Versie for position i through the reference parameters.
            proxy.GetMobielNaamVersie(ProjectID, i, Naam, Versie);
        } else {
            proxy.GetTouchNaamVersie(ProjectID, i, Naam, Versie);
        }
        // Checked before Naam is joined to a path or used as an INI key.
        requireUsableServerName(Naam, set.nameCall);
        const fs::path subDir = setDir / Naam;
        staging.makeFolder(subDir);
        const std::string relative = std::string(set.folder) + "/" + Naam;
        for (int j = 0; j <= set.lastFileNr; ++j) {
            const std::string name = set.fileName(j);
            const auto bytes = receiveFile(staging, subDir / name, [&](rpc::StreamHandle into) {
                return mobiel ? proxy.GetFileMobiel(ProjectID, Naam, j, std::move(into))
                              : proxy.GetFileTouch(ProjectID, Naam, j, std::move(into));
            });
            // A file without a stream is reported and skipped; the sub-project's version is still
            // written below.
            if (!bytes) {
                report(progress, TransferEvent::Kind::NoStream, relative + "/" + name);
                continue;
            }
            report(progress, TransferEvent::Kind::Received, relative + "/" + name, *bytes);
        }
        // Staged under the set's section with the server's name as key, e.g. [mobiel] Kitchen=4.
        staging.versions().writeInteger(set.section, Naam, Versie);
        report(progress, TransferEvent::Kind::SubProject, relative, 0, Versie);
    }
}

void uploadSubProjects(TServerMethods1Client& proxy, const SubProjectSet& set,
                       const std::string& ProjectID, const fs::path& dir, IniFile& versions,
                       std::int32_t& Versie, const TransferProgress& progress) {
    const bool mobiel = set.folder == kMobielFolder;
    const fs::path setDir = dir / set.folder;
    // No set folder means nothing of this kind is sent.
    if (!fs::is_directory(setDir)) {
        return;
    }
    std::vector<std::string> folders;
    // Only sub-folders count; loose files in the set folder are ignored.
    for (const auto& entry : fs::directory_iterator(setDir)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path().filename().string());
        }
    }
    // Name order makes the positions the same on every machine and every run.
    std::sort(folders.begin(), folders.end());

    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::string Naam = folders[i];
        const fs::path subDir = setDir / Naam;
        for (int j = 0; j <= set.lastFileNr; ++j) {
            const std::string name = set.fileName(j);
            const fs::path file = subDir / name;
            // File numbers with no file on disk are skipped, so a partial sub-project uploads only
            // what exists.
            if (!fs::is_regular_file(file)) {
                continue;
            }
            FileReadStream content(file);
            // Size read before the put, which consumes the stream.
            const std::size_t bytes = content.size();
            if (mobiel) {
                proxy.PutFileMobiel(ProjectID, Naam, j, rpc::StreamHandle::borrowed(content));
            } else {
                proxy.PutFileTouch(ProjectID, Naam, j, rpc::StreamHandle::borrowed(content));
            }
            report(progress, TransferEvent::Kind::Sent,
                   std::string(set.folder) + "/" + Naam + "/" + name, bytes);
        }
        // Position i in the sorted list is the index the server is asked for, so the version
        // stored is the one the server reports at that position.
        const auto position = static_cast<std::int32_t>(i);
        if (mobiel) {
            // Overwrites Naam with the server's name for that position; that name is validated and
            // used as the version key.
            proxy.GetMobielNaamVersie(ProjectID, position, Naam, Versie);
        } else {
            proxy.GetTouchNaamVersie(ProjectID, position, Naam, Versie);
        }
        requireUsableServerName(Naam, set.nameCall);
        versions.writeInteger(set.section, Naam, Versie);
        report(progress, TransferEvent::Kind::SubProject, std::string(set.folder) + "/" + Naam, 0,
               Versie);
    }
}

} // namespace

fs::path localDirOf(const fs::path& programDir) {
    return programDir / kLocalDirName;
}

// Rejects, for example, "", "..", " Kitchen", "#a", "a/b", "a\\b" and "a=b", and accepts
// "Kitchen". A leading '[', ';' or '#', or an '=', would be read as INI structure in the version
// file.
bool isUsableFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '[' || name.front() == ';' ||
        name.front() == '#') {
        return false;
    }
    // C1 controls (U+0080..U+009F, NEL among them) and the line and paragraph separators
    // (U+2028, U+2029) break lines as surely as the ASCII controls.
    if (name.find("\xE2\x80\xA8") != std::string_view::npos ||
        name.find("\xE2\x80\xA9") != std::string_view::npos) {
        return false;
    }
    // A 0xC2 byte followed by a byte up to 0x9F is refused, which covers the two-byte UTF-8 form
    // of every C1 control.
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) == 0xC2 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            return false;
        }
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == '=';
    });
}

bool ConnectToDataSnap(rpc::Connection& SQLConnection1, const fs::path& programDir, bool TCPIP,
                       bool TryOpen) {
    // Closed first so the parameters below are changed on a closed connection.
    SQLConnection1.close();
    {
        // Scoped so the INI file is released before the open; missing keys fall back to localhost
        // and port 10016 (TCP/IP) or 10017 (HTTP).
        const IniFile ini(programDir / kMrvIniName);
        auto& params = SQLConnection1.params();
        if (TCPIP) {
            params.setValue("CommunicationProtocol", std::string(rpc::kProtocolTcpIp));
            params.setValue("HostName", ini.readString("DataSnap", "TCPHost", "localhost"));
            params.setValue("Port", ini.readString("DataSnap", "TCPPort", "10016"));
        } else {
            params.setValue("CommunicationProtocol", std::string(rpc::kProtocolHttp));
            params.setValue("HostName", ini.readString("DataSnap", "HTTPHost", "localhost"));
            params.setValue("Port", ini.readString("DataSnap", "HTTPPort", "10017"));
        }
    }
    // An open failure is swallowed; without TryOpen the result is connected() right after the
    // close.
    if (TryOpen) {
        try {
            SQLConnection1.open();
        } catch (const std::exception&) {
            // Reported through the result only.
        }
    }
    return SQLConnection1.connected();
}

// Downloads into localDir/ProjectID; any exception thrown before the commit leaves the commit
// unrun.
void DataSnapServerProjectGET(rpc::Connection& SQLConnection1, const fs::path& localDir,
                              const std::string& ProjectID, const TransferProgress& progress) {
    requireUsableProjectID(ProjectID);
    CloseOnExit closeAtEnd(SQLConnection1);
    SQLConnection1.open();
    TServerMethods1Client proxy(&SQLConnection1, false);

    // Nothing reaches the project folder before every reply has proved to be the server's.
    const fs::path dir = localDir / ProjectID;
    TransferStaging staging(dir / kVersionFileName);
    staging.makeFolder(dir);
    IniFile& versions = staging.versions();

    for (int n = 0; n <= kLastProjectFileNr; ++n) {
        const std::string name = GetProjectFileName(n);
        // -1 for a file never recorded, so a server version of 0 or more downloads it: local 3 and
        // server 5 fetches, local 5 and server 5 reports UpToDate.
        const int localVersion = versions.readInteger("version", name, -1);
        const std::int32_t serverVersion = proxy.FileVersion(ProjectID, n);
        if (localVersion >= serverVersion) {
            report(progress, TransferEvent::Kind::UpToDate, name, 0, serverVersion);
            continue;
        }
        const auto bytes = receiveFile(staging, dir / name, [&](rpc::StreamHandle into) {
            return proxy.GetFile(ProjectID, n, std::move(into));
        });
        if (!bytes) {
            report(progress, TransferEvent::Kind::NoStream, name, 0, serverVersion);
            continue;
        }
        // Recorded only for a received file, so a NoStream file keeps its old version and is tried
        // again next run.
        versions.writeInteger("version", name, serverVersion);
        report(progress, TransferEvent::Kind::Received, name, *bytes, serverVersion);
    }

    // The name and version are carried from one sub-project call to the next, across both sets.
    std::string Naam;
    // Shared by both sub-project sets and the server-data loop.
    std::int32_t Versie = 0;
    downloadSubProjects(proxy, kMobielSet, ProjectID, dir, staging, Naam, Versie, progress);
    downloadSubProjects(proxy, kTouchSet, ProjectID, dir, staging, Naam, Versie, progress);

    for (int k = 0; k <= kLastServerDataFileNr; ++k) {
        // Each call overwrites Versie; the value from the last call is the one recorded in
        // "serverdata".
        proxy.GetServerDataNaamVersie(ProjectID, k, Versie);
        const std::string relative =
            std::string(kServerDataFolder) + "/" + GetServerDataFileName(k);
        // The folder is made for a file that comes, not for one that does not.
        const auto bytes = receiveFile(
            staging, dir / relative,
            [&](rpc::StreamHandle into) {
                return proxy.GetFileServerData(ProjectID, k, std::move(into));
            },
            dir / kServerDataFolder);
        if (!bytes) {
            report(progress, TransferEvent::Kind::NoStream, relative);
            continue;
        }
        report(progress, TransferEvent::Kind::Received, relative, *bytes);
    }
    versions.writeInteger("serverdata", kServerDataKey, Versie);

    // Every server call is finished before the staged files and versions are committed.
    SQLConnection1.endCalls();
    staging.commit();
}

// Uploads from localDir/ProjectID; unlike the download, no project folder is made.
void DataSnapServerProjectPUT(rpc::Connection& SQLConnection1, const fs::path& localDir,
                              const std::string& ProjectID, const TransferProgress& progress) {
    requireUsableProjectID(ProjectID);
    CloseOnExit closeAtEnd(SQLConnection1);
    SQLConnection1.open();
    TServerMethods1Client proxy(&SQLConnection1, false);

    // The versions the server reports are recorded once every reply has proved to be its own.
    const fs::path dir = localDir / ProjectID;
    TransferStaging staging(dir / kVersionFileName);
    IniFile& versions = staging.versions();

    for (int n = 0; n <= kLastProjectFileNr; ++n) {
        const std::string name = GetProjectFileName(n);
        const fs::path file = dir / name;
        if (!fs::is_regular_file(file)) {
            continue;
        }
        FileReadStream content(file);
        const std::size_t bytes = content.size();
        proxy.PutFile(ProjectID, n, rpc::StreamHandle::borrowed(content));
        // Asked after the put, so the recorded version is the one the server holds once it has the
        // file.
        const std::int32_t version = proxy.FileVersion(ProjectID, n);
        versions.writeInteger("version", name, version);
        report(progress, TransferEvent::Kind::Sent, name, bytes, version);
    }

    std::int32_t Versie = 0;
    uploadSubProjects(proxy, kMobielSet, ProjectID, dir, versions, Versie, progress);
    uploadSubProjects(proxy, kTouchSet, ProjectID, dir, versions, Versie, progress);

    SQLConnection1.endCalls();
    // The versions collected during the upload reach the version file only here, after endCalls.
    staging.commit();
}

} // namespace zd
