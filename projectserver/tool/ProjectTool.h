#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace zd::projecttool {

// Runs zonedeck-project with `args` (without the program name) and returns its exit code.
// `executableDir` is the default program folder; when it is not writable the tool uses
// $XDG_DATA_HOME/zonedeck (default ~/.local/share/zonedeck), as the program does.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::filesystem::path& executableDir);

} // namespace zd::projecttool
