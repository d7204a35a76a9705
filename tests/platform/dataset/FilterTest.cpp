/*
 * Tests the filter engine of ds::Table on one fixed six-row table, FindView, which is rebuilt for
 * each case so no filter state carries over. Each test sets the filter text with setFilter and
 * switches filtering on with setFiltered; the two are separate steps. It then reads the visible
 * rows as a string of MemberID letters through ids. Further tests cover reapplying after an option
 * change, rows that enter or leave the filter when added or edited, errors that keep the old
 * filter, and refusal of very deep nesting.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

// Holds a table whose filter case rule is fixed when it is built; the constructor opens the table
// and adds rows A to F.
struct FindView {
    explicit FindView(bool caseInsensitive);
    ds::Table t;
};

FindView::FindView(bool caseInsensitive)
    : t({.name = "cdsFindAction",
         .fields = {ds::text("MemberID", 20), ds::smallInt("Group"), ds::integer("Address"),
                    ds::text("Name", 100), ds::boolean("On_Off"),
                    ds::integer("Shown").calculated()},
         .filterOptions = {.caseInsensitive = caseInsensitive}}) {
    t.createDataSet();
    // Rows A to C set every key field. D leaves Address null, E leaves Group null and has an empty
    // Name, and F leaves Group and Name null, so each null and empty-text case below hits
    // different rows.
    addRow(t, {{"MemberID", "A"}, {"Group", 3}, {"Address", 219}, {"Name", "Dimmer Hall"}});
    addRow(t, {{"MemberID", "B"}, {"Group", 3}, {"Address", 220}, {"Name", "dimmer kitchen"}});
    addRow(t, {{"MemberID", "C"}, {"Group", 2}, {"Address", 219}, {"Name", "Library"}});
    addRow(t, {{"MemberID", "D"}, {"Group", 3}, {"Name", "O'Brien"}, {"On_Off", true}});
    addRow(t, {{"MemberID", "E"}, {"Address", 1}, {"Name", ""}});
    addRow(t, {{"MemberID", "F"}, {"Address", 2}}); // null name
}

// Walks from first to eof in the current order, so only rows the active filter lets through are
// listed, for example "ABD" for Group = 3; the cursor is left at eof.
std::string ids(ds::Table& t) {
    std::string out;
    for (t.first(); !t.eof(); t.next())
        out += t.fieldByName("MemberID").asString();
    return out;
}

} // namespace

TEST(DatasetFilter, Expressions) {
    struct Case {
        std::string filter;
        bool ci;
        std::string ids;
    };
    // The expected strings follow from the rows. Address <> 219 keeps B (220), E (1) and F (2) but
    // drops D, whose Address is null. Name Like '%' keeps F even though its Name is null.
    const Case cases[] = {
        {"Address='219'and Group='3'", false, "A"},
        {"Address = '219' and Group = '3'", false, "A"},
        {"Address=219 AND Group=3", false, "A"},
        {"Group = '3'", false, "ABD"},
        {"Name = 'dimmer hall'", false, ""},
        {"Name = 'dimmer hall'", true, "A"},
        {"Name Like 'dim%'", false, "B"},
        {"Name Like 'dim%'", true, "AB"},
        {"Name Like '%Li%'", true, "C"},
        {"Name like '%i_r%'", true, "C"},
        {"Name Like 'D_mmer%'", false, "A"},
        {"Name Like '%'", false, "ABCDEF"},
        {"Name Like 'library'", true, "C"},
        {"Name Like 'library'", false, ""},
        {"Name Like '%HALL'", true, "A"},
        {"Name Like '%HALL'", false, ""},
        {"Name Like '%%'", false, "ABCDEF"},
        {"Name not Like '%i%'", true, "EF"}, // O'Brien has an i
        {"Group Like '3'", false, "ABD"},
        {"Name = 'O''Brien'", false, "D"},
        {"Name = ''", false, "EF"}, // a null text reads as the empty text
        {"Name is null", false, "F"},
        {"Address is not null and Address < 219", false, "EF"},
        {"Address <> 219", false, "BEF"}, // a null number matches no comparison
        {"Address >= 219 or Group = 3", false, "ABCD"},
        {"not (Group = 3)", false, "CEF"}, // a null group is not 3
        {"(Group = 3 or Group = 2) and not Name Like 'dim%'", true, "CD"},
        {"On_Off = true", false, "D"},
        {"[Group]='2'", false, "C"},
        {"memberid='c'", true, "C"},
        {"", false, "ABCDEF"},
    };
    for (const auto& c : cases) {
        FindView view(c.ci);
        ds::Table& t = view.t;
        // The text alone does nothing; filtering starts only once setFiltered(true) runs.
        t.setFilter(c.filter);
        t.setFiltered(true);
        EXPECT_EQ(ids(t), c.ids) << c.filter << (c.ci ? " (ci)" : "");
        EXPECT_EQ(t.recordCount(), int(c.ids.size())) << c.filter;
    }
}

TEST(DatasetFilter, SwitchedOnAndOffSeparatelyFromItsText) {
    FindView view(true);
    ds::Table& t = view.t;
    t.setFilter("Group = 3");
    EXPECT_EQ(ids(t), "ABCDEF"); // text alone does not filter
    t.setFiltered(true);
    EXPECT_EQ(ids(t), "ABD");
    t.setFiltered(false);
    EXPECT_EQ(ids(t), "ABCDEF");
    EXPECT_EQ(t.filter(), "Group = 3");
    t.setFiltered(true);
    // Filtering is already on, so the new text applies at once and the cursor lands on C, the only
    // Group 2 row.
    t.setFilter("Group = 2"); // a new text applies at once and goes to the first row
    EXPECT_EQ(t.fieldByName("MemberID").asString(), "C");
    t.setFilterOptions({.caseInsensitive = false});
    t.setFilter("Name Like 'DIM%'");
    EXPECT_TRUE(t.isEmpty());
    // Changing the options reapplies the current text, so the same 'DIM%' now matches A and B.
    t.setFilterOptions({.caseInsensitive = true});
    EXPECT_EQ(ids(t), "AB");
}

TEST(DatasetFilter, RowsAddedOrChangedFollowTheFilter) {
    FindView view(true);
    ds::Table& t = view.t;
    t.setFilter("Mac='00AA'");
    // The text is stored without a check; the error comes from setFiltered(true), which then
    // leaves filtering off.
    EXPECT_THROW(t.setFiltered(true), ds::FilterError); // no field Mac
    EXPECT_FALSE(t.isFiltered());
    t.setFilter("MemberID='X'");
    t.setFiltered(true);
    EXPECT_TRUE(t.isEmpty());
    // A new row is tested against the filter when it is posted; the table is case-insensitive, so
    // 'x' passes MemberID='X'.
    addRow(t, {{"MemberID", "x"}});
    EXPECT_EQ(t.recordCount(), 1);
    t.first();
    EXPECT_EQ(t.fieldByName("MemberID").asString(), "x");
    t.edit();
    t.fieldByName("MemberID").setAsString("y");
    t.post();
    // After the edit the row no longer matches and drops out of the filtered rows.
    EXPECT_EQ(t.recordCount(), 0);
}

TEST(DatasetFilter, BadTextGivesAClearErrorAndKeepsThePreviousFilter) {
    FindView view(false);
    ds::Table& t = view.t;
    t.setFilter("Group = 3");
    t.setFiltered(true);
    const std::string bad[] = {
        "Name Lik 'x'", "Name = 'open", "Group = 'abc'", "Name =",          "Shown = 1",
        "(Group = 3",   "Group = 3 )",  "Name ~ 'x'",    "Name Like Group", "Group = 99999999999",
    };
    // Filtering is on, so setFilter itself parses each text and must throw FilterError.
    for (const auto& text : bad) {
        try {
            t.setFilter(text);
            FAIL() << text;
        } catch (const ds::FilterError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + text + "\""), std::string::npos)
                << e.what();
        }
        // A rejected text leaves both the stored text and the rows of the earlier filter in place.
        EXPECT_EQ(t.filter(), "Group = 3");
        EXPECT_EQ(ids(t), "ABD");
    }
    // A bad filter set while closed is reported when the table opens, which then stays closed.
    ds::Table closed(
        {.name = "t", .fields = {ds::integer("A")}, .filter = "A Like", .filtered = true});
    EXPECT_THROW(closed.open(), ds::FilterError);
    EXPECT_FALSE(closed.isOpen());
}

TEST(DatasetFilter, DeepNestingIsRefusedNotOverflowed) {
    FindView view(false);
    ds::Table& t = view.t;
    // Filtering is off here, so these texts are stored without error. Parsing happens at
    // setFiltered(true), which must throw FilterError on 100000 open parentheses or 50000 nested
    // nots rather than use up the stack.
    std::string text(100000, '(');
    t.setFilter(text);
    EXPECT_THROW(t.setFiltered(true), ds::FilterError);
    std::string nots;
    for (int i = 0; i < 50000; ++i)
        nots += "not ";
    t.setFilter(nots + "Group = 3");
    EXPECT_THROW(t.setFiltered(true), ds::FilterError);
}
