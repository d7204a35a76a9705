/*
 * Classifies one answer line by plain substring markers, without parsing it. The text between the
 * channel and result markers goes into state, an error marker drops the line, and each id marker
 * present adds its handler. prepareHandler then copies the line into the state field its handler
 * reads.
 */
#include "control/AnswerRouter.h"

#include "control/MarkerCut.h"

#include <array>
#include <utility>

namespace zd {

namespace {

// Both markers must be present. For a line holding "channel":"ch7","result", ChannelNr becomes
// "7": the cut runs from the end of the channel marker to the start of the result marker.
void captureChannel(std::string_view line, ControlState& state) {
    if (!marker::occurs(line, answer_marker::channel) ||
        !marker::occurs(line, answer_marker::result)) {
        return;
    }
    const auto begin = marker::find(line, answer_marker::channel) + answer_marker::channel.size();
    const auto end = marker::find(line, answer_marker::result);
    state.ChannelNr = std::string(marker::cut(line, begin, end));
}

} // namespace

AnswerRoute routeAnswer(std::string_view line, ControlState& state) {
    captureChannel(line, state);
    AnswerRoute route;
    // The channel was already captured above, so even a line that is dropped here updates
    // ChannelNr.
    if (marker::occurs(line, answer_marker::error)) {
        route.errorDropped = true;
        return route;
    }
    static constexpr std::array<std::pair<std::string_view, AnswerHandler>, 5> checks{{
        {answer_marker::info, AnswerHandler::ShowNowPlaying},
        {answer_marker::volume, AnswerHandler::ShowVolume},
        {answer_marker::topLevel, AnswerHandler::LoadTopLevel},
        {answer_marker::library, AnswerHandler::LoadLibraryLevel},
        {answer_marker::libPlay, AnswerHandler::OnLibPlayResult},
    }};
    // Every marker is checked, so one line may call for several handlers, always in this table
    // order.
    for (const auto& [id, handler] : checks) {
        if (marker::occurs(line, id)) {
            route.handlers.push_back(handler);
        }
    }
    return route;
}

void prepareHandler(AnswerHandler handler, std::string_view line, ControlState& state) {
    switch (handler) {
    case AnswerHandler::ShowNowPlaying:
        state.NowPlOriginal = std::string(line);
        break;
    case AnswerHandler::ShowVolume:
        state.VolumeOriginal = std::string(line);
        break;
    case AnswerHandler::LoadTopLevel:
    case AnswerHandler::LoadLibraryLevel:
        // The channel is queued for both browse kinds; a handler that closes channels must run
        // before the next match queues again.
        state.ClosingChannels.push_back(state.ChannelNr);
        state.TopLevelString = std::string(line);
        break;
    case AnswerHandler::OnLibPlayResult:
        break;
    }
}

} // namespace zd
