// The command line of zonedeck-ctl: what is accepted, what is refused (exit status 2), and
// the path and volume rules.

#include "ctl/CtlArguments.h"

#include <gtest/gtest.h>

using namespace zd::ctl;

namespace {

// The words are taken by value so a brace list can be passed straight in; they contain no program
// name.
ParseResult parse(std::vector<std::string> words) {
    return parseArguments(words);
}

} // namespace

TEST(CtlArguments, CommandsAndOptions) {
    struct Case {
        std::vector<std::string> words;
        Verb verb;
        std::string zone;
    };
    // Options may come before or after the zone and the command. The first free word is the zone
    // and the second is the command, except for zones, which takes no zone.
    const std::vector<Case> cases{
        {{"zones"}, Verb::Zones, ""},
        {{"zones", "--wait", "5"}, Verb::Zones, ""},
        {{"--json", "Woonkamer", "now"}, Verb::Now, "Woonkamer"},
        {{"127.0.0.2", "pause", "--json"}, Verb::Pause, "127.0.0.2"},
        {{"Keuken", "play"}, Verb::Play, "Keuken"},
        {{"Keuken", "stop"}, Verb::Stop, "Keuken"},
        {{"Keuken", "mute"}, Verb::Mute, "Keuken"},
        {{"Keuken", "unmute"}, Verb::Unmute, "Keuken"},
        {{"Keuken", "volume", "-5"}, Verb::Volume, "Keuken"},
        {{"Keuken", "browse"}, Verb::Browse, "Keuken"},
        {{"Keuken", "browse", "Library/Artists"}, Verb::Browse, "Keuken"},
        {{"Keuken", "play-item", "TuneIn/Radio Noord"}, Verb::PlayItem, "Keuken"},
        // A zone named like a command word is still a zone.
        {{"zones", "now"}, Verb::Now, "zones"},
        {{"--", "--odd name", "now"}, Verb::Now, "--odd name"},
        {{"-h"}, Verb::Help, ""},
        {{"Keuken", "now", "--help"}, Verb::Help, ""},
        {{"--version"}, Verb::Version, ""},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.words);
        ASSERT_TRUE(r.arguments) << c.words.front() << ": " << r.error;
        EXPECT_EQ(r.arguments->verb, c.verb) << c.words.front();
        EXPECT_EQ(r.arguments->zone, c.zone) << c.words.front();
    }

    // --wait is in seconds and may have a fraction: 0.25 becomes 250 milliseconds. Without it the
    // wait is 2000 milliseconds, and JSON output is off.
    const auto a = parse({"--json", "--demo", "--home=/tmp/x", "--wait", "0.25", "Keuken", "now"});
    ASSERT_TRUE(a.arguments);
    EXPECT_TRUE(a.arguments->json);
    EXPECT_TRUE(a.arguments->demo);
    EXPECT_EQ(a.arguments->home, "/tmp/x");
    EXPECT_EQ(a.arguments->waitMs, 250);
    EXPECT_EQ(parse({"zones"}).arguments->waitMs, 2000);
    EXPECT_FALSE(parse({"zones"}).arguments->json);
}

