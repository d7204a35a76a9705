#pragma once

// The answer poll without its socket and timer: bytes go in as they arrive, each poll tick
// takes at most one line and says what to do with it.

#include "control/AnswerRouter.h"
#include "control/ControlLineFramer.h"

#include <string>
#include <string_view>
#include <vector>

namespace zd {

class AnswerReader {
public:
    enum class Outcome {
        NoLine,       // nothing whole to read; a partial line waits, polling goes on
        ReadFailed,   // a line over the limit was discarded; polling stops until next send
        ErrorDropped, // the line reports an error; polling stops until the next send
        Routed,       // run `handlers` in order (prepareHandler before each), then poll on
    };
    struct Tick {
        Outcome outcome = Outcome::NoLine;
        std::string line;
        std::vector<AnswerHandler> handlers;
    };

    // Bytes received on the control connection, as they came.
    void received(std::string_view bytes) { framer_.append(bytes); }

    // False when no byte waits: the tick ends before it reads.
    bool hasInput() const { return framer_.hasInput(); }
    // True when the next readAnswer() reads a line without waiting for more bytes.
    bool hasLine() const { return framer_.hasLine(); }

    // Reads one line and routes it; state.ChannelNr is updated for every line read.
    Tick readAnswer(ControlState& state);

    // Forgets unread input (the connection was closed).
    void discardInput() { framer_.clear(); }

private:
    ControlLineFramer framer_;
};

} // namespace zd
