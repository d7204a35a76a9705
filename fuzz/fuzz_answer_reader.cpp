/*
 * Feeds answer bytes to the reader in pieces of 1 to 17 bytes, then checks that no returned line
 * still holds a newline. It runs the handlers each line names.
 */
#include "control/AnswerReader.h"
#include "control/RequestCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first byte picks the piece size, so lines arrive split at varying points.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = data[0] % 17 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    zd::AnswerReader reader;
    zd::ControlState state;
    // Goes on after the bytes run out while the reader still holds input, so buffered lines are
    // drained. It stops once a pass yields no line with nothing left to feed.
    while (!bytes.empty() || reader.hasInput()) {
        const auto n = bytes.size() < piece ? bytes.size() : piece;
        reader.received(bytes.substr(0, n));
        bytes.remove_prefix(n);
        const auto tick = reader.readAnswer(state);
        if (tick.line.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        for (const auto handler : tick.handlers) {
            zd::prepareHandler(handler, tick.line, state);
            if (handler == zd::AnswerHandler::LoadTopLevel ||
                handler == zd::AnswerHandler::LoadLibraryLevel) {
                (void)zd::RequestCatalogue::takeCloseChannelRequests(state.ClosingChannels);
            }
        }
        if (tick.outcome == zd::AnswerReader::Outcome::NoLine && bytes.empty()) {
            break;
        }
    }
    return 0;
}
