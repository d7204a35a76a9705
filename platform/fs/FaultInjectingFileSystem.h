#pragma once

#include "platform/fs/FileSystem.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zd {

// A FileSystem for tests: passes every operation on to another one, except those it was told
// to fail, which fail with the error given as the real calls would. Install it with a
// ScopedFileSystem or hand it to a writer. Safe to use from several threads at once; it must
// outlive the files it hands out.
class FaultInjectingFileSystem final : public FileSystem {
public:
    enum class Op { Create, Write, Sync, Close, Rename, Remove };

    // Which calls fail, and how. A call matches when its path (for Rename: the new place) lies
    // directly in `folder` and its file name contains `name`; an empty value matches anything.
    // Write, Sync and Close look at the path the file was created under, so a name matches
    // the temporary files written for it too (".Members.xml.tmp123" for "Members.xml").
    struct Fault {
        Op op;
        std::errc error;
        std::filesystem::path folder = {};
        std::string name = {};
        int skip = 0;   // matching calls let through before the first failure
        int times = -1; // failures after that; -1: every later matching call
    };

    explicit FaultInjectingFileSystem(FileSystem& base = posixFileSystem()) : base_(base) {}

    void add(Fault fault);
    void clear();
    // How many calls failed through a fault, for one operation or all.
    int failures(Op op) const;
    int failures() const;

    std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path,
                                            std::error_code& error) override;
    std::error_code rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override;
    std::error_code remove(const std::filesystem::path& path) override;

    // The error a call of `op` on `path` is to fail with, or none; counts the call.
    std::error_code inject(Op op, const std::filesystem::path& path);

private:
    FileSystem& base_;
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    std::array<int, 6> failures_{};
};

} // namespace zd
