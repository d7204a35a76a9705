/*
 * Wraps POSIX sockets in deadline-bound, non-blocking operations: connectTcp resolves and
 * connects, while sendAll and receiveSome loop over send and recv and wait in waitFor (poll)
 * whenever the socket would block, with pollTimeout turning each deadline into poll's
 * milliseconds. Failures are thrown as SocketError, whose timedOut flag tells a passed deadline
 * from other errors. Socket owns one descriptor and closes it on destruction or move-assignment,
 * and release hands it on unclosed. parsePort and isUsableHostName check the text forms of a port
 * and a host.
 */
#include "platform/rpc/Socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zd::rpc {
namespace {

// The text is copied into a std::string at once, because strerror may reuse its buffer on the next
// call.
std::string errnoText(int err) {
    return std::strerror(err);
}

// Waits for `events` on `fd`; false when the deadline passed first.
bool waitFor(int fd, short events, Deadline deadline) {
    // Only an interrupted poll (EINTR) loops again, and pollTimeout is recomputed on each pass, so
    // a retry waits only for the time still left.
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, pollTimeout(deadline));
        // A positive count also covers POLLERR and POLLHUP, which poll reports whatever `events`
        // asked for; the caller's next send, recv or getsockopt then reports the error itself.
        if (n > 0) {
            return true;
        }
        if (n == 0) {
            return false;
        }
        if (errno != EINTR) {
            throw SocketError("poll: " + errnoText(errno), false);
        }
    }
}

} // namespace

// The self-check matters: without it close() would shut the descriptor and release() would then
// return -1.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

void Socket::close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// The caller takes over the descriptor, and this Socket closes nothing afterwards.
int Socket::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int pollTimeout(Deadline deadline) {
    // Deadline::max() means no limit, which poll takes as -1, wait forever.
    if (deadline == Deadline::max()) {
        return -1;
    }
    // Rounding up keeps a short remainder from becoming an instant check: 2.4 ms left gives 3, not
    // 2.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    // The cap keeps the count within poll's int argument.
    return left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    // Five digits cover 65535 and keep `value` from overflowing; leading zeros pass, so "00080"
    // gives 80.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // "99999" passes the length check but is refused here, as is 0.
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// The colon lets IPv6 address literals through; 253 bounds the length of a name.
bool isUsableHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
        if (!ok) {
            return false;
        }
    }
    return true;
}

Socket connectTcp(const std::string& host, std::uint16_t port, Deadline deadline) {
    addrinfo hints{};
    // AF_UNSPEC returns both IPv4 and IPv6 addresses; AI_NUMERICSERV skips a service lookup
    // because `service` is digits only.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        throw SocketError("cannot resolve " + host + ": " + ::gai_strerror(rc), false);
    }
    // Frees the address list on every exit, both the return of a socket and the throw at the end.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, &::freeaddrinfo);

    // Each failed address overwrites this, so the error thrown describes the last address tried.
    std::string lastError = "no address";
    bool timedOut = false;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // Non-blocking from the start so that connect is bounded by the deadline; `s` closes its
        // descriptor when the loop moves on.
        Socket s(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!s.valid()) {
            lastError = errnoText(errno);
            continue;
        }
        // An immediate success skips the wait.
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                lastError = errnoText(errno);
                continue;
            }
            // All addresses share one deadline, so a timeout ends the search instead of trying the
            // next address.
            if (!waitFor(s.fd(), POLLOUT, deadline)) {
                lastError = "no answer within the connect time limit";
                timedOut = true;
                break;
            }
            int err = 0;
            socklen_t len = sizeof err;
            // Once the socket is writable, SO_ERROR holds the outcome of the pending connect; 0
            // means it succeeded.
            if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
                err = errno;
            }
            if (err != 0) {
                lastError = errnoText(err);
                continue;
            }
        }
        // Turns off send coalescing so small calls leave at once; a failure here is ignored.
        const int one = 1;
        ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return s;
    }
    throw SocketError(lastError, timedOut);
}

void sendAll(int fd, std::string_view data, Deadline deadline) {
    while (!data.empty()) {
        // MSG_NOSIGNAL makes a closed peer surface as an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The send buffer is full: wait for room, then resend the rest; the deadline covers the
        // whole send, not each piece.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                throw SocketError("sending took longer than the time limit", true);
            }
            continue;
        }
        throw SocketError("send: " + errnoText(errno), false);
    }
}

std::size_t receiveSome(int fd, char* buffer, std::size_t size, Deadline deadline) {
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, size, 0);
        // Returns after one recv with any bytes at all; 0 is the peer's end of stream.
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline)) {
                throw SocketError("no reply within the time limit", true);
            }
            continue;
        }
        throw SocketError("receive: " + errnoText(errno), false);
    }
}

} // namespace zd::rpc
