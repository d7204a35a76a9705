/*
 * Tests the discovery helpers: the fixed SSDP search datagram, answers parsed into an IPv4 address
 * and a MAC taken from the LOCATION URL, a strict dotted-quad check, and the friendly name pulled
 * from a player's status page. The status page text is kept as written when it is valid UTF-8 and
 * is otherwise converted from Windows-1252. Each table-driven test runs its cases under
 * SCOPED_TRACE, so a failure names the case that broke.
 */
#include "discovery/SsdpProtocol.h"
#include "discovery/StatusPage.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zd {
namespace {

// The size check pins the exact byte count, so any change to header order, spacing or the CRLF
// line endings fails here before the full text is compared.
TEST(Ssdp, SearchRequestIsThe94ByteMSearch) {
    const auto request = ssdpSearchRequest();
    EXPECT_EQ(request.size(), 94U);
    EXPECT_EQ(request, "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: "
                       "\"ssdp:discover\"\r\nMX: 3\r\nST: ssdp:all\r\n\r\n");
}

// Builds a complete SSDP answer around a LOCATION value. The default search target is the one the
// parser accepts, and cases pass another st to check that it is refused.
std::string
playerAnswer(const std::string& location,
             const std::string& st = "urn:schemas-nuvotechnologies-com:service:Renderer:1") {
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nLOCATION: " + location +
           "\r\nSERVER: Linux UPnP/1.0\r\nST: " + st + "\r\nUSN: uuid:1\r\n\r\n";
}

TEST(Ssdp, Answers) {
    struct Case {
        const char* name;
        std::string datagram;
        std::optional<std::string> ip;
        std::string mac;
    };
    // A case with an address expects a result, while nullopt means the parser must refuse the
    // answer. The MAC is the twelve hex digits just before ".xml", kept in the case it was written
    // in. The "very first character" case shows that the search target counts only when it occurs
    // after position one.
    const Case cases[] = {
        {"player answer", playerAnswer("http://192.168.1.23:80/desc/001122AABBCC.xml"),
         "192.168.1.23", "001122AABBCC"},
        {"lower-case MAC kept as written", playerAnswer("http://10.0.0.5:80/d/0a1b2c3d4e5f.xml"),
         "10.0.0.5", "0a1b2c3d4e5f"},
        {"root device answer ignored",
         playerAnswer("http://192.168.1.23:80/desc/001122AABBCC.xml", "upnp:rootdevice"),
         std::nullopt, ""},
        {"other device ignored",
         playerAnswer("http://192.168.1.9:80/d/001122AABBCC.xml", "urn:schemas-upnp-org:device:x"),
         std::nullopt, ""},
        {"search target at the very first character does not count",
         "ST: urn:schemas-nuvotechnologies-com\r\nLOCATION: http://1.2.3.4:80/001122AABBCC.xml",
         std::nullopt, ""},
        {"no http://", playerAnswer("ftp://192.168.1.23:80/001122AABBCC.xml"), std::nullopt, ""},
        {"no port colon", playerAnswer("http://192.168.1.23/desc/001122AABBCC.xml"), std::nullopt,
         ""},
        {"no .xml", playerAnswer("http://192.168.1.23:80/desc/001122AABBCC.json"), std::nullopt,
         ""},
        {"short MAC", playerAnswer("http://192.168.1.23:80/AABBCC.xml"), std::nullopt, ""},
        {"MAC not hex", playerAnswer("http://192.168.1.23:80/desc/0011-2AABBCC.xml"), std::nullopt,
         ""},
        {"host name instead of address", playerAnswer("http://player.local:80/001122AABBCC.xml"),
         std::nullopt, ""},
        {"address out of range", playerAnswer("http://192.168.1.256:80/001122AABBCC.xml"),
         std::nullopt, ""},
        {"IPv6 address", playerAnswer("http://[fe80::1]:80/001122AABBCC.xml"), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = parseSsdpAnswer(c.datagram);
        // This is an ASSERT rather than an EXPECT, so a case that unexpectedly yields nothing
        // stops here instead of going on to dereference c.ip.
        ASSERT_EQ(answer.has_value(), c.ip.has_value());
        if (answer) {
            EXPECT_EQ(answer->ip, *c.ip);
            EXPECT_EQ(answer->mac, c.mac);
        }
    }
}

TEST(Ssdp, Ipv4Addresses) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Only four plain decimal parts of at most 255 are valid. Leading zeros, blanks on either
    // side, empty parts, extra or missing parts, and letters are all refused.
    const Case cases[] = {
        {"192.168.1.23", true},    {"0.0.0.0", true},
        {"255.255.255.255", true}, {"127.0.0.2", true},
        {"256.1.1.1", false},      {"1.2.3", false},
        {"1.2.3.4.5", false},      {"01.2.3.4", false},
        {"1.2.3.", false},         {"", false},
        {"1..2.3", false},         {" 1.2.3.4", false},
        {"1.2.3.4 ", false},       {"1234.1.1.1", false},
        {"a.b.c.d", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isIpv4Address(c.text), c.valid);
    }
}

TEST(StatusPage, FriendlyName) {
    struct Case {
        const char* name;
        std::string page;
        std::string expected;
    };
    // The name is the text between the first "Friendly Name</td><td>" and the next "</td>" after
    // it, unchanged, so spaces and entities stay. A "</td>" before the row is ignored, and a row
    // that is never closed gives an empty name. A page that is not valid UTF-8 is read as
    // Windows-1252, so that case expects the UTF-8 form.
    const Case cases[] = {
        {"name", "<tr><td>Friendly Name</td><td>Kitchen</td></tr>", "Kitchen"},
        {"empty name", "<td>Friendly Name</td><td></td>", ""},
        {"kept as written", "<td>Friendly Name</td><td> Tom &amp; Jerry </td>",
         " Tom &amp; Jerry "},
        {"first row counts", "Friendly Name</td><td>A</td>Friendly Name</td><td>B</td>", "A"},
        {"utf-8 page",
         "<td>Friendly Name</td><td>K\xC3\xBC"
         "che</td>",
         "K\xC3\xBC"
         "che"},
        {"windows-1252 page",
         "<td>Friendly Name</td><td>K\xFC"
         "che \x80</td>",
         "K\xC3\xBC"
         "che \xE2\x82\xAC"},
        {"no name row", "<html><body>Status</body></html>", ""},
        {"name row not closed", "<td>Friendly Name</td><td>Kitchen", ""},
        {"closing before the row does not count", "</td>Friendly Name</td><td>Hall</td>", "Hall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(friendlyNameFromStatusPage(c.page), c.expected);
    }
}

TEST(StatusPage, Decoding) {
    // isValidUtf8 refuses overlong forms, surrogate code points, values above U+10FFFF and
    // sequences cut short.
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x8E\xB5"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xC3"));             // cut short
    // No byte is dropped, not even 0x81, which has no Windows-1252 character. Each of these four
    // input bytes yields a two-byte UTF-8 sequence.
    EXPECT_EQ(utf8OrWindows1252("\x81\x9F\xA0\xFF"), "\xC2\x81\xC5\xB8\xC2\xA0\xC3\xBF");
}

} // namespace
} // namespace zd
