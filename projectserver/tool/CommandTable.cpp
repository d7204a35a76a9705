/*
 * Lists the tool's commands. Each entry holds the command word, its argument text, a help line,
 * the fewest and most arguments (kAnyNumber for no upper limit), the options it accepts, and the
 * function that runs it.
 */
#include "projectserver/tool/ToolCommand.h"

namespace zd::projecttool {

const std::vector<ToolCommand>& toolCommands() {
    // A function-local static is built once, on first use, and the returned reference stays valid
    // for the rest of the program.
    static const std::vector<ToolCommand> commands = {
        {"get", "PROJECT", "download PROJECT into LocalDir/PROJECT", 1, 1, kNoOptions, &runGet},
        {"put", "PROJECT", "upload LocalDir/PROJECT", 1, 1, kNoOptions, &runPut},
        {"ping", "", "connect to the project server and report", 0, 0, kNoOptions, &runPing},
        {"members", "DIR", "list the members of the project folder DIR", 1, 1, kFormatOptions,
         &runMembers},
        {"actions", "DIR [TABLE...]",
         "describe the actions and screens of DIR (TABLE: SWC, PSH, MTAct, ...)", 1, kAnyNumber,
         kFormatOptions | kMemberOption, &runActions},
        {"check", "DIR", "report refused members, undefined targets and wrong action keys", 1, 1,
         kFormatOptions, &runCheck},
    };
    return commands;
}

} // namespace zd::projecttool
