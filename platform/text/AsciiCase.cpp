/*
 * Builds string-level operations on the per-character asciiLower and asciiUpper: converters that
 * copy, and case-blind comparisons whose prefix and suffix forms slice `s` and reuse the equality
 * test.
 */
#include "platform/text/AsciiCase.h"

namespace zd::text {

std::string toAsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = asciiLower(c);
    }
    return out;
}

std::string toAsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = asciiUpper(c);
    }
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Folding keeps one byte per byte, so different lengths can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithIgnoringAsciiCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsIgnoringAsciiCase(s.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringAsciiCase(std::string_view s, std::string_view suffix) {
    // The size check must come first, or s.size() - suffix.size() would wrap and substr would
    // throw.
    return s.size() >= suffix.size() &&
           equalsIgnoringAsciiCase(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace zd::text
