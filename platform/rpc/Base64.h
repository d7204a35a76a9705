#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zd::rpc {

// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string base64Encode(std::string_view bytes);

// The length of the base64 text of `bytes` bytes.
constexpr std::size_t base64EncodedSize(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// The decoded bytes, or nothing when `text` is not canonical base64: a length that is not a
// multiple of 4, a character outside the alphabet (whitespace included), padding anywhere but
// at the end, or padding bits that are not zero.
std::optional<std::string> base64Decode(std::string_view text);

// Encodes bytes that arrive in pieces; the text is the same as base64Encode of all of them.
class Base64Encoder {
public:
    // Appends the text of every whole group of three bytes to `out`, keeping the rest.
    void feed(std::string_view bytes, std::string& out);
    // Appends the last, padded group.
    void finish(std::string& out);

private:
    unsigned char rest_[2] = {};
    std::size_t restSize_ = 0;
};

// Decodes base64 text that arrives in pieces, with the rules of base64Decode.
class Base64Decoder {
public:
    // Appends the bytes of every whole group of four characters to `out`. False (from then on)
    // once the text cannot be canonical base64.
    bool feed(std::string_view text, std::string& out);
    // Whether all the text fed was canonical base64.
    bool finish() const { return !failed_ && count_ == 0; }

private:
    std::uint32_t bits_ = 0;
    int count_ = 0; // characters of the current group
    int pad_ = 0;   // '=' in the current group
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace zd::rpc
