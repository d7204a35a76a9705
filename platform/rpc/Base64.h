#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zd::rpc {

// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string base64Encode(std::string_view bytes);

// The decoded bytes, or nothing when `text` is not canonical base64: a length that is not a
// multiple of 4, a character outside the alphabet (whitespace included), padding anywhere but
// at the end, or padding bits that are not zero.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace zd::rpc
