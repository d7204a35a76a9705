// The soak's checker of request lines: every line the catalogue composes is recognised as
// its form, and a line that differs from every form by one byte is not.

#include "bench/soak/RequestForms.h"

#include "control/RequestCatalogue.h"

#include <gtest/gtest.h>

namespace {

namespace rc = zd::RequestCatalogue;
using zd::soak::RequestForms;

// The item includes a non-ASCII UTF-8 sequence, a URL containing a colon and slashes, and a bare
// boolean, so the checker's pattern for the item must accept more than plain quoted strings.
const std::string kVar =
    R"("title":"Radio Caf)"
    "\xC3\xA9"
    R"(","subtitle":"Chansons","icon":"http://127.0.0.2:40111/art/icon/station-5.png","url":"/stable/tunein/5","type":"audio","av":true)";
// Unlike kVar, the parent keeps its braces, matching how the builders take it.
const std::string kParent = R"({"title":"TuneIn","url":"/stable/tunein/","type":"container"})";

// Pairs a composed line with the name that RequestForms::match should return for it.
struct Case {
    std::string line;
    const char* form;
};

// Includes both edge values of each argument: empty URL and channel, volume 0 and 100, an unknown
// category ("Jazz", which falls back), and a member id in both upper- and lower-case hex. All of
// these must still be recognised as their form.
TEST(RequestForms, EveryComposedLineIsItsForm) {
    const RequestForms forms;
    const Case cases[] = {
        {rc::BrowseTopLevel(), "BrowseTopLevel"},
        {rc::QueryVolume(), "QueryVolume"},
        {rc::QueryInfo(), "QueryInfo"},
        {rc::InvokePlay(), "InvokePlay"},
        {rc::InvokePause(), "InvokePause"},
        {rc::InvokeStop(), "InvokeStop"},
        {rc::SetMuteOn(), "SetMuteOn"},
        {rc::SetMuteOff(), "SetMuteOff"},
        {rc::BrowseSource("/stable/tunein/"), "BrowseSource"},
        {rc::BrowseSource(""), "BrowseSource"},
        {rc::BrowseLibraryCategory("Genres"), "BrowseLibraryCategory"},
        {rc::BrowseLibraryCategory("Jazz"), "BrowseLibraryCategory"},
        {rc::BrowseWithContext("/stable/library/artists/3/", kVar, 0, kParent, "0022F4A10002"),
         "BrowseWithContext"},
        {rc::PlayWithContext(kVar, 12, kParent, "0022f4a10004"), "PlayWithContext"},
        {rc::CloseChannel("17"), "CloseChannel"},
        {rc::CloseChannel(""), "CloseChannel"},
        {rc::SetVolume(0), "SetVolume"},
        {rc::SetVolume(100), "SetVolume"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(forms.match(c.line), c.form) << c.line;
    }
    // Eighteen cases map to fourteen names because several cases exercise the same form.
    EXPECT_EQ(forms.names().size(), 14u); // the catalogue's fourteen requests
}

// match returns an empty string for a line that fits no form; each line below is a valid line with
// one small change.
TEST(RequestForms, LinesThatDifferFromEveryFormAreNone) {
    const RequestForms forms;
    // Replaces only the first occurrence. The EXPECT_NE reports a `from` that is not in the line,
    // because otherwise the line would go through unchanged and the failure would show up later as
    // a confusing match.
    const auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        const std::size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? line : line.replace(at, from.size(), to);
    };
    const std::string play = rc::PlayWithContext(kVar, 3, kParent, "0022F4A10002");
    const std::string browse =
        rc::BrowseWithContext("/stable/library/", kVar, 3, kParent, "0022F4A10002");
    // Covers trailing bytes, a change in literal case or spacing, JSON with the same meaning but
    // different bytes, a leading zero or minus sign in numbers, a member id that is too short or
    // not hex, a missing brace, a quote or newline inside a URL, close ids that disagree
    // (req-close4 with ch5), and a volume of 101, above the top value.
    const std::string bad[] = {
        "",
        rc::QueryInfo() + " ",
        rc::QueryInfo() + "\r",
        replaced(rc::QueryInfo(), " , ", ","), // spacing is part of the form
        replaced(rc::SetMuteOn(), "true", "True"),
        replaced(rc::BrowseTopLevel(), "req-TopLevel", "req-Toplevel"),
        R"({"url":"/stable/av/info","method":"browse"})", // the same JSON, other bytes
        replaced(play, ":3,", ":03,"),                    // index with a leading zero
        replaced(play, ":3,", ":-3,"),
        replaced(play, "0022F4A10002", "0022F4A1000"), // member id of 11 characters
        replaced(play, "0022F4A10002", "0022F4A1000G"),
        replaced(play, R"("parent":{)", R"("parent":)"),
        replaced(browse, R"("method":"browse",)", R"("method" : "browse",)"),
        replaced(browse, "/stable/library/", "/stable/\"library/"),
        replaced(rc::CloseChannel("4"), "\"ch4\"", "\"ch5\""), // one channel, two numbers
        replaced(rc::CloseChannel("4"), "req-close4", "req-close4a"),
        replaced(rc::SetVolume(100), "100", "101"),
        replaced(rc::SetVolume(7), " 7}", " 07}"),
        replaced(rc::BrowseSource("/stable/tunein/"), "/stable/tunein/", "/stable/\ntunein/"),
    };
    // The line is printed with each failure because the array holds no case names.
    for (const std::string& line : bad) {
        EXPECT_EQ(forms.match(line), "") << line;
    }
}

} // namespace
