/*
 * Implements the FileSystem interface with POSIX calls and keeps a process-wide pointer to an
 * installed replacement. PosixFile owns one descriptor and closes it in its destructor when
 * close() was never called; PosixFileSystem hands such files out. currentFileSystem() reads the
 * atomic pointer that ScopedFileSystem swaps in and restores, and falls back to the single
 * posixFileSystem() instance.
 */
#include "platform/fs/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace zd {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

class PosixFile final : public WritableFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::error_code append(std::string_view bytes) override {
        if (fd_ < 0) {
            return std::make_error_code(std::errc::bad_file_descriptor);
        }
        // Short writes shrink the view and the loop continues; EINTR retries. On another error,
        // the bytes written before it stay in the file.
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return lastError();
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    std::error_code sync() override {
        if (fd_ < 0) {
            return std::make_error_code(std::errc::bad_file_descriptor);
        }
        return ::fsync(fd_) == 0 ? std::error_code() : lastError();
    }

    // After a close, fd_ is -1, so a second close() returns bad_file_descriptor and the destructor
    // skips the descriptor.
    std::error_code close() override {
        if (fd_ < 0) {
            return std::make_error_code(std::errc::bad_file_descriptor);
        }
        // The descriptor is gone after close() even when it reports an error: never retry.
        return ::close(std::exchange(fd_, -1)) == 0 ? std::error_code() : lastError();
    }

private:
    int fd_;
};

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path,
                                            std::error_code& error) override {
        int fd = -1;
        // open is retried while a signal interrupts it. O_EXCL gives EEXIST for a path that
        // already exists.
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = lastError();
            return nullptr;
        }
        error.clear();
        return std::make_unique<PosixFile>(fd);
    }

    std::error_code rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override {
        // On POSIX, std::rename replaces an existing target in one step.
        return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
    }

    std::error_code remove(const std::filesystem::path& path) override {
        return ::unlink(path.c_str()) == 0 ? std::error_code() : lastError();
    }
};

// Null while no ScopedFileSystem is alive.
std::atomic<FileSystem*> installed{nullptr};

} // namespace

FileSystem& posixFileSystem() {
    // A function-local static, built on first use with thread-safe initialization.
    static PosixFileSystem instance;
    return instance;
}

FileSystem& currentFileSystem() {
    FileSystem* fs = installed.load(std::memory_order_acquire);
    return fs ? *fs : posixFileSystem();
}

// exchange returns the pointer installed before. With scope A and then B nested inside it, A is
// restored when B ends and null when A ends.
ScopedFileSystem::ScopedFileSystem(FileSystem& fileSystem)
    : previous_(installed.exchange(&fileSystem, std::memory_order_acq_rel)) {}

ScopedFileSystem::~ScopedFileSystem() {
    installed.store(previous_, std::memory_order_release);
}

} // namespace zd
