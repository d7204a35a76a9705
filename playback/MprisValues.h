#pragma once

// How the now-playing strip reads on the desktop's media controls (MPRIS): the playback status
// from the transport images, and the volume between the desktop's 0.0-1.0 and the slider's
// 0-100.

#include <optional>
#include <string_view>

namespace zd {

enum class PlaybackStatus { Playing, Paused, Stopped };

// Playing while pause is offered; Paused while play is offered and the last transport request
// was a pause; Stopped otherwise (also before the zone has said what plays).
PlaybackStatus playbackStatus(bool pauseShown, bool playShown, bool pauseRequested);
// "Playing", "Paused" or "Stopped".
std::string_view playbackStatusName(PlaybackStatus status);

// The slider level for a desktop volume: clamped to 0.0-1.0, then the nearest whole level of
// 0-100 (so 0.29 is 29, not 28 as a cut-off fraction would give). Nothing for NaN.
std::optional<int> volumeLevelFromDesktop(double volume);
// The desktop volume of a slider level (clamped to 0-100).
double desktopVolume(int level);

} // namespace zd
