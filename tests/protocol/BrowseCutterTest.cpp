/*
 * Tests cutBrowseAnswer, which cuts a player's browse answer into a BrowseLevel by the positions
 * of text markers rather than by parsing JSON. The item object becomes TopLevelParent and the
 * count value TopLevelCount. The items array is split at "},{" into rows counted from 1, and each
 * row's title, icon, url, subtitle, type and av mark are cut from its text. The cases pin down
 * what it yields on odd input: missing, misplaced or doubled keys, counts that disagree with the
 * entries, escapes and over-long values. likeMatch and sourceButtonsFor, which turn top-level
 * titles into source buttons, are tested too, and a last test compares cutBrowseAnswer with
 * literal::cut on random answers.
 */
#include "browse/BrowseCutter.h"

#include "tests/protocol/LiteralBrowseCutter.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zd {
namespace {

// Base for icons given as skin: names; "skin:iconLibrary" becomes kBase + "iconLibrary.png".
const std::string kBase = "http://icons.example/icons/png/light/";

// An answer as a player sends it: channel, the heading item, the count and the entries.
std::string answer(const std::string& count, const std::string& entries,
                   const std::string& id = "req-Library") {
    // The count goes in unquoted and unchecked, so cases can pass "x", "-3" or a huge number.
    return R"({"id":")" + id +
           R"(","channel":"ch4","result":{"item":{"title":"Music","url":"/stable/music/"},"count":)" +
           count + R"(,"items":[)" + entries + "]}}";
}

// Cuts text as a library level with kBase as the icon base.
BrowseLevel library(const std::string& text) {
    return cutBrowseAnswer(text, BrowseLevelKind::Library, kBase);
}

TEST(BrowseCutter, TopLevelAnswer) {
    const auto text = answer(
        "4",
        R"({"title":"Library","icon":"skin:iconLibrary","url":"/stable/library/","type":"container"},)"
        R"({"title":"TuneIn","icon":"http://radio/t.png","url":"/stable/tunein/","type":"container"},)"
        R"({"title":"Line In","icon":"skin:iconLineIn","url":"/stable/linein/","type":"container"},)"
        R"({"title":"Bluetooth","icon":"skin:iconBt","url":"/stable/bt/","type":"container"})",
        "req-TopLevel");
    // At the top level, Subtitle stays empty and Invoke and HeaderFooter hold no value; Var is the
    // entry without its outer braces, and Parent copies the level's item object.
    const auto level = cutBrowseAnswer(text, BrowseLevelKind::TopLevel, kBase);
    EXPECT_EQ(level.TopLevelParent, R"({"title":"Music","url":"/stable/music/"})");
    EXPECT_EQ(level.TopLevelCount, 4);
    ASSERT_EQ(level.rows.size(), 4U);
    const auto& first = level.rows[0];
    EXPECT_EQ(first.Title, "Library");
    EXPECT_EQ(first.Icon, kBase + "iconLibrary.png");
    EXPECT_EQ(first.URL, "/stable/library/");
    EXPECT_EQ(
        first.Var,
        R"("title":"Library","icon":"skin:iconLibrary","url":"/stable/library/","type":"container")");
    EXPECT_EQ(first.Parent, level.TopLevelParent);
    EXPECT_EQ(first.Counter, 1);
    EXPECT_EQ(first.Subtitle, "");
    EXPECT_FALSE(first.Invoke.has_value());
    EXPECT_FALSE(first.HeaderFooter.has_value());
    // An icon that is already a URL is kept as it is.
    EXPECT_EQ(level.rows[1].Icon, "http://radio/t.png");
    EXPECT_EQ(level.rows[3].Title, "Bluetooth");
    EXPECT_EQ(level.rows[3].Var,
              R"("title":"Bluetooth","icon":"skin:iconBt","url":"/stable/bt/","type":"container")");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(level.rows[static_cast<std::size_t>(i)].Counter, i + 1);
    }
}

TEST(BrowseCutter, LibraryRowFields) {
    // A library level fills Invoke from the av mark and HeaderFooter from a header or footer type.
    const auto level = library(answer(
        "3",
        R"({"title":"Abba","subtitle":"12 albums","icon":"http://h/a.jpg","url":"/a/","type":"container"},)"
        R"({"title":"Track","url":"/t","type":"audio","av":true},)"
        R"({"title":"More","type":"footer"})"));
    ASSERT_EQ(level.rows.size(), 3U);
    EXPECT_EQ(level.rows[0].Subtitle, "12 albums");
    EXPECT_EQ(level.rows[0].Invoke, false);
    EXPECT_EQ(level.rows[0].HeaderFooter, false);
    EXPECT_EQ(level.rows[1].Subtitle, ""); // cleared before every row
    EXPECT_EQ(level.rows[1].Invoke, true);
    EXPECT_EQ(level.rows[1].HeaderFooter, false);
    EXPECT_EQ(level.rows[2].HeaderFooter, true);
    EXPECT_EQ(level.rows[2].Counter, 3);
}

