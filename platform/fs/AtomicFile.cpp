#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace zd {
namespace {

// Tries this many names before giving up on a folder full of leftovers with our names.
constexpr int kTemporaryNameTries = 8;

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    auto name = target.filename().string();
    name = "." + name + ".tmp" + std::to_string(rng() % 1000000000ULL);
    return target.parent_path() / name;
}

[[noreturn]] void fail(std::error_code error, const std::string& what) {
    throw std::system_error(error, what);
}

// Creates a new temporary file beside `target`, into `temporary`.
std::unique_ptr<WritableFile> createBeside(FileSystem& fileSystem,
                                           const std::filesystem::path& target,
                                           std::filesystem::path& temporary,
                                           std::error_code& error) {
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        temporary = temporaryBeside(target);
        auto file = fileSystem.createNew(temporary, error);
        if (file || error != std::errc::file_exists) {
            return file;
        }
    }
    return nullptr;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, FileSystem& fileSystem)
    : fileSystem_(&fileSystem), target_(std::move(target)) {
    std::error_code error;
    file_ = createBeside(*fileSystem_, target_, temporary_, error);
    if (!file_) {
        fail(error, "cannot write " + target_.string());
    }
    pending_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
    abort();
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fileSystem_(other.fileSystem_), target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)), file_(std::move(other.file_)), size_(other.size_),
      pending_(std::exchange(other.pending_, false)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        abort();
        fileSystem_ = other.fileSystem_;
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        file_ = std::move(other.file_);
        size_ = other.size_;
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

void AtomicFileWriter::append(std::string_view bytes) {
    if (!file_) {
        fail(std::make_error_code(std::errc::bad_file_descriptor),
             "cannot write " + target_.string() + " after closing it");
    }
    if (const auto error = file_->append(bytes)) {
        fail(error, "cannot write " + target_.string());
    }
    size_ += bytes.size();
}

void AtomicFileWriter::close() {
    if (!file_) {
        return;
    }
    const std::unique_ptr<WritableFile> file = std::move(file_);
    const std::error_code synced = file->sync();
    const std::error_code closed = file->close();
    if (synced || closed) {
        fail(synced ? synced : closed, "cannot flush " + target_.string() + " to disk");
    }
}

void AtomicFileWriter::commit() {
    try {
        close();
        if (const auto error = fileSystem_->rename(temporary_, target_)) {
            fail(error, "cannot replace " + target_.string());
        }
        pending_ = false;
    } catch (...) {
        abort();
        throw;
    }
}

void AtomicFileWriter::abort() noexcept {
    file_.reset();
    if (pending_) {
        fileSystem_->remove(temporary_);
        pending_ = false;
    }
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view data,
                         FileSystem& fileSystem) {
    AtomicFileWriter writer(target, fileSystem);
    writer.append(data);
    writer.commit();
}

bool canCreateFilesIn(const std::filesystem::path& dir, FileSystem& fileSystem) {
    std::filesystem::path probe;
    std::error_code error;
    auto file = createBeside(fileSystem, dir / ".zonedeck-write-test", probe, error);
    if (!file) {
        return false;
    }
    const bool ok = !file->append("x") && !file->close();
    file.reset();
    fileSystem.remove(probe);
    return ok;
}

std::string readWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const std::error_code error(errno, std::generic_category());
        fail(error, "cannot open " + path.string());
    }
    std::string out;
    char chunk[65536];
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
