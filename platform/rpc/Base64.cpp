/*
 * Encodes and decodes base64, either in one call or in pieces. The encoder keeps up to two bytes
 * that do not yet fill a group of three between feed calls and pads them in finish; base64Encode
 * is a single feed followed by finish. The decoder gathers six bits per character into bits_ and
 * emits three bytes per group of four characters, one fewer for each '='. It stops for good at the
 * first breach, and base64Decode also needs finish to find no partial group.
 */
#include "platform/rpc/Base64.h"

#include <array>

namespace zd::rpc {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte value to its index in the alphabet, with -1 for every byte outside it, '='
// included; the table is built at compile time.
constexpr std::array<std::int8_t, 256> makeReverse() {
    std::array<std::int8_t, 256> r{};
    for (auto& v : r) {
        v = -1;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        r[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return r;
}

constexpr auto kReverse = makeReverse();

// v holds up to 24 bits, the first byte highest; a `bytes` of 1 or 2 puts '=' in place of the last
// two characters or the last one. Example: the single byte 'M' (77) gives v = 77 << 16, so indices
// 19 and 16, which is "TQ==".
void appendGroup(std::string& out, std::uint32_t v, std::size_t bytes) {
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += bytes > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += bytes > 2 ? kAlphabet[v & 63] : '=';
}

} // namespace

void Base64Encoder::feed(std::string_view bytes, std::string& out) {
    // Reserves for the held bytes and the new ones together, as if all were finished with padding.
    out.reserve(out.size() + base64EncodedSize(bytes.size() + restSize_));
    const auto byte = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    std::size_t i = 0;
    // Tops up the held bytes first so that groups stay aligned across calls: with two held, one
    // new byte completes a group; with one held, the new byte makes two and the loop goes round
    // again.
    while (restSize_ > 0 && restSize_ < 3 && i < bytes.size()) {
        if (restSize_ == 2) {
            appendGroup(
                out, (std::uint32_t{rest_[0]} << 16) | (std::uint32_t{rest_[1]} << 8) | byte(i), 3);
            restSize_ = 0;
            ++i;
            break;
        }
        rest_[restSize_++] = static_cast<unsigned char>(bytes[i++]);
    }
    // Whole groups come straight from the input; at most two bytes remain and go into rest_, which
    // they never overflow, because rest_ is empty here unless the input is used up.
    for (; i + 3 <= bytes.size(); i += 3) {
        appendGroup(out, (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2), 3);
    }
    for (; i < bytes.size(); ++i) {
        rest_[restSize_++] = static_cast<unsigned char>(bytes[i]);
    }
}

void Base64Encoder::finish(std::string& out) {
    if (restSize_ == 1) {
        appendGroup(out, std::uint32_t{rest_[0]} << 16, 1);
    } else if (restSize_ == 2) {
        appendGroup(out, (std::uint32_t{rest_[0]} << 16) | (std::uint32_t{rest_[1]} << 8), 2);
    }
    // Reset, so the same encoder can begin a new text.
    restSize_ = 0;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    Base64Encoder encoder;
    encoder.feed(bytes, out);
    encoder.finish(out);
    return out;
}

bool Base64Decoder::feed(std::string_view text, std::string& out) {
    for (const char c : text) {
        // Any character after a failure or after a padded group fails the whole text, so padding
        // can only come at the end.
        if (failed_ || ended_) {
            failed_ = true;
            return false;
        }
        if (c == '=') {
            // Only the last two characters of the last group may be padding.
            if (count_ < 2) {
                failed_ = true;
                return false;
            }
            // '=' counts as six zero bits so the group still shifts into place.
            ++pad_;
            bits_ <<= 6;
        } else {
            const std::int8_t d = kReverse[static_cast<unsigned char>(c)];
            // A character of the alphabet after '=' in the same group, as the 'C' in "AB=C", fails
            // here.
            if (d < 0 || pad_ > 0) {
                failed_ = true;
                return false;
            }
            bits_ = (bits_ << 6) | static_cast<std::uint32_t>(d);
        }
        if (++count_ < 4) {
            continue;
        }
        // Three bytes per group, less one per '=': "TQ==" gives one byte and "TWE=" gives two.
        out += static_cast<char>((bits_ >> 16) & 0xFF);
        if (pad_ < 2) {
            out += static_cast<char>((bits_ >> 8) & 0xFF);
        }
        if (pad_ < 1) {
            out += static_cast<char>(bits_ & 0xFF);
        }
        // Padding bits must be zero, so every text has one canonical form.
        if ((pad_ == 1 && (bits_ & 0xFF) != 0) || (pad_ == 2 && (bits_ & 0xFFFF) != 0)) {
            failed_ = true;
            return false;
        }
        // A padded group must be the last one; ended_ makes any later character fail.
        ended_ = pad_ > 0;
        bits_ = 0;
        count_ = 0;
    }
    return !failed_;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string out;
    // At most three bytes come from every four characters.
    out.reserve(text.size() / 4 * 3);
    Base64Decoder decoder;
    // finish catches a trailing partial group, such as text whose length is not a multiple of 4.
    if (!decoder.feed(text, out) || !decoder.finish()) {
        return std::nullopt;
    }
    return out;
}

} // namespace zd::rpc
