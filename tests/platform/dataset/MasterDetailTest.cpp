/*
 * Tests that a detail table linked to a master through a DataSource shows only the rows whose link
 * field matches the master's current row. Module builds one master and two details. cdsSWC links
 * by MemberID through a matching index and has a calculated field. cdsPlain links MemberID to its
 * own Owner field and has no index. The tests move the master's cursor, edit and cancel its link
 * field, close it and chain three tables, checking which detail rows are visible after each step
 * and in what order.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

// The constructor opens all three data sets and appends M1, M2 and M3 to the master, so each test
// starts with the tables filled.
struct Module {
    ds::Table cdsMembers{{.name = "cdsMembers",
                          .fields = {ds::text("MemberID", 20), ds::integer("Group")},
                          .indexes = {{.name = "ID", .fields = "MemberID"}},
                          .indexName = "ID"}};
    ds::DataSource dsMembers{&cdsMembers};
    // Written by cdsSWC's afterInsert hook, which captures this, so a Module must stay where it
    // was built and never be copied or moved.
    int afterInsertCalls = 0;
    std::string linkSeenInAfterInsert;
    // Declared after dsMembers because its masterSource points at it, and members are built in
    // declaration order.
    ds::Table cdsSWC{{.name = "cdsSWC",
                      .fields = {ds::integer("SWCModuleID"), ds::text("MemberID", 20),
                                 ds::integer("ActionNr"), ds::integer("Aad").calculated()},
                      .indexes = {{.name = "cdsSWCIndexAction", .fields = "MemberID;ActionNr"}},
                      .indexName = "cdsSWCIndexAction",
                      .masterSource = &dsMembers,
                      .masterFields = "MemberID",
                      .afterInsert =
                          [this](ds::Table& t) {
                              ++afterInsertCalls;
                              // Records the link value at insert time, which shows that the
                              // master's MemberID is already filled in when afterInsert runs.
                              linkSeenInAfterInsert = t.fieldByName("MemberID").asString();
                          },
                      .onCalcFields =
                          [](ds::Table& t) {
                              // Aad mirrors ActionNr, so a matching Aad shows that the calculation
                              // ran for the current row.
                              t.fieldByName("Aad").setAsInteger(
                                  t.fieldByName("ActionNr").asInteger());
                          }}};
    // Same link without a fitting index: rows are found by scanning.
    ds::Table cdsPlain{{.name = "cdsPlain",
                        .fields = {ds::text("Owner", 20), ds::integer("ActionNr")},
                        .masterSource = &dsMembers,
                        .masterFields = "MemberID",
                        .detailFields = "Owner"}};

    Module() {
        cdsMembers.createDataSet();
        cdsSWC.createDataSet();
        cdsPlain.createDataSet();
        for (const char* id : {"M1", "M2", "M3"})
            addRow(cdsMembers, {{"MemberID", id}});
    }
};

// Joins ActionNr from every visible row, each followed by a comma, so rows 1, 2 and 3 give
// "1,2,3,". It leaves the cursor at eof.
std::string actions(ds::Table& t) {
    std::string out;
    for (t.first(); !t.eof(); t.next())
        out += std::to_string(t.fieldByName("ActionNr").asInteger()) + ",";
    return out;
}

} // namespace

TEST(DatasetMasterDetail, DetailFollowsTheMastersCurrentRow) {
    Module m;
    ASSERT_TRUE(m.cdsMembers.locate("MemberID", "M1"));
    // Rows go in as 3, 1, 2, so reading cdsSWC back as 1,2,3 shows its index order, while
    // cdsPlain's 30,10,20 keeps insertion order.
    for (int nr : {3, 1, 2}) {
        m.cdsSWC.append();
        m.cdsSWC.fieldByName("ActionNr").setAsInteger(nr);
        m.cdsSWC.post();
        m.cdsPlain.append();
        m.cdsPlain.fieldByName("ActionNr").setAsInteger(nr * 10);
        m.cdsPlain.post();
    }
    // Inserting into a detail takes the master's link value, already in afterInsert.
    EXPECT_EQ(m.linkSeenInAfterInsert, "M1");
    EXPECT_EQ(m.cdsSWC.fieldByName("MemberID").asString(), "M1");
    EXPECT_EQ(m.cdsPlain.fieldByName("Owner").asString(), "M1");

    m.cdsMembers.next(); // M2
    // M2 has no detail rows yet; the row added next takes MemberID M2 from the master.
    EXPECT_TRUE(m.cdsSWC.isEmpty());
    EXPECT_TRUE(m.cdsPlain.isEmpty());
    addRow(m.cdsSWC, {{"ActionNr", 7}});
    EXPECT_EQ(actions(m.cdsSWC), "7,");

    m.cdsMembers.first(); // M1 again: its rows in index order, first row current
    EXPECT_EQ(m.cdsSWC.fieldByName("ActionNr").asInteger(), 1);
    EXPECT_EQ(m.cdsSWC.fieldByName("Aad").asInteger(), 1); // calculated on the detail's read
    EXPECT_EQ(actions(m.cdsSWC), "1,2,3,");
    EXPECT_EQ(m.cdsSWC.recordCount(), 3);
    // With no fitting index, the scan returns rows in insertion order.
    EXPECT_EQ(actions(m.cdsPlain), "30,10,20,");

    // Locate stays inside the master's rows.
    EXPECT_FALSE(m.cdsSWC.locate("ActionNr", 7));
    m.cdsMembers.next();
    EXPECT_TRUE(m.cdsSWC.locate("ActionNr", 7));

    // The master closed: the detail shows all its rows.
    m.cdsMembers.close();
    // Four rows: three for M1 and one for M2.
    EXPECT_EQ(m.cdsSWC.recordCount(), 4);
    m.cdsSWC.setMasterSource(nullptr);
    EXPECT_EQ(m.cdsSWC.recordCount(), 4);
}

TEST(DatasetMasterDetail, MasterEditOfTheLinkFieldMovesTheDetail) {
    Module m;
    m.cdsMembers.first();
    addRow(m.cdsSWC, {{"ActionNr", 1}});
    // While the master is being edited, changing its link field to M9 moves the detail at once to
    // a value that no row has. Cancel restores M1 and its single row.
    m.cdsMembers.edit();
    m.cdsMembers.fieldByName("MemberID").setAsString("M9");
    EXPECT_TRUE(m.cdsSWC.isEmpty());
    m.cdsMembers.cancel();
    EXPECT_EQ(m.cdsSWC.recordCount(), 1);
}

TEST(DatasetMasterDetail, ChainsOfDetailsAndEmptyMaster) {
    ds::Table nav({.name = "cdsMTNav", .fields = {ds::text("Screen", 20)}});
    ds::DataSource dsNav(&nav);
    ds::Table but({.name = "cdsMTBut",
                   .fields = {ds::text("Name", 20), ds::text("Screen", 20)},
                   .masterSource = &dsNav,
                   .masterFields = "Screen"});
    ds::DataSource dsBut(&but);
    ds::Table act({.name = "cdsMTAct",
                   .fields = {ds::text("Button", 20), ds::integer("Register")},
                   .indexes = {{.name = "I", .fields = "Button;Register"}},
                   .indexName = "I",
                   .masterSource = &dsBut,
                   .masterFields = "Name",
                   .detailFields = "Button"});
    nav.createDataSet();
    but.createDataSet();
    act.createDataSet();
    // An empty master makes the detail empty even though it has no rows of its own to hide.
    EXPECT_TRUE(but.isEmpty()); // no master row: nothing matches
    addRow(nav, {{"Screen", "S1"}});
    // Two nav rows share S1, so the second must show the same button and, through that button, the
    // same two actions.
    addRow(nav, {{"Screen", "S1"}});
    addRow(nav, {{"Screen", "S2"}});
    nav.first();
    addRow(but, {{"Name", "B1"}});
    addRow(act, {{"Register", 2}});
    addRow(act, {{"Register", 1}});
    nav.next(); // a second screen with the same Screen value shares the buttons
    EXPECT_EQ(but.fieldByName("Name").asString(), "B1");
    EXPECT_EQ(act.recordCount(), 2);
    EXPECT_EQ(act.fieldByName("Register").asInteger(), 1);
    nav.next(); // S2: no buttons, so no actions
    EXPECT_TRUE(but.isEmpty());
    EXPECT_TRUE(act.isEmpty());
}
