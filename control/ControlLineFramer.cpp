/*
 * Splits the byte stream at line feeds: the bytes before each LF join the partial line, endLine
 * moves that line to the ready queue, and readLine hands entries out in order. Length is counted
 * in UTF-8 characters while a line grows. Past kMaxLineChars the partial line is freed, a TooLong
 * entry takes its place, and bytes are ignored until the next LF.
 */
#include "control/ControlLineFramer.h"

#include <cstring>

namespace zd {

void ControlLineFramer::append(std::string_view bytes) {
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

void ControlLineFramer::appendSegment(std::string_view segment) {
    if (discarding_ || segment.empty()) {
        return;
    }
    partialChars_.add(segment);
    // While more bytes may still follow, the check uses minimumCount(); endLine checks again with
    // count() once the line is complete.
    if (partialChars_.minimumCount() > kMaxLineChars) {
        dropPartial();
        return;
    }
    partial_.append(segment);
}

void ControlLineFramer::dropPartial() {
    // The report is queued at the moment of dropping, so it keeps the dropped line's place ahead
    // of later lines.
    ready_.push_back({true, {}});
    partial_.clear();
    // Releasing the buffer keeps memory bounded even while the rest of a huge line keeps arriving.
    partial_.shrink_to_fit();
    partialChars_.reset();
    discarding_ = true;
}

void ControlLineFramer::endLine() {
    if (!discarding_ && partialChars_.count() > kMaxLineChars) {
        dropPartial(); // an unfinished sequence at the end counts byte by byte
    }
    // The LF that ends a discarded line only clears the flag, because its TooLong report is
    // already queued.
    if (discarding_) {
        discarding_ = false;
        return;
    }
    // Only one CR right before the LF is removed: "a\r\r\n" yields "a\r".
    if (!partial_.empty() && partial_.back() == '\r') {
        partial_.pop_back();
    }
    ready_.push_back({false, std::move(partial_)});
    partial_.clear();
    partialChars_.reset();
}

bool ControlLineFramer::hasInput() const {
    // A line being discarded holds no bytes, so on its own it does not count as input.
    return !ready_.empty() || !partial_.empty();
}

ControlLineFramer::Read ControlLineFramer::readLine() {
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

void ControlLineFramer::clear() {
    ready_.clear();
    partial_.clear();
    partialChars_.reset();
    discarding_ = false;
}

} // namespace zd
