#include "projectserver/tool/ToolCommand.h"

namespace zd::projecttool {

const std::vector<ToolCommand>& toolCommands() {
    static const std::vector<ToolCommand> commands = {
        {"get", "PROJECT", "download PROJECT into LocalDir/PROJECT", 1, &runGet},
        {"put", "PROJECT", "upload LocalDir/PROJECT", 1, &runPut},
        {"ping", "", "connect to the project server and report", 0, &runPing},
    };
    return commands;
}

} // namespace zd::projecttool
