/*
 * Takes at most one framed line per call and routes it, folding the framer's status and the
 * router's verdict into a single Tick.
 */
#include "control/AnswerReader.h"

namespace zd {

AnswerReader::Tick AnswerReader::readAnswer(ControlState& state) {
    auto read = framer_.readLine();
    Tick tick;
    switch (read.status) {
    case ControlLineFramer::Status::NoLine:
        return tick;
    case ControlLineFramer::Status::TooLong:
        tick.outcome = Outcome::ReadFailed;
        return tick;
    case ControlLineFramer::Status::Line:
        break;
    }
    // Routed before the line is moved into the tick, because routeAnswer reads it. A TooLong
    // report never gets here, so it leaves ChannelNr alone.
    auto route = routeAnswer(read.line, state);
    tick.line = std::move(read.line);
    if (route.errorDropped) {
        tick.outcome = Outcome::ErrorDropped;
        return tick;
    }
    tick.outcome = Outcome::Routed;
    tick.handlers = std::move(route.handlers);
    return tick;
}

} // namespace zd
