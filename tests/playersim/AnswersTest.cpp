// The simulated player's answers, read the way the program reads them.

#include "tools/player-sim/Answers.h"

#include "Cutting.h"
#include "tools/player-sim/PlayerModel.h"

#include <gtest/gtest.h>

using namespace zd::sim;
using namespace zd::sim::testing;

namespace {

// Each request the tests send should get exactly one answer line; with none, it records the
// failure and returns an empty string so the caller's checks still run.
std::string only(const std::vector<std::string>& answers) {
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? std::string() : answers.front();
}

// Each model is the zone Keuken with a fixed id and a loopback base URL; the id returns as the mac
// in the context requests, and the base URL starts the artist icon and cover URLs checked below.
PlayerModel model(int entries = 0) {
    return PlayerModel(ModelOptions{"Keuken", "0022F4A10003", "http://127.0.0.3:8080", entries});
}

// Parses the line the way a request arrives and returns its single answer.
std::string ask(PlayerModel& m, const std::string& line) {
    return only(m.answer(parseRequest(line)));
}

} // namespace

TEST(Answers, BrowseAnswerCutsIntoTheEntriesItDescribes) {
    Level level{"Head",
                "/stable/x/",
                {{"First", "Sub 1", "http://h/1.png", "/stable/x/1/", "container", false},
                 {"Second", {}, "skin:radio", "/stable/x/2", "audio", true},
                 {"Third", "Sub 3", {}, "/stable/x/3", "audio", true}}};
    // Channel 7 and the id req-Library are passed in, so both must come back verbatim in the line.
    const std::string line = browseAnswer("req-Library", 7, level);

    EXPECT_EQ(channel(line), "7");
    EXPECT_TRUE(occurs(line, R"("id":"req-Library")"));
    EXPECT_FALSE(occurs(line, R"("error")"));
    const Browse b = cutBrowse(line);
    EXPECT_EQ(b.count, 3);
    // The parent is rebuilt from the level's head title and url, and here it is typed container
    // although the level gives no type.
    EXPECT_EQ(b.parent, R"({"title":"Head","url":"/stable/x/","type":"container"})");
    ASSERT_EQ(b.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Entry& e = level.entries[i];
        EXPECT_EQ(b.rows[i].title, e.title);
        EXPECT_EQ(b.rows[i].subtitle, e.subtitle);
        // A row without icon key reads the two characters that follow the title key's name.
        EXPECT_EQ(b.rows[i].icon, e.icon.empty() ? "\":" : e.icon);
        EXPECT_EQ(b.rows[i].url, e.url);
        EXPECT_EQ(b.rows[i].invoke, e.playable);
        EXPECT_FALSE(b.rows[i].headerFooter);
        // The counter is one-based: rows 0, 1 and 2 carry 1, 2 and 3.
        EXPECT_EQ(b.rows[i].counter, static_cast<long>(i) + 1);
        // The row text is the entry object without its braces: the program re-forms the
        // object from it for the context it sends back.
        EXPECT_EQ("{" + b.rows[i].var + "}", compact(entryObject(e)));
    }
}

TEST(Answers, HeaderFooterAndUntypedRowsAreInert) {
    Level level{"Head",
                "/h/",
                {{"Top", {}, {}, {}, "header", false},
                 {"Song", {}, {}, "/s", "audio", true},
                 {"Loose", {}, {}, "/l", {}, false},
                 {"Bottom", {}, {}, {}, "footer", false}}};
    const Browse b = cutBrowse(browseAnswer("req-Library", 1, level));
    ASSERT_EQ(b.rows.size(), 4u);
    // Only the typed audio row counts as a real entry; the header, the footer and the row with no
    // type all come back flagged headerFooter.
    EXPECT_TRUE(b.rows[0].headerFooter);
    EXPECT_FALSE(b.rows[1].headerFooter);
    EXPECT_TRUE(b.rows[2].headerFooter);
    EXPECT_TRUE(b.rows[3].headerFooter);
    // A header has no url: the program sees the two characters it treats as "no URL".
    EXPECT_EQ(b.rows[0].url, "\":");
}

