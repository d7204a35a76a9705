/*
 * Converts the now-playing strip's transport flags and volume into the values the desktop media
 * controls use, and converts desktop volumes back.
 */
#include "playback/MprisValues.h"

#include <algorithm>
#include <cmath>

namespace zd {

PlaybackStatus playbackStatus(bool pauseShown, bool playShown, bool pauseRequested) {
    if (pauseShown) {
        return PlaybackStatus::Playing;
    }
    if (playShown && pauseRequested) {
        return PlaybackStatus::Paused;
    }
    return PlaybackStatus::Stopped;
}

std::string_view playbackStatusName(PlaybackStatus status) {
    switch (status) {
    case PlaybackStatus::Playing:
        return "Playing";
    case PlaybackStatus::Paused:
        return "Paused";
    case PlaybackStatus::Stopped:
        break;
    }
    // Also reached for Stopped, which breaks out of the switch.
    return "Stopped";
}

std::optional<int> volumeLevelFromDesktop(double volume) {
    if (std::isnan(volume)) {
        return std::nullopt;
    }
    // 0.29 * 100 is slightly below 29, so lround gives 29 where truncation would give 28; 1.7 is
    // clamped to 1.0 and gives 100.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

double desktopVolume(int level) {
    // Level 150 gives 1.0, and 50 gives 0.5.
    return std::clamp(level, 0, 100) / 100.0;
}

} // namespace zd
