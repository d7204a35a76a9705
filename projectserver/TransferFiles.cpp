/*
 * Holds a transfer's local file side. FileReadStream feeds an upload straight from a file
 * descriptor whose size is known up front. ReceivedFile opens its AtomicFileWriter, and its
 * folder, only when it is first written to or asked for its writer. TransferStaging reads the
 * version file when constructed, collects received files, and on commit() puts each writer's file
 * in place before rewriting the version file. Without a commit, its destructor drops the files and
 * removes the folders it made.
 */
#include "projectserver/TransferFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zd {
namespace fs = std::filesystem;

namespace {

// Any std::system_error, such as a missing file, yields empty text, so the staging starts with no
// recorded versions.
std::string readIfPresent(const fs::path& path) {
    try {
        return readWholeFile(path);
    } catch (const std::system_error&) {
        return {}; // as the version file reader does: a missing file holds no versions
    }
}

} // namespace

FileReadStream::FileReadStream(const fs::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        // errno is saved before close(), because close() may overwrite it.
        const int err = errno;
        if (fd_ >= 0) {
            ::close(fd_);
        }
        throw std::system_error(err, std::generic_category(), "cannot open " + path.string());
    }
    size_ = static_cast<std::size_t>(st.st_size);
}

FileReadStream::~FileReadStream() {
    ::close(fd_);
}

// Retries when interrupted by a signal; a return of 0 means end of file. position_ keeps
// remaining() accurate.
std::size_t FileReadStream::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) {
            position_ += static_cast<std::size_t>(n);
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot read " + path_.string());
        }
    }
}

void FileReadStream::write(const char*, std::size_t) {
    throw std::logic_error(path_.string() + " is open for reading only");
}

AtomicFileWriter& ReceivedFile::writer() {
    // Creating the writer lazily means a call that brings no stream leaves neither a file nor a
    // folder behind.
    if (!writer_) {
        if (!folder_.empty()) {
            staging_.makeFolder(folder_);
        }
        writer_.emplace(target_);
    }
    return *writer_;
}

void ReceivedFile::write(const char* data, std::size_t size) {
    writer().append({data, size});
}

TransferStaging::TransferStaging(fs::path versionFile)
    : versionFile_(std::move(versionFile)), versionText_(readIfPresent(versionFile_)),
      versions_(IniFile::fromText(versionText_)) {}

TransferStaging::~TransferStaging() {
    if (committed_) {
        return;
    }
    // The files are dropped first so their temporaries are gone before the folders are removed.
    // Folders are removed newest first, so a deeper folder goes before its parent, and the parent
    // can then be empty.
    files_.clear();
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) {
        std::error_code ignored;
        fs::remove(*it, ignored); // only when empty
    }
}

void TransferStaging::makeFolder(const fs::path& folder) {
    std::error_code ignored;
    // create_directory() returns false for a folder that already exists, so pre-existing folders
    // are never recorded and never removed.
    if (fs::create_directory(folder, ignored)) {
        madeFolders_.push_back(folder);
    }
}

std::unique_ptr<ReceivedFile> TransferStaging::beginFile(const fs::path& target,
                                                         const fs::path& folder) {
    return std::make_unique<ReceivedFile>(*this, target, folder);
}

std::size_t TransferStaging::receive(std::unique_ptr<ReceivedFile> file) {
    // The writer is closed before size() is taken so the size counts the flushed bytes. A file
    // that received no bytes still gets its writer here and becomes an empty file.
    file->writer().close();
    const auto size = static_cast<std::size_t>(file->writer().size());
    files_.push_back(std::move(file));
    return size;
}

void TransferStaging::commit() {
    // committed_ is set before anything is renamed, so a throw partway through does not make the
    // destructor remove folders that now hold files already put in place.
    committed_ = true;
    for (auto& f : files_) {
        f->writer().commit();
    }
    files_.clear();
    const std::string text = versions_.text();
    // When the versions text is unchanged, the version file is left untouched.
    if (text != versionText_) {
        writeFileAtomically(versionFile_, text);
    }
}

} // namespace zd
