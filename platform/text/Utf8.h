#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 characters with one rule for bytes that are not valid UTF-8: a well-formed sequence
// (no overlong form, no surrogate, nothing above U+10FFFF) is one character, and every byte
// that does not belong to one counts as a character of its own. So any byte string has a
// character count, and no cut ever splits a well-formed sequence.
namespace zd::text {

// Byte length of the well-formed sequence at the start of `s`; 0 when `s` does not start
// with one (also for an empty `s`).
std::size_t utf8SequenceLength(std::string_view s);

// Byte length of the character at the start of `s`: the sequence, or 1 for a stray byte
// (0 for an empty `s`).
inline std::size_t utf8CharLength(std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    if (static_cast<unsigned char>(s.front()) < 0x80) {
        return 1;
    }
    const std::size_t n = utf8SequenceLength(s);
    return n == 0 ? 1 : n;
}

std::size_t utf8CharCount(std::string_view s);

// Byte length of the first `maxChars` characters of `s` (all of `s` when it is shorter).
std::size_t utf8PrefixBytes(std::string_view s, std::size_t maxChars);

// The first `maxChars` characters of `s`.
inline std::string_view utf8Cut(std::string_view s, std::size_t maxChars) {
    return s.substr(0, utf8PrefixBytes(s, maxChars));
}

// Byte offset `n` characters before byte `offset` (clamped to the size of `s`), never
// before 0. `offset` is taken to be a character boundary.
std::size_t utf8StepBack(std::string_view s, std::size_t offset, std::size_t n = 1);

bool isValidUtf8(std::string_view s);

// `s` with every byte that belongs to no well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view s);

// Counts the characters of a byte stream that arrives in pieces, with the same rule.
class Utf8Counter {
public:
    void add(std::string_view bytes);
    // Characters so far, counting an unfinished sequence at the end as the stray bytes it
    // is should nothing follow.
    std::size_t count() const { return count_ + pendingBytes_; }
    // At least this many characters whatever follows (an unfinished sequence counts once).
    std::size_t minimumCount() const { return count_ + (pendingBytes_ > 0 ? 1 : 0); }
    void reset() { *this = Utf8Counter(); }

private:
    void addByte(unsigned char b);

    std::size_t count_ = 0;
    unsigned char lead_ = 0;
    std::size_t pendingBytes_ = 0; // of an unfinished sequence, its lead byte included
    std::size_t sequenceBytes_ = 0;
};

} // namespace zd::text
