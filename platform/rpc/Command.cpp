/*
 * Builds and runs one server-method call. prepare() fixes a typed, directed list of parameters,
 * and execute() encodes every value that is not a result through a CallWriter, hands the call to
 * the Connection, and routes the reply back into the parameters. Plan is the ReplyPlan the
 * ReplyReader is built with: it checks each reply value's position and type and picks the stream
 * that a stream value lands in. After the reply, execute() checks every non-input position before
 * writing any of them, then takes stream results out of the Plan. ReleaseOnExit runs on every exit
 * path to drop input streams and destinations.
 */
#include "platform/rpc/Command.h"

#include "platform/rpc/CallWriter.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/ReplyReader.h"
#include "platform/rpc/RpcError.h"

#include <array>
#include <map>
#include <stdexcept>

namespace zd::rpc {
namespace {

// Reads a stream to its end: a short read is not the end, only an empty one is.
std::string readAll(Stream& stream, std::size_t limit) {
    // Only an empty read ends the loop, so a stream that hands out bytes in small pieces is still
    // read whole.
    std::string bytes;
    std::array<char, 32768> buffer{};
    for (;;) {
        const std::size_t n = stream.read(buffer.data(), buffer.size());
        if (n == 0) {
            return bytes;
        }
        // The check runs before appending, so the result never exceeds `limit`: with limit 100, 90
        // bytes held and a read of 20, this throws, while exactly 100 bytes is accepted.
        if (bytes.size() + n > limit) {
            throw std::length_error("larger than " + std::to_string(limit) + " bytes");
        }
        bytes.append(buffer.data(), n);
    }
}

// Where an echoed input stream goes: its bytes are checked and dropped.
class DiscardStream final : public Stream {
public:
    std::size_t read(char*, std::size_t) override { return 0; }
    void write(const char*, std::size_t) override {}
};

// Releases the input streams and destinations of one execution, however it ends.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(std::vector<Parameter>& params) : params_(params) {}
    // Runs after success as well as after failure. After success, take() has already moved the
    // destination into stream_, so clearing it here leaves the result in place.
    ~ReleaseOnExit() {
        for (auto& p : params_) {
            // Only input streams are reset; in/out and result stream handles hold what the server
            // returned and must survive.
            if (p.type() == ParamType::Stream && p.direction() == ParamDirection::Input) {
                p.stream().reset();
            }
            if (p.type() == ParamType::Stream) {
                p.receiveInto({});
            }
        }
    }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

private:
    std::vector<Parameter>& params_;
};

} // namespace

// Decides where each value of the reply goes as it arrives, and refuses one that does not fit.
class Command::Plan final : public ReplyPlan {
public:
    // Holds a reference to the command, so it may live only inside execute().
    Plan(Command& command) : command_(command) {}

    Stream* accept(std::size_t position, ParamType type) override {
        const auto& params = command_.params_;
        // The position check comes before indexing params_, so a reply that runs past the call
        // fails as a protocol error and never reads out of range.
        if (position >= params.size()) {
            throw RpcError(RpcError::Kind::Protocol, command_.text_,
                           "the reply holds a value at position " + std::to_string(position) +
                               ", beyond the last position of the call");
        }
        Parameter& p = command_.params_[position];
        if (type != p.type()) {
            throw RpcError(RpcError::Kind::Protocol, command_.text_,
                           "the reply holds " + std::string(typeName(type)) + " at position " +
                               std::to_string(position) + " where " + typeName(p.type()) +
                               " belongs");
        }
        if (type != ParamType::Stream) {
            return nullptr;
        }
        // A stream echoed back at an input position is consumed and thrown away, so the caller's
        // stream is not replaced.
        if (p.direction() == ParamDirection::Input) {
            return &discard_;
        }
        if (p.destination_) {
            return p.destination_.get();
        }
        // A sink is made per position. If accept() is asked again for the same position, the
        // earlier memory stream is freed and only the last one is kept.
        auto& memory = memory_[position];
        memory = std::make_unique<MemoryStream>();
        return memory.get();
    }

    // The stream that received the bytes at `position`, as the parameter will hold it.
    StreamHandle take(Parameter& p, std::size_t position) {
        if (p.destination_) {
            return std::move(p.destination_);
        }
        const auto it = memory_.find(position);
        if (it == memory_.end()) {
            return StreamHandle::owned(std::make_unique<MemoryStream>());
        }
        return StreamHandle::owned(std::move(it->second));
    }

private:
    Command& command_;
    DiscardStream discard_;
    std::map<std::size_t, std::unique_ptr<MemoryStream>> memory_;
};

void Parameter::expect(ParamType type) const {
    if (spec_.type != type) {
        throw std::logic_error(std::string("parameter is ") + typeName(spec_.type) + ", not " +
                               typeName(type));
    }
}

void Parameter::setText(std::string value) {
    expect(ParamType::Text);
    text_ = std::move(value);
}

void Parameter::setInt32(std::int32_t value) {
    expect(ParamType::Int32);
    int32_ = value;
}

void Parameter::setStream(StreamHandle value) {
    expect(ParamType::Stream);
    stream_ = std::move(value);
}

const std::string& Parameter::text() const {
    expect(ParamType::Text);
    return text_;
}

std::int32_t Parameter::int32() const {
    expect(ParamType::Int32);
    return int32_;
}

StreamHandle& Parameter::stream() {
    expect(ParamType::Stream);
    return stream_;
}

void Parameter::receiveInto(StreamHandle destination) {
    expect(ParamType::Stream);
    destination_ = std::move(destination);
}

