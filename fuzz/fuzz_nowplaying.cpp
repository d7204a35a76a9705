/*
 * Cuts an arbitrary line as now-playing info, requiring exactly one of the play and stop buttons
 * to be shown, then reads it as a volume answer.
 */
#include "playback/NowPlayingCut.h"
#include "playback/VolumeCut.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto info = zd::cutNowPlaying(line, "http://icons.example/icons/png/light/");
    if (info.playShown == info.stopShown) {
        __builtin_trap();
    }
    (void)zd::cutVolume(line);
    return 0;
}
