/*
 * Tests the text helpers: case folding and comparison limited to ASCII, UTF-8 counting,
 * validation, cutting and repair, and quoting of filter literals. The UTF-8 cases share one table
 * whose expected counts treat each well-formed sequence as one character and every other byte as
 * one. Each count is also checked through the streaming counter at every split point and by
 * stepping back from the end.
 */
#include "platform/dataset/Table.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/FilterLiteral.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace zd::text;

// Bytes at or above 0x80 pass through unchanged, and so do ASCII neighbours of the letters such as
// [ ` { @.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(toAsciiLower("MemberID-\xC3\x89t\xC3\xA9"), "memberid-\xC3\x89t\xC3\xA9");
    EXPECT_EQ(toAsciiUpper("az[`{@AZ"), "AZ[`{@AZ");
    EXPECT_TRUE(equalsIgnoringAsciiCase("DSServer", "dsserver"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9")); // É and é stay apart
    EXPECT_FALSE(equalsIgnoringAsciiCase("ab", "abc"));
    EXPECT_TRUE(startsWithIgnoringAsciiCase("m-search * HTTP/1.1", "M-SEARCH "));
    EXPECT_FALSE(startsWithIgnoringAsciiCase("M-SEA", "M-SEARCH"));
    EXPECT_TRUE(endsWithIgnoringAsciiCase("cdsSWC.XML", ".xml"));
}

// One rule everywhere: a well-formed sequence is one character, every other byte is one.
struct CountCase {
    const char* name;
    std::string bytes;
    std::size_t chars;
};

// For example, "cut-short sequence" counts its two leading bytes as one character each, plus A,
// for 3, and the two-byte overlong counts as 2.
const CountCase kCounts[] = {
    {"ascii", "abc", 3},
    {"two-byte", "\xC3\xA9", 1},
    {"four-byte", "\xF0\x9F\x8E\xB5", 1},
    {"stray continuation after ascii", "a\x80\x80", 3},
    {"cut-short sequence",
     "\xE2\x82"
     "A",
     3},
    {"overlong", "\xC0\xAF", 2},
    {"overlong three-byte", "\xE0\x80\x80", 3},
    {"surrogate", "\xED\xA0\x80", 3},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 4},
    {"lead byte at the end", "ab\xE2", 3},
};

TEST(Utf8, CountsCharactersWithOneRuleForInvalidBytes) {
    for (const auto& c : kCounts) {
        EXPECT_EQ(utf8CharCount(c.bytes), c.chars) << c.name;
        // A case is valid only when it is plain ASCII or a single well-formed character; every
        // other case holds at least one invalid byte.
        EXPECT_EQ(isValidUtf8(c.bytes), c.chars == 1 || std::string(c.name) == "ascii") << c.name;
        // The same count when the bytes arrive one by one or in two pieces.
        for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
            // A fresh counter for each split keeps counts from carrying over.
            Utf8Counter counter;
            counter.add(std::string_view(c.bytes).substr(0, split));
            counter.add(std::string_view(c.bytes).substr(split));
            EXPECT_EQ(counter.count(), c.chars) << c.name << " split at " << split;
        }
        // Walking back over the whole text takes as many steps as walking forwards.
        EXPECT_EQ(utf8StepBack(c.bytes, c.bytes.size(), c.chars), 0u) << c.name;
        // One step fewer must stop above 0, so no single step skips more than one character.
        EXPECT_GT(utf8StepBack(c.bytes, c.bytes.size(), c.chars - 1), 0u) << c.name;
        EXPECT_EQ(utf8PrefixBytes(c.bytes, c.chars), c.bytes.size()) << c.name;
    }
}

// The text is a, a two-byte sequence, a four-byte sequence and z, 8 bytes in all, so cutting at 3
// characters gives 7 bytes.
TEST(Utf8, CutsNeverSplitASequence) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x8E\xB5z";
    EXPECT_EQ(utf8Cut(text, 0), "");
    EXPECT_EQ(utf8Cut(text, 1), "a");
    EXPECT_EQ(utf8Cut(text, 2), "a\xC3\xA9");
    EXPECT_EQ(utf8Cut(text, 3), "a\xC3\xA9\xF0\x9F\x8E\xB5");
    EXPECT_EQ(utf8Cut(text, 9), text);
    // Two steps back from 8 pass z to reach 7, then the four-byte sequence to reach 3.
    EXPECT_EQ(utf8StepBack(text, text.size(), 2), 3u);
    // A start of 99, past the end, is treated as the end, so one step back lands on z at size - 1.
    EXPECT_EQ(utf8StepBack(text, 99, 1), text.size() - 1);
    // The cut-short pair becomes two three-byte replacement sequences, one per invalid byte,
    // matching the counting rule.
    EXPECT_EQ(toValidUtf8("a\xE2\x82"
                          "b\xC3\xA9"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b\xC3\xA9");
}

TEST(FilterLiteral, AnyTextRoundTripsThroughTheFilter) {
    // Wraps the text in single quotes and doubles each quote inside it.
    EXPECT_EQ(quoteFilterLiteral("it's"), "'it''s'");
    EXPECT_EQ(quoteFilterLiteral(""), "''");
    namespace ds = zd::ds;
    ds::Table t({.name = "t", .fields = {ds::text("Title", 40)}});
    t.createDataSet();
    // The last title would read as a second condition if left unquoted. Each title must still
    // match exactly one row.
    const std::string titles[] = {"it's", "''", "a'", "'", "plain", "x' or Title='plain"};
    for (const auto& title : titles) {
        t.append();
        t.fieldByName("Title").setAsString(title);
        t.post();
    }
    // Filtering is switched on once; each setFilter in the loop replaces the previous filter.
    t.setFiltered(true);
    for (const auto& title : titles) {
        t.setFilter("Title = " + quoteFilterLiteral(title));
        ASSERT_EQ(t.recordCount(), 1) << title;
        EXPECT_EQ(t.fieldByName("Title").asString(), title);
    }
}

} // namespace
