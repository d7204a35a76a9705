#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zd::rpc {

// The largest call or reply, in bytes of its encoded form. Project files are small tables;
// the bound keeps a broken or hostile peer from exhausting memory.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024 * 1024;

enum class ParamType { Text, Int32, Stream };

// The bytes of a stream value, or nothing for "no stream".
struct StreamValue {
    std::optional<std::string> bytes;
    bool operator==(const StreamValue&) const = default;
};

// One positional value: text (UTF-8), 32-bit integer or stream.
using Value = std::variant<std::string, std::int32_t, StreamValue>;

ParamType typeOf(const Value& value);
const char* typeName(ParamType type);

// A message that is not what the format allows.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CallMessage {
    std::string method;
    std::vector<Value> params;
};

// A reply holds either an error text or the values at their positions; a position the server
// has nothing for holds nothing.
struct ReplyMessage {
    std::optional<std::string> error;
    std::vector<std::optional<Value>> values;
};

// Encodings are one JSON object without line breaks. Throws ProtocolError when a text is not
// valid UTF-8.
std::string encodeCall(const CallMessage& call);
std::string encodeReply(const ReplyMessage& reply);

// Throw ProtocolError on anything but a well-formed message: malformed JSON, nesting deeper
// than the format needs, unknown value kinds, integers outside 32 bits, invalid base64, or
// more than kMaxMessageBytes.
CallMessage decodeCall(std::string_view text);
ReplyMessage decodeReply(std::string_view text);

} // namespace zd::rpc
