#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zd::rpc {

class CallWriter;
class ReplyReader;
class Transport;

inline constexpr std::string_view kProtocolTcpIp = "tcp/ip";
inline constexpr std::string_view kProtocolHttp = "http";

// Named connection parameters in declaration order; names match without regard to ASCII case.
class ConnectionParams {
public:
    ConnectionParams() = default;
    ConnectionParams(std::initializer_list<std::pair<std::string, std::string>> items);

    // The value of `name`, or the empty text when it is not declared.
    std::string value(std::string_view name) const;
    bool contains(std::string_view name) const;
    // Replaces the value of `name`, or appends it when it is not declared.
    void setValue(std::string_view name, std::string value);

    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// What a project server connection is declared with.
struct ConnectionSettings {
    // HostName=localhost, Port=10016, CommunicationProtocol=tcp/ip, DatasnapContext=datasnap/,
    // Filters={}, BufferKBSize=1000.
    static ConnectionParams declaredParams();

    std::string driverName = "DataSnap";
    bool loginPrompt = false;
    ConnectionParams params = declaredParams();
    // Limits for opening the link and for one whole call (sending and the reply).
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds callTimeout{30000};
    // How long endCalls() waits for a tcp/ip server to end the link after the last reply, to
    // be sure no reply is left over.
    std::chrono::milliseconds endTimeout{1000};
};

// A remote-method connection. The parameters "CommunicationProtocol" ("tcp/ip" or "http"),
// "HostName", "Port" and, for http, "DatasnapContext" are read when it opens; changes made
// while it is open take effect at the next open. One thread at a time.
class Connection {
public:
    Connection();
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ConnectionSettings& settings() { return settings_; }
    const ConnectionSettings& settings() const { return settings_; }
    ConnectionParams& params() { return settings_.params; }
    const ConnectionParams& params() const { return settings_.params; }

    // Opens the link to the server within the connect time limit; nothing when already open.
    // Throws RpcError (kind Connect) naming the address and the reason.
    void open();
    void close() noexcept;
    bool connected() const { return transport_ != nullptr; }

    // "tcp/ip localhost:10016" from the current parameters.
    std::string address() const;

    // Sends one call and feeds its reply to `reply` as it arrives, within the call time limit.
    // Throws RpcError naming `callName`, also when the server sent bytes before the call or
    // after its reply; what `call` or the reply's sinks throw passes through. A tcp/ip link
    // that failed mid-call is closed, since it can no longer tell which reply belongs to which
    // call.
    void exchange(const std::string& callName, CallWriter& call, ReplyReader& reply);

    // Ends a run of calls whose replies are to be trusted: makes sure the server sent nothing
    // after the last reply (over tcp/ip it half-closes the link and waits up to endTimeout for
    // the server to close its side), then closes the connection. Throws RpcError naming the
    // last call when bytes came; the connection is closed either way.
    void endCalls();

private:
    ConnectionSettings settings_;
    std::unique_ptr<Transport> transport_;
    std::string lastCall_;
};

} // namespace zd::rpc
