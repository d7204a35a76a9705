/*
 * Helpers shared by the project server tests: a free loopback port, a file write that first makes
 * the parent folders, a whole-file read, and a gtest fixture that takes the transport as its
 * parameter. ServerTest::SetUp starts a fake project server under a temporary folder. It then
 * writes an mrv.ini holding the server's TCP and HTTP ports into a home folder that has a LocalDir
 * subfolder, and connects over TCP or HTTP as the parameter says. The fixture's members are
 * destroyed in reverse order, so the connection and server go before the temporary folder.
 */
#pragma once

#include "platform/fs/AtomicFile.h"
#include "platform/rpc/Connection.h"
#include "projectserver/ProjectTransfer.h"
#include "projectserver/fake/FakeProjectServer.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace zd::test {

namespace fs = std::filesystem;

// A loopback port with nothing listening on it (taken from the system, then released).
inline std::uint16_t unusedPort() {
    // The port is left at zero by the value-initialized address, which asks the system to choose
    // one; getsockname then reports which port was given, and closing the socket releases it
    // again.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

inline void writeFile(const fs::path& path, std::string_view bytes) {
    // Parent folders are made first, so the atomic write is never asked for a path whose folder
    // does not exist.
    fs::create_directories(path.parent_path());
    writeFileAtomically(path, bytes);
}

inline std::string readFile(const fs::path& path) {
    return readWholeFile(path);
}

enum class Via { Tcp, Http };

// Gives the suffix of each parameterized test name, "TcpIp" or "Http".
inline std::string viaName(const ::testing::TestParamInfo<Via>& info) {
    return info.param == Via::Tcp ? "TcpIp" : "Http";
}

// A fake project server on loopback, a program folder whose mrv.ini names it, and a
// connection pointed at it over the transport of the test's parameter.
class ServerTest : public ::testing::TestWithParam<Via> {
protected:
    void SetUp() override {
        server = std::make_unique<fake::FakeProjectServer>(
            fake::FakeProjectServer::Options{dir.path() / "server"});
        home = dir.path() / "home";
        localDir = home / "LocalDir";
        fs::create_directories(localDir);
        writeFile(home / "mrv.ini",
                  "[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=" + std::to_string(server->tcpPort()) +
                      "\nHTTPHost=127.0.0.1\nHTTPPort=" + std::to_string(server->httpPort()) +
                      "\n");
        // The call timeout is set before connecting, so the connect and every later call run under
        // it.
        connection.settings().callTimeout = std::chrono::seconds(10);
        // Connects with the home folder whose mrv.ini was just written, using tcp() to choose
        // between the TCP and HTTP entries.
        ConnectToDataSnap(connection, home, tcp(), false);
    }

    bool tcp() const { return GetParam() == Via::Tcp; }
    fake::FakeProjectStore& store() { return server->store(); }

    // Declared first, so it is built before the paths that derive from it and destroyed after the
    // server that keeps its files inside it.
    TempDir dir;
    fs::path home;
    fs::path localDir;
    std::unique_ptr<fake::FakeProjectServer> server;
    rpc::Connection connection;
};

} // namespace zd::test
