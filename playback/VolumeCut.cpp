/*
 * Pulls the volume level and mute flag out of an answer line by plain text markers, and turns a
 * track-bar value into a level clamped to 0..100.
 */
#include "playback/VolumeCut.h"

#include "control/MarkerCut.h"

#include <cmath>

namespace zd {

VolumeInfo cutVolume(std::string_view line) {
    static constexpr std::string_view levelKey = R"("level":)";
    static constexpr std::string_view levelEnd = R"(}},")";
    static constexpr std::string_view mutedMark = R"("mute":true)";
    VolumeInfo info;
    info.level = marker::wholeNumberOr(marker::between(line, levelKey, levelEnd), 0);
    info.muted = marker::occurs(line, mutedMark);
    return info;
}

int trackBarLevel(double value) {
    if (!(value > 0.0)) {
        return 0; // also NaN
    }
    if (value >= 100.0) {
        return 100;
    }
    // Example: 42.9 gives 42, and 0.5 gives 0.
    return static_cast<int>(std::trunc(value));
}

} // namespace zd
