#pragma once

#include <filesystem>
#include <optional>

namespace zd {

// What decides where the program keeps its files.
struct ProgramFolderInputs {
    std::filesystem::path exeDir;              // folder of the executable
    std::optional<std::filesystem::path> home; // --home DIR, when given
    std::filesystem::path xdgDataHome;         // $XDG_DATA_HOME, empty when unset
    std::filesystem::path userHome;            // $HOME, empty when unset
};

// The inputs for this process: the given executable folder and --home value, the rest from
// the environment.
ProgramFolderInputs programFolderInputs(std::filesystem::path exeDir,
                                        std::optional<std::filesystem::path> home);

// True when a file can be created in `dir`; a missing folder (and its parents) is created
// first. Never throws. Leaves nothing behind but the folder itself.
bool ensureWritableFolder(const std::filesystem::path& dir);

// The folder for every file of the program: the --home folder when given, else the
// executable's folder; when that one cannot be written, the per-user data folder
// ($XDG_DATA_HOME/zonedeck, or ~/.local/share/zonedeck when that variable is unset or not
// absolute), created when missing. The result is absolute. Never throws: when even the
// per-user folder cannot be made, it is returned anyway and file access fails there quietly.
std::filesystem::path resolveProgramFolder(const ProgramFolderInputs& in);

} // namespace zd
