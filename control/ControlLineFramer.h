#pragma once

// Cuts the bytes of the control connection into answer lines. No socket: the connection hands
// in whatever arrived, the answer poll takes out at most one whole line per tick.

#include "platform/text/Utf8.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace zd {

class ControlLineFramer {
public:
    // Characters a line may hold before its line feed (a carriage return before the line
    // feed counts). Characters are UTF-8 characters as platform/text/Utf8.h counts them.
    static constexpr std::size_t kMaxLineChars = 100000;

    enum class Status {
        Line,    // `line` holds the next line, without LF and without a CR right before it
        NoLine,  // no whole line yet: a partial line waits for the rest
        TooLong, // a line over the limit: it is discarded up to its line feed
    };
    struct Read {
        Status status = Status::NoLine;
        std::string line;
    };

    // Takes bytes as received. Lines keep their bytes exactly (UTF-8 passes through). An
    // oversized line is dropped while it arrives, so memory stays bounded per line.
    void append(std::string_view bytes);

    // True when any byte is waiting: a whole line, a partial one or an oversized-line report.
    bool hasInput() const;
    // True when the next readLine() completes at once: a whole line or an oversized-line
    // report waits.
    bool hasLine() const { return !ready_.empty(); }

    // The next line, in arrival order. A TooLong report takes the place of the dropped line.
    Read readLine();

    // Forgets everything received (the connection closed).
    void clear();

private:
    void appendSegment(std::string_view segment);
    void endLine();
    void dropPartial();

    struct Entry {
        bool tooLong = false;
        std::string line;
    };
    std::deque<Entry> ready_;
    std::string partial_;
    text::Utf8Counter partialChars_;
    bool discarding_ = false;
};

} // namespace zd
