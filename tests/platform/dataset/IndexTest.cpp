/*
 * Tests ordering, cursor position and uniqueness of ds::Table indexes on a member table built by
 * members and fill. members declares five indexes with GA active by default. fill adds rows whose
 * Group and Address tie, whose Names differ only in case, and one with a null Group and Address.
 * The tests switch the active index and read the MemberID column, follow the cursor through index
 * changes and key edits, and check key violations on unique indexes.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

ds::Table members() {
    return ds::Table(
        {.name = "cdsMembers",
         .fields = {ds::text("MemberID", 20), ds::text("Name", 40), ds::integer("Group"),
                    ds::integer("Address")},
         .indexes = {{.name = "cdsMembersIndexGA", .fields = "Group;Address"},
                     {.name = "cdsMembersIndexGADesc",
                      .fields = "Group;Address",
                      .descending = true},
                     {.name = "cdsMembersIndexName", .fields = "Name"},
                     {.name = "IndexNameCI", .fields = "Name", .caseInsensitive = true},
                     {.name = "IndexID", .fields = "MemberID", .unique = true, .primary = true}},
         .indexName = "cdsMembersIndexGA"});
}

void fill(ds::Table& t) {
    // M2 and M4 share Group 1 and Address 9, and the Names alpha and beta each appear in two
    // cases, so ties and case rules both show.
    addRow(t, {{"MemberID", "M1"}, {"Name", "beta"}, {"Group", 2}, {"Address", 5}});
    addRow(t, {{"MemberID", "M2"}, {"Name", "Alpha"}, {"Group", 1}, {"Address", 9}});
    addRow(t, {{"MemberID", "M3"}, {"Name", "alpha"}, {"Group", 2}, {"Address", 1}});
    addRow(t, {{"MemberID", "M4"}, {"Name", "Beta"}, {"Group", 1}, {"Address", 9}});
    addRow(t, {{"MemberID", "M5"}, {"Name", "gamma"}}); // null group and address
}

} // namespace

TEST(DatasetIndex, OrdersByTheActiveIndex) {
    ds::Table t = members();
    t.createDataSet();
    fill(t);
    struct Case {
        std::string index;
        Strings ids;
    };
    const Case cases[] = {
        // nulls first; equal keys (M2, M4) keep the order they were added in
        {"cdsMembersIndexGA", {"M5", "M2", "M4", "M3", "M1"}},
        {"cdsMembersIndexGADesc", {"M1", "M3", "M2", "M4", "M5"}},
        {"cdsMembersIndexName", {"M2", "M4", "M3", "M1", "M5"}}, // "Alpha" < "Beta" < "alpha"
        {"IndexNameCI", {"M2", "M3", "M1", "M4", "M5"}},
        {"", {"M1", "M2", "M3", "M4", "M5"}},
    };
    for (const auto& c : cases) {
        t.setIndexName(c.index);
        EXPECT_EQ(t.indexName(), c.index);
        EXPECT_EQ(column(t, "MemberID"), c.ids) << c.index;
    }
    // A field list builds an unnamed index; here it matches the case-sensitive Name order, since
    // no two Names are equal.
    t.setIndexFieldNames("Name;MemberID");
    EXPECT_EQ(column(t, "MemberID"), (Strings{"M2", "M4", "M3", "M1", "M5"}));
    EXPECT_THROW(t.setIndexName("NoSuchIndex"), ds::Error);
}

TEST(DatasetIndex, DefaultIndexIsActiveAfterOpenAndIndexNamesIgnoreCase) {
    ds::Table t = members();
    t.createDataSet();
    EXPECT_EQ(t.indexName(), "cdsMembersIndexGA");
    // Names are looked up ignoring case, and indexName reports the declared spelling.
    t.setIndexName("indexid");
    EXPECT_EQ(t.indexName(), "IndexID");
}

TEST(DatasetIndex, ChangingTheIndexKeepsTheCurrentRow) {
    ds::Table t = members();
    t.createDataSet();
    fill(t);
    ASSERT_TRUE(t.locate("MemberID", "M3"));
    t.setIndexName("cdsMembersIndexGADesc");
    EXPECT_EQ(t.fieldByName("MemberID").asString(), "M3");
    // recNo counts from 1 in the active order; the order M1, M3, M2, M4, M5 puts M3 second.
    EXPECT_EQ(t.recNo(), 2);
    t.next();
    EXPECT_EQ(t.fieldByName("MemberID").asString(), "M2");
}

TEST(DatasetIndex, EditedKeyMovesTheRowAndTheCursorFollowsIt) {
    ds::Table t = members();
    t.createDataSet();
    fill(t);
    ASSERT_TRUE(t.locate("MemberID", "M1"));
    t.edit();
    // Group 0 sorts after M5's null group and before group 1, so M1 moves to position 2 and the
    // cursor follows it.
    t.fieldByName("Group").setAsInteger(0);
    t.post();
    EXPECT_EQ(t.fieldByName("MemberID").asString(), "M1");
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_EQ(column(t, "MemberID"), (Strings{"M5", "M1", "M2", "M4", "M3"}));
}

TEST(DatasetIndex, UniqueIndexRefusesDuplicateKeys) {
    ds::Table t = members();
    t.createDataSet();
    fill(t);
    t.append();
    t.fieldByName("MemberID").setAsString("M3");
    // The failed post leaves the row unsaved in Insert state, so it can be corrected and posted
    // again.
    EXPECT_THROW(t.post(), ds::KeyViolation);
    EXPECT_EQ(t.state(), ds::TableState::Insert);
    EXPECT_EQ(t.recordCount(), 5);
    t.fieldByName("MemberID").setAsString("M6");
    t.post();
    EXPECT_EQ(t.recordCount(), 6);

    // Editing into a taken key is refused and the row keeps its old key everywhere.
    ASSERT_TRUE(t.locate("MemberID", "M1"));
    t.edit();
    t.fieldByName("MemberID").setAsString("M2");
    try {
        t.post();
        FAIL();
    } catch (const ds::KeyViolation& e) {
        EXPECT_NE(std::string(e.what()).find("Key violation"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("IndexID"), std::string::npos);
    }
    // cancel drops the refused edit, so M1 keeps its key in the IndexID order.
    t.cancel();
    t.setIndexName("IndexID");
    EXPECT_EQ(column(t, "MemberID"), (Strings{"M1", "M2", "M3", "M4", "M5", "M6"}));

    // A unique index added over rows that break it is refused.
    EXPECT_THROW(t.addIndex({.name = "UG", .fields = "Group", .unique = true}), ds::KeyViolation);
    EXPECT_EQ(t.indexNames().size(), 5u);
}

TEST(DatasetIndex, UniqueCaseInsensitiveKeysCollideAcrossCase) {
    ds::Table t(
        {.name = "t",
         .fields = {ds::text("Code", 10)},
         .indexes = {{.name = "U", .fields = "Code", .caseInsensitive = true, .unique = true}}});
    t.createDataSet();
    addRow(t, {{"Code", "swc"}});
    t.append();
    t.fieldByName("Code").setAsString("SWC");
    EXPECT_THROW(t.post(), ds::KeyViolation);
}

TEST(DatasetIndex, LargeTableStaysOrdered) {
    ds::Table t({.name = "t",
                 .fields = {ds::integer("K"), ds::integer("Seq")},
                 .indexes = {{.name = "K", .fields = "K"}},
                 .indexName = "K"});
    t.createDataSet();
    // Keys fall in 0 to 100, each about fifty times, so the walk checks key order and, through
    // Seq, insertion order among equal keys.
    for (int i = 0; i < 5000; ++i)
        addRow(t, {{"K", (i * 7919) % 101}, {"Seq", i}});
    int prevK = -1;
    int prevSeq = -1;
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n) {
        const int k = t.fieldByName("K").asInteger();
        const int seq = t.fieldByName("Seq").asInteger();
        ASSERT_TRUE(k > prevK || (k == prevK && seq > prevSeq));
        prevK = k;
        prevSeq = seq;
    }
    EXPECT_EQ(n, 5000);
}
