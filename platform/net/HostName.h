#pragma once

#include <algorithm>
#include <string_view>

namespace zd {

// A DNS host name as a user may type one: letters, digits and hyphens in dot-separated labels
// of 1 to 63 characters, none starting or ending with a hyphen, at most 253 characters.
inline bool isHostName(std::string_view s) {
    const auto allowed = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    };
    if (s.empty() || s.size() > 253) {
        return false;
    }
    while (true) {
        const auto dot = s.find('.');
        const std::string_view label = s.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), allowed)) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        s.remove_prefix(dot + 1);
    }
}

} // namespace zd
