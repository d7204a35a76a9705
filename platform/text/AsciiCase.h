#pragma once

#include <string>
#include <string_view>

// Letter case of ASCII only: names, keys and markers of files and protocols are ASCII, and
// folding anything else would depend on a locale. Bytes from 0x80 up are left as they are.
namespace zd::text {

constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string toAsciiLower(std::string_view s);
std::string toAsciiUpper(std::string_view s);

// Equal when they differ at most in the case of ASCII letters.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool startsWithIgnoringAsciiCase(std::string_view s, std::string_view prefix);
bool endsWithIgnoringAsciiCase(std::string_view s, std::string_view suffix);

} // namespace zd::text
