#include "platform/rpc/Command.h"

#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcError.h"

#include <array>
#include <stdexcept>

namespace zd::rpc {
namespace {

// Reads a stream to its end: a short read is not the end, only an empty one is.
std::string readAll(Stream& stream, std::size_t limit) {
    std::string bytes;
    std::array<char, 32768> buffer{};
    for (;;) {
        const std::size_t n = stream.read(buffer.data(), buffer.size());
        if (n == 0) {
            return bytes;
        }
        if (bytes.size() + n > limit) {
            throw std::length_error("larger than " + std::to_string(limit) + " bytes");
        }
        bytes.append(buffer.data(), n);
    }
}

} // namespace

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

void Command::prepare(std::vector<ParameterSpec> signature) {
    if (commandType_ != kServerMethodCommandType) {
        throw std::logic_error("command type \"" + commandType_ + "\" is not supported");
    }
    if (text_.empty()) {
        throw std::logic_error("command without a method text");
    }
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
    CallMessage call{text_, {}};
    std::string localError;
    for (std::size_t i = 0; i < params_.size(); ++i) {
        Parameter& p = params_[i];
        if (p.direction() == ParamDirection::ReturnValue) {
            continue;
        }
        switch (p.type()) {
        case ParamType::Text:
            call.params.emplace_back(p.text_);
            break;
        case ParamType::Int32:
            call.params.emplace_back(p.int32_);
            break;
        case ParamType::Stream: {
            StreamValue v;
            if (p.stream_ && localError.empty()) {
                try {
                    v.bytes = readAll(*p.stream_, kMaxMessageBytes);
                } catch (const std::exception& e) {
                    localError =
                        "cannot read the stream at position " + std::to_string(i) + ": " + e.what();
                }
            }
            // Sending is the end of an input stream's use by the call.
            p.stream_.reset();
            call.params.emplace_back(std::move(v));
            break;
        }
        }
    }
    if (!localError.empty()) {
        throw RpcError(RpcError::Kind::Local, text_, localError);
    }

    std::string message;
    try {
        message = encodeCall(call);
    } catch (const ProtocolError& e) {
        throw RpcError(RpcError::Kind::Local, text_, e.what());
    }
    if (message.size() > kMaxMessageBytes) {
        throw RpcError(RpcError::Kind::Local, text_,
                       "the call is larger than " + std::to_string(kMaxMessageBytes) + " bytes");
    }

    const std::string replyText = connection_.exchange(text_, message);
    ReplyMessage reply;
    try {
        reply = decodeReply(replyText);
    } catch (const ProtocolError& e) {
        throw RpcError(RpcError::Kind::Protocol, text_, std::string("invalid reply: ") + e.what());
    }
    if (reply.error) {
        throw RpcError(RpcError::Kind::Server, text_, "server error: " + *reply.error);
    }

    // Check every value before changing any, so a bad reply leaves the parameters as they were.
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Parameter& p = params_[i];
        if (p.direction() == ParamDirection::Input) {
            continue;
        }
        if (i >= reply.values.size() || !reply.values[i]) {
            throw RpcError(RpcError::Kind::Protocol, text_,
                           "the reply has no value at position " + std::to_string(i));
        }
        const ParamType got = typeOf(*reply.values[i]);
        if (got != p.type()) {
            throw RpcError(RpcError::Kind::Protocol, text_,
                           "the reply holds " + std::string(typeName(got)) + " at position " +
                               std::to_string(i) + " where " + typeName(p.type()) + " belongs");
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
        case ParamType::Stream: {
            auto& bytes = std::get<StreamValue>(v).bytes;
            p.stream_ = bytes
                            ? StreamHandle::owned(std::make_unique<MemoryStream>(std::move(*bytes)))
                            : StreamHandle();
            break;
        }
        }
    }
}

} // namespace zd::rpc
