/*
 * Checks how server addresses from a settings file's Servers section are normalised and applied to
 * a NetworkProfile. serverBaseAddress accepts only an http or https scheme, a host and an optional
 * port. It lowercases the scheme and drops a trailing slash. iconHostAddress also takes a bare
 * host with an optional port. applyServerSettings works on parsed IniFile text or on a file path,
 * changes only makerWebServer and vendorIconHost, and returns a list of problem messages; any
 * entry it rejects keeps its default.
 */
#include "platform/net/ServerSettings.h"

#include "platform/ini/IniFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

using zd::IniFile;
using zd::NetworkProfile;

TEST(ServerSettings, BaseAddressesAreTakenInTheirOneForm) {
    struct Case {
        const char* text;
        std::optional<std::string> base;
    };
    const Case cases[] = {
        {"http://10.0.0.5:8080", "http://10.0.0.5:8080"},
        {"https://updates.example.com", "https://updates.example.com"},
        {"HTTPS://Updates.Example.com/", "https://Updates.Example.com"},
        {"http://localhost:1", "http://localhost:1"},
        {"http://[fd00::5]:8080", "http://[fd00::5]:8080"},
        {"updates.example.com", std::nullopt}, // no scheme
        {"ftp://updates.example.com", std::nullopt},
        {"http://", std::nullopt},
        {"http://10.0.0.5:0", std::nullopt},
        {"http://10.0.0.5:65536", std::nullopt},
        {"http://10.0.0.5:80x", std::nullopt},
        {"http://10.0.0.5/Software", std::nullopt}, // the paths are the program's own
        {"http://user@10.0.0.5", std::nullopt},
        {"http://up dates.example.com", std::nullopt},
        {"http://-bad.example.com", std::nullopt},
        {"http://10.0.0.5?x=1", std::nullopt},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the input, so a failing case inside the loop can be
        // told apart from the others.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zd::serverBaseAddress(c.text), c.base);
    }
    // Unlike a base address, an icon host needs no scheme, and a given scheme is kept; a path or a
    // space is still refused.
    EXPECT_EQ(zd::iconHostAddress("icons.example.com"), "icons.example.com");
    EXPECT_EQ(zd::iconHostAddress("10.0.0.5:8080"), "10.0.0.5:8080");
    EXPECT_EQ(zd::iconHostAddress("https://icons.example.com/"), "https://icons.example.com");
    EXPECT_EQ(zd::iconHostAddress("icons.example.com/icons"), std::nullopt);
    EXPECT_EQ(zd::iconHostAddress("icons example"), std::nullopt);
}

TEST(ServerSettings, TheSectionReplacesTheBuildTimeServers) {
    const NetworkProfile defaults;
    {
        SCOPED_TRACE("no section");
        NetworkProfile p;
        EXPECT_TRUE(
            zd::applyServerSettings(p, IniFile::fromText("[AutoRefresh]\nTimer=60\n")).empty());
        // A file without a Servers section yields no problems and leaves both server fields at
        // their build-time defaults.
        EXPECT_EQ(p.makerWebServer, defaults.makerWebServer);
        EXPECT_EQ(p.vendorIconHost, defaults.vendorIconHost);
    }
    {
        SCOPED_TRACE("both set, keys in other letters");
        NetworkProfile p;
        // Section and key names match regardless of letter case, and the update server loses its
        // trailing slash as in serverBaseAddress.
        const auto ini = IniFile::fromText(
            "[servers]\nupdateserver = http://10.0.0.5:8080/\nICONHOST=icons.example.com:81\n");
        EXPECT_TRUE(zd::applyServerSettings(p, ini).empty());
        EXPECT_EQ(p.makerWebServer, "http://10.0.0.5:8080");
        EXPECT_EQ(p.manualUrl(), "http://10.0.0.5:8080/ZonedeckManualNL/Introductie.html");
        EXPECT_EQ(p.vendorIconHost, "icons.example.com:81");
        EXPECT_EQ(p.vendorIconBase(), "http://icons.example.com:81/icons/png/light/");
        // What else the profile holds is not the section's.
        EXPECT_EQ(p.statusPagePort, defaults.statusPagePort);
        EXPECT_EQ(p.controlPort, defaults.controlPort);
        ASSERT_EQ(p.ssdpTargets.size(), 1u);
        EXPECT_EQ(p.ssdpTargets[0].host, "239.255.255.250");
    }
    {
        SCOPED_TRACE("icon host with its scheme");
        NetworkProfile p;
        // A scheme on the icon host is kept and used in vendorIconBase in place of http.
        zd::applyServerSettings(p, IniFile::fromText("[Servers]\nIconHost=https://icons.test\n"));
        EXPECT_EQ(p.vendorIconBase(), "https://icons.test/icons/png/light/");
        EXPECT_EQ(p.makerWebServer, defaults.makerWebServer);
    }
    {
        SCOPED_TRACE("empty and wrong values keep the defaults and are named");
        NetworkProfile p;
        // The scheme-less UpdateServer is reported with its key and value, while the empty
        // IconHost is skipped without a problem; both keep their defaults, so exactly one message
        // comes back.
        const auto problems = zd::applyServerSettings(
            p, IniFile::fromText("[Servers]\nUpdateServer=10.0.0.5\nIconHost=\n"));
        EXPECT_EQ(p.makerWebServer, defaults.makerWebServer);
        EXPECT_EQ(p.vendorIconHost, defaults.vendorIconHost);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("UpdateServer=10.0.0.5"), std::string::npos);
    }
}

TEST(ServerSettings, ReadFromTheSettingsFile) {
    // The process id in the directory name keeps concurrent test runs from sharing one file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("zd-servers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "mrvNuvo.ini";
    NetworkProfile p;
    // A path that does not exist is not an error: no problems are returned and the profile is
    // untouched.
    EXPECT_TRUE(zd::applyServerSettings(p, file).empty()); // no file: nothing changes
    EXPECT_EQ(p.makerWebServer, NetworkProfile{}.makerWebServer);

    // CRLF line endings and a preceding unrelated section do not stop the Servers key from being
    // read.
    std::ofstream(file) << "[AutoRefresh]\r\nTimer=300\r\n[Servers]\r\n"
                           "UpdateServer=https://updates.example.com\r\n";
    EXPECT_TRUE(zd::applyServerSettings(p, file).empty());
    EXPECT_EQ(p.makerWebServer, "https://updates.example.com");
    std::filesystem::remove_all(dir);
}
