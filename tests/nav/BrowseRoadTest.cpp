// The back step's memory: which request a back step sends, and when the road changes.

#include "browse/BrowseRoad.h"

#include "control/RequestCatalogue.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace rq = zd::RequestCatalogue;
using zd::BrowseRoad;
using zd::RoadStep;

namespace {

// Every context request gets this value, so step equality also compares it.
const std::string kMac = "0022F4A10002";
// A row text with bytes outside ASCII and a quote, as a player may send them.
const std::string kArtistVar =
    "\"title\":\"Bj\xc3\xb6rk\",\"url\":\"/lib/a/7\",\"type\":\"container\"";
const std::string kParent = "{\"title\":\"Artists\",\"path\":\"/lib/a\"}";

// This is the only step whose second field is true, and that is the field the library-menu check
// at the top of the road reads.
RoadStep librarySource() {
    return {rq::BrowseSource("/stable/library/"), true, false};
}
RoadStep tuneInSource() {
    return {rq::BrowseSource("/stable/tunein/"), false, false};
}
RoadStep artistsCategory() {
    return {rq::BrowseLibraryCategory("Artists"), false, false};
}
RoadStep artist() {
    // Each call builds a fresh step, so the expectations compare request bytes and flags by value,
    // not by identity.
    return {rq::BrowseWithContext("/lib/a/7", kArtistVar, 6, kParent, kMac), false, true};
}
RoadStep album() {
    return {rq::BrowseWithContext("/lib/al/3", "\"title\":\"Post\"", 2,
                                  "{\"title\":\"Bj\xc3\xb6rk\"}", kMac),
            false, true};
}

// Sends a request and shows its answer, as the window does on a click followed by the answer.
void walk(BrowseRoad& road, const RoadStep& level) {
    // A level joins the road only at levelShown. levelRequested alone leaves it pending, as the
    // "asked for but not yet shown" case shows.
    road.levelRequested(level);
    road.levelShown();
}

} // namespace

// Three levels deep below the Library source, two back steps: the lines sent again are the
// bytes that produced those levels, with their connection handling and library menu mode.
TEST(BrowseRoad, TwoBackStepsSendTheLinesThatProducedThoseLevels) {
    // Depth counts shown levels: source 1, category 2, artist 3, album 4.
    BrowseRoad road;
    road.sourceRequested(librarySource());
    road.levelShown();
    walk(road, artistsCategory());
    walk(road, artist());
    walk(road, album());
    ASSERT_EQ(road.depth(), 4u);

    // From album at depth 4, back returns artist, the step that produced level 3. Depth drops to 3
    // only once that answer is shown.
    const std::optional<RoadStep> first = road.back();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, artist());
    EXPECT_EQ(first->request, rq::BrowseWithContext("/lib/a/7", kArtistVar, 6, kParent, kMac));
    road.levelShown();
    EXPECT_EQ(road.depth(), 3u);

    const std::optional<RoadStep> second = road.back();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, artistsCategory());
    road.levelShown();
    EXPECT_EQ(road.depth(), 2u);

    // Back once more reaches the source's top, where library menu mode holds again.
    const std::optional<RoadStep> top = road.back();
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, librarySource());
    EXPECT_TRUE(top->libraryMenu);
    road.levelShown();
    EXPECT_FALSE(road.canGoBack());
    EXPECT_FALSE(road.back());
}

