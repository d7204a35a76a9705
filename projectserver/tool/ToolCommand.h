#pragma once

#include <filesystem>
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

// What a command gets: the parsed options, its own arguments and where to write.
struct ToolContext {
    std::filesystem::path home; // the program folder: mrv.ini and LocalDir
    bool http = false;          // --http: the HTTP server of mrv.ini instead of TCP/IP
    bool verbose = false;       // --verbose: a line for every file, also those not transferred
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
};

// One command of the tool. `arguments` and `summary` feed the usage text.
struct ToolCommand {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    std::size_t argumentCount;
    int (*run)(ToolContext& context);
};

// Every command, in the order the usage text lists them. New commands are added here.
const std::vector<ToolCommand>& toolCommands();

// The transfer commands.
int runGet(ToolContext& context);
int runPut(ToolContext& context);
int runPing(ToolContext& context);

} // namespace zd::projecttool
