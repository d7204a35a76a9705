/*
 * Tests locate and cloneCursor on ds::Table. Lookup builds a four-row table whose creation order
 * differs from every index, with the case-insensitive Name index active, and current reads the
 * MemberID of the cursor row. The locate tests check the row found, or an unmoved cursor on
 * failure, under each index, case rule and partial key, across several fields, under a filter and
 * after many key edits. The clone tests show two cursors sharing rows: changes, removals and
 * emptying through one are seen by the other, which keeps its own position.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

struct Lookup {
    Lookup();
    ds::Table t;
};

Lookup::Lookup()
    : t({.name = "cdsLookup1",
         .fields = {ds::text("MemberID", 20), ds::smallInt("Group"), ds::integer("Address"),
                    ds::text("Name", 100)},
         .indexes = {{.name = "cdsLookup1IndexMemberID", .fields = "MemberID"},
                     {.name = "cdsLookup1IndexName", .fields = "Name", .caseInsensitive = true},
                     {.name = "GA", .fields = "Group;Address"},
                     {.name = "IDDesc", .fields = "MemberID", .descending = true}},
         .indexName = "cdsLookup1IndexName"}) {
    t.createDataSet();
    // Added out of order on purpose.
    addRow(t, {{"MemberID", "AB11"}, {"Group", 1}, {"Address", 11}, {"Name", "zeta"}});
    addRow(t, {{"MemberID", "AB10"}, {"Group", 1}, {"Address", 10}, {"Name", "Eta"}});
    addRow(t, {{"MemberID", "AB2"}, {"Group", 2}, {"Address", 2}, {"Name", "alpha"}});
    addRow(t, {{"MemberID", "ab1"}, {"Group", 0}, {"Address", 1}, {"Name", "Beta"}});
}

std::string current(ds::Table& t) {
    return t.fieldByName("MemberID").asString();
}

} // namespace

TEST(DatasetLocate, PrefixLocateFindsTheFirstRowInIndexOrder) {
    Lookup lookup;
    ds::Table& t = lookup.t;
    struct Case {
        std::string index;
        std::string key;
        ds::LocateOptions opts;
        std::string found; // "" = not found
    };
    const Case cases[] = {
        {"cdsLookup1IndexMemberID", "AB1", {.partialKey = true}, "AB10"}, // AB1 absent
        {"cdsLookup1IndexMemberID", "AB1", {}, ""},
        {"cdsLookup1IndexMemberID", "AB1", {.caseInsensitive = true}, "ab1"},
        {"cdsLookup1IndexMemberID", "ab1", {.caseInsensitive = true, .partialKey = true}, "AB10"},
        {"cdsLookup1IndexMemberID", "AB11", {}, "AB11"},
        {"cdsLookup1IndexMemberID", "AB", {.partialKey = true}, "AB10"},
        {"IDDesc", "AB1", {.partialKey = true}, "AB11"}, // first in descending order
        {"", "AB1", {.partialKey = true}, "AB11"},       // order rows were added in
    };
    for (const auto& c : cases) {
        t.setIndexName(c.index);
        // Starting on the first row lets a failed locate be checked to leave the cursor where it
        // was.
        t.first();
        const std::string before = current(t);
        const bool ok = t.locate("MemberID", c.key, c.opts);
        EXPECT_EQ(ok, !c.found.empty()) << c.index << " " << c.key;
        EXPECT_EQ(current(t), ok ? c.found : before) << c.index << " " << c.key;
    }
    // In Name order (case-insensitive): alpha(AB2) Beta(ab1) Eta(AB10) zeta(AB11).
    t.setIndexName("cdsLookup1IndexName");
    ASSERT_TRUE(t.locate("MemberID", "AB1", {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(current(t), "ab1");
    // Case-sensitively ab1 is no prefix match, so the first match is AB10.
    ASSERT_TRUE(t.locate("MemberID", "AB1", {.partialKey = true}));
    EXPECT_EQ(current(t), "AB10");
    // The failed locate leaves the cursor on AB10.
    EXPECT_FALSE(t.locate("Name", "ETA"));
    EXPECT_EQ(current(t), "AB10");
    EXPECT_TRUE(t.locate("Name", "ETA", {.caseInsensitive = true}));
    EXPECT_TRUE(t.locate("Name", "ET", {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(current(t), "AB10");
}

TEST(DatasetLocate, ExactPrefixWinsWhenPresent) {
    Lookup lookup;
    ds::Table& t = lookup.t;
    t.setIndexName("cdsLookup1IndexMemberID");
    // In MemberID order AB1 sorts ahead of AB10, so it is the first prefix match.
    addRow(t, {{"MemberID", "AB1"}, {"Name", "exact"}});
    ASSERT_TRUE(t.locate("MemberID", "AB1", {.partialKey = true}));
    EXPECT_EQ(t.fieldByName("Name").asString(), "exact");
}

TEST(DatasetLocate, SeveralFieldsNumbersAndFilters) {
    Lookup lookup;
    ds::Table& t = lookup.t;
    t.setIndexName("GA");
    ASSERT_TRUE(t.locate("Group;Address", {1, 10}));
    EXPECT_EQ(current(t), "AB10");
    ASSERT_TRUE(t.locate("Group;Address", {"2", "2"})); // texts converted to numbers
    EXPECT_EQ(current(t), "AB2");
    // No row has Group 1 with Address 12, so the cursor stays on AB2.
    EXPECT_FALSE(t.locate("Group;Address", {1, 12}));
    EXPECT_EQ(current(t), "AB2");
    ASSERT_TRUE(t.locate("Group", 1));
    EXPECT_EQ(current(t), "AB10");
    // One value for two fields, a text that is not a number, and an unknown field each throw.
    EXPECT_THROW(t.locate("Group;Address", std::vector<ds::Value>{1}), ds::Error);
    EXPECT_THROW(t.locate("Group", "x"), ds::Error);
    EXPECT_THROW(t.locate("Nope", 1), ds::Error);

    t.setFilter("Address > 10");
    t.setFiltered(true);
    // Locate searches only filtered rows, and only AB11 has an Address above 10.
    EXPECT_FALSE(t.locate("MemberID", "AB10"));
    ASSERT_TRUE(t.locate("MemberID", "AB1", {.partialKey = true}));
    EXPECT_EQ(current(t), "AB11");
}

TEST(DatasetLocate, LookupAfterEditsStaysExact) {
    ds::Table t({.name = "t",
                 .fields = {ds::text("K", 10), ds::integer("V")},
                 .indexes = {{.name = "K", .fields = "K"}},
                 .indexName = "K"});
    t.createDataSet();
    for (int i = 0; i < 2000; ++i)
        addRow(t, {{"K", "k" + std::to_string(i)}, {"V", i}});
    // Every third key is renamed, 667 rows from 0 to 1998, so each row must be found by its new
    // key and never by its old one.
    for (int i = 0; i < 2000; i += 3) {
        ASSERT_TRUE(t.locate("K", "k" + std::to_string(i)));
        t.edit();
        t.fieldByName("K").setAsString("x" + std::to_string(i));
        t.post();
    }
    for (int i = 0; i < 2000; ++i) {
        const bool moved = i % 3 == 0;
        ASSERT_EQ(t.locate("K", (moved ? "x" : "k") + std::to_string(i)), true) << i;
        ASSERT_EQ(t.fieldByName("V").asInteger(), i);
        ASSERT_FALSE(t.locate("K", (moved ? "k" : "x") + std::to_string(i)));
    }
}

TEST(DatasetClone, SecondCursorSharesRowsWithItsOwnPosition) {
    Lookup lookup;
    ds::Table& t = lookup.t;
    t.setFilter("Group = 1");
    t.setFiltered(true);
    ds::Table clone({.name = "cdsNPIncoming"});
    // A table cannot be cloned from itself.
    EXPECT_THROW(clone.cloneCursor(clone), ds::Error);
    clone.cloneCursor(t);
    EXPECT_TRUE(clone.isOpen());
    EXPECT_EQ(clone.indexName(), "");
    EXPECT_FALSE(clone.isFiltered());
    EXPECT_EQ(clone.recordCount(), 4);                                             // no filter
    EXPECT_EQ(column(clone, "MemberID"), (Strings{"AB11", "AB10", "AB2", "ab1"})); // no index

    t.first();
    // Under Group = 1 in Name order, t starts on AB10 (Eta before zeta), while the clone's last
    // row in creation order is ab1.
    clone.last();
    EXPECT_EQ(current(t), "AB10");
    EXPECT_EQ(current(clone), "ab1");

    // Changes through either cursor are seen by the other.
    clone.edit();
    clone.fieldByName("Group").setAsInteger(1);
    // Setting ab1 to Group 1 brings it into the original's filter, next to AB11 and AB10.
    clone.post();
    EXPECT_EQ(t.recordCount(), 3);
    addRow(t, {{"MemberID", "NEW"}, {"Group", 1}});
    EXPECT_EQ(clone.recordCount(), 5);
    clone.first();
    clone.remove(); // AB11, also gone from the original
    // The original's filtered rows are now AB10, ab1 and NEW.
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_FALSE(t.locate("MemberID", "AB11"));

    // The rows outlive the original's close for the clone.
    t.close();
    // AB10, AB2, ab1 and NEW remain.
    EXPECT_EQ(clone.recordCount(), 4);

    ds::Table closed({.name = "c", .fields = {ds::integer("A")}});
    // Cloning a table that is not open throws.
    EXPECT_THROW(clone.cloneCursor(closed), ds::Error);
}

TEST(DatasetClone, CursorOnARowRemovedElsewhereMovesOn) {
    Lookup lookup;
    ds::Table& t = lookup.t;
    t.setIndexName("cdsLookup1IndexMemberID");
    ds::Table clone({.name = "c"});
    clone.cloneCursor(t);
    ASSERT_TRUE(t.locate("MemberID", "AB11"));
    clone.first();
    clone.next(); // AB10 in creation order
    ASSERT_EQ(current(clone), "AB10");
    ASSERT_TRUE(t.locate("MemberID", "AB10"));
    // t moves to AB11, the row after AB10 in MemberID order.
    t.remove();
    EXPECT_EQ(current(t), "AB11");
    EXPECT_TRUE(clone.fieldByName("MemberID").isNull()); // its row is gone
    // The clone's next continues from the removed row's place in creation order, so it reaches
    // AB2.
    clone.next();
    EXPECT_EQ(current(clone), "AB2");
}

TEST(DatasetClone, EmptyingThroughOneCursorResetsTheOther) {
    Lookup lookup;
    ds::Table& t = lookup.t;
    ds::Table clone({.name = "c"});
    clone.cloneCursor(t);
    clone.last();
    // The bookmark marks ab1 in the clone, and editor holds an unposted change when the table is
    // emptied.
    const ds::Bookmark b = clone.bookmark();
    ds::Table editor({.name = "e"});
    editor.cloneCursor(t);
    editor.edit();
    editor.fieldByName("Name").setAsString("changed");

    t.emptyTable();
    EXPECT_TRUE(clone.isEmpty());
    EXPECT_TRUE(clone.eof());
    EXPECT_TRUE(clone.fieldByName("MemberID").isNull());
    for (const char* id : {"N1", "N2", "N3", "N4"})
        addRow(t, {{"MemberID", id}});
    EXPECT_FALSE(clone.gotoBookmark(b)); // the old row is gone, whatever row took its number
    clone.first();
    EXPECT_EQ(current(clone), "N1");
    EXPECT_THROW(editor.post(), ds::Error); // its row no longer exists
    editor.cancel();
    // The refused post and the cancel add no row, so only N1 to N4 remain.
    EXPECT_EQ(t.recordCount(), 4);
}
