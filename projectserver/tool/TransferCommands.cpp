/*
 * Implements the transfer commands get, put and ping. Each checks the project name and local
 * folder first and returns kExitUsage before ConnectToDataSnap is called, then connects from the
 * program folder's settings, using TCP/IP unless --http is given. get and put run inside
 * `transfer`, which turns an exception into one error line and kExitFailed. Their progress
 * callback from `printer` prints each event and counts it in a Tally, which the closing summary
 * line reads; ping only opens and closes the connection.
 */
#include "platform/rpc/Connection.h"
#include "platform/rpc/PrintableText.h"
#include "platform/rpc/RpcError.h"
#include "projectserver/ProjectTransfer.h"
#include "projectserver/tool/ToolCommand.h"

#include <system_error>

namespace zd::projecttool {
namespace fs = std::filesystem;

namespace {

// Counts per transfer for the summary line; notOnServer gathers both UpToDate events without a
// version and NoStream events.
struct Tally {
    int transferred = 0;
    int upToDate = 0;
    int notOnServer = 0;
};

// files(1) gives "1 file", files(0) and files(2) give "0 files" and "2 files".
std::string files(int n) {
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

// The callback holds `c` and `tally` by reference, so both must outlive the transfer; runGet and
// runPut keep them on their stack until the transfer returns.
TransferProgress printer(ToolContext& c, Tally& tally) {
    return [&c, &tally](const TransferEvent& e) {
        using K = TransferEvent::Kind;
        const auto version = [&e] {
            return e.version ? ", version " + std::to_string(*e.version) : std::string();
        };
        switch (e.kind) {
        case K::Received:
        case K::Sent:
            ++tally.transferred;
            c.out << (e.kind == K::Received ? "  received " : "  sent     ")
                  << rpc::printableText(e.file) << " (" << e.bytes << " bytes" << version()
                  << ")\n";
            break;
        case K::UpToDate:
            // A missing or negative version means the server holds no such file: no version or -1
            // counts as notOnServer, version 3 as upToDate.
            if (e.version.value_or(-1) < 0) {
                ++tally.notOnServer;
                if (c.verbose) {
                    c.out << "  absent   " << e.file << " (not held by the server)\n";
                }
                break;
            }
            ++tally.upToDate;
            if (c.verbose) {
                c.out << "  current  " << e.file << " (version " << *e.version << ")\n";
            }
            break;
        case K::NoStream:
            ++tally.notOnServer;
            if (c.verbose) {
                c.out << "  absent   " << e.file << " (the server sent no content)\n";
            }
            break;
        case K::SubProject:
            c.out << "  recorded " << rpc::printableText(e.file) << " (version "
                  << e.version.value_or(0) << ")\n";
            break;
        }
        // Flushing after each event shows progress while a long transfer is still running.
        c.out.flush();
    };
}

bool checkProjectName(ToolContext& c, const std::string& project) {
    if (isUsableFolderName(project)) {
        return true;
    }
    c.err << "zonedeck-project: \"" << rpc::printableText(project)
          << "\" cannot be used as a project folder name\n";
    return false;
}

// Runs a transfer and turns its failure into a message and an exit code.
template <typename Transfer> int transfer(ToolContext& c, const char* what, Transfer&& body) {
    try {
        body();
        return kExitOk;
    } catch (const std::exception& e) {
        // Remote-call errors name the call and the reason; local ones the file. The reason may
        // hold the server's own text, which must not reach the terminal raw.
        c.err << "zonedeck-project: " << what << " failed: " << rpc::printableText(e.what())
              << "\n";
    }
    // Only std::exception is caught; anything else thrown by the body propagates to the caller.
    return kExitFailed;
}

} // namespace

int runGet(ToolContext& c) {
    const std::string& project = c.args.at(0);
    if (!checkProjectName(c, project)) {
        return kExitUsage;
    }
    const fs::path localDir = localDirOf(c.home);
    // With an error_code, is_directory does not throw; a failed check counts as a missing folder.
    std::error_code ec;
    if (!fs::is_directory(localDir, ec)) {
        c.err << "zonedeck-project: there is no folder " << localDir
              << " to download into; create it first\n";
        return kExitUsage;
    }
    rpc::Connection connection;
    ConnectToDataSnap(connection, c.home, !c.http, false);
    c.out << "Downloading project " << project << " from " << connection.address() << " into "
          << (localDir / project).string() << "\n";
    Tally tally;
    const int code = transfer(c, "download", [&] {
        DataSnapServerProjectGET(connection, localDir, project, printer(c, tally));
    });
    // The summary is printed only on success, so counts of a failed transfer are never shown.
    if (code == kExitOk) {
        c.out << "Project " << project << " downloaded: " << files(tally.transferred)
              << " received, " << files(tally.upToDate) << " unchanged, "
              << files(tally.notOnServer) << " not held by the server\n";
    }
    return code;
}

int runPut(ToolContext& c) {
    const std::string& project = c.args.at(0);
    if (!checkProjectName(c, project)) {
        return kExitUsage;
    }
    const fs::path projectDir = localDirOf(c.home) / project;
    std::error_code ec;
    if (!fs::is_directory(projectDir, ec)) {
        c.err << "zonedeck-project: there is no project folder " << projectDir << " to upload\n";
        return kExitUsage;
    }
    rpc::Connection connection;
    ConnectToDataSnap(connection, c.home, !c.http, false);
    c.out << "Uploading project " << project << " from " << projectDir.string() << " to "
          << connection.address() << "\n";
    Tally tally;
    const int code = transfer(c, "upload", [&] {
        // Like the download, it receives the parent folder and the project name separately rather
        // than projectDir.
        DataSnapServerProjectPUT(connection, localDirOf(c.home), project, printer(c, tally));
    });
    if (code == kExitOk) {
        c.out << "Project " << project << " uploaded: " << files(tally.transferred) << " sent\n";
    }
    return code;
}

int runPing(ToolContext& c) {
    rpc::Connection connection;
    ConnectToDataSnap(connection, c.home, !c.http, false);
    try {
        // Only an RpcError from open becomes kExitFailed; other exceptions leave runPing.
        connection.open();
    } catch (const rpc::RpcError& e) {
        c.err << "zonedeck-project: the project server cannot be reached: "
              << rpc::printableText(e.what()) << "\n";
        return kExitFailed;
    }
    connection.close();
    c.out << "Project server reachable at " << connection.address() << "\n";
    return kExitOk;
}

} // namespace zd::projecttool