void Command::prepare(std::vector<ParameterSpec> signature) {
    if (commandType_ != kServerMethodCommandType) {
        throw std::logic_error("command type \"" + commandType_ + "\" is not supported");
    }
    if (text_.empty()) {
        throw std::logic_error("command without a method text");
    }
    // The checks run in this order, so an unsupported type is reported even when the text is also
    // empty. Because a second prepare() is refused, prepareCount_ never goes above 1.
    if (prepared()) {
        throw std::logic_error(text_ + " is prepared already");
    }
    params_.clear();
    for (const auto& spec : signature) {
        params_.emplace_back(spec);
    }
    ++prepareCount_;
}

void Command::execute() {
    if (!prepared()) {
        throw std::logic_error(text_ + " is executed before it is prepared");
    }
    // Declared first, so it is destroyed last: after the reply reader, the writer and the buffered
    // copies. It also covers a throw from the CallWriter constructor.
    const ReleaseOnExit release(params_);
    const auto local = [this](const std::string& why) {
        return RpcError(RpcError::Kind::Local, text_, why);
    };

    // Declared before the writer so that it outlives it. The writer is handed these copies as
    // sources and, per the header, reads stream sources as the call goes out.
    std::vector<std::unique_ptr<MemoryStream>> readWhole;
    std::unique_ptr<CallWriter> writer;
    try {
        writer = std::make_unique<CallWriter>(text_);
        for (std::size_t i = 0; i < params_.size(); ++i) {
            Parameter& p = params_[i];
            switch (p.type()) {
            case ParamType::Text:
                // A result is not sent; only its position is reserved in the reply.
                if (p.direction() != ParamDirection::ReturnValue) {
                    writer->add(Value{p.text_});
                }
                break;
            case ParamType::Int32:
                if (p.direction() != ParamDirection::ReturnValue) {
                    writer->add(Value{p.int32_});
                }
                break;
            case ParamType::Stream: {
                if (p.direction() == ParamDirection::ReturnValue) {
                    break;
                }
                if (!p.stream_) {
                    writer->add(Value{StreamValue{}});
                    break;
                }
                // An empty size means the stream cannot tell how many bytes remain, so it is read
                // whole into memory, up to kMaxMessageBytes, and that copy is sent instead.
                auto size = p.stream_->remaining();
                Stream* source = p.stream_.get();
                if (!size) {
                    try {
                        readWhole.push_back(
                            std::make_unique<MemoryStream>(readAll(*p.stream_, kMaxMessageBytes)));
                    } catch (const std::exception& e) {
                        // A stream's own failure or the size limit from readAll becomes a Local
                        // error that names the position, since the call never left.
                        throw local("cannot read the stream at position " + std::to_string(i) +
                                    ": " + e.what());
                    }
                    source = readWhole.back().get();
                    size = readWhole.back()->size();
                }
                // Applies to streams that report a size too: a stream claiming kMaxMessageBytes +
                // 1 bytes fails before any of it is read.
                if (*size > kMaxMessageBytes) {
                    throw local("the call is larger than " + std::to_string(kMaxMessageBytes) +
                                " bytes");
                }
                writer->addStream(*source, *size);
                break;
            }
            }
        }
    } catch (const ProtocolError& e) {
        // An encoding failure is the caller's side, so it is reported as Local, not Protocol.
        throw local(e.what());
    }
    // Each value may fit on its own while the whole call does not; this limits the encoded total.
    if (writer->size() > kMaxMessageBytes) {
        throw local("the call is larger than " + std::to_string(kMaxMessageBytes) + " bytes");
    }

    Plan plan(*this);
    // The reader keeps a pointer to plan, which is declared first and so outlives it.
    ReplyReader reader(&plan);
    ReplyMessage reply;
    try {
        connection_.exchange(text_, *writer, reader);
        reply = reader.finish();
    } catch (const ProtocolError& e) {
        // Only ProtocolError is rewrapped; RpcErrors from the connection, such as timeouts or
        // NotConnected, pass through unchanged.
        throw RpcError(RpcError::Kind::Protocol, text_, std::string("invalid reply: ") + e.what());
    }
    // A server error is thrown before any parameter is touched, so they keep their previous
    // values.
    if (reply.error) {
        throw RpcError(RpcError::Kind::Server, text_, "server error: " + *reply.error);
    }

    // Check every value before changing any, so a bad reply leaves the parameters as they were.
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].direction() == ParamDirection::Input) {
            continue;
        }
        // With one in/out parameter followed by a result, the reply must hold non-empty values at
        // positions 0 and 1.
        if (i >= reply.values.size() || !reply.values[i]) {
            throw RpcError(RpcError::Kind::Protocol, text_,
                           "the reply has no value at position " + std::to_string(i));
        }
    }
    for (std::size_t i = 0; i < params_.size(); ++i) {
        Parameter& p = params_[i];
        if (p.direction() == ParamDirection::Input) {
            continue;
        }
        Value& v = *reply.values[i];
        switch (p.type()) {
        case ParamType::Text:
            p.text_ = std::move(std::get<std::string>(v));
            break;
        case ParamType::Int32:
            p.int32_ = std::get<std::int32_t>(v);
            break;
        case ParamType::Stream:
            // A reply stream without bytes leaves an empty handle. Assigning replaces, and so
            // frees, the stream of the previous execution.
            p.stream_ = std::get<StreamValue>(v).bytes ? plan.take(p, i) : StreamHandle();
            break;
        }
    }
}

} // namespace zd::rpc