TEST(BrowseCutter, RowRules) {
    // Each case is a one-entry answer and the row fields expected from it.
    struct Case {
        const char* name;
        std::string entry; // one entry object, the only one of a count-1 answer
        std::string title;
        std::string icon;
        std::string url;
        std::string subtitle;
        bool invoke;
        bool headerFooter;
    };
    // Rows without an icon key get the missing-key value: cut from position 7 of the row
    // text, which is \": for a row that begins with the title key.
    const Case cases[] = {
        {"no url key: two characters", R"({"title":"A","type":"x"})", "A", "\":", "\":", "", false,
         false},
        {"type header", R"({"title":"A","type":"header"})", "A", "\":", "\":", "", false, true},
        {"type footer", R"({"title":"A","type":"footer"})", "A", "\":", "\":", "", false, true},
        {"type Header is no header", R"({"title":"A","type":"Header"})", "A", "\":", "\":", "",
         false, false},
        {"no type is a header/footer row", R"({"title":"A","url":"/a"})", "A", "\":", "/a", "",
         false, true},
        {"playable mark inside a nested object",
         R"({"title":"A","url":"/a","type":"audio","meta":{"av":true}})", "A", "\":", "/a", "",
         true, false},
        {"icon key matches the tail of a longer key",
         R"({"title":"A","smallicon":"skin:s","url":"/a","type":"x"})", "A", kBase + "s.png", "/a",
         "", false, false},
        {"skin further on stays", R"({"title":"A","icon":"http://h/skin:x","url":"/a","type":"x"})",
         "A", "http://h/skin:x", "/a", "", false, false},
        {"empty url value runs on", R"({"title":"A","url":"","type":"x"})", "A", "\":", "\",", "",
         false, false},
        {"escaped quote ends the value", R"({"title":"say \"hi\"","url":"/a","type":"x"})",
         "say \\", "\":", "/a", "", false, false},
        {"unicode escape kept", R"({"title":"caf\u00e9","url":"/a","type":"x"})", "caf\\u00e9",
         "\":", "/a", "", false, false},
        {"subtitle key first counts as absent",
         R"({"subtitle":"S","title":"A","url":"/a","type":"x"})", "A", "tle", "/a", "", false,
         false},
        {"type key first counts as absent", R"({"type":"header","title":"A","url":"/a"})", "A", ":",
         "/a", "", false, true},
        {"playable mark first counts as absent", R"({"av":true,"title":"A","url":"/a","type":"x"})",
         "A", "rue,", "/a", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto level = library(answer("1", c.entry));
        ASSERT_EQ(level.rows.size(), 1U);
        const auto& row = level.rows[0];
        EXPECT_EQ(row.Title, c.title);
        EXPECT_EQ(row.Icon, c.icon);
        EXPECT_EQ(row.URL, c.url);
        EXPECT_EQ(row.Subtitle, c.subtitle);
        EXPECT_EQ(row.Invoke, c.invoke);
        EXPECT_EQ(row.HeaderFooter, c.headerFooter);
        // Var is always the entry with its first and last characters removed.
        EXPECT_EQ(row.Var, c.entry.substr(1, c.entry.size() - 2));
        EXPECT_EQ(row.Counter, 1);
    }
}

