#pragma once

// Internal to the connection: the two ways a call travels.

#include "platform/rpc/Socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace zd::rpc {

class CallWriter;
class ReplyReader;

class Transport {
public:
    virtual ~Transport() = default;
    // Sends one call and feeds its reply to `reply` as it arrives, all within `limit`. Throws
    // RpcError naming `callName`: bytes the server sent before the call or after its reply
    // fail the call as well as a broken link or an invalid reply. What `call` or the reply's
    // sinks throw passes through.
    virtual void exchange(const std::string& callName, CallWriter& call, ReplyReader& reply,
                          std::chrono::milliseconds limit) = 0;
    // Ends the run of calls: throws RpcError naming `lastCall` when the server sent anything
    // after the last reply, waiting up to `limit` for the server to end the link.
    virtual void finish(const std::string& lastCall, std::chrono::milliseconds limit) = 0;
    // False once the link can no longer carry calls.
    virtual bool usable() const = 0;
};

// Both throw RpcError (kind Connect) when the server cannot be reached.
std::unique_ptr<Transport> openTcpTransport(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds connectTimeout);
std::unique_ptr<Transport> openHttpTransport(const std::string& host, std::uint16_t port,
                                             const std::string& context,
                                             std::chrono::milliseconds connectTimeout);

} // namespace zd::rpc
