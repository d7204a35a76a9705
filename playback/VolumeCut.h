#pragma once

// Cutting a volume answer, and the level the volume track bar sends.

#include <string_view>

namespace zd {

struct VolumeInfo {
    int level = 0;      // the track bar's new value; 0 when the level is no whole number
    bool muted = false; // "mute":true at the second character or later
};

// Cuts `line` (an answer carrying the volume id): the level is the text between "level":
// and the first "}},\"", read as a whole number. A level outside 0..100 is returned as
// written; the track bar keeps to its own range.
VolumeInfo cutVolume(std::string_view line);

// The level a track-bar value sends: its fraction cut off (towards zero), kept to 0..100.
int trackBarLevel(double value);

} // namespace zd
