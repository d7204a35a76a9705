// The simulated player's readers of outside input: request lines, SSDP searches and HTTP
// request heads. Every answer must stay one line, whatever came in.

#include "tools/player-sim/PlayerModel.h"
#include "tools/player-sim/Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static zd::sim::PlayerModel model(zd::sim::ModelOptions{});
    for (const std::string& line : model.answer(zd::sim::parseRequest(text))) {
        if (line.find('\n') != std::string::npos)
            std::abort();
    }
    if (const auto st = zd::sim::parseSearch(text))
        (void)zd::sim::ssdpAnswers(zd::sim::SsdpIdentity{"127.0.0.1", 80, "001122AABBCC", 1}, *st);
    (void)zd::sim::parseRequestHead(text);
    return 0;
}
