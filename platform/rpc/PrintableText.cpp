/*
 * Escapes text for a terminal by walking it one UTF-8 sequence at a time. Each valid sequence is
 * either copied or replaced by an escape. Each byte that starts no valid sequence becomes \xNN,
 * and scanning resumes at the next byte.
 */
#include "platform/rpc/PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace zd::rpc {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, 0 when there is none.
std::size_t sequenceLength(std::string_view s) {
    // s must not be empty; every caller passes a suffix starting before the end.
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        return 1;
    }
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // After E0 the second byte must be at least A0, which refuses overlong forms. After ED it
        // must be at most 9F, which refuses surrogates.
        lo = b0 == 0xE0 ? 0xA0 : 0x80;
        hi = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        // F0 needs a second byte of at least 90 (no overlong forms), and F4 allows at most 8F,
        // which keeps the code point at or below U+10FFFF.
        lo = b0 == 0xF0 ? 0x90 : 0x80;
        hi = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (s.size() < n || byte(1) < lo || byte(1) > hi) {
        return 0;
    }
    for (std::size_t i = 2; i < n; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return n;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = sequenceLength(text.substr(i));
        if (n == 0) {
            appendEscape(out, "\\x%02x", b);
            ++i;
            continue;
        }
        if (n == 1) {
            if (b == '\n') {
                out += "\\n";
            } else if (b == '\r') {
                out += "\\r";
            } else if (b == '\t') {
                out += "\\t";
            } else if (b < 0x20 || b == 0x7F) {
                appendEscape(out, "\\x%02x", b);
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        if (b == 0xC2 && b1 <= 0x9F) {
            appendEscape(out, "\\u%04x", b1); // C1 controls, U+0080..U+009F
        } else if (b == 0xE2 && b1 == 0x80 && n == 3 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // E2 80 A8 gives 0x2000 + 0xA8 - 0x80 = 0x2028, and E2 80 A9 gives 0x2029.
            appendEscape(out, "\\u%04x", 0x2000u + static_cast<unsigned char>(text[i + 2]) - 0x80);
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

} // namespace zd::rpc
