// "Window.ini": what one run leaves for the next. Whatever the file holds, reading it never
// fails; what is not sound gives the default for what it concerns.

#include "app/RememberedWindow.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zd {
namespace {

using namespace std::string_literals;

// Round trip: every field is set, including a negative left edge, and the value read back must
// compare equal to the one written.
TEST(RememberedWindow, WrittenThenReadBack) {
    TempDir dir;
    RememberedWindow r;
    r.place = WindowPlace{-20, 35, 800, 640};
    r.maximized = true;
    r.zoneMac = "0022F4A10002";
    r.zoneIp = "192.168.1.20";
    writeRememberedWindow(dir / "Window.ini", r);
    EXPECT_EQ(readRememberedWindow(dir / "Window.ini"), r);

    // A zone without MAC is kept by its address.
    RememberedWindow byAddress;
    byAddress.zoneIp = "10.0.0.7";
    // Writing to the same path again replaces the whole file: the fields of the first write must
    // not come back.
    writeRememberedWindow(dir / "Window.ini", byAddress);
    EXPECT_EQ(readRememberedWindow(dir / "Window.ini"), byAddress);
    // Only the new file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(RememberedWindow, WhatIsNotSoundGivesTheDefaults) {
    TempDir dir;
    const std::string sound = "[Window]\nLeft=10\nTop=20\nWidth=700\nHeight=720\nMaximized=1\n"
                              "[Zone]\nMAC=0022f4a10002\nIP=127.0.0.2\n";
    // Each case writes its text over the same file; the three flags say whether the place, the MAC
    // and the address are expected to survive the read.
    const struct {
        const char* name;
        std::string text;
        bool place;
        bool mac;
        bool ip;
    } cases[] = {
        {"sound", sound, true, true, true},
        {"empty", "", false, false, false},
        {"binary", "\x00\xff\xfe\x01[Window]\x00Width=7"s, false, false, false},
        {"a size missing", "[Window]\nLeft=10\nTop=20\nWidth=700\n", false, false, false},
        {"words for numbers", "[Window]\nLeft=ten\nTop=20\nWidth=700\nHeight=720\n", false, false,
         false},
        {"a fraction", "[Window]\nLeft=10\nTop=20\nWidth=700.5\nHeight=720\n", false, false, false},
        {"zero width", "[Window]\nLeft=10\nTop=20\nWidth=0\nHeight=720\n", false, false, false},
        {"far away", "[Window]\nLeft=10\nTop=2000000\nWidth=700\nHeight=720\n", false, false,
         false},
        {"beyond 32 bits", "[Window]\nLeft=10\nTop=20\nWidth=99999999999\nHeight=720\n", false,
         false, false},
        {"a MAC too short", "[Zone]\nMAC=0022F4A1000\nIP=127.0.0.2\n", false, false, true},
        {"a MAC not hexadecimal", "[Zone]\nMAC=0022F4A1000Z\n", false, false, false},
        {"an address not IPv4", "[Zone]\nIP=127.0.0.256\n", false, false, false},
        {"an address cut short", "[Zone]\nIP=127.0.0\n", false, false, false},
        {"too large to be ours", sound + std::string(70 * 1024, ';'), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("Window.ini", c.text);
        const RememberedWindow r = readRememberedWindow(dir / "Window.ini");
        EXPECT_EQ(r.place.has_value(), c.place);
        // Maximized is expected only together with a sound place: in the sound text it is 1, and
        // with the place rejected it falls back to false.
        EXPECT_EQ(r.maximized, c.place);
        EXPECT_EQ(!r.zoneMac.empty(), c.mac);
        EXPECT_EQ(!r.zoneIp.empty(), c.ip);
    }
    // A missing file reads as all defaults instead of throwing.
    EXPECT_EQ(readRememberedWindow(dir / "missing.ini"), RememberedWindow{});
    // A folder where the file should be reads as no file.
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_EQ(readRememberedWindow(dir / "folder.ini"), RememberedWindow{});
}

TEST(RememberedWindow, ZoneIsKnownByMacElseByAddress) {
    RememberedWindow byMac;
    byMac.zoneMac = "0022F4A10002";
    byMac.zoneIp = "127.0.0.2";
    // The MAC comparison ignores letter case and wins over the address: a new address with the
    // same MAC matches, while the old address with another MAC does not.
    EXPECT_TRUE(isRememberedZone(byMac, "0022f4a10002", "10.1.1.1"));   // moved, same player
    EXPECT_FALSE(isRememberedZone(byMac, "0022F4A10003", "127.0.0.2")); // other player, same place
    RememberedWindow byAddress;
    byAddress.zoneIp = "127.0.0.2";
    EXPECT_TRUE(isRememberedZone(byAddress, "", "127.0.0.2"));
    EXPECT_FALSE(isRememberedZone(byAddress, "", "127.0.0.3"));
    // A window with nothing remembered matches no zone, not even one given with an empty MAC and
    // an empty address.
    EXPECT_FALSE(isRememberedZone(RememberedWindow{}, "", ""));
}

TEST(RememberedWindow, WritingIntoAMissingFolderFails) {
    TempDir dir;
    RememberedWindow r;
    r.zoneIp = "127.0.0.2";
    // Writing does not create the missing folder and reports the failure as a std::system_error.
    // Reading, by contrast, never fails.
    EXPECT_THROW(writeRememberedWindow(dir / "missing" / "Window.ini", r), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

} // namespace
} // namespace zd
