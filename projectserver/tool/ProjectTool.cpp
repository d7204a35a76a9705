#include "projectserver/tool/ProjectTool.h"

#include "projectserver/tool/ToolCommand.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace zd::projecttool {
namespace fs = std::filesystem;

namespace {

void printUsage(std::ostream& os) {
    os << "usage: zonedeck-project [--http] [--home DIR] [--verbose] COMMAND [ARGUMENTS]\n"
          "\ncommands:\n";
    for (const auto& c : toolCommands()) {
        std::string head =
            std::string(c.name) + (c.arguments.empty() ? "" : " ") + std::string(c.arguments);
        head.resize(std::max<std::size_t>(head.size() + 2, 16), ' ');
        os << "  " << head << c.summary << "\n";
    }
    os << "\noptions:\n"
          "  --http        use the HTTP server of mrv.ini (HTTPHost, HTTPPort) instead of\n"
          "                TCP/IP (TCPHost, TCPPort)\n"
          "  --home DIR    program folder with mrv.ini and LocalDir (default: the folder of\n"
          "                this program)\n"
          "  --verbose     also list files that were not transferred\n"
          "\nexit codes: 0 done; 1 the operation failed (server unreachable, a call or a file\n"
          "write failed); 2 wrong arguments or a missing local folder\n";
}

fs::path fallbackDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return fs::path(xdg) / "zonedeck";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "/") / ".local" / "share" / "zonedeck";
}

fs::path defaultProgramFolder(const fs::path& executableDir) {
    if (::access(executableDir.c_str(), W_OK) == 0) {
        return executableDir;
    }
    return fallbackDataDir();
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const fs::path& executableDir) {
    std::optional<fs::path> home;
    bool http = false;
    bool verbose = false;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a.front() != '-') {
            words.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            printUsage(out);
            return kExitOk;
        } else if (a == "--http") {
            http = true;
        } else if (a == "--verbose" || a == "-v") {
            verbose = true;
        } else if (a == "--home" && i + 1 < args.size()) {
            home = args[++i];
        } else if (a.starts_with("--home=")) {
            home = a.substr(7);
        } else {
            err << "zonedeck-project: unknown option \"" << a << "\"\n";
            printUsage(err);
            return kExitUsage;
        }
    }
    if (words.empty()) {
        printUsage(err);
        return kExitUsage;
    }

    const ToolCommand* command = nullptr;
    for (const auto& c : toolCommands()) {
        if (c.name == words.front()) {
            command = &c;
        }
    }
    if (command == nullptr) {
        err << "zonedeck-project: unknown command \"" << words.front() << "\"\n";
        printUsage(err);
        return kExitUsage;
    }
    words.erase(words.begin());
    if (words.size() != command->argumentCount) {
        err << "zonedeck-project: usage: zonedeck-project " << command->name
            << (command->arguments.empty() ? "" : " ") << command->arguments << "\n";
        return kExitUsage;
    }

    if (home) {
        std::error_code ec;
        if (!fs::is_directory(*home, ec)) {
            err << "zonedeck-project: the folder " << *home
                << " given with --home does not exist\n";
            return kExitUsage;
        }
    }
    ToolContext context{home ? *home : defaultProgramFolder(executableDir),
                        http,
                        verbose,
                        std::move(words),
                        out,
                        err};
    return command->run(context);
}

} // namespace zd::projecttool
