/*
 * Compares, prefix-matches and pattern-matches UTF-8 text for the table engine. Without case
 * folding most functions compare bytes directly. With it, next decodes one character at a time and
 * upper maps it to its upper case, so both sides are walked character by character. A byte outside
 * a well-formed sequence decodes to kRawByte plus the byte, which keeps it apart from every real
 * code point.
 */
#include "platform/dataset/TextUtil.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Utf8.h"

#include <cstdint>

namespace zd::ds::text_util {

namespace {

// Marks an undecodable byte so it never equals a real code point.
constexpr char32_t kRawByte = 0x80000000u;

// Decodes one character at s[i] and advances i.
char32_t decode(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t len = text::utf8SequenceLength(s.substr(i));
    // A length of 1 gives the byte itself; a lower length gives that one byte tagged with
    // kRawByte, and only one byte is consumed.
    if (len <= 1) {
        ++i;
        return len == 1 ? b0 : (kRawByte | b0);
    }
    // The lead byte keeps 7 - len bits: for "é", bytes C3 A9, that is 0xC3 & 0x1F = 0x03, then
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}

// Fixed ranges only: Latin-1 lower-case letters move down 0x20, with ÿ going to U+0178. In Latin
// Extended-A pairs, the even code is the upper one in the first ranges and the odd one in the
// second. Greek (final sigma excepted) and Cyrillic shift by fixed offsets; anything else, raw
// bytes included, stays.
char32_t upper(char32_t c) {
    if (c < 0x80)
        return char32_t(static_cast<unsigned char>(text::asciiUpper(char(c))));
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return c & ~char32_t(1);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : c - 1;
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

// ASCII bytes skip decoding, the common case in index and filter comparisons; with ci false the
// code point is returned unfolded.
inline char32_t next(std::string_view s, std::size_t& i, bool ci) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return ci ? char32_t(static_cast<unsigned char>(text::asciiUpper(char(b)))) : b;
    }
    const char32_t c = decode(s, i);
    return ci ? upper(c) : c;
}

} // namespace

int compare(std::string_view a, std::string_view b, bool ci) {
    if (!ci) {
        // Byte order of UTF-8 is code point order.
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = next(a, i, true);
        const char32_t y = next(b, j, true);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part, the longer string is greater, so "ab" sorts before "abc".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool equals(std::string_view a, std::string_view b, bool ci) {
    if (!ci)
        return a == b;
    return compare(a, b, true) == 0;
}

bool startsWith(std::string_view s, std::string_view prefix, bool ci) {
    if (!ci)
        return s.substr(0, prefix.size()) == prefix;
    std::size_t i = 0;
    std::size_t j = 0;
    // Each step consumes a whole character on both sides; s running out first means it is shorter
    // than the prefix, and an empty prefix always matches.
    while (j < prefix.size()) {
        if (i >= s.size())
            return false;
        if (next(s, i, true) != next(prefix, j, true))
            return false;
    }
    return true;
}

bool like(std::string_view s, std::string_view p, bool ci) {
    // Greedy matching with backtracking to the last '%': linear for the usual patterns.
    std::size_t si = 0;
    std::size_t pi = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starS = 0;
    // Trace for s "abc", p "a%c": 'a' matches; '%' sets starP 2 and starS 1; 'c' fails on 'b'. The
    // '%' then swallows 'b', so si moves to 2, and 'c' matches. The pattern is used up, so the
    // result is true.
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            starP = ++pi;
            starS = si;
            continue;
        }
        if (pi < p.size()) {
            std::size_t si2 = si;
            std::size_t pi2 = pi;
            const char32_t sc = next(s, si2, ci);
            bool match;
            // '_' consumes one whole character of s, a multi-byte one included.
            if (p[pi] == '_') {
                pi2 = pi + 1;
                match = true;
            } else {
                match = next(p, pi2, ci) == sc;
            }
            if (match) {
                si = si2;
                pi = pi2;
                continue;
            }
        }
        if (starP == std::string_view::npos)
            return false;
        // Let the last '%' swallow one more character and retry.
        pi = starP;
        next(s, starS, false);
        si = starS;
    }
    // Trailing '%' match the empty rest, so "ab%" matches "ab".
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

bool contains(std::string_view s, std::string_view needle, bool ci) {
    if (!ci || !isAscii(needle)) {
        if (!ci)
            return s.find(needle) != std::string_view::npos;
        return like(s, std::string("%").append(needle).append("%"), true);
    }
    // The size check below also keeps last from wrapping around when the needle is longer than s.
    if (needle.empty())
        return true;
    if (needle.size() > s.size())
        return false;
    // ASCII needle: a non-ASCII byte of `s` never matches, so bytes can be compared directly.
    const auto first = static_cast<unsigned char>(needle[0]);
    const std::size_t last = s.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        // Only s is upper-cased here; the needle is compared as given, so it must be upper case
        // already.
        const auto b = static_cast<unsigned char>(text::asciiUpper(s[i]));
        if (b != first)
            continue;
        std::size_t j = 1;
        for (; j < needle.size(); ++j) {
            if (text::asciiUpper(s[i + j]) != needle[j])
                break;
        }
        if (j == needle.size())
            return true;
    }
    return false;
}

bool endsWith(std::string_view s, std::string_view suffix, bool ci) {
    if (!ci)
        return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
    return like(s, std::string("%").append(suffix), true);
}

bool isAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace zd::ds::text_util