TEST(Answers, UnicodeTextPassesAsUtf8) {
    // The title holds a two-byte UTF-8 sequence that must appear raw in the line, not escaped, and
    // must cut back byte for byte.
    Level level{"H", "/h/", {{"Caf\xC3\xA9", {}, {}, "/c", "audio", true}}};
    const std::string line = browseAnswer("req-Library", 1, level);
    EXPECT_NE(line.find("Caf\xC3\xA9"), std::string::npos);
    EXPECT_EQ(cutBrowse(line).rows.at(0).title, "Caf\xC3\xA9");
}

TEST(Answers, InfoAnswerGivesTitleLineSubtitleCoverAndTransportImages) {
    struct Case {
        const char* name;
        NowPlaying info;
        Info expected;
    };
    // Each case gives the player's now-playing fields and the Info the program should cut from
    // them. The title line is the first field, plus " - " and the second field when that is set.
    // The fourth field becomes the subtitle line. The cover passes unchanged, whether it is a skin
    // name or a URL. The transport flags offer pause and stop while playing, and only play when
    // paused or idle.
    const Case cases[] = {
        {"playing",
         {"Song", "Artist", "Artist", "Album", "http://h/c.png", "playing"},
         {"Song - Artist", "Album", "http://h/c.png", true, false, true}},
        {"paused",
         {"Song", {}, "Artist", {}, "http://h/c.png", "paused"},
         {"Song", {}, "http://h/c.png", false, true, false}},
        {"idle", {{}, {}, {}, {}, {}, "idle"}, {{}, {}, {}, false, true, false}},
        {"skin cover",
         {"Radio", "TuneIn", "TuneIn", "Live", "skin:radio", "playing"},
         {"Radio - TuneIn", "Live", "skin:radio", true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = infoAnswer(c.info);
        EXPECT_TRUE(occurs(line, R"("id":"info")"));
        EXPECT_FALSE(occurs(line, R"("id":"volume")"));
        const Info i = cutInfo(line);
        EXPECT_EQ(i.titleLine, c.expected.titleLine);
        EXPECT_EQ(i.subtitleLine, c.expected.subtitleLine);
        EXPECT_EQ(i.icon, c.expected.icon);
        EXPECT_EQ(i.pause, c.expected.pause);
        EXPECT_EQ(i.play, c.expected.play);
        EXPECT_EQ(i.stop, c.expected.stop);
    }
}

TEST(Answers, VolumeAnswerGivesLevelAndMute) {
    // The cases cover both ends of the range and a muted value in between.
    for (const auto& [level, muted] : {std::pair{0, false}, {35, true}, {100, false}}) {
        const std::string line = volumeAnswer(level, muted);
        EXPECT_TRUE(occurs(line, R"("id":"volume")"));
        const Volume v = cutVolume(line);
        EXPECT_EQ(v.level, level);
        EXPECT_EQ(v.muted, muted);
    }
}

TEST(Answers, ErrorAndOversizedLines) {
    const std::string e = errorAnswer("req-LibPlay", 500, "no");
    EXPECT_TRUE(occurs(e, R"("error")"));
    EXPECT_TRUE(occurs(e, R"("id":"req-LibPlay")"));
    // With an empty id, the error carries no id key at all, not an empty one.
    EXPECT_EQ(errorAnswer({}, 400, "bad").find("\"id\""), std::string::npos);

    // The sizes sit at and just past the 100000 limit that the stations test keeps answers under,
    // and well beyond it. Each answer must be exactly n bytes on one line and still tagged info.
    for (std::size_t n : {100000u, 100001u, 250000u}) {
        const std::string o = oversizedAnswer(n);
        EXPECT_EQ(o.size(), n);
        EXPECT_EQ(o.find('\n'), std::string::npos);
        EXPECT_TRUE(occurs(o, R"("id":"info")"));
    }
}

// The road a user takes, each request composed as the program composes it and each answer
// cut as the program cuts it.
TEST(PlayerModelRoad, TopLevelLibraryArtistAlbumPlay) {
    PlayerModel m = model();
    const std::string mac = "0022F4A10003";

    const std::string top = ask(m, request::topLevel);
    EXPECT_TRUE(occurs(top, R"("id":"req-TopLevel")"));
    // The first browse opens channel 1. Closing it below empties the set, yet the Library browse
    // after it gets channel 2, so channel numbers are not reused.
    EXPECT_EQ(channel(top), "1");
    const Browse sources = cutBrowse(top);
    ASSERT_EQ(sources.rows.size(), 4u);
    const std::vector<std::string> titles{"Library", "TuneIn", "Line In", "Bluetooth"};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(sources.rows[i].title, titles[i]);
        EXPECT_EQ(sources.rows[i].icon.rfind("skin:", 0), 0u);
    }
    EXPECT_EQ(m.state().openChannels, (std::set<int>{1}));
    ask(m, request::close("1"));
    EXPECT_TRUE(m.state().openChannels.empty());

    const std::string lib = ask(m, request::source(sources.rows[0].url));
    EXPECT_TRUE(occurs(lib, R"("id":"req-Library")"));
    EXPECT_EQ(channel(lib), "2");
    const Browse categories = cutBrowse(lib);
    ASSERT_EQ(categories.rows.size(), 3u);
    EXPECT_EQ(categories.rows[0].title, "Artists");
    EXPECT_EQ(categories.rows[1].title, "Albums");
    EXPECT_EQ(categories.rows[2].title, "Genres");

    // The first click after Library names the category by its lower-cased title.
    const Browse artists = cutBrowse(ask(m, request::category("artists")));
    ASSERT_EQ(artists.rows.size(), 6u);
    EXPECT_EQ(artists.rows[1].title, "C\xC3\xA9line Aubert");
    // Artist icons are built from the model's base URL.
    EXPECT_EQ(artists.rows[1].icon, "http://127.0.0.3:8080/art/icon/artist-1.png");

    const Browse albums =
        cutBrowse(ask(m, request::withContext(artists.rows[1], 1, artists.parent, mac)));
    ASSERT_EQ(albums.rows.size(), 2u);
    EXPECT_EQ(albums.rows[0].title, "Rue des Lilas");
    EXPECT_EQ(m.state().lastIndex, 1);
    EXPECT_EQ(m.state().lastAvUrl, "nuvoremote:memberId-" + mac + "//stable/av/");

    const Browse tracks =
        cutBrowse(ask(m, request::withContext(albums.rows[0], 0, albums.parent, mac)));
    ASSERT_EQ(tracks.rows.size(), 5u);
    // Row 0 of the track level is a header and row 2 a playable track.
    EXPECT_TRUE(tracks.rows[0].headerFooter);
    EXPECT_TRUE(tracks.rows[2].invoke);

    const std::string played =
        ask(m, request::playWithContext(tracks.rows[2], 2, tracks.parent, mac));
    EXPECT_TRUE(occurs(played, R"("id":"req-LibPlay")"));
    EXPECT_FALSE(occurs(played, R"("error")"));
    EXPECT_EQ(m.state().transport, Transport::Playing);

    const Info i = cutInfo(ask(m, request::queryInfo));
    // The title line appends the artist to the track title, the album becomes the subtitle line,
    // and the cover URL is built from the base URL.
    EXPECT_EQ(i.titleLine, tracks.rows[2].title + " - C\xC3\xA9line Aubert");
    EXPECT_EQ(i.subtitleLine, "Rue des Lilas");
    EXPECT_EQ(i.icon, "http://127.0.0.3:8080/art/cover/album-1-0.png");
    EXPECT_TRUE(i.pause);
    EXPECT_TRUE(i.stop);
    EXPECT_FALSE(i.play);
    // Five browses opened channels: top level, Library, Artists, the artist's albums and the
    // album's tracks. The play and info requests opened none.
    EXPECT_EQ(m.state().channelsOpened, 5);
}

TEST(PlayerModelRoad, EveryPlayableEntryOfEverySourcePlays) {
    PlayerModel m = model();
    const Browse sources = cutBrowse(ask(m, request::topLevel));
    for (const Row& source : sources.rows) {
        SCOPED_TRACE(source.title);
        std::vector<Browse> todo{cutBrowse(ask(m, request::source(source.url)))};
        int played = 0;
        while (!todo.empty() && played < 40) {
            const Browse level = todo.back();
            todo.pop_back();
            for (std::size_t i = 0; i < level.rows.size(); ++i) {
                const Row& r = level.rows[i];
                if (r.headerFooter)
                    continue;
                const long index = static_cast<long>(i);
                const std::string line =
                    r.invoke ? request::playWithContext(r, index, level.parent, "0022F4A10003")
                             : request::withContext(r, index, level.parent, "0022F4A10003");
                const std::string answer = ask(m, line);
                // An error anywhere stops the test and prints the request and the answer that
                // produced it.
                ASSERT_FALSE(occurs(answer, R"("error")")) << line << "\n" << answer;
                if (r.invoke) {
                    ++played;
                    const Info info = cutInfo(ask(m, request::queryInfo));
                    EXPECT_EQ(info.titleLine.rfind(r.title, 0), 0u);
                } else {
                    todo.push_back(cutBrowse(answer));
                }
            }
        }
        EXPECT_GT(played, 0);
    }
}

TEST(PlayerModelRoad, TransportMuteAndVolumeShowInTheNextAnswers) {
    PlayerModel m = model();
    // Nothing loaded yet: play changes nothing.
    ask(m, request::play);
    EXPECT_EQ(cutInfo(ask(m, request::queryInfo)).titleLine, "");

    const Browse stations = cutBrowse(ask(m, request::source("/stable/tunein/")));
    ask(m, request::playWithContext(stations.rows[1], 1, stations.parent, "0022F4A10003"));
    struct Step {
        const std::string* line;
        Transport state;
        std::string titleLine;
        bool play, pause, stop;
    };
    // Pause on a stopped player leaves it stopped, and whenever the player is not playing, the
    // title line drops its second part.
    const Step steps[] = {
        {&request::pause, Transport::Paused, "Radio Noord", true, false, false},
        {&request::play, Transport::Playing, "Radio Noord - TuneIn", false, true, true},
        {&request::stop, Transport::Stopped, "Radio Noord", true, false, false},
        {&request::pause, Transport::Stopped, "Radio Noord", true, false, false},
        {&request::play, Transport::Playing, "Radio Noord - TuneIn", false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(*s.line);
        EXPECT_FALSE(occurs(ask(m, *s.line), R"("error")"));
        EXPECT_EQ(m.state().transport, s.state);
        const Info i = cutInfo(ask(m, request::queryInfo));
        EXPECT_EQ(i.titleLine, s.titleLine);
        EXPECT_EQ(i.play, s.play);
        EXPECT_EQ(i.pause, s.pause);
        EXPECT_EQ(i.stop, s.stop);
    }

    // 25 is the model's starting volume; setting 37 and then muting keeps the level at 37.
    EXPECT_EQ(cutVolume(ask(m, request::queryVolume)).level, 25);
    ask(m, request::setVolume(37));
    ask(m, request::muteOn);
    Volume v = cutVolume(ask(m, request::queryVolume));
    EXPECT_EQ(v.level, 37);
    EXPECT_TRUE(v.muted);
    ask(m, request::muteOff);
    ask(m, request::setVolume(100));
    v = cutVolume(ask(m, request::queryVolume));
    EXPECT_EQ(v.level, 100);
    EXPECT_FALSE(v.muted);
}

TEST(PlayerModelRoad, ChannelsOpenPerBrowseAndCloseByNumber) {
    PlayerModel m = model();
    ask(m, request::topLevel);
    ask(m, request::source("/stable/tunein/"));
    ask(m, request::queryInfo); // not a menu browse: no channel
    ask(m, request::source("/stable/linein/"));
    // The three browses got channels 1, 2 and 3 in order.
    EXPECT_EQ(m.state().openChannels, (std::set<int>{1, 2, 3}));
    ask(m, request::close("2"));
    EXPECT_EQ(m.state().openChannels, (std::set<int>{1, 3}));
    // Closing an unknown channel is acknowledged without error: the program closes every
    // channel it noted, also after a reconnection.
    const std::string again = ask(m, request::close("2"));
    EXPECT_FALSE(occurs(again, R"("error")"));
    // The acknowledgement id carries the channel number after req-close.
    EXPECT_TRUE(occurs(again, R"("id":"req-close2")"));
}

TEST(PlayerModelRoad, RefusedUnknownAndMalformedRequestsGetErrors) {
    PlayerModel m = model();
    struct Case {
        std::string line;
        bool refuse;
        std::string id;
    };
    // The cases are: a valid top-level request the model is told to refuse, an unknown source
    // path, the no-URL marker used as a path, a play whose item has no url, an id-less volume
    // update with a text value, an unknown method, a truncated line and an empty one. Where an id
    // can be read, the error must echo it.
    const Case cases[] = {
        {request::topLevel, true, "req-TopLevel"},
        {request::source("/stable/nowhere/"), false, "req-Library"},
        {request::source("\":"), false, "req-Library"},
        {R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{"title":"x"},"index":0,"parent":{"title":"y"}}}})",
         false, "req-LibPlay"},
        {R"({"url":"/stable/av/volume","method":"updateValue","params":{"value":{"text":"x"}}})",
         false, ""},
        {R"({"id":"x","url":"/stable/av/info","method":"dance"})", false, "x"},
        {R"({"id":"req-Library","url":"/stable/tunein/"",)", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string a = only(m.answer(parseRequest(c.line), c.refuse));
        EXPECT_TRUE(occurs(a, R"("error")"));
        if (!c.id.empty()) {
            EXPECT_TRUE(occurs(a, R"("id":")" + c.id + "\""));
        }
    }
    // None of the failed requests may open a channel or change the transport.
    EXPECT_EQ(m.state().channelsOpened, 0);
    EXPECT_EQ(m.state().transport, Transport::Idle);
}