TEST(BrowseRoad, BackStepAvailability) {
    struct Case {
        const char* name;
        void (*steps)(BrowseRoad&);
        bool canGoBack;
        std::size_t depth;
    };
    const std::vector<Case> cases = {
        {"nothing chosen", [](BrowseRoad&) {}, false, 0},
        {"a source's top level",
         [](BrowseRoad& r) {
             r.sourceRequested(tuneInSource());
             r.levelShown();
         },
         false, 1},
        {"one level down",
         [](BrowseRoad& r) {
             r.sourceRequested(tuneInSource());
             r.levelShown();
             walk(r, artist());
         },
         true, 2},
        {"a level asked for but not yet shown",
         [](BrowseRoad& r) {
             r.sourceRequested(tuneInSource());
             r.levelShown();
             r.levelRequested(artist());
         },
         false, 1},
        {"a level whose answer never came, then another source",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             r.levelShown();
             walk(r, artistsCategory());
             // This request stays pending. The next source request drops it, so depth ends at 1
             // and not 3.
             r.levelRequested(artist()); // lost
             r.sourceRequested(tuneInSource());
             r.levelShown();
         },
         false, 1},
        {"a new source starts a new road",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             r.levelShown();
             walk(r, artistsCategory());
             walk(r, artist());
             r.sourceRequested(tuneInSource());
             r.levelShown();
         },
         false, 1},
        {"a new source whose answer has not come keeps the road shown",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             r.levelShown();
             walk(r, artistsCategory());
             // Until the new source's answer is shown, the old road stays, with depth 2 and a back
             // step available.
             r.sourceRequested(tuneInSource());
         },
         true, 2},
        {"a zone chosen",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             r.levelShown();
             walk(r, artistsCategory());
             r.clear();
         },
         false, 0},
        {"a zone chosen while a source's answer is out: the answer starts nothing",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             // The clear discards the pending source, so the following levelShown adds nothing.
             r.clear();
             r.levelShown();
         },
         false, 0},
        {"a level followed from a list left over from another zone",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             r.levelShown();
             r.clear();
             // On a cleared road there is no source, so a followed level is not recorded.
             walk(r, artist());
         },
         false, 0},
        {"an answer nobody asked for changes nothing",
         [](BrowseRoad& r) {
             r.sourceRequested(librarySource());
             r.levelShown();
             walk(r, artistsCategory());
             // A levelShown with nothing pending leaves depth and back availability as they were.
             r.levelShown();
         },
         true, 2},
        {"the latest of two requests stands for the level shown",
         [](BrowseRoad& r) {
             r.sourceRequested(tuneInSource());
             r.levelShown();
             r.levelRequested(artist());
             // The second request replaces the first pending one, so a single level is added.
             r.levelRequested(album());
             r.levelShown();
         },
         true, 2},
    };
    // Each case starts from a fresh road, and SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowseRoad road;
        c.steps(road);
        EXPECT_EQ(road.canGoBack(), c.canGoBack);
        EXPECT_EQ(road.depth(), c.depth);
    }
}

TEST(BrowseRoad, BackStepsBeforeTheirAnswersGoFurtherUp) {
    BrowseRoad road;
    road.sourceRequested(librarySource());
    road.levelShown();
    walk(road, artistsCategory());
    walk(road, artist());
    walk(road, album());

    EXPECT_EQ(road.back(), artist());
    // The second back counts from the pending back target, not from the level still shown, so it
    // climbs one level further. One answer then settles the road at depth 2.
    EXPECT_EQ(road.back(), artistsCategory()); // pressed again before the first answer
    road.levelShown();
    EXPECT_EQ(road.depth(), 2u);
    EXPECT_EQ(road.steps().back(), artistsCategory());
}

TEST(BrowseRoad, ABackStepWhoseAnswerNeverCameLeavesTheRoad) {
    BrowseRoad road;
    road.sourceRequested(tuneInSource());
    road.levelShown();
    walk(road, artist());
    walk(road, album());

    // The back target is pending with album still shown, so the next click's request replaces it.
    // The station is appended after album (depth 4), and back again returns album.
    ASSERT_TRUE(road.back()); // its answer is lost
    // The user clicks in the level still shown: that request replaces the back step.
    const RoadStep station{
        rq::BrowseWithContext("/radio/1", "\"title\":\"Radio 1\"", 0, "{\"title\":\"Post\"}", kMac),
        false, true};
    walk(road, station);
    ASSERT_EQ(road.depth(), 4u);
    EXPECT_EQ(road.steps()[3], station);
    EXPECT_EQ(road.back(), album());
}

TEST(BrowseRoad, AfterABackStepTheRoadGoesDownAnew) {
    BrowseRoad road;
    road.sourceRequested(tuneInSource());
    road.levelShown();
    walk(road, artist());
    walk(road, album());
    // Once the back answer is shown the road is source and artist. The next level then replaces
    // album instead of being added after it.
    ASSERT_TRUE(road.back());
    road.levelShown();
    const RoadStep other{rq::BrowseWithContext("/x", "\"title\":\"X\"", 1, kParent, kMac), false,
                         true};
    walk(road, other);
    EXPECT_EQ(road.steps(), (std::vector<RoadStep>{tuneInSource(), artist(), other}));
}
