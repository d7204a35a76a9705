/*
 * Exercises the row cursor of ds::Table. It covers navigation with first, next, prior, last and
 * setRecNo together with the bof and eof flags. It also covers the Edit and Insert states entered
 * by edit, insert and append and left by post or cancel, the beforePost and afterInsert hooks, and
 * bookmarks. Numbers builds an open table whose N column holds 1 to n in insertion order, which
 * several tests start from.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

struct Numbers {
    explicit Numbers(int n) {
        t.createDataSet();
        for (int i = 1; i <= n; ++i)
            addRow(t, {{"N", i}});
    }
    ds::Table t{{.name = "t", .fields = {ds::integer("N"), ds::text("S", 10)}}};
};

} // namespace

TEST(DatasetCursor, NavigationFlagsFollowTheRowOrder) {
    Numbers numbers(3);
    ds::Table& t = numbers.t;
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recNo(), 1);
    t.next();
    t.next();
    EXPECT_EQ(t.fieldByName("N").asInteger(), 3);
    EXPECT_FALSE(t.eof());
    t.next(); // past the last row: eof, still on it
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldByName("N").asInteger(), 3);
    t.prior();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.fieldByName("N").asInteger(), 2);
    // last sets eof as well as moving to row 3, so eof here means being on the last row rather
    // than past it.
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 3);
    t.first();
    // prior on the first row stays on it with bof set.
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.fieldByName("N").asInteger(), 1);
    t.setRecNo(2);
    EXPECT_EQ(t.fieldByName("N").asInteger(), 2);
    EXPECT_EQ(column(t, "N"), (Strings{"1", "2", "3"}));
    EXPECT_EQ(t.recordCount(), 3);
}

TEST(DatasetCursor, EmptyTable) {
    Numbers numbers(0);
    ds::Table& t = numbers.t;
    // With no rows, bof and eof both hold, recNo is 0 and a field reads as null, and remove
    // throws.
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_TRUE(t.fieldByName("N").isNull());
    EXPECT_THROW(t.remove(), ds::Error);
    t.next();
    EXPECT_TRUE(t.eof());
    // Editing an empty table starts a new row.
    t.edit();
    EXPECT_EQ(t.state(), ds::TableState::Insert);
    t.fieldByName("N").setAsInteger(9);
    t.post();
    EXPECT_EQ(t.recordCount(), 1);
}

TEST(DatasetCursor, AppendInsertEditCancelRemove) {
    Numbers numbers(3);
    ds::Table& t = numbers.t;
    t.setRecNo(2);
    t.insert(); // before row 2 in the order rows were added
    t.fieldByName("N").setAsInteger(15);
    t.post();
    // The new row goes before the row that was current, so N reads 1, 15, 2, 3.
    EXPECT_EQ(column(t, "N"), (Strings{"1", "15", "2", "3"}));

    t.setRecNo(1);
    t.edit();
    t.fieldByName("N").setAsInteger(100);
    EXPECT_EQ(t.fieldByName("N").asInteger(), 100);
    // cancel throws away the pending value and the row shows its stored 1 again.
    t.cancel();
    EXPECT_EQ(t.state(), ds::TableState::Browse);
    EXPECT_EQ(t.fieldByName("N").asInteger(), 1);

    t.last();
    t.append();
    t.cancel(); // nothing stored, back on the row that was current
    EXPECT_EQ(t.recordCount(), 4);
    EXPECT_EQ(t.fieldByName("N").asInteger(), 3);

    t.setRecNo(2);
    t.remove(); // the next row becomes current
    EXPECT_EQ(t.fieldByName("N").asInteger(), 2);
    t.last();
    t.remove(); // removing the last row moves to the new last row, at eof
    EXPECT_EQ(t.fieldByName("N").asInteger(), 2);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(column(t, "N"), (Strings{"1", "2"}));

    // Moving posts a pending edit.
    t.first();
    t.edit();
    t.fieldByName("N").setAsInteger(7);
    t.next();
    EXPECT_EQ(column(t, "N"), (Strings{"7", "2"}));

    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
}

TEST(DatasetCursor, DeleteLoopVisitsEveryRow) {
    Numbers numbers(200);
    ds::Table& t = numbers.t;
    t.first();
    // remove already makes the next row current, so the loop calls next only when it keeps a row;
    // calling both would skip the row after each removed one. Of 1 to 200, the 66 multiples of 3
    // go, leaving 134.
    while (!t.eof()) {
        if (t.fieldByName("N").asInteger() % 3 == 0)
            t.remove();
        else
            t.next();
    }
    EXPECT_EQ(t.recordCount(), 134);
    for (t.first(); !t.eof(); t.next())
        EXPECT_NE(t.fieldByName("N").asInteger() % 3, 0);
}

TEST(DatasetCursor, RefusedPostKeepsTheRowInEditAndStoresNothing) {
    ds::Table t({.name = "cdsMembers",
                 .fields = {ds::text("MemberID", 20), ds::integer("Group")},
                 .beforePost = [](ds::Table& tt) {
                     const int g = tt.fieldByName("Group").asInteger();
                     // The hook refuses a post by throwing; the test below checks that the throw
                     // leaves nothing stored.
                     if (g < 0 || g > 15)
                         throw ds::Error("Group not in 0..15");
                 }});
    t.createDataSet();
    t.append();
    t.fieldByName("MemberID").setAsString("M1");
    t.fieldByName("Group").setAsInteger(16);
    try {
        t.post();
        FAIL() << "post accepted";
    } catch (const ds::Error& e) {
        EXPECT_STREQ(e.what(), "Group not in 0..15");
    }
    // The refused post keeps Insert state with no row stored, so the caller can correct the value
    // and post again.
    EXPECT_EQ(t.state(), ds::TableState::Insert);
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldByName("MemberID").asString(), "M1"); // the pending values stay
    t.fieldByName("Group").setAsInteger(15);
    t.post();
    EXPECT_EQ(t.recordCount(), 1);

    t.edit();
    t.fieldByName("Group").setAsInteger(-1);
    EXPECT_THROW(t.post(), ds::Error);
    EXPECT_EQ(t.state(), ds::TableState::Edit);
    t.cancel();
    EXPECT_EQ(t.fieldByName("Group").asInteger(), 15);
    // Moving away posts, so the refusal reaches the caller of the move too.
    t.edit();
    t.fieldByName("Group").setAsInteger(99);
    // first tries to post the pending edit, the hook throws through first, and the table stays in
    // Edit.
    EXPECT_THROW(t.first(), ds::Error);
    EXPECT_EQ(t.state(), ds::TableState::Edit);
}

TEST(DatasetCursor, AfterInsertRunsOnEveryNewRow) {
    ds::Table t({.name = "t",
                 .fields = {ds::text("MemberID", 20), ds::integer("N")},
                 .afterInsert = [](ds::Table& tt) {
                     // afterInsert runs for rows started by addRow and by insert alike, in Insert
                     // state, so it can fill defaults before the post.
                     EXPECT_EQ(tt.state(), ds::TableState::Insert);
                     tt.fieldByName("MemberID").setAsString("DEFAULT");
                 }});
    t.createDataSet();
    addRow(t, {{"N", 1}});
    t.insert();
    t.post();
    EXPECT_EQ(column(t, "MemberID"), (Strings{"DEFAULT", "DEFAULT"}));
}

TEST(DatasetCursor, ClosedTableOperationsFail) {
    ds::Table t({.name = "t", .fields = {ds::integer("N")}});
    EXPECT_FALSE(t.isOpen());
    // A closed table answers eof and isEmpty without throwing, but first, append and recordCount
    // throw.
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_THROW(t.first(), ds::Error);
    EXPECT_THROW(t.append(), ds::Error);
    EXPECT_THROW(t.recordCount(), ds::Error);
    EXPECT_TRUE(t.fieldByName("N").isNull());
    t.open(); // no file name: empty from the declarations
    EXPECT_TRUE(t.isOpen());
    // createDataSet on a table that is already open throws rather than replacing its rows.
    EXPECT_THROW(t.createDataSet(), ds::Error);
    t.close();
    EXPECT_FALSE(t.isOpen());
}

TEST(DatasetCursor, BookmarksReturnToARow) {
    Numbers numbers(5);
    ds::Table& t = numbers.t;
    t.setRecNo(4);
    const ds::Bookmark b = t.bookmark();
    t.first();
    EXPECT_TRUE(t.gotoBookmark(b));
    EXPECT_EQ(t.fieldByName("N").asInteger(), 4);
    t.remove();
    t.first();
    // Once its row is removed the bookmark no longer resolves: gotoBookmark returns false and the
    // cursor stays on row 1.
    EXPECT_FALSE(t.gotoBookmark(b));
    EXPECT_EQ(t.fieldByName("N").asInteger(), 1);
}
