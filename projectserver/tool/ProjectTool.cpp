/*
 * Turns the argument list into options and positional words, picks the command whose name matches
 * the first word, and checks that this command accepts the options and the number of arguments
 * given before calling its run with a ToolContext. Until "--" appears, options may come anywhere
 * among the words; after it, every argument is a word. Any usage error is written to `err` and
 * returns kExitUsage, while --help writes usage to `out` and returns kExitOk. Without --home, the
 * program folder is the executable's folder when it is writable and a per-user data folder
 * otherwise.
 */
#include "projectserver/tool/ProjectTool.h"

#include "projectserver/tool/ToolCommand.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace zd::projecttool {
namespace fs = std::filesystem;

namespace {

// Builds each command line from toolCommands() in list order. The name and arguments are padded to
// at least 24 characters with at least two spaces after them, so "members" (7 characters) becomes
// 24 wide and a 30-character head becomes 32 wide, which keeps most summaries in one column.
void printUsage(std::ostream& os) {
    os << "usage: zonedeck-project [OPTIONS] COMMAND [ARGUMENTS]\n"
          "\ncommands:\n";
    for (const auto& c : toolCommands()) {
        std::string head =
            std::string(c.name) + (c.arguments.empty() ? "" : " ") + std::string(c.arguments);
        head.resize(std::max<std::size_t>(head.size() + 2, 24), ' ');
        os << "  " << head << c.summary << "\n";
    }
    os << "\noptions:\n"
          "  --http        use the HTTP server of mrv.ini (HTTPHost, HTTPPort) instead of\n"
          "                TCP/IP (TCPHost, TCPPort)\n"
          "  --home DIR    program folder with mrv.ini, LocalDir, Functions.ini and\n"
          "                Flanks.ini (default: the folder of this program)\n"
          "  --verbose     also list files that were not transferred\n"
          "  --json        members, actions, check: JSON instead of aligned text\n"
          "  --csv         members, actions, check: CSV instead of aligned text\n"
          "  --member ID   actions: only the actions of the member ID\n"
          "\nexit codes: 0 done; 1 the operation failed (server unreachable, a call or a file\n"
          "write failed), a file of the project folder could not be read, or check found\n"
          "something; 2 wrong arguments, a missing local folder or a folder that cannot be\n"
          "read\n";
}

// XDG_DATA_HOME is used only when it holds an absolute path. An empty or relative value falls back
// to HOME, and with HOME unset the result is "/.local/share/zonedeck".
fs::path fallbackDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return fs::path(xdg) / "zonedeck";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "/") / ".local" / "share" / "zonedeck";
}

fs::path defaultProgramFolder(const fs::path& executableDir) {
    // The executable's folder is taken only when this process may write to it. Otherwise the
    // per-user folder is returned without checking that it exists.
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
    std::optional<OutputFormat> format;
    std::optional<std::string> member;
    // Bit flags for the format and member options, gathered here so they can be checked against
    // the chosen command's accepted options once the command is known.
    unsigned optionsGiven = kNoOptions;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument counts as a word. A lone "-" is not a word: it falls through to the
        // unknown-option error.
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
        } else if (a == "--json" || a == "--csv") {
            const OutputFormat f = a == "--json" ? OutputFormat::Json : OutputFormat::Csv;
            // Repeating the same format option is accepted; only a mix of --json and --csv is
            // rejected.
            if (format && *format != f) {
                err << "zonedeck-project: --json and --csv exclude each other\n";
                return kExitUsage;
            }
            format = f;
            optionsGiven |= kFormatOptions;
        } else if (a == "--member" && i + 1 < args.size()) {
            member = args[++i];
            optionsGiven |= kMemberOption;
        } else if (a == "--member") {
            err << "zonedeck-project: --member needs a member ID\n";
            return kExitUsage;
        } else if (a.starts_with("--member=")) {
            // Skips the 9 characters of "--member=". A bare "--member=" gives an empty member ID.
            member = a.substr(9);
            optionsGiven |= kMemberOption;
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
    // The loop does not stop at a match, so if two entries share a name, the last one is taken.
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
    // Any option bit the command does not accept is an error. The message names --json or --csv
    // when a format bit is among them, and --member otherwise.
    if ((optionsGiven & ~command->options) != 0) {
        err << "zonedeck-project: " << command->name << " does not take "
            << ((optionsGiven & ~command->options & kFormatOptions) != 0 ? "--json or --csv"
                                                                         : "--member")
            << "\n";
        return kExitUsage;
    }
    // Counted after the command word has been removed, so only the command's own arguments are
    // checked against its bounds.
    if (words.size() < command->minArguments || words.size() > command->maxArguments) {
        err << "zonedeck-project: usage: zonedeck-project " << command->name
            << (command->arguments.empty() ? "" : " ") << command->arguments << "\n";
        return kExitUsage;
    }

    if (home) {
        std::error_code ec;
        // Only a folder given with --home is checked here; the default folder is passed on
        // unchecked.
        if (!fs::is_directory(*home, ec)) {
            err << "zonedeck-project: the folder " << *home
                << " given with --home does not exist\n";
            return kExitUsage;
        }
    }
    ToolContext context{home ? *home : defaultProgramFolder(executableDir),
                        http,
                        verbose,
                        format.value_or(OutputFormat::Text),
                        std::move(member),
                        std::move(words),
                        out,
                        err};
    return command->run(context);
}

} // namespace zd::projecttool
