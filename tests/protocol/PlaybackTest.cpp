/*
 * Tests the playback cutters that read player answer lines: now-playing title, subtitle, button
 * states and cover URL, and volume level and mute flag. Also covers the guard that starts a cover
 * fetch only for a new URL, and the clamp to the slider range. SleepCountdown is driven tick by
 * tick to check labels, the sleep signal, restart and how start values are parsed.
 */
#include "playback/NowPlayingCut.h"
#include "playback/SleepCountdown.h"
#include "playback/VolumeCut.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zd {
namespace {

const std::string kBase = "http://icons.example/icons/png/light/";

TEST(NowPlaying, InfoAnswers) {
    struct Case {
        const char* name;
        std::string line;
        std::string title;
        std::string subtitle;
        bool pause;
        bool play;
        bool stop;
        std::string imgUrl;
    };
    // The title runs from the title key to the "creator" follower, so any text in between stays in
    // it, and a description is appended after " - ". In these cases stop is shown exactly when a
    // subtitle key is present, and play exactly when it is absent.
    const Case cases[] = {
        {"title and description",
         R"({"id":"info","value":{"title":"Song","description":"Album","creator":"Artist","subtitle":"Artist","icon":"http://h/c.jpg"}})",
         "Song - Album", "Artist", true, false, true, "http://h/c.jpg"},
        {"no description",
         R"({"id":"info","value":{"title":"Radio 1","creator":"x","subtitle":"News"}})", "Radio 1",
         "News", false, false, true, ""},
        {"no subtitle", R"({"id":"info","value":{"title":"Song","creator":"x"}})", "Song", "",
         false, true, false, ""},
        {"subtitle equal to the title line is emptied",
         R"({"id":"info","value":{"title":"Song","description":"Album","creator":"x","subtitle":"Song - Album"}})",
         "Song - Album", "", true, false, true, ""},
        {"skin icon", R"({"id":"info","value":{"title":"T","creator":"x","icon":"skin:iconAux"}})",
         "T", "", false, true, false, kBase + "iconAux.png"},
        {"text before the follower belongs to the title",
         R"({"id":"info","value":{"title":"Song","extra":"e","creator":"x"}})",
         R"(Song","extra":"e)", "", false, true, false, ""},
        {"escapes stay; the subtitle ends at an escaped quote",
         R"({"id":"info","value":{"title":"A \"B\"","creator":"x","subtitle":"say \"hi\""}})",
         R"(A \"B\")", "say \\", false, false, true, ""},
        {"no creator follower gives an empty title", R"({"id":"info","value":{"title":"Song"}})",
         "", "", false, true, false, ""},
        {"empty line", "", "", "", false, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = cutNowPlaying(c.line, kBase);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.subtitle, c.subtitle);
        EXPECT_EQ(info.pauseShown, c.pause);
        EXPECT_EQ(info.playShown, c.play);
        EXPECT_EQ(info.stopShown, c.stop);
        EXPECT_EQ(info.ImgUrl, c.imgUrl);
    }
}

TEST(NowPlaying, CoverFetchStartsOncePerNewUrl) {
    // last holds the most recent URL fetched. An empty URL neither starts a fetch nor clears it,
    // so the earlier picture stays.
    std::string last;
    EXPECT_TRUE(startCoverFetch("http://h/a.jpg", last));
    EXPECT_EQ(last, "http://h/a.jpg");
    EXPECT_FALSE(startCoverFetch("http://h/a.jpg", last)); // same icon again: fetched once
    EXPECT_FALSE(startCoverFetch("", last));               // no icon: old picture stays
    EXPECT_EQ(last, "http://h/a.jpg");
    EXPECT_TRUE(startCoverFetch("http://h/b.jpg", last));
    EXPECT_TRUE(startCoverFetch("http://h/a.jpg", last));
}

