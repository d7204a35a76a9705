#pragma once

// What the answer poll does with one answer line: note its browse channel, drop it when the
// player reports an error, and pick the handlers its id calls for. Answers are never paired
// with requests; only fixed texts in the line decide.

#include <string>
#include <string_view>
#include <vector>

namespace zd {

// Main window state written by the answer poll. Each text field holds the whole last line
// of its kind, without line end.
struct ControlState {
    std::string ChannelNr;                    // browse channel of the last line naming one
    std::vector<std::string> ClosingChannels; // browse channels still to close
    std::string NowPlOriginal;                // last info answer
    std::string VolumeOriginal;               // last volume answer
    std::string TopLevelString;               // last top-level or library browse answer
};

// The handlers an answer line can call for, in the order they are checked.
enum class AnswerHandler {
    ShowNowPlaying,
    ShowVolume,
    LoadTopLevel,
    LoadLibraryLevel,
    OnLibPlayResult,
};

namespace answer_marker {
inline constexpr std::string_view channel = R"("channel":"ch)";
inline constexpr std::string_view result = R"(","result")";
inline constexpr std::string_view error = R"("error")";
inline constexpr std::string_view info = R"("id":"info")";
inline constexpr std::string_view volume = R"("id":"volume")";
inline constexpr std::string_view topLevel = R"("id":"req-TopLevel")";
inline constexpr std::string_view library = R"("id":"req-Library")";
inline constexpr std::string_view libPlay = R"("id":"req-LibPlay")";
} // namespace answer_marker

struct AnswerRoute {
    bool errorDropped = false;           // the line reports an error: nothing runs
    std::vector<AnswerHandler> handlers; // every check that matches, in check order
};

// Notes the browse channel in state.ChannelNr (when the line names one), then decides. A
// line can match several checks; one that matches none has an empty list and is dropped.
AnswerRoute routeAnswer(std::string_view line, ControlState& state);

// Stores `line` where `handler` reads it; for a browse answer also queues state.ChannelNr for
// closing. Call right before running each handler, one after another, so that a handler that
// closes the queued channels does so before the next check queues its channel again.
void prepareHandler(AnswerHandler handler, std::string_view line, ControlState& state);

// routeAnswer, then prepareHandler and run(handler) for each match in order. Returns false
// when the line was dropped for its error marker.
template <typename Run> bool dispatchAnswer(std::string_view line, ControlState& state, Run&& run) {
    const auto route = routeAnswer(line, state);
    if (route.errorDropped) {
        return false;
    }
    for (const auto handler : route.handlers) {
        prepareHandler(handler, line, state);
        run(handler);
    }
    return true;
}

} // namespace zd
