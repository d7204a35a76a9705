/*
 * Splits a byte stream that arrives in chunks of any size into LF-ended lines and queues them for
 * readLine. append cuts each chunk at its LFs, appendSegment gathers the text and counts its UTF-8
 * characters across chunk boundaries, and endLine moves the gathered line, less one trailing CR,
 * to the ready queue. A line longer than kMaxLineChars characters yields a single TooLong entry,
 * queued the moment it overflows, and its remaining bytes are skipped up to its LF.
 */
#include "control/LineFramer.h"

#include <cstring>

namespace zd {

namespace {

// Continuation bytes a UTF-8 lead byte announces; -1 for a byte that starts no sequence.
int continuationsAfter(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 1;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 2;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return 3;
    }
    return -1;
}

} // namespace

void LineFramer::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (lf == nullptr) {
            appendSegment(bytes);
            return;
        }
        const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
        appendSegment(bytes.substr(0, length));
        endLine();
        bytes.remove_prefix(length + 1);
    }
}

void LineFramer::appendSegment(std::string_view segment) {
    // An empty segment, as when a chunk starts with LF, changes nothing here; endLine still queues
    // the line.
    if (discarding_ || segment.empty()) {
        return;
    }
    // Count characters: a valid sequence is one, any byte that does not continue one is one.
    std::size_t chars = partialChars_;
    int expected = continuationsExpected_;
    for (const char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        // The count resumes from the saved state, so a character split across two chunks is
        // counted once: C3 at one chunk's end and A9 at the next one's start make one character.
        if (expected > 0 && (byte & 0xC0U) == 0x80U) {
            --expected;
            continue;
        }
        ++chars;
        expected = continuationsAfter(byte);
        if (expected < 0) {
            expected = 0;
        }
    }
    if (chars > kMaxLineChars) {
        ready_.push_back({true, {}});
        partial_.clear();
        partial_.shrink_to_fit();
        partialChars_ = 0;
        continuationsExpected_ = 0;
        // discarding_ stays set until the line's LF, whose endLine clears it without queueing
        // anything, so one overlong line gives exactly one TooLong entry.
        discarding_ = true;
        return;
    }
    partial_.append(segment);
    partialChars_ = chars;
    continuationsExpected_ = expected;
}

void LineFramer::endLine() {
    if (discarding_) {
        discarding_ = false;
        return;
    }
    if (!partial_.empty() && partial_.back() == '\r') {
        partial_.pop_back();
    }
    ready_.push_back({false, std::move(partial_)});
    partial_.clear();
    partialChars_ = 0;
    continuationsExpected_ = 0;
}

bool LineFramer::hasInput() const {
    return !ready_.empty() || !partial_.empty();
}

LineFramer::Read LineFramer::readLine() {
    if (ready_.empty()) {
        return {};
    }
    auto entry = std::move(ready_.front());
    ready_.pop_front();
    if (entry.tooLong) {
        return {Status::TooLong, {}};
    }
    return {Status::Line, std::move(entry.line)};
}

void LineFramer::clear() {
    ready_.clear();
    partial_.clear();
    partialChars_ = 0;
    continuationsExpected_ = 0;
    discarding_ = false;
}

} // namespace zd
