#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zd {

// Writes `data` to `target` through a temporary file in the same folder, flushed to disk,
// and a rename, so readers see either the old or the new file, never a half-written one.
// Throws std::system_error on failure and leaves no temporary file behind.
void writeFileAtomically(const std::filesystem::path& target, std::string_view data);

// Reads a whole file. Throws std::system_error when it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& path);

} // namespace zd
