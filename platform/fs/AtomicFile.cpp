/*
 * Writes a file by filling a hidden temporary beside the target and renaming it over the target at
 * commit, and reads whole files. AtomicFileWriter owns one descriptor and one temporary path.
 * pending_ marks that the temporary exists, so abort() removes it at most once; the destructor,
 * move assignment and a failing commit() all call abort(). Calls go constructor, append() as often
 * as needed, an optional close(), then commit().
 */
#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace zd {
namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// For example "Members.xml" becomes ".Members.xml.tmp" plus a random number below one billion.
// Staying in the target's folder keeps the later rename within one file system.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    auto name = target.filename().string();
    name = "." + name + ".tmp" + std::to_string(rng() % 1000000000ULL);
    return target.parent_path() / name;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target)
    : target_(std::move(target)), temporary_(temporaryBeside(target_)) {
    // O_EXCL makes a clash with an existing file throw instead of reusing that file.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throwErrno("cannot create " + temporary_.string());
    }
    pending_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
    abort();
}

// The source is left with fd_ -1 and pending_ false, so its destructor neither closes the moved
// descriptor nor deletes the moved temporary.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)), size_(other.size_),
      pending_(std::exchange(other.pending_, false)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        abort();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

void AtomicFileWriter::append(std::string_view bytes) {
    if (fd_ < 0) {
        throw std::system_error(EBADF, std::generic_category(),
                                "cannot write " + temporary_.string() + " after closing it");
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop resumes after them. EINTR retries the
    // same call, and size_ counts only bytes actually written.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("cannot write " + temporary_.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        size_ += static_cast<std::uint64_t>(n);
    }
}

void AtomicFileWriter::close() {
    if (fd_ < 0) {
        return;
    }
    // fd_ is cleared first so a throw below never leads to a second close. pending_ stays set, so
    // abort() still removes the temporary.
    const int fd = std::exchange(fd_, -1);
    const bool synced = ::fsync(fd) == 0;
    // Saved because close() can overwrite errno; the fsync error wins when both calls fail.
    const int err = errno;
    if (::close(fd) != 0 || !synced) {
        throw std::system_error(synced ? errno : err, std::generic_category(),
                                "cannot flush " + temporary_.string());
    }
}

void AtomicFileWriter::commit() {
    try {
        close();
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            throwErrno("cannot replace " + target_.string());
        }
        // Cleared only after the rename succeeds, because the temporary name no longer exists
        // then.
        pending_ = false;
    } catch (...) {
        abort();
        throw;
    }
}

void AtomicFileWriter::abort() noexcept {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (pending_) {
        ::unlink(temporary_.c_str());
        pending_ = false;
    }
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view data) {
    AtomicFileWriter writer(target);
    writer.append(data);
    writer.commit();
}

std::string readWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throwErrno("cannot open " + path.string());
    }
    std::string out;
    char chunk[65536];
    // Reads 64 KiB chunks until read returns 0. EINTR repeats the read; other errors close the
    // descriptor and throw with the saved errno. An empty file gives an empty string.
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), "cannot read " + path.string());
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

} // namespace zd
