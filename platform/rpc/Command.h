#pragma once

#include "platform/rpc/Message.h"
#include "platform/rpc/Stream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zd::rpc {

class Connection;

inline constexpr std::string_view kServerMethodCommandType = "DataSnap.ServerMethod";

enum class ParamDirection {
    Input,       // sent, not read back
    InOut,       // sent with the caller's value, replaced by the server's
    ReturnValue, // the result: not sent, read at the position after the last parameter
};

struct ParameterSpec {
    ParamType type;
    ParamDirection direction = ParamDirection::Input;
};

// One positional parameter of a command. Reading a value of another type than the
// parameter's throws std::logic_error: that is a fault of the calling code.
class Parameter {
public:
    explicit Parameter(ParameterSpec spec) : spec_(spec) {}

    ParamType type() const { return spec_.type; }
    ParamDirection direction() const { return spec_.direction; }

    void setText(std::string value);
    void setInt32(std::int32_t value);
    // The call reads the stream to its end when it is sent and then resets the handle, which
    // frees an owned stream. An empty handle is sent as "no stream".
    void setStream(StreamHandle value);

    const std::string& text() const;
    std::int32_t int32() const;
    // After an execution: the stream the server returned (owned), or an empty handle.
    StreamHandle& stream();
    // For a stream result: the stream the next execution writes the returned bytes into as
    // they arrive, instead of a new memory stream. After a successful execution stream() holds
    // this handle when the server sent a stream, and an empty handle when it sent none. When
    // the execution fails the destination may hold part of the bytes; it is released either way.
    void receiveInto(StreamHandle destination);

private:
    friend class Command;
    void expect(ParamType type) const;

    ParameterSpec spec_;
    std::string text_;
    std::int32_t int32_ = 0;
    StreamHandle stream_;
    StreamHandle destination_;
};

// A server-method command: the method text, its positional parameters, and one execution per
// call. The connection must outlive the command.
class Command {
public:
    explicit Command(Connection& connection) : connection_(connection) {}

    void setCommandType(std::string type) { commandType_ = std::move(type); }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& commandType() const { return commandType_; }
    const std::string& text() const { return text_; }

    // Fixes the parameters (positions in `signature` order). Throws std::logic_error when the
    // command type is not kServerMethodCommandType, the text is empty, or the command was
    // prepared already.
    void prepare(std::vector<ParameterSpec> signature);
    bool prepared() const { return prepareCount_ > 0; }
    // How often prepare() ran: a command is prepared once and serves every later call.
    int prepareCount() const { return prepareCount_; }

    std::size_t parameterCount() const { return params_.size(); }
    // Throws std::out_of_range for a position the command does not have.
    Parameter& parameter(std::size_t position) { return params_.at(position); }

    // Sends the call with the current input values and stores the server's in/out values and
    // result in the parameters. An input stream that knows its size is read as the call goes
    // out; one that does not is read whole first. Stream results are written into their
    // destination (receiveInto) or a new memory stream as they arrive, and replace (and free)
    // those of the previous execution. A reply must fit the call: a value of another type than
    // the parameter at its position, or a value beyond the call's last position, fails it.
    // Throws RpcError naming the method; the parameters then keep what they held, except that
    // input streams and destinations are released.
    void execute();

private:
    class Plan;

    Connection& connection_;
    std::string commandType_;
    std::string text_;
    std::vector<Parameter> params_;
    int prepareCount_ = 0;
};

} // namespace zd::rpc
