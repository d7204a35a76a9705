#include "platform/dataset/TextUtil.h"

#include <cstdint>

namespace zd::ds::text_util {

namespace {

// Marks an undecodable byte so it never equals a real code point.
constexpr char32_t kRawByte = 0x80000000u;

// Decodes one character at s[i] and advances i.
char32_t decode(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return kRawByte | b0;
    }
    if (i + len > s.size()) {
        ++i;
        return kRawByte | b0;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kRawByte | b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not valid characters: treat the lead byte as raw.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kRawByte | b0;
    }
    i += len;
    return cp;
}

char32_t upper(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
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

inline char32_t next(std::string_view s, std::size_t& i, bool ci) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return (ci && b >= 'a' && b <= 'z') ? b - 32 : b;
    }
    const char32_t c = decode(s, i);
    return ci ? upper(c) : c;
}

} // namespace

std::size_t prefixBytes(std::string_view s, std::size_t maxChars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxChars && i < s.size(); ++n)
        decode(s, i);
    return i;
}

std::size_t charCount(std::string_view s) {
    std::size_t i = 0;
    std::size_t n = 0;
    while (i < s.size()) {
        decode(s, i);
        ++n;
    }
    return n;
}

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
    if (needle.empty())
        return true;
    if (needle.size() > s.size())
        return false;
    // ASCII needle: a non-ASCII byte of `s` never matches, so bytes can be compared directly.
    const auto first = static_cast<unsigned char>(needle[0]);
    const std::size_t last = s.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 32);
        if (b != first)
            continue;
        std::size_t j = 1;
        for (; j < needle.size(); ++j) {
            auto c = static_cast<unsigned char>(s[i + j]);
            if (c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 32);
            if (c != static_cast<unsigned char>(needle[j]))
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

std::string foldText(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return out;
}

bool isAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string foldName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace zd::ds::text_util
