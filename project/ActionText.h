#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Texts of the action description fields, shared by the action and screen table rules.
namespace zd::project {

// Entry `index` of a start-up list; "" when the list has no such entry, so a function or
// flank number outside its list shows no text.
inline std::string listEntry(const std::vector<std::string>& list, std::int64_t index) {
    if (index < 0 || index >= std::int64_t(list.size())) {
        return {};
    }
    return list[std::size_t(index)];
}

// The text of a function code (the function number times 16): "" for 0, otherwise entry
// `code` div 16 (truncated toward zero) of `functions`, "" when that is outside the list.
inline std::string functionText(const std::vector<std::string>& functions, int code) {
    if (code == 0) {
        return {};
    }
    return listEntry(functions, code / 16);
}

// The value of a number written in an action code: an optional sign followed by decimal
// digits only, within 32 bits. Anything else (the empty text, blanks, letters, overflow)
// reads as 0.
inline int codeNumber(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return 0;
        }
    }
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end) {
        return 0;
    }
    return value;
}

// Arithmetic of stored 32-bit numbers, wrapping instead of overflowing.
inline std::int32_t wrap32(std::int64_t value) {
    return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

} // namespace zd::project
