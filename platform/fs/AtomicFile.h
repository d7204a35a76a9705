#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zd {

// A file written in pieces that replaces `target` only when committed: the bytes go to a
// temporary file in the same folder, which commit() flushes to disk and renames onto the
// target, so readers see the old file or the whole new one, never a half-written one. A writer
// destroyed or aborted before commit() removes its temporary file. Movable, not copyable.
class AtomicFileWriter {
public:
    // Creates the temporary file. Throws std::system_error when it cannot be created.
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends to the temporary file. Throws std::system_error.
    void append(std::string_view bytes);
    // Flushes the temporary file to disk and closes it; later appends fail. Throws
    // std::system_error. Lets many files be written first and renamed together later.
    void close();
    // close() when not done yet, then the rename onto the target. Throws std::system_error and
    // removes the temporary file on failure.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void abort() noexcept;

    const std::filesystem::path& target() const { return target_; }
    std::uint64_t size() const { return size_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool pending_ = false; // a temporary file exists
};

// Writes `data` to `target` through an AtomicFileWriter. Throws std::system_error on failure
// and leaves no temporary file behind.
void writeFileAtomically(const std::filesystem::path& target, std::string_view data);

// Reads a whole file. Throws std::system_error when it cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& path);

} // namespace zd
