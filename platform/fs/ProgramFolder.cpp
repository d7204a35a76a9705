/*
 * Picks the folder for the program's files from command-line and environment inputs, testing each
 * candidate by actually writing a file to it. resolveProgramFolder tries --home or the
 * executable's folder first and falls back to a per-user folder.
 */
#include "platform/fs/ProgramFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zd {

namespace fs = std::filesystem;

namespace {

fs::path envPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

// On error, p is returned unchanged and may stay relative.
fs::path absoluteOrSelf(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return ec ? p : abs.lexically_normal();
}

fs::path perUserFolder(const ProgramFolderInputs& in) {
    // A relative XDG_DATA_HOME is ignored.
    if (!in.xdgDataHome.empty() && in.xdgDataHome.is_absolute()) {
        return in.xdgDataHome / "zonedeck";
    }
    if (!in.userHome.empty()) {
        return in.userHome / ".local" / "share" / "zonedeck";
    }
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    // The last resort when HOME is empty too is the temp folder, or /tmp when none is found, plus
    // the user id, e.g. /tmp/zonedeck-1000 for uid 1000.
    return (ec ? fs::path("/tmp") : tmp) / ("zonedeck-" + std::to_string(::getuid()));
}

} // namespace

ProgramFolderInputs programFolderInputs(fs::path exeDir, std::optional<fs::path> home) {
    return {std::move(exeDir), std::move(home), envPath("XDG_DATA_HOME"), envPath("HOME")};
}

bool ensureWritableFolder(const fs::path& dir) {
    if (dir.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        return false;
    }
    // Permission bits do not tell (root, read-only mounts, ACLs): try it.
    const fs::path probe = dir / (".zonedeck-write-test-" + std::to_string(::getpid()));
    // The probe name carries the process id, so two processes probing the same folder at once do
    // not clash.
    bool ok = false;
    {
        // The stream lives in its own block so the file is closed before it is removed.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        ok = out.good() && static_cast<bool>(out << 'x') && static_cast<bool>(out.flush());
    }
    fs::remove(probe, ec);
    return ok;
}

fs::path resolveProgramFolder(const ProgramFolderInputs& in) {
    const fs::path first = absoluteOrSelf(in.home ? *in.home : in.exeDir);
    if (ensureWritableFolder(first)) {
        return first;
    }
    const fs::path fallback = absoluteOrSelf(perUserFolder(in));
    // The result is ignored: the fallback is returned even when it could not be created.
    ensureWritableFolder(fallback);
    return fallback;
}

} // namespace zd
