#pragma once

// Cutting player answers with fixed marker texts. Answers are never parsed as JSON: every
// value is found by the first occurrence of a marker and a few fixed offsets, and the odd
// results of missing or empty keys are part of the behaviour the rest of the program relies on.
//
// Texts are UTF-8 as received (invalid bytes pass through). Markers are ASCII, so offsets
// next to a found marker are byte-exact; where a rule counts characters away from a marker
// (the start of an absent key, the first character of an entry) the helpers step over whole
// UTF-8 characters so that no cut ever splits one.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zd::marker {

inline constexpr std::size_t npos = std::string_view::npos;

// Byte offset of the first occurrence of `marker` at or after byte `from`; npos when absent.
std::size_t find(std::string_view text, std::string_view marker, std::size_t from = 0);

// Byte offset of the first `c` at or after `from`; npos when absent. Inline, eight bytes at a
// time: values and entries are short, where a library call per search costs more than the
// search itself.
inline std::size_t findChar(std::string_view text, char c, std::size_t from = 0) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t pattern = ones * static_cast<unsigned char>(c);
    while (from + sizeof(std::uint64_t) <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + from, sizeof word);
        const auto x = word ^ pattern;
        const auto matches = (x - ones) & ~x & highs;
        if (matches != 0) {
            // The lowest flagged byte is a true match (borrows only run upwards).
            if constexpr (std::endian::native == std::endian::little) {
                return from + static_cast<std::size_t>(std::countr_zero(matches)) / 8;
            } else {
                break;
            }
        }
        from += sizeof(std::uint64_t);
    }
    for (; from < text.size(); ++from) {
        if (text[from] == c) {
            return from;
        }
    }
    return npos;
}

// A marker "occurs" when its first occurrence starts at the second character or later; a
// text that begins with the marker does not count, even when the marker appears again.
bool occurs(std::string_view text, std::string_view marker);

// Byte offset at which the character at 1-based position `pos` begins (text.size() when the
// text is shorter). Position 1 is offset 0.
std::size_t charOffset(std::string_view text, std::size_t pos);

// Byte offset `n` characters before `offset` (0 when the text runs out).
std::size_t stepBack(std::string_view text, std::size_t offset, std::size_t n);

// Bytes [begin, end) of `text`, clipped to the text; empty when end <= begin.
std::string_view cut(std::string_view text, std::size_t begin, std::size_t end);

// The text from the end of `startMarker` up to, not including, the first `follower`. Both are
// searched from the start of the text. When the start marker is absent the text starts at
// character position startMarker.size() (as if the marker stood at position 0); when the
// follower is absent, or comes before the start, the result is empty.
std::string_view between(std::string_view text, std::string_view startMarker,
                         std::string_view follower);

// The value rule: for a key marker of length L at position p (0 when absent), the value runs
// from position p + L up to the first double quote at or after position p + L + 1; empty
// when there is none. So an empty value ("key":"") runs on to the next quote of the text,
// and an absent key is cut from position L of the text.
std::string_view value(std::string_view text, std::string_view keyMarker);

// The value rule for a key already found at byte `at` (npos when absent).
std::string_view valueAt(std::string_view text, std::size_t at, std::size_t keyLength);

// A whole number: an optional sign and decimal digits, nothing else, within the int range.
std::optional<int> wholeNumber(std::string_view text);
int wholeNumberOr(std::string_view text, int fallback);

// "skin:" icon names: when the value starts with "skin:", every "skin:" in it becomes
// `iconBase` and ".png" is appended; other values are returned unchanged.
std::string skinRewrite(std::string_view iconValue, std::string_view iconBase);

// The first `maxChars` characters of `text` (a text field's width); never splits a UTF-8
// character.
std::string_view fitToWidth(std::string_view text, std::size_t maxChars);

} // namespace zd::marker
