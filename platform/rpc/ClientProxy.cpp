/*
 * Holds the connection and the owner flag for server-method proxies. It creates each method's
 * Command on first use, in a slot the subclass supplies, and passes stream results on as borrowed
 * or owned handles.
 */
#include "platform/rpc/ClientProxy.h"

#include <stdexcept>

namespace zd::rpc {

ClientProxy::ClientProxy(Connection* connection, bool instanceOwner)
    : connection_(connection), instanceOwner_(instanceOwner) {
    if (connection_ == nullptr) {
        throw std::invalid_argument("a server-method proxy needs a connection");
    }
}

Command& ClientProxy::command(std::unique_ptr<Command>& slot, std::string_view methodText,
                              std::vector<ParameterSpec> signature) {
    // An empty slot means first use: the command is created, typed as a server method and prepared
    // once, and the slot keeps it for later calls.
    if (!slot) {
        auto created = std::make_unique<Command>(*connection_);
        created->setCommandType(std::string(kServerMethodCommandType));
        created->setText(std::string(methodText));
        created->prepare(std::move(signature));
        slot = std::move(created);
    }
    return *slot;
}

StreamHandle ClientProxy::handOver(Parameter& result) const {
    // borrow leaves the stream with the command; the move takes it out of the result parameter.
    if (instanceOwner_) {
        return result.stream().borrow();
    }
    return std::move(result.stream());
}

} // namespace zd::rpc
