/*
 * Pins the exact cutting rules of the marker helpers, including their unusual edges. A marker
 * counts only from the second character, and a missing key or start marker cuts from a position
 * fixed by the marker's length. Number parsing is strict, and widths count whole UTF-8 characters
 * rather than bytes.
 */
#include "control/MarkerCut.h"

#include <gtest/gtest.h>
#include <string>

namespace zd::marker {
namespace {

TEST(MarkerCut, MarkerOccursOnlyFromTheSecondCharacter) {
    EXPECT_FALSE(occurs(R"("error":1)", R"("error")"));
    EXPECT_TRUE(occurs(R"({"error":1)", R"("error")"));
    // The first occurrence decides: a text that begins with the marker does not count even
    // when the marker appears again further on.
    EXPECT_FALSE(occurs(R"("error","error")", R"("error")"));
    EXPECT_FALSE(occurs("", "x"));
}

// Sweeps all 256 filler bytes, so a search that reads several bytes at a time and misreads
// high-bit or zero bytes shows up. The start offset runs one past the end to check that npos comes
// back rather than a read beyond the text.
TEST(MarkerCut, FindCharAgreesWithAPlainSearch) {
    // Every filler byte around the sought one, the match at every offset within and past a
    // word, and searches that start late.
    for (int filler = 0; filler < 256; ++filler) {
        for (std::size_t at = 0; at <= 20; ++at) {
            std::string text(20, static_cast<char>(filler));
            if (at < text.size()) {
                text[at] = '"';
            }
            for (std::size_t from = 0; from <= text.size() + 1; ++from) {
                const auto expected = from > text.size() ? npos : text.find('"', from);
                ASSERT_EQ(findChar(text, '"', from), expected)
                    << filler << " " << at << " " << from;
            }
        }
    }
}

TEST(MarkerCut, ValueRule) {
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        std::string expected;
    };
    const Case cases[] = {
        {"plain value", R"("title":"Song","url":"/a")", R"("url":")", "/a"},
        {"empty value runs on to the next quote", R"("url":"","title":"X")", R"("url":")", "\","},
        {"missing key cut from position L", R"("title":"Song","type":"x")", R"("url":")", "\":"},
        {"missing icon key gives the same two characters", R"("title":"Song")", R"(icon":")",
         "\":"},
        {"no closing quote", R"(x"url":"abc)", R"("url":")", ""},
        {"key at the very end", R"(x"url":")", R"("url":")", ""},
        {"escaped quote ends the value, backslash kept", R"("title":"say \"hi\"")", R"("title":")",
         "say \\"},
        {"unicode escape stays as written", R"("title":"caf\u00e9")", R"("title":")", "caf\\u00e9"},
        {"utf-8 value passes through", "\"title\":\"caf\xC3\xA9\"", R"("title":")", "caf\xC3\xA9"},
        {"empty text", "", R"("url":")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(value(c.text, c.key), c.expected);
    }
}

TEST(MarkerCut, MissingKeyCountsWholeCharacters) {
    // Position 7 of the text is the quote after two two-byte characters and four ASCII ones.
    EXPECT_EQ(value("\xC3\xA9\xC3\xA9"
                    "abcd\"x\"",
                    R"("url":")"),
              "\"x");
}

TEST(MarkerCut, Between) {
    // The follower must come after the start marker. When no follower follows it, the result is
    // empty.
    EXPECT_EQ(between(R"({"level":35}},"x")", R"("level":)", R"(}},")"), "35");
    EXPECT_EQ(between(R"({"level":35})", R"("level":)", R"(}},")"), "");
    // Follower before the start marker.
    EXPECT_EQ(between(R"(}},"level":35)", R"("level":)", R"(}},")"), "");
    // Missing start marker: cut from position 8.
    EXPECT_EQ(between(R"(1234567890}},")", R"("level":)", R"(}},")"), "890");
}

TEST(MarkerCut, WholeNumber) {
    struct Case {
        std::string text;
        int expected;
    };
    // Accepts only an optional single sign followed by decimal digits that fit in int. Blanks,
    // decimals, trailing text and 2147483648 all give the fallback.
    const Case cases[] = {{"35", 35},
                          {"0", 0},
                          {"-7", -7},
                          {"+7", 7},
                          {"007", 7},
                          {"", -1},
                          {"3.5", -1},
                          {" 3", -1},
                          {"3 ", -1},
                          {"abc", -1},
                          {"+-1", -1},
                          {"-", -1},
                          {"2147483647", 2147483647},
                          {"2147483648", -1},
                          {"35}},\"mute\"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wholeNumberOr(c.text, -1), c.expected);
    }
}

TEST(MarkerCut, SkinRewrite) {
    // These cases show that only text beginning with lower-case "skin:" is rewritten. Every
    // "skin:" in it then becomes the base, and ".png" is appended once at the end.
    const std::string base = "http://icons.example/icons/png/light/";
    EXPECT_EQ(skinRewrite("skin:iconLibrary", base),
              "http://icons.example/icons/png/light/iconLibrary.png");
    EXPECT_EQ(skinRewrite("skin:a/skin:b", base), base + "a/" + base + "b.png");
    EXPECT_EQ(skinRewrite("http://host/skin:x.png", base), "http://host/skin:x.png");
    EXPECT_EQ(skinRewrite("Skin:x", base), "Skin:x");
    EXPECT_EQ(skinRewrite("skin:", base), base + ".png");
    EXPECT_EQ(skinRewrite("", base), "");
}

TEST(MarkerCut, FitToWidthNeverSplitsACharacter) {
    // Width counts characters: four two-byte characters keep eight bytes, and a three-byte
    // character is kept whole.
    EXPECT_EQ(fitToWidth("abcdef", 4), "abcd");
    EXPECT_EQ(fitToWidth("abc", 4), "abc");
    std::string accented;
    for (int i = 0; i < 6; ++i) {
        accented += "\xC3\xA9";
    }
    EXPECT_EQ(fitToWidth(accented, 4), accented.substr(0, 8));
    EXPECT_EQ(fitToWidth("a\xE2\x82\xAC"
                         "b",
                         2),
              "a\xE2\x82\xAC");
}

} // namespace
} // namespace zd::marker
