#pragma once

#include <stdexcept>
#include <string>

namespace zd::rpc {

// A remote call or connection that failed. what() names the call (when there is one) and the
// reason, for example "TServerMethods1.GetFile failed: no reply within 30000 ms".
class RpcError : public std::runtime_error {
public:
    enum class Kind {
        NotConnected, // the connection was not open
        Connect,      // the connection could not be opened
        Timeout,      // a time limit passed
        Transport,    // the link broke or the server answered outside the protocol
        Protocol,     // the reply was not a valid reply to this call
        Server,       // the server answered with an error text
        Local,        // a value could not be prepared for sending
    };

    RpcError(Kind kind, std::string call, std::string reason)
        : std::runtime_error(call.empty() ? reason : call + " failed: " + reason), kind_(kind),
          call_(std::move(call)), reason_(std::move(reason)) {}

    Kind kind() const { return kind_; }
    const std::string& call() const { return call_; }
    const std::string& reason() const { return reason_; }

private:
    Kind kind_;
    std::string call_;
    std::string reason_;
};

} // namespace zd::rpc