TEST(BrowseCutter, CountDecidesTheRows) {
    struct Case {
        const char* name;
        std::string text;
        int count;
        std::vector<std::string> vars;
        std::vector<int> counters;
    };
    const Case cases[] = {
        {"count 0 gives one row from the array",
         answer("0", R"({"title":"A"},{"title":"B"})"),
         0,
         {R"("title":"A"},{"title":"B")"},
         {1}},
        {"count 0 without array end gives one empty row",
         R"({"item":{"title":"M"},"count":0,"items":[]})",
         0,
         {""},
         {1}},
        {"count 1 gives one row", answer("1", R"({"title":"A"})"), 1, {R"("title":"A")"}, {1}},
        {"count 3 well formed",
         answer("3", R"({"title":"A"},{"title":"B"},{"title":"C"})"),
         3,
         {R"("title":"A")", R"("title":"B")", R"("title":"C")"},
         {1, 2, 3}},
        {"count smaller than the entries",
         answer("2", R"({"title":"A"},{"title":"B"},{"title":"C"})"),
         2,
         {R"("title":"A")", R"("title":"B"},{"title":"C")"},
         {1, 2}},
        {"fewer entries than announced",
         answer("4", R"({"title":"A"},{"title":"B"})"),
         4,
         {R"("title":"A")", "", "", R"(itle":"B")"},
         {1, 2, 3, 4}},
        {"separator inside an entry splits it",
         answer("2", R"({"title":"A","list":[{"x":1},{"x":2}]},{"title":"B"})"),
         2,
         {R"("title":"A","list":[{"x":1)", R"("x":2}]},{"title":"B")"},
         {1, 2}},
        {"count that is no number",
         answer("x", R"({"title":"A"},{"title":"B"})"),
         0,
         {R"("title":"A"},{"title":"B")"},
         {1}},
        {"negative count", answer("-3", R"({"title":"A"})"), -3, {R"("title":"A")"}, {1}},
        {"no count key", R"({"items":[{"title":"A"}]}})", 0, {R"("title":"A")"}, {1}},
        {"empty answer", "", 0, {""}, {1}},
    };
    // Rows come from splitting the array at "},{". A count of 0, a non-number or a negative count
    // gives one row holding everything up to the array end, and a missing count key reads as 0.
    // Surplus entries stay in the last row, missing ones give empty rows, and an empty answer
    // still gives one empty row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto level = library(c.text);
        EXPECT_EQ(level.TopLevelCount, c.count);
        std::vector<std::string> vars;
        std::vector<int> counters;
        for (const auto& row : level.rows) {
            vars.push_back(row.Var);
            counters.push_back(row.Counter);
        }
        EXPECT_EQ(vars, c.vars);
        EXPECT_EQ(counters, c.counters);
    }
}

TEST(BrowseCutter, MissingEntriesGiveEmptyHeaderFooterRows) {
    // Three rows announced, one entry present.
    const auto level = library(answer("3", R"({"title":"A","type":"x"})"));
    ASSERT_EQ(level.rows.size(), 3U);
    const auto& empty = level.rows[1];
    EXPECT_EQ(empty.Title, "");
    EXPECT_EQ(empty.Icon, "");
    EXPECT_EQ(empty.URL, "");
    EXPECT_EQ(empty.Var, "");
    EXPECT_EQ(empty.Invoke, false);
    // With no type key, a missing row counts as header or footer, like any row without a type.
    EXPECT_EQ(empty.HeaderFooter, true);
    EXPECT_EQ(empty.Parent, level.TopLevelParent);
}

TEST(BrowseCutter, LevelParent) {
    struct Case {
        const char* name;
        std::string text;
        std::string parent;
    };
    // The item object is kept with its braces; without a count key the parent is empty; without
    // the item head the cut starts at a fixed position of the text.
    const Case cases[] = {
        {"item object with braces", answer("1", "{}"),
         R"({"title":"Music","url":"/stable/music/"})"},
        {"no count key: empty", R"({"item":{"title":"M"},"items":[{}]}})", ""},
        {"no item head: from position 8", R"(0123456789{"title":"M"},"count":1,"items":[{}]}})",
         R"(789{"title":"M"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library(c.text).TopLevelParent, c.parent);
    }
}

TEST(BrowseCutter, ValuesAreCutToTheFieldWidths) {
    // 150 two-byte characters, longer than the title width.
    std::string longTitle;
    for (int i = 0; i < 150; ++i) {
        longTitle += "\xC3\xA9";
    }
    const auto level = library(answer("1", R"({"title":")" + longTitle + R"(","url":"/a"})"));
    ASSERT_EQ(level.rows.size(), 1U);
    // The title is cut by characters, not bytes, and never splits a character.
    EXPECT_EQ(level.rows[0].Title, longTitle.substr(0, 200)); // 100 characters, 200 bytes

    const std::string longVar(5000, 'v');
    const auto wide = library(answer("1", "{" + longVar + "}"));
    // Var is cut to kVarWidth; with single-byte text, bytes and characters agree.
    EXPECT_EQ(wide.rows[0].Var.size(), BrowseRow::kVarWidth);
}

TEST(BrowseCutter, HugeAnnouncedCountStopsWhenTheTextRunsOut) {
    const auto text = answer("2000000000", R"({"title":"A"},{"title":"B"})");
    const auto level = library(text);
    // The count is kept as announced, even though the text holds only two entries.
    EXPECT_EQ(level.TopLevelCount, 2000000000);
    // Rows are bounded by the text length plus one, so the cutter stops when the text runs out
    // instead of making two billion rows.
    EXPECT_LE(level.rows.size(), text.size() + 1);
    EXPECT_EQ(level.rows.front().Var, R"("title":"A")");
    // Even so, the last row carries the announced count as its Counter, with an empty Var.
    EXPECT_EQ(level.rows.back().Counter, 2000000000);
    EXPECT_EQ(level.rows.back().Var, "");
}

TEST(BrowseCutter, Utf8PassesThroughIntoVarAndParent) {
    const std::string title = "Caf\xC3\xA9";
    const auto level =
        library(R"({"item":{"title":")" + title + R"("},"count":1,"items":[{"title":")" + title +
                R"(","url":"/c"}]}})");
    // The UTF-8 bytes reach Parent, Title and Var unchanged.
    EXPECT_EQ(level.TopLevelParent, R"({"title":")" + title + R"("})");
    EXPECT_EQ(level.rows[0].Title, title);
    EXPECT_EQ(level.rows[0].Var, R"("title":")" + title + R"(","url":"/c")");
}

