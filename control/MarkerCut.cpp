/*
 * Finds marker texts in player answers and cuts out the bytes around them. find picks a search by
 * the marker's shape, and between, value and valueAt turn a found position, or a character
 * position set by the marker's length when it is absent, into a byte range that cut clips to the
 * text. wholeNumber and wholeNumberOr read numbers from such values, skinRewrite expands icon
 * names, and fitToWidth trims a text to a field's character width.
 */
#include "control/MarkerCut.h"

#include "platform/text/Utf8.h"

#include <charconv>
#include <cstring>

namespace zd::marker {

std::size_t find(std::string_view text, std::string_view marker, std::size_t from) {
    if (from > text.size()) {
        return npos;
    }
    // A one-byte marker uses the single-character search; an empty marker goes to
    // string_view::find, which finds it at `from`.
    if (marker.size() == 1) {
        return text.find(marker.front(), from);
    }
    if (marker.empty() || marker.front() != '"') {
        return text.find(marker, from);
    }
    // A first-character scan stops at every double quote, the commonest character of an
    // answer; memmem does not.
    const void* found =
        ::memmem(text.data() + from, text.size() - from, marker.data(), marker.size());
    if (found == nullptr) {
        return npos;
    }
    return static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

bool occurs(std::string_view text, std::string_view marker) {
    const auto at = find(text, marker);
    return at != npos && at >= 1;
}

std::size_t charOffset(std::string_view text, std::size_t pos) {
    // charOffset("aéb", 3) counts the first two characters, a (one byte) and é (two), and returns
    // 3.
    return pos <= 1 ? 0 : text::utf8PrefixBytes(text, pos - 1);
}

std::size_t stepBack(std::string_view text, std::size_t offset, std::size_t n) {
    return text::utf8StepBack(text, offset, n);
}

std::string_view cut(std::string_view text, std::size_t begin, std::size_t end) {
    if (end > text.size()) {
        end = text.size();
    }
    if (end <= begin) {
        return {};
    }
    return text.substr(begin, end - begin);
}

std::string_view between(std::string_view text, std::string_view startMarker,
                         std::string_view follower) {
    const auto start = find(text, startMarker);
    const auto begin =
        start != npos ? start + startMarker.size() : charOffset(text, startMarker.size());
    const auto end = find(text, follower);
    if (end == npos) {
        return {};
    }
    return cut(text, begin, end);
}

std::string_view value(std::string_view text, std::string_view keyMarker) {
    return valueAt(text, find(text, keyMarker), keyMarker.size());
}

std::string_view valueAt(std::string_view text, std::size_t at, std::size_t keyLength) {
    // For {"k":"ab"} and the five-byte key "k":" found at 1, the value begins at 6, the quote
    // search starts at 7 and finds 8, giving "ab".
    const auto begin = at != npos ? at + keyLength : charOffset(text, keyLength);
    // The closing quote is searched from the character after the value's first one, so an
    // empty value runs on to the next quote of the text.
    const auto quote = findChar(text, '"', begin + 1);
    if (quote == npos) {
        return {};
    }
    return cut(text, begin, quote);
}

std::optional<int> wholeNumber(std::string_view text) {
    // from_chars takes a leading minus but no plus, so a plus is dropped here first; "+-5" is
    // refused, since from_chars would then read -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int result = 0;
    const auto* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, result);
    // Trailing bytes ("12a") leave an unread tail and a number outside int gives an error; both
    // give nothing.
    if (error != std::errc{} || end != last) {
        return std::nullopt;
    }
    return result;
}

int wholeNumberOr(std::string_view text, int fallback) {
    return wholeNumber(text).value_or(fallback);
}

std::string skinRewrite(std::string_view iconValue, std::string_view iconBase) {
    static constexpr std::string_view skin = "skin:";
    if (!iconValue.starts_with(skin)) {
        return std::string(iconValue);
    }
    std::string result;
    result.reserve(iconValue.size() + iconBase.size() + 4);
    std::size_t from = 0;
    // Each "skin:" is replaced, not just the leading one: "skin:a/skin:b" with base "/i/" gives
    // "/i/a//i/b.png".
    for (auto at = iconValue.find(skin); at != npos; at = iconValue.find(skin, from)) {
        result.append(iconValue.substr(from, at - from));
        result.append(iconBase);
        from = at + skin.size();
    }
    result.append(iconValue.substr(from));
    result.append(".png");
    return result;
}

std::string_view fitToWidth(std::string_view text, std::size_t maxChars) {
    // A text of at most maxChars bytes has at most maxChars characters; otherwise the cut ends
    // where character maxChars + 1 begins.
    if (text.size() <= maxChars) {
        return text;
    }
    return text.substr(0, charOffset(text, maxChars + 1));
}

} // namespace zd::marker
