// The report forms on their own: what any text from a project file becomes in each of them.

#include "projectserver/tool/ReportWriter.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zd::projecttool {
namespace {

using json = nlohmann::json;

// Every byte of a rejected sequence becomes its own r, so a bad sequence of n bytes gives n
// copies; for example the four-byte case above the code-point limit yields r + r + r + r, while
// "caf" followed by a lone high byte keeps "caf" and yields one r. Valid multibyte text and an
// embedded NUL pass through unchanged.
TEST(ValidUtf8, ReplacesEverySequenceThatIsNotUtf8) {
    // The expected outputs are built from r so that each case shows how many bytes were rejected.
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"B\xC3\xBCro \xE2\x82\xAC \xF0\x9F\x98\x80", "B\xC3\xBCro \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf" + r},                           // Windows-1252, not UTF-8
        {"\xC3", r},                                      // cut short
        {"\xC0\xAF", r + r},                              // overlong "/"
        {"\xE0\x80\xAF", r + r + r},                      // overlong, three bytes
        {"\xED\xA0\x80", r + r + r},                      // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},              // above U+10FFFF
        {"\x80x\xBF", r + "x" + r},                       // lone continuation bytes
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // NUL is valid UTF-8
    };
    for (const auto& [in, out] : cases) {
        // Streaming `in` puts the raw input into the failure message, so the failing case can be
        // identified.
        EXPECT_EQ(validUtf8(in), out) << in;
    }
}

// Writes one section with one text column and one row per value.
std::string write(OutputFormat format, const std::vector<Cell>& values) {
    std::ostringstream out;
    const auto writer = makeReportWriter(format, out, {"test", "/p", {"Value"}, false});
    writer->beginSection({.title = "t", .columns = {{"Value", "Value"}}});
    for (const Cell& v : values) {
        writer->row({v});
    }
    writer->endSection();
    // The one problem row carries a reason with a byte that is not valid UTF-8, so the JSON test
    // can check that problems are cleaned like rows. The closing "done" is what the Text form
    // prints last, after a blank line.
    writer->finish({{"A.xml", "cdsA", "caf\xE9"}}, "done");
    return out.str();
}

// Covers field separators for CSV, control characters for Text, and invalid bytes for every form.
// "\xC2\x9B" and "csi" are separate literals because a \x escape takes every following hex digit,
// and 'c' is one.
const std::vector<std::string> kAwkward = {
    "",
    "plain",
    "comma, here",
    "quote \" here",
    "line\nbreak",
    "cr\rhere",
    "tab\there",
    "\x1B[31mred",
    "\x7F",
    "caf\xE9",
    "\xC2\x9B"
    "csi",
    "back\\slash",
    "  blanks  ",
};

TEST(ReportWriter, JsonIsValidWhateverTheTexts) {
    std::vector<Cell> cells;
    for (const std::string& s : kAwkward) {
        cells.push_back(Cell::of(s));
    }
    cells.push_back(Cell::null());
    cells.push_back(Cell::number(-12));
    cells.push_back(Cell::boolean(true));
    // json::parse throws on malformed output, so the parse itself checks that every text still
    // gives valid JSON.
    const json doc = json::parse(write(OutputFormat::Json, cells));
    const json& rows = doc.at("sections")[0].at("rows");
    // ASSERT rather than EXPECT, because the indexing below relies on one row per cell, in order.
    ASSERT_EQ(rows.size(), cells.size());
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        // Each string must come back equal to its cleaned input, so the JSON escaping of quotes,
        // backslashes and control characters has to round-trip exactly.
        EXPECT_EQ(rows[i].at("Value"), validUtf8(kAwkward[i])) << kAwkward[i];
    }
    // Null, number and boolean cells keep their JSON types and are not turned into strings.
    EXPECT_EQ(rows[kAwkward.size()].at("Value"), nullptr);
    EXPECT_EQ(rows[kAwkward.size() + 1].at("Value"), -12);
    EXPECT_EQ(rows[kAwkward.size() + 2].at("Value"), true);
    EXPECT_EQ(doc.at("problems")[0].at("reason"), "caf\xEF\xBF\xBD");
}