TEST(SourceButtons, LikePatterns) {
    struct Case {
        std::string text;
        std::string pattern;
        bool match;
    };
    // % matches any run of characters, including none, and matching ignores case, as TUNEIN and My
    // library show; without %, the whole text must match.
    const Case cases[] = {
        {"Library", "%Library%", true}, {"My library", "%Library%", true},
        {"Librar", "%Library%", false}, {"Line In", "%Line%In%", true},
        {"Line-In", "%Line%In%", true}, {"LineIn", "%Line%In%", true},
        {"Inline", "%Line%In%", false}, {"TUNEIN radio", "%TuneIn%", true},
        {"Tune In", "%TuneIn%", false}, {"", "%Bluetooth%", false},
        {"abc", "abc", true},           {"abcd", "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.pattern);
        EXPECT_EQ(likeMatch(c.text, c.pattern), c.match);
    }
}

TEST(SourceButtons, EnabledFromTheTitlesOfEveryTopLevelAnswer) {
    auto rows = cutBrowseAnswer(answer("2", R"({"title":"Library"},{"title":"Line-In"})"),
                                BrowseLevelKind::TopLevel, kBase)
                    .rows;
    // Each button is set when some row title matches its pattern; Line-In matches the line-in
    // pattern.
    auto buttons = sourceButtonsFor(rows);
    EXPECT_TRUE(buttons.library);
    EXPECT_FALSE(buttons.tuneIn);
    EXPECT_FALSE(buttons.bluetooth);
    EXPECT_TRUE(buttons.lineIn);

    // A second zone's answer adds its rows: the buttons reflect the union.
    const auto second =
        cutBrowseAnswer(answer("1", R"({"title":"Bluetooth"})"), BrowseLevelKind::TopLevel, kBase)
            .rows;
    // Rows from a second answer are appended, and the buttons are computed again over all of them.
    rows.insert(rows.end(), second.begin(), second.end());
    buttons = sourceButtonsFor(rows);
    EXPECT_TRUE(buttons.library);
    EXPECT_TRUE(buttons.bluetooth);
    EXPECT_TRUE(buttons.lineIn);
    EXPECT_FALSE(buttons.tuneIn);
}

} // namespace
} // namespace zd

namespace zd {
namespace {

// Answers made of the markers and the characters around them, in random order, so that
// missing, doubled and misplaced markers all come up.
std::string tokenSoup(std::mt19937& random) {
    // Markers, fragments of markers and common values, so that random joins make near-valid
    // answers as well as broken ones.
    static const std::vector<std::string> tokens{R"({"item":{"title":")",
                                                 R"("count":)",
                                                 ":",
                                                 ",",
                                                 ":[",
                                                 "},{",
                                                 "}]}}",
                                                 R"("title":")",
                                                 R"("subtitle":")",
                                                 R"(icon":")",
                                                 R"("url":")",
                                                 R"("type":")",
                                                 R"("av":true)",
                                                 "\"",
                                                 "{",
                                                 "}",
                                                 "header",
                                                 "footer",
                                                 "skin:",
                                                 "0",
                                                 "1",
                                                 "2",
                                                 "3",
                                                 "12",
                                                 "-1",
                                                 "a",
                                                 "x y",
                                                 "\\\"",
                                                 "]"};
    // Zero to forty tokens per answer, so empty answers come up too.
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::string text;
    for (auto n = length(random); n > 0; --n) {
        text += tokens[pick(random)];
    }
    return text;
}

TEST(BrowseCutter, AgreesWithTheLiteralStepsOnRandomAnswers) {
    // A fixed seed gives the same 20000 answers on every run, so a failure can be repeated from
    // the printed text.
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        const auto text = tokenSoup(random);
        // Both kinds are cut from each text, since they differ in which row fields they fill.
        for (const auto kind : {BrowseLevelKind::TopLevel, BrowseLevelKind::Library}) {
            const auto fast = cutBrowseAnswer(text, kind, kBase);
            const auto slow = literal::cut(text, kind, kBase);
            ASSERT_TRUE(literal::sameLevel(fast, slow)) << text;
        }
    }
}

} // namespace
} // namespace zd