TEST(PlayerModelRoad, EntriesSetTheSizeOfArtistsAndStations) {
    // The entries option is tried with one entry and with a thousand.
    for (int n : {1, 1000}) {
        SCOPED_TRACE(n);
        PlayerModel m = model(n);
        const Browse artists = cutBrowse(ask(m, request::category("artists")));
        EXPECT_EQ(artists.count, n);
        EXPECT_EQ(artists.rows.size(), static_cast<std::size_t>(n));
        const std::string stationsLine = ask(m, request::source("/stable/tunein/"));
        const Browse stations = cutBrowse(stationsLine);
        // The stations level has n+2 rows, so n = 1 gives 3. The last row is a footer naming the
        // total, which makes the last playable station second from the end.
        EXPECT_EQ(stations.count, n + 2);
        EXPECT_EQ(stations.rows.back().title, std::to_string(n) + " stations");
        EXPECT_TRUE(stations.rows.back().headerFooter);
        // A thousand stations still fit the program's line limit.
        EXPECT_LE(stationsLine.size(), 100000u);
        const Row& last = stations.rows[stations.rows.size() - 2];
        EXPECT_TRUE(last.invoke);
        ask(m, request::playWithContext(last, static_cast<long>(stations.rows.size()) - 2,
                                        stations.parent, "0022F4A10003"));
        EXPECT_EQ(cutInfo(ask(m, request::queryInfo)).titleLine.rfind(last.title, 0), 0u);
    }
}

TEST(PlayerModelRoad, PlayFindsTheEntryByIndexWhenTheItemHasNoUrl) {
    PlayerModel m = model();
    const Browse stations = cutBrowse(ask(m, request::source("/stable/tunein/")));
    // The copied row keeps only its title in var, so the item has no url. The play must then find
    // the entry by its index 3, which the model resolves to /stable/tunein/2.
    Row bare = stations.rows[3];
    bare.var = R"("title":"Klassiek 24")";
    ask(m, request::playWithContext(bare, 3, stations.parent, "0022F4A10003"));
    EXPECT_EQ(m.state().playingUrl, "/stable/tunein/2");
}
