// Calls over tcp/ip: each call and each reply is one line of JSON ended by LF, on one
// connection that stays open between calls. The link carries no call ids, so the only proof
// that a reply belongs to a call is that nothing else arrives: bytes waiting before a call,
// or following a reply, put the link out of step and fail the call.

#include "platform/rpc/CallWriter.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/ReplyReader.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Transport.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

namespace zd::rpc {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string limitText(std::chrono::milliseconds limit) {
    return std::to_string(limit.count()) + " ms";
}

class TcpTransport final : public Transport {
public:
    explicit TcpTransport(Socket socket) : socket_(std::move(socket)) {}

    void exchange(const std::string& callName, CallWriter& call, ReplyReader& reply,
                  std::chrono::milliseconds limit) override {
        const Deadline deadline = Clock::now() + limit;
        requireNothingWaiting(callName);
        send(callName, call, limit, deadline);
        receiveReply(callName, reply, limit, deadline);
    }

    void finish(const std::string& lastCall, std::chrono::milliseconds limit) override {
        // The server answers every call it has read before it sees the end of ours; whatever
        // it sends from here on answers no call.
        ::shutdown(socket_.fd(), SHUT_WR);
        const Deadline deadline = Clock::now() + limit;
        std::array<char, 4096> buffer{};
        std::size_t extra = 0;
        for (;;) {
            std::size_t n = 0;
            try {
                n = receiveSome(socket_.fd(), buffer.data(), buffer.size(), deadline);
            } catch (const SocketError&) {
                // A server that keeps its side open, or resets it: nothing more came.
                break;
            }
            if (n == 0) {
                break;
            }
            extra += n;
        }
        broken_ = true;
        if (extra > 0) {
            throw RpcError(RpcError::Kind::Protocol, lastCall,
                           "the server sent " + std::to_string(extra) +
                               " bytes after the reply to the last call");
        }
    }

    bool usable() const override { return !broken_; }

private:
    [[noreturn]] void breakLink(RpcError::Kind kind, const std::string& callName,
                                const std::string& why) {
        broken_ = true;
        throw RpcError(kind, callName, why);
    }

    // A reply to no call, or the server's end, waiting before the call goes out.
    void requireNothingWaiting(const std::string& callName) {
        pollfd p{socket_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) {
            return;
        }
        char byte = 0;
        const ssize_t n = ::recv(socket_.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            breakLink(RpcError::Kind::Protocol, callName,
                      "the server sent bytes that answer no call");
        }
        if (n == 0) {
            breakLink(RpcError::Kind::Transport, callName, "the server closed the connection");
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            breakLink(RpcError::Kind::Transport, callName, std::strerror(errno));
        }
    }

    void send(const std::string& callName, CallWriter& call, std::chrono::milliseconds limit,
              Deadline deadline) {
        std::array<char, kChunk> buffer{};
        bool ended = false;
        while (!ended) {
            std::size_t n = 0;
            try {
                n = call.read(buffer.data(), buffer.size() - 1);
            } catch (...) {
                broken_ = true; // part of the call may be out
                throw;
            }
            if (n == 0) {
                buffer[0] = '\n';
                n = 1;
                ended = true;
            }
            try {
                sendAll(socket_.fd(), std::string_view(buffer.data(), n), deadline);
            } catch (const SocketError& e) {
                if (e.timedOut()) {
                    breakLink(RpcError::Kind::Timeout, callName,
                              "the call could not be sent within " + limitText(limit));
                }
                breakLink(RpcError::Kind::Transport, callName, e.what());
            }
        }
    }

    void receiveReply(const std::string& callName, ReplyReader& reply,
                      std::chrono::milliseconds limit, Deadline deadline) {
        std::array<char, kChunk> buffer{};
        std::size_t received = 0;
        // A reply that does not fit is read to its end before the call fails, so the link
        // stays in step for the next call.
        std::optional<RpcError> refused;
        for (;;) {
            std::size_t n = 0;
            try {
                n = receiveSome(socket_.fd(), buffer.data(), buffer.size(), deadline);
            } catch (const SocketError& e) {
                if (e.timedOut()) {
                    breakLink(RpcError::Kind::Timeout, callName,
                              "no whole reply within " + limitText(limit));
                }
                breakLink(RpcError::Kind::Transport, callName, e.what());
            }
            if (n == 0) {
                breakLink(RpcError::Kind::Transport, callName,
                          received == 0 ? "the server closed the connection without a reply"
                                        : "the server closed the connection after " +
                                              std::to_string(received) + " bytes of the reply");
            }
            std::string_view chunk(buffer.data(), n);
            const auto lf = chunk.find('\n');
            const std::string_view line = chunk.substr(0, lf);
            received += line.size();
            if (received > kMaxMessageBytes) {
                breakLink(RpcError::Kind::Protocol, callName,
                          "the reply is larger than " + std::to_string(kMaxMessageBytes) +
                              " bytes");
            }
            if (!refused) {
                try {
                    reply.feed(line);
                } catch (const ProtocolError& e) {
                    refused = RpcError(RpcError::Kind::Protocol, callName,
                                       std::string("invalid reply: ") + e.what());
                } catch (const RpcError& e) {
                    refused = e;
                } catch (...) {
                    broken_ = true;
                    throw;
                }
            }
            if (lf == std::string_view::npos) {
                continue;
            }
            const std::size_t after = chunk.size() - lf - 1;
            if (after > 0) {
                breakLink(RpcError::Kind::Protocol, callName,
                          "the server sent " + std::to_string(after) +
                              " bytes after its reply, which answer no call");
            }
            if (refused) {
                throw *refused;
            }
            return;
        }
    }

    Socket socket_;
    bool broken_ = false;
};

} // namespace

std::unique_ptr<Transport> openTcpTransport(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds connectTimeout) {
    try {
        return std::make_unique<TcpTransport>(
            connectTcp(host, port, Clock::now() + connectTimeout));
    } catch (const SocketError& e) {
        throw RpcError(RpcError::Kind::Connect, {},
                       "cannot connect to tcp/ip " + host + ":" + std::to_string(port) + ": " +
                           e.what());
    }
}

} // namespace zd::rpc
