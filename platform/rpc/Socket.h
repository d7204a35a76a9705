#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zd::rpc {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// A socket operation that failed; timedOut() tells a passed deadline from other failures.
class SocketError : public std::runtime_error {
public:
    SocketError(const std::string& what, bool timedOut)
        : std::runtime_error(what), timedOut_(timedOut) {}
    bool timedOut() const { return timedOut_; }

private:
    bool timedOut_;
};

// Owns a file descriptor and closes it.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void close() noexcept;
    int release() noexcept;

private:
    int fd_ = -1;
};

// A port number written in decimal digits only, 1 to 65535.
std::optional<std::uint16_t> parsePort(std::string_view text);

// Host names and address literals as the connection accepts them: letters, digits and
// ". - _ :" only, so a host can never smuggle a path or credentials into an address.
bool isUsableHostName(std::string_view host);

// Connects to `host` (name or address literal) on `port`, trying each resolved address, all
// within `deadline`. The socket returned is non-blocking. Throws SocketError.
Socket connectTcp(const std::string& host, std::uint16_t port, Deadline deadline);

// Sends every byte before `deadline`. Throws SocketError.
void sendAll(int fd, std::string_view data, Deadline deadline);

// Receives up to `size` bytes, waiting until `deadline` for the first; returns 0 when the
// peer has closed its side. Throws SocketError.
std::size_t receiveSome(int fd, char* buffer, std::size_t size, Deadline deadline);

// Milliseconds for poll() until `deadline`: -1 for no deadline, 0 when it has passed.
int pollTimeout(Deadline deadline);

} // namespace zd::rpc