TEST(Volume, VolumeAnswers) {
    struct Case {
        const char* name;
        std::string line;
        int level;
        bool muted;
    };
    // Mute needs the exact text `"mute":true`. The level is the whole number between `"level":`
    // and the `}},` follower, so a decimal, extra keys, a follower before the key or a missing
    // follower gives 0.
    const Case cases[] = {
        {"level", R"({"id":"volume","value":{"volume":{"level":35}},"x":1})", 35, false},
        {"muted", R"({"id":"volume","value":{"volume":{"level":20}},"mute":true})", 20, true},
        {"blank after the colon is not muted",
         R"({"id":"volume","value":{"volume":{"level":20}},"mute": true})", 20, false},
        {"True is not muted", R"({"id":"volume","value":{"volume":{"level":20}},"mute":True})", 20,
         false},
        {"missing level key", R"({"id":"volume","value":{}},"mute":true})", 0, true},
        {"level end before the level key", R"({"id":"volume"}},"x":{"level":35}})", 0, false},
        {"decimal level", R"({"id":"volume","value":{"level":35.5}},"x":1})", 0, false},
        {"other keys between level and end",
         R"({"id":"volume","value":{"level":35,"max":100}},"x":1})", 0, false},
        {"no level end", R"({"id":"volume","value":{"level":35}})", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = cutVolume(c.line);
        EXPECT_EQ(info.level, c.level);
        EXPECT_EQ(info.muted, c.muted);
    }
}

TEST(Volume, TrackBarLevel) {
    // The value is truncated toward zero, then clamped to 0 to 100; NaN gives 0.
    EXPECT_EQ(trackBarLevel(37.9), 37);
    EXPECT_EQ(trackBarLevel(100.0), 100);
    EXPECT_EQ(trackBarLevel(0.0), 0);
    EXPECT_EQ(trackBarLevel(0.99), 0);
    EXPECT_EQ(trackBarLevel(-3.0), 0);
    EXPECT_EQ(trackBarLevel(250.0), 100);
    EXPECT_EQ(trackBarLevel(std::nan("")), 0);
}

TEST(SleepCountdown, CountsDownAndSleeps) {
    // Ticks 1 to 299 show 299 down to 1, and tick 300 shows SLEEP and stops the countdown. After
    // that, SleepTimerVar is back at the start value.
    SleepCountdown countdown("300");
    EXPECT_EQ(countdown.SleepTimerVar(), 300);
    for (int expected = 299; expected >= 1; --expected) {
        const auto tick = countdown.tick();
        ASSERT_EQ(tick.label, std::to_string(expected));
        ASSERT_FALSE(tick.goToSleep);
    }
    const auto last = countdown.tick(); // the 0 is never shown
    EXPECT_EQ(last.label, "SLEEP");
    EXPECT_TRUE(last.goToSleep);
    EXPECT_FALSE(countdown.running());
    EXPECT_EQ(countdown.SleepTimerVar(), 300);
}

TEST(SleepCountdown, RestartGoesBackToTheFullValue) {
    SleepCountdown countdown("300");
    // After 290 ticks the value is 10. restart resets it to the full start value, whether the
    // countdown was running or asleep, so the next tick shows 299.
    for (int i = 0; i < 290; ++i) {
        countdown.tick();
    }
    EXPECT_EQ(countdown.SleepTimerVar(), 10);
    countdown.restart();
    EXPECT_EQ(countdown.tick().label, "299");

    countdown.sleep();
    EXPECT_FALSE(countdown.running());
    countdown.restart();
    EXPECT_TRUE(countdown.running());
    EXPECT_EQ(countdown.SleepTimerVar(), 300);
}

TEST(SleepCountdown, StartValues) {
    struct Case {
        std::string value;
        int start;
    };
    // Text that is not a whole number, including a decimal or an empty string, falls back to 120.
    // Zero and negative values are kept as given.
    const Case cases[] = {{"300", 300},  {"abc", 120}, {"", 120},
                          {"12.5", 120}, {"0", 0},     {"-5", -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SleepCountdown::startValue(c.value), c.start);
        SleepCountdown countdown(c.value);
        EXPECT_EQ(countdown.SleepTimerVar(), c.start);
        countdown.restart();
        EXPECT_EQ(countdown.SleepTimerVar(), c.start);
    }
}

TEST(SleepCountdown, ZeroOrLessSleepsOnTheNextTick) {
    // A start of 1 also sleeps on the first tick, since the tick that would show 0 sleeps instead.
    // The minimum int checks that the smallest start still gives sleep.
    for (const auto* value : {"0", "1", "-5", "-2147483648"}) {
        SCOPED_TRACE(value);
        SleepCountdown countdown(value);
        EXPECT_TRUE(countdown.tick().goToSleep);
    }
}

} // namespace
} // namespace zd
