// Calls over tcp/ip: each call and each reply is one line of JSON ended by LF, on one
// connection that stays open between calls.

#include "platform/rpc/LineFramer.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Transport.h"

#include <array>

namespace zd::rpc {
namespace {

std::string limitText(std::chrono::milliseconds limit) {
    return std::to_string(limit.count()) + " ms";
}

class TcpTransport final : public Transport {
public:
    explicit TcpTransport(Socket socket) : socket_(std::move(socket)) {}

    std::string exchange(const std::string& callName, const std::string& message,
                         std::chrono::milliseconds limit) override {
        const Deadline deadline = Clock::now() + limit;
        if (framer_.buffered() > 0) {
            broken_ = true;
            throw RpcError(RpcError::Kind::Transport, callName,
                           "the server sent more than one reply to an earlier call");
        }
        std::string line = message;
        line += '\n';
        try {
            sendAll(socket_.fd(), line, deadline);
        } catch (const SocketError& e) {
            broken_ = true;
            if (e.timedOut()) {
                throw RpcError(RpcError::Kind::Timeout, callName,
                               "the call could not be sent within " + limitText(limit));
            }
            throw RpcError(RpcError::Kind::Transport, callName, e.what());
        }
        return receiveReply(callName, limit, deadline);
    }

    bool usable() const override { return !broken_; }

private:
    std::string receiveReply(const std::string& callName, std::chrono::milliseconds limit,
                             Deadline deadline) {
        std::array<char, 65536> buffer{};
        for (;;) {
            if (auto reply = framer_.next()) {
                return std::move(*reply);
            }
            std::size_t n = 0;
            try {
                n = receiveSome(socket_.fd(), buffer.data(), buffer.size(), deadline);
            } catch (const SocketError& e) {
                broken_ = true;
                if (e.timedOut()) {
                    throw RpcError(RpcError::Kind::Timeout, callName,
                                   "no whole reply within " + limitText(limit));
                }
                throw RpcError(RpcError::Kind::Transport, callName, e.what());
            }
            if (n == 0) {
                broken_ = true;
                const auto got = framer_.buffered();
                throw RpcError(RpcError::Kind::Transport, callName,
                               got == 0 ? "the server closed the connection without a reply"
                                        : "the server closed the connection after " +
                                              std::to_string(got) + " bytes of the reply");
            }
            try {
                framer_.feed({buffer.data(), n});
            } catch (const LineFramer::TooLong&) {
                broken_ = true;
                throw RpcError(RpcError::Kind::Protocol, callName,
                               "the reply is larger than " + std::to_string(kMaxMessageBytes) +
                                   " bytes");
            }
        }
    }

    Socket socket_;
    LineFramer framer_{kMaxMessageBytes};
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