TEST(CtlArguments, WrongArgumentsAreRefusedWithAReason) {
    // Refused are: a missing or unknown command, zones after a zone, any extra word, a volume
    // outside ±100 or not a plain integer, an empty path or one with an empty title, a misspelled
    // option, an option given an "=" value it does not take, and a --wait that is missing,
    // negative, over 600 or not plain decimal.
    const std::vector<std::vector<std::string>> wrong{
        {},
        {"Keuken"},
        {"Keuken", "dance"},
        {"Keuken", "zones"},
        {"Keuken", "now", "extra"},
        {"Keuken", "pause", "now"},
        {"Keuken", "volume"},
        {"Keuken", "volume", "101"},
        {"Keuken", "volume", "+101"},
        {"Keuken", "volume", "loud"},
        {"Keuken", "volume", "5", "6"},
        {"Keuken", "volume", "5.5"},
        {"Keuken", "volume", ""},
        {"Keuken", "volume", "+"},
        {"Keuken", "volume", "0x10"},
        {"Keuken", "play-item"},
        {"Keuken", "play-item", ""},
        {"Keuken", "play-item", "/"},
        {"Keuken", "browse", "a", "b"},
        {"Keuken", "browse", "Library//Artists"},
        {"", "now"},
        {"--jsn", "Keuken", "now"},
        {"--json=yes", "Keuken", "now"},
        {"--home"},
        {"--home", "", "zones"},
        {"--wait", "zones"},
        {"--wait", "-1", "zones"},
        {"--wait", "601", "zones"},
        {"--wait", "1e3", "zones"},
        {"--wait", ".", "zones"},
        {"--wait", "2.", "zones"},
    };
    for (const auto& words : wrong) {
        std::string line;
        // Each word is put in brackets so an empty word still shows in a failure message.
        for (const auto& w : words) {
            line += "[" + w + "]";
        }
        const ParseResult r = parse(words);
        EXPECT_FALSE(r.arguments) << line;
        EXPECT_FALSE(r.error.empty()) << line;
    }
}

TEST(CtlArguments, PathTitlesAreSplitAtSlashes) {
    struct Case {
        std::string path;
        std::vector<std::string> titles;
    };
    // A slash at either end is ignored and "\/" keeps a slash inside a title. "\\" gives one
    // backslash, while a backslash before any other character, or at the very end, is kept as it
    // is.
    const std::vector<Case> cases{
        {"", {}},
        {"/", {}},
        {"Library", {"Library"}},
        {"Library/Artists/Céline Aubert", {"Library", "Artists", "Céline Aubert"}},
        {"/TuneIn/Radio Noord/", {"TuneIn", "Radio Noord"}},
        {R"(Library/Artists/AC\/DC)", {"Library", "Artists", "AC/DC"}},
        {R"(a\\b/c)", {"a\\b", "c"}},
        {R"(a\b)", {"a\\b"}},
        {R"(end\)", {"end\\"}},
    };
    for (const Case& c : cases) {
        const auto titles = splitPath(c.path);
        ASSERT_TRUE(titles) << c.path;
        EXPECT_EQ(*titles, c.titles) << c.path;
        // Written back and split again, the titles stay the same.
        EXPECT_EQ(splitPath(joinPath(c.titles, c.titles.size())), c.titles) << c.path;
    }
    // An empty title between two slashes makes the whole path invalid rather than being skipped.
    EXPECT_FALSE(splitPath("a//b"));
    EXPECT_FALSE(splitPath("//a"));

    const auto parsed = parse({"Keuken", "browse", R"(Library/Artists/AC\/DC)"});
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->path, (std::vector<std::string>{"Library", "Artists", "AC/DC"}));
}

TEST(CtlArguments, VolumeIsKeptToZeroToHundred) {
    struct Case {
        std::string word;
        int current;
        int level;
    };
    // A plain number is used as it is; a signed one is added to the current level and the sum is
    // kept to 0..100. The current level is first kept to range as well: "-5" from 150 steps from
    // 100 to 95, and "+5" from −20 steps from 0 to 5.
    const std::vector<Case> cases{
        {"40", 25, 40},  {"0", 25, 0},   {"100", 25, 100}, {"+10", 25, 35}, {"+10", 95, 100},
        {"-10", 25, 15}, {"-30", 25, 0}, {"+0", 25, 25},   {"-5", 150, 95}, {"+5", -20, 5},
    };
    for (const Case& c : cases) {
        const auto parsed = parse({"Keuken", "volume", c.word});
        ASSERT_TRUE(parsed.arguments) << c.word;
        EXPECT_EQ(applyVolume(parsed.arguments->volume, c.current), c.level)
            << c.word << " from " << c.current;
    }
}
