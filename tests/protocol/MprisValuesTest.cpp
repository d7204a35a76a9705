/*
 * Checks the mapping from the shown buttons to a playback status name, and the volume conversions
 * between a 0 to 1 desktop value and a 0 to 100 slider level, including clamping and a round trip.
 */
#include "playback/MprisValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace zd {
namespace {

TEST(MprisValues, PlaybackStatusReadsTheStrip) {
    // Pause shown always means Playing. Play shown means Paused only when a pause was requested;
    // otherwise the status is Stopped.
    const struct {
        bool pauseShown, playShown, pauseRequested;
        std::string_view status;
    } cases[] = {
        {true, false, false, "Playing"}, // pause offered
        {true, false, true, "Playing"},  // playing again, whatever was asked before
        {false, true, true, "Paused"},   // play offered after a pause
        {false, true, false, "Stopped"}, // play offered after a stop, or from the start
        {false, false, true, "Stopped"}, // nothing offered yet
        {false, false, false, "Stopped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(playbackStatusName(playbackStatus(c.pauseShown, c.playShown, c.pauseRequested)),
                  c.status)
            << c.pauseShown << c.playShown << c.pauseRequested;
    }
}

TEST(MprisValues, VolumeBetweenDesktopAndSlider) {
    const struct {
        double volume;
        int level;
    } cases[] = {
        {0.0, 0},   {0.37, 37}, {0.29, 29}, {0.576, 58},
        {1.0, 100}, {1.5, 100}, {-0.2, 0},  {std::numeric_limits<double>::infinity(), 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(volumeLevelFromDesktop(c.volume), c.level) << c.volume;
    }
    // NaN gives no level at all rather than a clamped one.
    EXPECT_FALSE(volumeLevelFromDesktop(std::nan("")));
    // Every slider level must come back unchanged through desktopVolume.
    for (int level = 0; level <= 100; ++level) {
        EXPECT_EQ(volumeLevelFromDesktop(desktopVolume(level)), level);
    }
    EXPECT_EQ(desktopVolume(140), 1.0);
    EXPECT_EQ(desktopVolume(-1), 0.0);
}

} // namespace
} // namespace zd
