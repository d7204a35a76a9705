#pragma once

// Internal to the connection: the two ways a call travels.

#include "platform/rpc/Socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace zd::rpc {

class Transport {
public:
    virtual ~Transport() = default;
    // One call out and its reply back, all within `limit`. Throws RpcError naming `callName`.
    virtual std::string exchange(const std::string& callName, const std::string& message,
                                 std::chrono::milliseconds limit) = 0;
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
