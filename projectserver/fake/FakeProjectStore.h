#pragma once

#include "platform/rpc/Message.h"

#include <filesystem>
#include <mutex>

namespace zd::fake {

// The project server's methods over a folder. Each project is a folder below the root laid
// out like a local project folder (project files, Mobiel/<name>/, Touch/<name>/, ServerData/),
// with the server's versions in "server.ini": section "version" (project file name),
// "mobiel" and "touch" (sub-project name), "serverdata" (file number). Thread-safe.
class FakeProjectStore {
public:
    explicit FakeProjectStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // Answers one call; every failure (unknown method or project, wrong parameters, a
    // file that cannot be written) becomes an error reply.
    rpc::ReplyMessage handle(const rpc::CallMessage& call);

    // For tests and setup: store a file (`relative` below the project folder) and a version.
    void putFile(const std::string& project, const std::filesystem::path& relative,
                 std::string_view bytes);
    void setVersion(const std::string& project, const std::string& section, const std::string& key,
                    int version);
    int version(const std::string& project, const std::string& section, const std::string& key,
                int def) const;

private:
    rpc::ReplyMessage dispatch(const rpc::CallMessage& call);

    std::filesystem::path root_;
    mutable std::recursive_mutex mutex_;
};

} // namespace zd::fake
