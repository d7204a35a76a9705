/*
 * Converts calls and replies between their structs and single-line JSON, with each value written
 * as a one-member object whose key names its kind. Calls are encoded through CallWriter. They are
 * decoded here with nlohmann::json after parseBounded has capped their size and nesting. Replies
 * are encoded here and decoded by handing the whole text to a ReplyReader that has no plan. Every
 * refusal surfaces as ProtocolError.
 */
#include "platform/rpc/Message.h"

#include "platform/rpc/Base64.h"
#include "platform/rpc/CallWriter.h"
#include "platform/rpc/ReplyReader.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace zd::rpc {
namespace {

using nlohmann::json;

// Top object, its array, a value object: nothing in the format nests deeper.
constexpr int kMaxDepth = 3;

// Turns 7 into {"int32":7}. A stream without bytes becomes {"stream":null} and one with bytes
// becomes base64 text, so "no stream" and an empty stream stay distinct.
json valueToJson(const Value& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return json{{"text", x}};
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return json{{"int32", x}};
            } else {
                if (!x.bytes) {
                    return json{{"stream", nullptr}};
                }
                return json{{"stream", base64Encode(*x.bytes)}};
            }
        },
        v);
}

// The position is used only to name the value in error texts.
Value valueFromJson(const json& j, std::size_t position) {
    const auto where = [position] { return "value at position " + std::to_string(position); };
    // Both {} and an object with two members are refused here.
    if (!j.is_object() || j.size() != 1) {
        throw ProtocolError(where() + " is not an object with one member");
    }
    const auto it = j.begin();
    const std::string& kind = it.key();
    const json& v = it.value();
    if (kind == "text") {
        if (!v.is_string()) {
            throw ProtocolError(where() + ": text is not a string");
        }
        return v.get<std::string>();
    }
    if (kind == "int32") {
        // nlohmann stores a non-negative parsed integer as unsigned, so both branches are needed.
        // For example, -5 takes this branch, 5 takes the next, and 2147483648 and 1.0 both fail.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            const auto n = v.get<std::int64_t>();
            if (n >= std::numeric_limits<std::int32_t>::min() &&
                n <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(n);
            }
        } else if (v.is_number_unsigned()) {
            const auto n = v.get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                return static_cast<std::int32_t>(n);
            }
        }
        throw ProtocolError(where() + ": int32 is not a whole number in 32-bit range");
    }
    if (kind == "stream") {
        if (v.is_null()) {
            // null reads back as a stream with no bytes, mirroring valueToJson.
            return StreamValue{};
        }
        if (!v.is_string()) {
            throw ProtocolError(where() + ": stream is neither base64 text nor null");
        }
        auto bytes = base64Decode(v.get_ref<const std::string&>());
        // A disengaged result means the text was not valid base64.
        if (!bytes) {
            throw ProtocolError(where() + ": stream is not valid base64");
        }
        return StreamValue{std::move(bytes)};
    }
    throw ProtocolError(where() + ": unknown kind \"" + kind + "\"");
}

json parseBounded(std::string_view text) {
    // The size is checked before any parsing is done.
    if (text.size() > kMaxMessageBytes) {
        throw ProtocolError("message larger than " + std::to_string(kMaxMessageBytes) + " bytes");
    }
    // The callback sees the depth of each parse event. The ProtocolError it throws is not a
    // json::exception, so it passes through the catch below unchanged, as does the not-an-object
    // error.
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) {
            throw ProtocolError("message nested deeper than the format allows");
        }
        return true;
    };
    try {
        json j = json::parse(text.begin(), text.end(), limitDepth);
        if (!j.is_object()) {
            throw ProtocolError("message is not a JSON object");
        }
        return j;
    } catch (const json::exception& e) {
        throw ProtocolError(std::string("malformed JSON: ") + e.what());
    }
}

std::string dumpLine(const json& j) {
    try {
        // An indent of -1 gives one compact line. The strict handler throws on invalid UTF-8
        // instead of replacing it.
        return j.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        throw ProtocolError("a text is not valid UTF-8");
    }
}

} // namespace

// The variant indices follow the order of Value's alternatives: string, int32, then StreamValue.
ParamType typeOf(const Value& value) {
    switch (value.index()) {
    case 0:
        return ParamType::Text;
    case 1:
        return ParamType::Int32;
    default:
        return ParamType::Stream;
    }
}

const char* typeName(ParamType type) {
    switch (type) {
    case ParamType::Text:
        return "text";
    case ParamType::Int32:
        return "int32";
    case ParamType::Stream:
        return "stream";
    }
    // This is reached only for a value outside the enumerators.
    return "?";
}

std::string encodeCall(const CallMessage& call) {
    // The same writer sends calls in pieces; this is its whole text at once.
    CallWriter writer(call.method);
    for (const auto& v : call.params) {
        writer.add(v);
    }
    // The buffer is sized by writer.size(), then trimmed to the count that read returns.
    std::string text(writer.size(), '\0');
    text.resize(writer.read(text.data(), text.size()));
    return text;
}

std::string encodeReply(const ReplyMessage& reply) {
    // An error takes precedence, and no values are written alongside it.
    if (reply.error) {
        return dumpLine(json{{"error", *reply.error}});
    }
    json values = json::array();
    for (const auto& v : reply.values) {
        // A position with nothing in it is written as JSON null.
        values.push_back(v ? valueToJson(*v) : json(nullptr));
    }
    return dumpLine(json{{"result", std::move(values)}});
}

CallMessage decodeCall(std::string_view text) {
    const json j = parseBounded(text);
    const auto method = j.find("method");
    if (method == j.end() || !method->is_string()) {
        throw ProtocolError("call without a method text");
    }
    CallMessage call;
    call.method = method->get<std::string>();
    const auto params = j.find("params");
    // A call without "params" decodes with no parameters.
    if (params == j.end()) {
        return call;
    }
    if (!params->is_array()) {
        throw ProtocolError("call parameters are not an array");
    }
    for (std::size_t i = 0; i < params->size(); ++i) {
        call.params.push_back(valueFromJson((*params)[i], i));
    }
    return call;
}

ReplyMessage decodeReply(std::string_view text) {
    // With no plan, stream bytes are kept in the message. The single feed counts the whole text
    // against kMaxMessageBytes.
    ReplyReader reader;
    reader.feed(text);
    return reader.finish();
}

} // namespace zd::rpc