// A field is quoted only when it holds a comma, a quote, LF or CR, and inner quotes are doubled.
// An empty field, or one with a leading minus, stays bare.
TEST(ReportWriter, CsvQuotesWhatWouldSplitAField) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"comma, here", "\"comma, here\""},
        {"quote \" here", "\"quote \"\" here\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"caf\xE9", "caf\xEF\xBF\xBD"},
        {"-12", "-12"},
    };
    for (const auto& [in, field] : cases) {
        EXPECT_EQ(write(OutputFormat::Csv, {Cell::of(in)}), "Value\n" + field + "\n") << in;
    }
}

TEST(ReportWriter, TextShowsControlCharactersAsEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"line\nbreak", "line\\nbreak"},
        {"cr\rhere", "cr\\rhere"},
        {"tab\there", "tab\\there"},
        {"\x1B[31mred", "\\x1b[31mred"},
        {"\x7F", "\\x7f"},
        {"\xC2\x9B"
         "csi",
         "\\u009bcsi"},
        {"caf\xE9", "caf\xEF\xBF\xBD"},
        {"B\xC3\xBCro", "B\xC3\xBCro"},
    };
    for (const auto& [in, shown] : cases) {
        // A section with one row prints "title: 1 row", the header and the row indented by two
        // spaces, then a blank line before the finish message.
        EXPECT_EQ(write(OutputFormat::Text, {Cell::of(in)}),
                  "t: 1 row\n  Value\n  " + shown + "\n\ndone\n")
            << in;
    }
}

// The name cell has three characters in five bytes. Its column stays four wide ("Name", "Twee"),
// so it is padded with one space plus the two-space gap, which only works if width is counted in
// characters. Numbers right-align to "-120", rows under a group are indented four, and a trailing
// null cell adds no spaces.
TEST(ReportWriter, TextAlignsByCharactersAndRightAlignsNumbers) {
    std::ostringstream out;
    const auto writer = makeReportWriter(OutputFormat::Text, out, {});
    writer->beginSection({.title = "cdsX",
                          .file = "X.xml",
                          .columns = {{"N", "N"}, {"Name", "Name"}, {"On", "On"}},
                          .rowWord = "things",
                          .grouped = true});
    writer->beginGroup({.heading = "member M1"});
    writer->row({Cell::number(7), Cell::of("\xC3\x89\xC3\xA9n"), Cell::boolean(false)});
    writer->beginGroup({.heading = "member M2", .note = "not in Members.xml"});
    writer->row({Cell::number(-120), Cell::of("Twee"), Cell::null()});
    writer->endSection();
    writer->finish({}, "");
    EXPECT_EQ(out.str(), "X.xml (cdsX): 2 things\n"
                         "       N  Name  On\n"
                         "  member M1\n"
                         "       7  \xC3\x89\xC3\xA9n   false\n"
                         "  member M2 (not in Members.xml)\n"
                         "    -120  Twee\n");
}

// A grouped section with no groups must give an empty "groups" array, and a group with no rows an
// empty "rows" array with count 0.
TEST(ReportWriter, EmptyGroupedSectionsAreValidJson) {
    std::ostringstream out;
    const auto writer = makeReportWriter(OutputFormat::Json, out, {"actions", "/p", {}, true});
    writer->beginSection({.title = "cdsSWC", .table = "cdsSWC", .grouped = true});
    writer->endSection();
    writer->beginSection({.title = "cdsPSH", .table = "cdsPSH", .grouped = true});
    writer->beginGroup({.heading = "member M1", .master = {{"MemberID", Cell::of("M1")}}});
    writer->endSection();
    writer->finish({}, "");
    const json doc = json::parse(out.str());
    EXPECT_EQ(doc.at("sections")[0].at("groups"), json::array());
    EXPECT_EQ(doc.at("sections")[1].at("groups")[0].at("rows"), json::array());
    EXPECT_EQ(doc.at("sections")[1].at("count"), 0);
}

} // namespace
} // namespace zd::projecttool
