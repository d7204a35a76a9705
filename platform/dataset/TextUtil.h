#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text comparisons of the table engine (indexes, locate, filters). Characters follow the rule
// of platform/text/Utf8.h: a byte outside a well-formed sequence is a character of its own.
namespace zd::ds::text_util {

// Three-way comparison in code point order; with `ci` letters compare by their upper case
// (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
int compare(std::string_view a, std::string_view b, bool ci);
bool equals(std::string_view a, std::string_view b, bool ci);
bool startsWith(std::string_view s, std::string_view prefix, bool ci);

// Whether `s` contains `needle`; with `ci`, `needle` must already be folded by foldText.
bool contains(std::string_view s, std::string_view foldedNeedle, bool ci);
bool endsWith(std::string_view s, std::string_view suffix, bool ci);
// A case-insensitive needle of contains() is folded with text::toAsciiUpper.
bool isAscii(std::string_view s);

// SQL-style pattern: '%' any run of characters (also none), '_' exactly one character.
bool like(std::string_view s, std::string_view pattern, bool ci);

} // namespace zd::ds::text_util
