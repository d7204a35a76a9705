#pragma once

#include "projectserver/tool/ReportWriter.h"

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zd::projecttool {

// Exit codes, for scripts.
enum ExitCode : int {
    kExitOk = 0,     // the command did its work
    kExitFailed = 1, // the operation failed: server unreachable, a call or a local write failed
    kExitUsage = 2,  // wrong arguments, or a local folder the command needs is missing
};

// The inspect commands report their findings and unreadable folders with these.
enum CheckExitCode : int {
    kCheckClean = 0,      // nothing to report
    kCheckFindings = 1,   // at least one finding
    kCheckUnreadable = 2, // the project folder cannot be read (or wrong arguments)
};

// What a command gets: the parsed options, its own arguments and where to write.
struct ToolContext {
    std::filesystem::path home; // the program folder: mrv.ini and LocalDir
    bool http = false;          // --http: the HTTP server of mrv.ini instead of TCP/IP
    bool verbose = false;       // --verbose: a line for every file, also those not transferred
    OutputFormat format = OutputFormat::Text; // --json, --csv
    std::optional<std::string> member;        // --member ID
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
};

// Options only some commands take.
enum CommandOption : unsigned {
    kNoOptions = 0,
    kFormatOptions = 1, // --json, --csv
    kMemberOption = 2,  // --member ID
};

inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// One command of the tool. `arguments` and `summary` feed the usage text.
struct ToolCommand {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    std::size_t minArguments;
    std::size_t maxArguments; // kAnyNumber: no limit
    unsigned options;         // CommandOption flags
    int (*run)(ToolContext& context);
};

// Every command, in the order the usage text lists them. New commands are added here.
const std::vector<ToolCommand>& toolCommands();

// The transfer commands.
int runGet(ToolContext& context);
int runPut(ToolContext& context);
int runPing(ToolContext& context);

// The inspect commands: read a local project folder, never write to it.
int runMembers(ToolContext& context);
int runActions(ToolContext& context);
int runCheck(ToolContext& context);

} // namespace zd::projecttool
