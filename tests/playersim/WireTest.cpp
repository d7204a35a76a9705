/*
 * Tests the player simulator's SSDP and HTTP wire helpers and the fault filter that decides which
 * requests it refuses. parseSearch yields the ST of an M-SEARCH only when an ssdp:discover MAN
 * line and an ST line are both present, in any letter case and with CRLF or bare LF line ends.
 * ssdpAnswers builds one reply per matching search target, parseRequestHead splits a request line
 * into method, path and query, and Faults::refuses matches an id or URL exactly or by a starred
 * prefix.
 */
#include "tools/player-sim/Wire.h"

#include "tools/player-sim/Faults.h"

#include <gtest/gtest.h>

using namespace zd::sim;

TEST(Wire, SearchesAreRecognisedByMethodAndMan) {
    struct Case {
        const char* datagram;
        std::optional<std::string> st;
    };
    // The last four cases each fail on one point: no MAN line, a NOTIFY method, no ST line, and an
    // empty datagram.
    const Case cases[] = {
        {"M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: "
         "3\r\nST: ssdp:all\r\n\r\n",
         "ssdp:all"},
        {"m-search * HTTP/1.1\nman:\"ssdp:discover\"\nst:upnp:rootdevice\n\n", "upnp:rootdevice"},
        {"M-SEARCH * HTTP/1.1\r\nST: ssdp:all\r\n\r\n", std::nullopt},
        {"NOTIFY * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: ssdp:all\r\n\r\n", std::nullopt},
        {"M-SEARCH * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\n\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE prints the datagram with any failure, so a failing case can be told apart
        // in the loop.
        SCOPED_TRACE(c.datagram);
        EXPECT_EQ(parseSearch(c.datagram), c.st);
    }
}

TEST(Wire, AnswersNameTheirTargetAndTheDescriptionLocation) {
    SsdpIdentity id{"192.168.1.23", 80, "001122AABBCC", 1};
    const std::string location = "LOCATION: http://192.168.1.23:80/upnp/001122AABBCC.xml\r\n";
    EXPECT_EQ(descriptionLocation(id), "http://192.168.1.23:80/upnp/001122AABBCC.xml");

    // ssdp:all gives the root-device, uuid and device-type answers in that order, three in all for
    // this identity.
    const auto all = ssdpAnswers(id, "ssdp:all");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(all[0].find("\r\nST: upnp:rootdevice\r\n"), std::string::npos);
    EXPECT_NE(all[1].find("\r\nST: uuid:"), std::string::npos);
    EXPECT_NE(all[2].find("\r\nST: urn:schemas-nuvotechnologies-com:device:Player:1\r\n"),
              std::string::npos);
    for (const std::string& a : all) {
        // rfind with position 0 only checks whether the answer starts with the status line.
        EXPECT_EQ(a.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_NE(a.find(location), std::string::npos);
        // The program cuts the LOCATION from the first "http://": nothing before it may
        // hold one.
        EXPECT_EQ(a.find("http://"), a.find(location) + 10);
        // Each answer ends with the blank line that closes an HTTP header block.
        EXPECT_EQ(a.substr(a.size() - 4), "\r\n\r\n");
    }

    EXPECT_EQ(ssdpAnswers(id, "upnp:rootdevice").size(), 1u);
    EXPECT_EQ(ssdpAnswers(id, std::string(kNuvoDeviceType)).size(), 1u);
    EXPECT_TRUE(ssdpAnswers(id, "urn:other").empty());
    id.nuvoAnswers = 2;
    // Raising nuvoAnswers to 2 adds one more answer, so the device-type answer is repeated that
    // many times.
    EXPECT_EQ(ssdpAnswers(id, "ssdp:all").size(), 4u);
    id.nuvoAnswers = 0;
    // With nuvoAnswers at 0 no answer carries the device-type text at all.
    for (const std::string& a : ssdpAnswers(id, "ssdp:all"))
        EXPECT_EQ(a.find("nuvotechnologies"), std::string::npos);
}

TEST(Wire, RequestHeads) {
    struct Case {
        const char* head;
        bool ok;
        const char* method;
        const char* path;
        const char* query;
    };
    // A path must start with '/', so an absolute URL, a missing version and an empty path between
    // two spaces are all rejected; the query is split off at '?' without the '?' itself.
    const Case cases[] = {
        {"GET /home.fcgi HTTP/1.1\r\nHost: x", true, "GET", "/home.fcgi", ""},
        {"GET /art/icon/a.png?size=2 HTTP/1.0", true, "GET", "/art/icon/a.png", "size=2"},
        {"POST / HTTP/1.1", true, "POST", "/", ""},
        {"GET http://x/ HTTP/1.1", false, "", "", ""},
        {"GET /x", false, "", "", ""},
        {"GET  HTTP/1.1", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const auto h = parseRequestHead(c.head);
        ASSERT_EQ(h.has_value(), c.ok);
        // A rejected head has no fields to compare, and ASSERT_EQ above already checked that.
        if (!h)
            continue;
        EXPECT_EQ(h->method, c.method);
        EXPECT_EQ(h->path, c.path);
        EXPECT_EQ(h->query, c.query);
    }
}

TEST(Wire, RefusedRequestsMatchIdOrUrlWithOptionalPrefix) {
    Faults f;
    // A default Faults refuses nothing.
    EXPECT_FALSE(f.refuses("req-Library", "/stable/tunein/"));
    f.refuse = {"req-LibPlay", "/stable/tunein/", "req-close*"};
    EXPECT_TRUE(f.refuses("req-LibPlay", "/stable/contextAv/load"));
    EXPECT_TRUE(f.refuses("req-Library", "/stable/tunein/"));
    // "/stable/tunein/" has no trailing star, so it matches only that exact URL and not a longer
    // one.
    EXPECT_FALSE(f.refuses("req-Library", "/stable/tunein/3"));
    EXPECT_TRUE(f.refuses("req-close12", ""));
    // An empty id does not match the "req-close*" prefix, and the URL matches no entry.
    EXPECT_FALSE(f.refuses("", "/stable/av/info"));
    f.refuse = {"*"};
    // A lone "*" is an empty prefix and so refuses every request, even one with an empty id.
    EXPECT_TRUE(f.refuses("", "/stable/av/info"));
}
