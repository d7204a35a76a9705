#pragma once

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "platform/rpc/Stream.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// A local file read as a stream that knows its size, so a call sends it as it reads it.
class FileReadStream final : public rpc::Stream {
public:
    // Throws std::system_error when the file cannot be opened.
    explicit FileReadStream(const std::filesystem::path& path);
    ~FileReadStream() override;
    FileReadStream(const FileReadStream&) = delete;
    FileReadStream& operator=(const FileReadStream&) = delete;

    std::size_t read(char* buffer, std::size_t size) override;
    void write(const char* data, std::size_t size) override; // throws: read only
    std::optional<std::size_t> remaining() const override { return size_ - position_; }
    std::size_t size() const { return size_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

class TransferStaging;

// A file received from the server, written as its bytes arrive into a temporary file beside
// its target, and put in place only when the transfer commits. The temporary file (and the
// folder, when one is named) is made with the first byte, so a call that brings no stream
// leaves nothing behind.
class ReceivedFile final : public rpc::Stream {
public:
    ReceivedFile(TransferStaging& staging, std::filesystem::path target,
                 std::filesystem::path folder)
        : staging_(staging), target_(std::move(target)), folder_(std::move(folder)) {}
    std::size_t read(char*, std::size_t) override { return 0; }
    void write(const char* data, std::size_t size) override;
    // The writer, created when no byte has come yet (an empty file).
    AtomicFileWriter& writer();

private:
    TransferStaging& staging_;
    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::optional<AtomicFileWriter> writer_;
};

// What a transfer changes in the local project folder, held back until the transfer has
// succeeded: the files received and the version file. A transfer that fails changes nothing;
// the folders it created and left empty are removed again.
class TransferStaging {
public:
    // Reads the version file at `versionFile` as it stands.
    explicit TransferStaging(std::filesystem::path versionFile);
    // Without commit(): removes the temporary files, and the folders made by makeFolder() that
    // are empty, deepest first.
    ~TransferStaging();
    TransferStaging(const TransferStaging&) = delete;
    TransferStaging& operator=(const TransferStaging&) = delete;

    // Creates `folder` when it does not exist, ignoring failure (the file created in it then
    // fails), and remembers that this transfer made it.
    void makeFolder(const std::filesystem::path& folder);

    // The versions as the transfer has recorded them so far.
    IniFile& versions() { return versions_; }

    // A new file for `target`, whose first byte makes `folder` (when not empty); receive()
    // keeps it for the commit, dropping it forgets it.
    std::unique_ptr<ReceivedFile> beginFile(const std::filesystem::path& target,
                                            const std::filesystem::path& folder = {});
    // Flushes the file to disk and keeps it for the commit. Returns its size.
    std::size_t receive(std::unique_ptr<ReceivedFile> file);

    // Puts every received file in place, in the order received, then writes the version file.
    // Throws std::system_error; what was renamed before a failure stays, with the versions of
    // before (so the next download fetches it again).
    void commit();

private:
    std::filesystem::path versionFile_;
    std::string versionText_;
    IniFile versions_;
    std::vector<std::unique_ptr<ReceivedFile>> files_;
    std::vector<std::filesystem::path> madeFolders_;
    bool committed_ = false;
};

} // namespace zd
