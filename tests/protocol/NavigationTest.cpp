// What a click in the player's menu sends (the item list and the source buttons), shared by
// the window and zonedeck-ctl.

#include "browse/Navigation.h"

#include "control/RequestCatalogue.h"

#include <gtest/gtest.h>

using namespace zd;
namespace rq = RequestCatalogue;

namespace {

// Var imitates the raw JSON fields of the row, and Parent is fixed, so expected requests can be
// built from the same fields that itemClick reads.
BrowseRow row(std::string title, std::string url, bool invoke, bool headerFooter) {
    BrowseRow r;
    r.Title = std::move(title);
    r.URL = std::move(url);
    r.Var = R"("title":")" + r.Title + R"(","url":")" + r.URL + '"';
    r.Parent = R"({"title":"Level"})";
    r.Invoke = invoke;
    r.HeaderFooter = headerFooter;
    return r;
}

} // namespace

TEST(ItemClick, EachKindOfRowSendsWhatTheWindowSends) {
    const std::string mac = "0022F4A10002";
    const BrowseRow header = row("Local Radio", std::string(kNoUrl), false, true);
    const BrowseRow station = row("Jazz FM", "/stable/tunein/1", true, false);
    const BrowseRow artist = row("Céline Aubert", "/stable/library/artists/1/", false, false);
    const BrowseRow nowhere = row("Nowhere", std::string(kNoUrl), false, false);

    // A header or footer row is never selectable and sends nothing, in either mode.
    ItemClick c = itemClick(header, 0, false, mac);
    EXPECT_FALSE(c.selectable);
    EXPECT_TRUE(c.request.empty());
    EXPECT_FALSE(itemClick(header, 0, true, mac).selectable); // library mode stays

    // A row with Invoke set plays with its Var, index and parent context, and asks for the
    // connection to be closed first.
    c = itemClick(station, 2, false, mac);
    EXPECT_TRUE(c.selectable);
    EXPECT_TRUE(c.closeFirst);
    EXPECT_FALSE(c.browsesWithContext);
    EXPECT_EQ(c.request, rq::PlayWithContext(station.Var, 2, station.Parent, mac));

    // A row with a URL and no Invoke browses with context, again after closing first.
    c = itemClick(artist, 1, false, mac);
    EXPECT_TRUE(c.closeFirst);
    EXPECT_TRUE(c.browsesWithContext);
    EXPECT_EQ(c.request, rq::BrowseWithContext(artist.URL, artist.Var, 1, artist.Parent, mac));

    // A row with no Invoke and no URL is selectable, but it sends nothing and leaves the
    // connection as it is.
    c = itemClick(nowhere, 3, false, mac);
    EXPECT_TRUE(c.selectable);
    EXPECT_TRUE(c.request.empty());
    EXPECT_FALSE(c.closeFirst);

    // Library menu mode: the title picks the category, whatever the row holds, on the open
    // connection.
    for (const BrowseRow& r : {station, artist, nowhere}) {
        c = itemClick(r, 0, true, mac);
        EXPECT_TRUE(c.selectable);
        EXPECT_FALSE(c.closeFirst);
        EXPECT_EQ(c.request, rq::BrowseLibraryCategory(r.Title));
    }
    // Title casing does not matter: "Albums" gives the same request as "albums".
    EXPECT_EQ(itemClick(row("Albums", "/x/", false, false), 1, true, mac).request,
              rq::BrowseLibraryCategory("albums"));
}

TEST(SourceButtons, TheExactTitleIgnoringCaseFirstInOrder) {
    // "Line-In" does not match because the hyphen differs. Of the two matches that ignore case,
    // the first in order, "LINE IN", wins.
    std::vector<BrowseRow> rows{row("Line-In", "/a/", false, false),
                                row("LINE IN", "/b/", false, false),
                                row("Line In", "/c/", false, false)};
    ASSERT_NE(findSourceRow(rows, "Line In"), nullptr);
    EXPECT_EQ(findSourceRow(rows, "Line In")->URL, "/b/");
    EXPECT_EQ(findSourceRow(rows, "TuneIn"), nullptr);
    EXPECT_TRUE(equalsIgnoringCase("Library", "lIBRARY"));
    EXPECT_FALSE(equalsIgnoringCase("Library", "Librar"));
    int library = 0;
    // Exactly one source button, the one titled "Library", lists library items.
    for (const SourceButton& b : kSourceButtons) {
        library += b.libItems ? 1 : 0;
        EXPECT_EQ(b.libItems, b.title == "Library");
    }
    EXPECT_EQ(library, 1);
}
