#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zd::rpc {

// Cuts a byte stream into lines ended by LF, without any socket, so the framing can be fed
// arbitrary splits in tests. A CR right before the LF is dropped.
class LineFramer {
public:
    // Thrown by feed() when a line grows past the limit before its LF arrives. The framer is
    // unusable afterwards until clear(): the stream is out of step.
    class TooLong : public std::length_error {
    public:
        using std::length_error::length_error;
    };

    // `maxLineBytes` bounds the bytes of one line before its LF (the CR counts).
    explicit LineFramer(std::size_t maxLineBytes) : maxLine_(maxLineBytes) {}

    void feed(std::string_view bytes);

    // The next whole line, without its end, or nothing when no whole line is buffered.
    std::optional<std::string> next();

    // Bytes received and not yet returned as a line.
    std::size_t buffered() const { return buffer_.size() - start_; }
    void clear();

private:
    std::size_t maxLine_;
    std::string buffer_;
    std::size_t start_ = 0;        // first byte not yet returned
    std::size_t partialStart_ = 0; // first byte of the line whose LF has not arrived
    std::deque<std::size_t> ends_; // offsets of the LFs of whole lines not yet returned
};

} // namespace zd::rpc
