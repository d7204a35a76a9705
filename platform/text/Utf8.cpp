#include "platform/text/Utf8.h"

namespace zd::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts, 0 for a byte that starts none.
std::size_t sequenceBytesOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Whether `b` may stand at position `i` (1-based after the lead) of a sequence led by `lead`.
bool continues(unsigned char lead, std::size_t i, unsigned char b) {
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (i == 1) {
        if (lead == 0xE0) {
            lo = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            hi = 0x9F; // no surrogates
        } else if (lead == 0xF0) {
            lo = 0x90;
        } else if (lead == 0xF4) {
            hi = 0x8F; // nothing above U+10FFFF
        }
    }
    return b >= lo && b <= hi;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t n = sequenceBytesOf(lead);
    if (n == 0 || s.size() < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (!continues(lead, i, static_cast<unsigned char>(s[i]))) {
            return 0;
        }
    }
    return n;
}

std::size_t utf8CharCount(std::string_view s) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        i += utf8CharLength(s.substr(i));
        ++n;
    }
    return n;
}

std::size_t utf8PrefixBytes(std::string_view s, std::size_t maxChars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxChars && i < s.size(); ++n) {
        i += utf8CharLength(s.substr(i));
    }
    return i;
}

std::size_t utf8StepBack(std::string_view s, std::size_t offset, std::size_t n) {
    if (offset > s.size()) {
        offset = s.size();
    }
    for (std::size_t k = 0; k < n && offset > 0; ++k) {
        // A well-formed sequence ending here is one character; its lead byte is no
        // continuation byte, so reading forwards would have started a character there too.
        std::size_t step = 1;
        for (std::size_t len = 2; len <= 4 && len <= offset; ++len) {
            if (utf8SequenceLength(s.substr(offset - len, len)) == len) {
                step = len;
                break;
            }
        }
        offset -= step;
    }
    return offset;
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = utf8SequenceLength(s.substr(i));
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string toValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const std::size_t n = utf8SequenceLength(s);
        if (n == 0) {
            out += kReplacement;
            s.remove_prefix(1);
        } else {
            out.append(s.substr(0, n));
            s.remove_prefix(n);
        }
    }
    return out;
}

void Utf8Counter::add(std::string_view bytes) {
    for (const char c : bytes) {
        addByte(static_cast<unsigned char>(c));
    }
}

void Utf8Counter::addByte(unsigned char b) {
    if (pendingBytes_ > 0) {
        if (continues(lead_, pendingBytes_, b)) {
            if (++pendingBytes_ == sequenceBytes_) {
                ++count_;
                pendingBytes_ = 0;
            }
            return;
        }
        // The unfinished sequence was stray bytes after all: the lead and every continuation
        // byte count alone, and `b` starts afresh.
        count_ += pendingBytes_;
        pendingBytes_ = 0;
    }
    if (b < 0x80) {
        ++count_;
        return;
    }
    sequenceBytes_ = sequenceBytesOf(b);
    if (sequenceBytes_ == 0) {
        ++count_;
        return;
    }
    lead_ = b;
    pendingBytes_ = 1;
}

} // namespace zd::text
