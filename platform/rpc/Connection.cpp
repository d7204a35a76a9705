/*
 * Implements the connection: a name/value list matched without regard to ASCII case, opening a
 * transport chosen by CommunicationProtocol, and passing calls through it. open() reads host, port
 * and protocol afresh each time it builds a transport. exchange() records the call name and drops
 * a transport that reports itself unusable after a failure. endCalls() lets the transport finish
 * and then closes. connected() only tests whether transport_ exists, so close() is what makes
 * later calls fail with NotConnected.
 */
#include "platform/rpc/Connection.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/Socket.h"
#include "platform/rpc/Transport.h"

namespace zd::rpc {
namespace {

// Only ASCII letters are folded; other bytes must match exactly, so "hostname" equals "HostName".
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

ConnectionParams::ConnectionParams(std::initializer_list<std::pair<std::string, std::string>> items)
    : items_(items) {}

// The first match in declaration order wins. An absent name gives the same empty text as a
// declared empty value; contains() tells the two apart.
std::string ConnectionParams::value(std::string_view name) const {
    for (const auto& [n, v] : items_) {
        if (equalsNoCase(n, name)) {
            return v;
        }
    }
    return {};
}

bool ConnectionParams::contains(std::string_view name) const {
    for (const auto& item : items_) {
        if (equalsNoCase(item.first, name)) {
            return true;
        }
    }
    return false;
}

// An existing name keeps its position and its original spelling; a new one goes at the end.
void ConnectionParams::setValue(std::string_view name, std::string value) {
    for (auto& [n, v] : items_) {
        if (equalsNoCase(n, name)) {
            v = std::move(value);
            return;
        }
    }
    items_.emplace_back(std::string(name), std::move(value));
}

ConnectionParams ConnectionSettings::declaredParams() {
    return {
        {"HostName", "localhost"},        {"Port", "10016"}, {"CommunicationProtocol", "tcp/ip"},
        {"DatasnapContext", "datasnap/"}, {"Filters", "{}"}, {"BufferKBSize", "1000"}};
}

Connection::Connection() = default;
Connection::Connection(ConnectionSettings settings) : settings_(std::move(settings)) {}
Connection::~Connection() = default;

std::string Connection::address() const {
    const auto host = params().value("HostName");
    // A colon marks an IPv6 literal, which is bracketed: host "::1", port 10016 gives "tcp/ip
    // [::1]:10016".
    const bool v6 = host.find(':') != std::string::npos;
    return params().value("CommunicationProtocol") + " " + (v6 ? "[" + host + "]" : host) + ":" +
           params().value("Port");
}

void Connection::open() {
    // When the connection is already open, changed parameters are ignored until close() and the
    // next open().
    if (transport_) {
        return;
    }
    // fail() always throws, so each failing branch ends open() with transport_ still empty.
    const auto fail = [this](const std::string& why) {
        throw RpcError(RpcError::Kind::Connect, {}, "cannot connect to " + address() + ": " + why);
    };
    const auto protocol = params().value("CommunicationProtocol");
    const auto host = params().value("HostName");
    const auto port = parsePort(params().value("Port"));
    if (!isUsableHostName(host)) {
        fail("\"" + host + "\" is not a host name or address");
    }
    if (!port) {
        fail("\"" + params().value("Port") + "\" is not a port number");
    }
    // The protocol is matched without regard to case, so "TCP/IP" selects tcp/ip.
    if (equalsNoCase(protocol, kProtocolTcpIp)) {
        transport_ = openTcpTransport(host, *port, settings_.connectTimeout);
    } else if (equalsNoCase(protocol, kProtocolHttp)) {
        transport_ = openHttpTransport(host, *port, params().value("DatasnapContext"),
                                       settings_.connectTimeout);
    } else {
        fail("unknown CommunicationProtocol \"" + protocol + "\" (tcp/ip or http)");
    }
}

void Connection::close() noexcept {
    transport_.reset();
    lastCall_.clear();
}

void Connection::exchange(const std::string& callName, CallWriter& call, ReplyReader& reply) {
    if (!transport_) {
        throw RpcError(RpcError::Kind::NotConnected, callName, "the connection is not open");
    }
    // Set before the attempt, so endCalls() names this call even when it failed.
    lastCall_ = callName;
    try {
        transport_->exchange(callName, call, reply, settings_.callTimeout);
    } catch (...) {
        // The transport is closed only when it reports itself unusable; the original exception is
        // rethrown either way.
        if (!transport_->usable()) {
            close();
        }
        throw;
    }
}

void Connection::endCalls() {
    if (!transport_) {
        return;
    }
    try {
        transport_->finish(lastCall_, settings_.endTimeout);
    } catch (...) {
        // The connection is closed whether or not finish() throws, and the exception is rethrown
        // after that.
        close();
        throw;
    }
    close();
}

} // namespace zd::rpc
