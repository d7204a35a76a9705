#pragma once

#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zd {

// A file written in pieces that replaces `target` only when committed: the bytes go to a
// temporary file in the same folder, which commit() flushes to disk and renames onto the
// target, so readers see the old file or the whole new one, never a half-written one. A writer
// destroyed or aborted before commit() removes its temporary file. Every step goes through the
// FileSystem given (by default the current one when the writer is made), which must outlive
// the writer. Movable, not copyable.
class AtomicFileWriter {
public:
    // Creates the temporary file. Throws std::system_error when it cannot be created (a
    // read-only or missing folder, no space).
    explicit AtomicFileWriter(std::filesystem::path target,
                              FileSystem& fileSystem = currentFileSystem());
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends to the temporary file. Throws std::system_error; the target is untouched.
    void append(std::string_view bytes);
    // Flushes the temporary file to disk and closes it; later appends fail. Throws
    // std::system_error. Lets many files be written first and renamed together later.
    void close();
    // close() when not done yet, then the rename onto the target. Throws std::system_error and
    // removes the temporary file on failure; the target is then as it was.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void abort() noexcept;

    const std::filesystem::path& target() const { return target_; }
    std::uint64_t size() const { return size_; }

private:
    FileSystem* fileSystem_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::unique_ptr<WritableFile> file_;
    std::uint64_t size_ = 0;
    bool pending_ = false; // a temporary file exists
};

// Writes `data` to `target` through an AtomicFileWriter. Throws std::system_error on failure,
// with the target as it was and no temporary file behind.
void writeFileAtomically(const std::filesystem::path& target, std::string_view data,
                         FileSystem& fileSystem = currentFileSystem());

// Whether a file can be created and written in the existing folder `dir`: permission bits do
// not tell (root, read-only mounts, ACLs), so this tries it. Leaves nothing behind. Never
// throws.
bool canCreateFilesIn(const std::filesystem::path& dir,
                      FileSystem& fileSystem = currentFileSystem());

// Reads a whole file. Throws std::system_error when it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& path);

} // namespace zd
