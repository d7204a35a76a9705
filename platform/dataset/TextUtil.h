#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers of the table engine. Bytes that do not form a valid sequence count as one
// character each, so any byte string is handled and never split inside a valid sequence.
namespace zd::ds::text_util {

// Byte length of the first `maxChars` characters of `s` (all of it when shorter).
std::size_t prefixBytes(std::string_view s, std::size_t maxChars);

// Number of characters of `s`.
std::size_t charCount(std::string_view s);

// Three-way comparison in code point order; with `ci` letters compare by their upper case
// (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
int compare(std::string_view a, std::string_view b, bool ci);
bool equals(std::string_view a, std::string_view b, bool ci);
bool startsWith(std::string_view s, std::string_view prefix, bool ci);

// Whether `s` contains `needle`; with `ci`, `needle` must already be folded by foldText.
bool contains(std::string_view s, std::string_view foldedNeedle, bool ci);
bool endsWith(std::string_view s, std::string_view suffix, bool ci);
// Upper case of the ASCII letters (what contains() expects of a case-insensitive needle).
std::string foldText(std::string_view s);
bool isAscii(std::string_view s);

// SQL-style pattern: '%' any run of characters (also none), '_' exactly one character.
bool like(std::string_view s, std::string_view pattern, bool ci);

// Names (fields, indexes) are matched ignoring ASCII case.
std::string foldName(std::string_view name);
bool sameName(std::string_view a, std::string_view b);

} // namespace zd::ds::text_util
