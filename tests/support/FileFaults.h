#pragma once

#include "platform/fs/FaultInjectingFileSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace zd::test {

// One way a write can fail, as the tests of each kind of file run it.
struct WriteFault {
    const char* name;
    FaultInjectingFileSystem::Op op;
    std::errc error;
};

inline void PrintTo(const WriteFault& f, std::ostream* os) {
    *os << f.name;
}

// No space left, a failed flush to disk, a failed rename, a read-only folder (mounted
// read-only or without write permission).
inline const WriteFault kWriteFaults[] = {
    {"NoSpaceLeft", FaultInjectingFileSystem::Op::Write, std::errc::no_space_on_device},
    {"FlushToDiskFails", FaultInjectingFileSystem::Op::Sync, std::errc::io_error},
    {"RenameFails", FaultInjectingFileSystem::Op::Rename, std::errc::io_error},
    {"ReadOnlyMount", FaultInjectingFileSystem::Op::Create, std::errc::read_only_file_system},
    {"FolderNotWritable", FaultInjectingFileSystem::Op::Create, std::errc::permission_denied},
};

inline std::string faultName(const ::testing::TestParamInfo<WriteFault>& info) {
    return info.param.name;
}

// The reason std::system_error gives for `error`, as it shows in messages.
inline std::string reasonOf(std::errc error) {
    return std::make_error_code(error).message();
}

// Files in `dir` (not below) that a writer left behind: the hidden temporary ones.
inline std::vector<std::string> leftovers(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) {
            out.push_back(name);
        }
    }
    return out;
}

} // namespace zd::test
