#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace zd {

// A file open for writing, handed out by a FileSystem. One owner, one thread at a time.
class WritableFile {
public:
    // Closes the file when close() was not called, ignoring any error.
    virtual ~WritableFile() = default;

    // Writes all of `bytes` at the end, continuing after short writes. On failure part of
    // `bytes` may have been written.
    virtual std::error_code append(std::string_view bytes) = 0;
    // Flushes what was written to the disk; only then does a crash keep it.
    virtual std::error_code sync() = 0;
    // Closes the file; append() and sync() fail afterwards. A failure may mean that data
    // written before was lost.
    virtual std::error_code close() = 0;
};

// The file operations every write of the programs goes through, so that tests can make each
// of them fail (FaultInjectingFileSystem). Implementations are safe to use from several
// threads at once.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates `path` for writing (mode 0644 before the umask). Fails with EEXIST when it
    // exists, so a file is never opened twice by accident. Returns null and sets `error` on
    // failure.
    virtual std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path,
                                                    std::error_code& error) = 0;
    // Puts `from` in the place of `to` in one step, replacing a file there: a reader sees the
    // old file or the new one. Both lie in the same folder.
    virtual std::error_code rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
    // Removes a file (not a folder).
    virtual std::error_code remove(const std::filesystem::path& path) = 0;
};

// The real file system, through the POSIX calls. Lives for the whole run.
FileSystem& posixFileSystem();

// The file system that writes use when none is handed in: posixFileSystem(), unless a
// ScopedFileSystem is alive. Safe to call from any thread.
FileSystem& currentFileSystem();

// Makes `fileSystem` the current one for the lifetime of this object and then puts back the
// one before, so scopes nest. For tests: `fileSystem` must outlive the scope and every writer
// created while it was current, and scopes end in the reverse order of their start.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fileSystem);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

} // namespace zd
