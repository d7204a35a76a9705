#pragma once

#include "platform/rpc/Command.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zd::rpc {

class Connection;

// The base of server-method proxies: the open connection the calls go through and the
// instance-owner flag that decides who frees the streams a call returns.
class ClientProxy {
public:
    // Throws std::invalid_argument when `connection` is null. The connection must outlive
    // the proxy.
    ClientProxy(Connection* connection, bool instanceOwner);
    virtual ~ClientProxy() = default;
    ClientProxy(const ClientProxy&) = delete;
    ClientProxy& operator=(const ClientProxy&) = delete;

    Connection& connection() const { return *connection_; }
    bool instanceOwner() const { return instanceOwner_; }

protected:
    // The command in `slot`, created on the connection and prepared with `signature` on first
    // use; later calls get the same command.
    Command& command(std::unique_ptr<Command>& slot, std::string_view methodText,
                     std::vector<ParameterSpec> signature);

    // A stream result as the flag says: with instanceOwner() the command keeps the stream
    // until its next execution or its destruction and the handle borrows it; without, the
    // handle owns it and the caller frees it.
    StreamHandle handOver(Parameter& result) const;

private:
    Connection* connection_;
    bool instanceOwner_;
};

} // namespace zd::rpc
