/*
 * Checks that each request builder returns exactly the expected bytes, including the uneven
 * spacing around colons and commas that differs from one request to the next. Composed requests
 * insert their arguments unchanged: a quote or UTF-8 bytes are not escaped and an empty URL stays
 * empty. A library category is matched against a known name in lower case, and anything else
 * becomes artists. takeCloseChannelRequests drains a list of channel ids into one close request
 * per entry, and wireLine adds the line ending sent on the wire.
 */
#include "control/RequestCatalogue.h"

#include <gtest/gtest.h>
#include <string>

namespace zd {
namespace {

namespace rc = RequestCatalogue;

// Compares whole strings rather than parsed JSON, so a change in spacing fails the test even when
// the JSON means the same thing; BrowseTopLevel, for example, has no space before the url colon
// but spaces around the method colon.
TEST(RequestCatalogue, FixedLinesByteForByte) {
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"BrowseTopLevel", rc::BrowseTopLevel(),
         R"({"id": "req-TopLevel" ,"url":"/stable/music/", "method" : "browse"})"},
        {"QueryVolume", rc::QueryVolume(),
         R"({"url" : "/stable/av/volume" , "method" : "browse"})"},
        {"QueryInfo", rc::QueryInfo(), R"({"url" : "/stable/av/info" , "method" : "browse"})"},
        {"InvokePlay", rc::InvokePlay(), R"({"url" : "/stable/av/play" , "method" : "invoke"})"},
        {"InvokePause", rc::InvokePause(), R"({"url" : "/stable/av/pause" , "method" : "invoke"})"},
        {"InvokeStop", rc::InvokeStop(), R"({"url" : "/stable/av/stop" , "method" : "invoke"})"},
        {"SetMuteOn", rc::SetMuteOn(),
         R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : true}}})"},
        {"SetMuteOff", rc::SetMuteOff(),
         R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : false}}})"},
    };
    for (const auto& c : cases) {
        // Each case shares the one EXPECT_EQ below, so the trace is what names the failing request
        // in the output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.line, c.expected);
    }
}

TEST(RequestCatalogue, ComposedLinesByteForByte) {
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    // The item is passed without its braces and BrowseWithContext wraps it as "item":{...}, while
    // the parent is passed as a whole object and copied in as it is.
    const std::string var =
        R"("title":"Abba","url":"/stable/library/artists/1/","type":"container")";
    const std::string parent = R"({"title":"Artists","url":"/stable/library/artists/"})";
    // Traced from the expected lines: the member id 001122AABBCC reappears as
    // memberId-001122AABBCC in avUrl, CloseChannel("12") yields both req-close12 and ch12,
    // "Genres" is lower-cased to genres, and "Playlists" is not a known category, so it falls back
    // to artists.
    const Case cases[] = {
        {"BrowseSource", rc::BrowseSource("/stable/tunein/"),
         R"({"id": "req-Library" ,"url":"/stable/tunein/", "method" : "browse"})"},
        {"BrowseSource with empty URL", rc::BrowseSource(""),
         R"({"id": "req-Library" ,"url":"", "method" : "browse"})"},
        {"BrowseLibraryCategory albums", rc::BrowseLibraryCategory("albums"),
         R"({"id": "req-Library" ,"url":"/stable/library/albums/", "method" : "browse"})"},
        {"BrowseLibraryCategory from a title", rc::BrowseLibraryCategory("Genres"),
         R"({"id": "req-Library" ,"url":"/stable/library/genres/", "method" : "browse"})"},
        {"BrowseLibraryCategory fallback", rc::BrowseLibraryCategory("Playlists"),
         R"({"id": "req-Library" ,"url":"/stable/library/artists/", "method" : "browse"})"},
        {"BrowseWithContext",
         rc::BrowseWithContext("/stable/library/artists/1/", var, 0, parent, "001122AABBCC"),
         R"({"id":"req-Library","url":"/stable/library/artists/1/","method":"browse","params":{"context":{"item":{"title":"Abba","url":"/stable/library/artists/1/","type":"container"},"index":0,"parent":{"title":"Artists","url":"/stable/library/artists/"},"avUrl":"nuvoremote:memberId-001122AABBCC//stable/av/"}}})"},
        {"PlayWithContext", rc::PlayWithContext(var, 12, parent, "001122AABBCC"),
         R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{"title":"Abba","url":"/stable/library/artists/1/","type":"container"},"index":12,"parent":{"title":"Artists","url":"/stable/library/artists/"},"avUrl":"nuvoremote:memberId-001122AABBCC//stable/av/"}}})"},
        {"CloseChannel", rc::CloseChannel("12"),
         R"({"id" : "req-close12", "method" : "close", "params" : {"channel" : "ch12"}})"},
        {"SetVolume", rc::SetVolume(37),
         R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : 37}}})"},
        {"SetVolume 0", rc::SetVolume(0),
         R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : 0}}})"},
        {"SetVolume 100", rc::SetVolume(100),
         R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : 100}}})"},
        {"a quote in a value goes out unchanged", rc::BrowseSource(R"(/a"b)"),
         R"({"id": "req-Library" ,"url":"/a"b", "method" : "browse"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.line, c.expected);
    }
}

// Both an empty name and "artists" give the artists line. Only the whole name is lower-cased and
// compared, so "ALBUMS" maps to albums but "Albums - 12" falls back.
TEST(RequestCatalogue, ArtistsAndTheFallbackAreTheSameLine) {
    EXPECT_EQ(rc::BrowseLibraryCategory("artists"), rc::BrowseLibraryCategory(""));
    EXPECT_EQ(rc::libraryCategoryFor("ALBUMS"), "albums");
    EXPECT_EQ(rc::libraryCategoryFor("Albums - 12"), "artists");
}

// A substring search is enough here because the item must appear byte for byte, with its non-ASCII
// bytes neither escaped nor re-encoded.
TEST(RequestCatalogue, Utf8ValuesPassThrough) {
    const std::string var = "\"title\":\"Caf\xC3\xA9\"";
    const auto line = rc::PlayWithContext(var, 1, "{}", "001122AABBCC");
    EXPECT_NE(line.find(var), std::string::npos);
}

// The duplicate "4" gives two requests, so entries are not de-duplicated. The function empties the
// list it is given, which is why a second call returns nothing.
TEST(RequestCatalogue, CloseChannelsOnePerEntryInOrderThenEmpty) {
    std::vector<std::string> closing{"3", "4", "4"};
    const auto lines = rc::takeCloseChannelRequests(closing);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], rc::CloseChannel("3"));
    EXPECT_EQ(lines[1], rc::CloseChannel("4"));
    EXPECT_EQ(lines[2], rc::CloseChannel("4"));
    EXPECT_TRUE(closing.empty());
    EXPECT_TRUE(rc::takeCloseChannelRequests(closing).empty());
}

TEST(RequestCatalogue, WireLineEndsWithCrLf) {
    // The line ending is added only by wireLine; the builders return lines without it, as the
    // tests above show.
    EXPECT_EQ(rc::wireLine(rc::InvokePlay()), rc::InvokePlay() + "\r\n");
}

} // namespace
} // namespace zd
