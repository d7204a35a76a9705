// Data-packet files whose rows carry change-log marks (RowState) load merged.

#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

const fs::path kFixtures = ZD_DATASET_FIXTURES;

ds::TableDef members() {
    return {.name = "cdsMembers",
            .fields = {ds::text("MemberID", 20), ds::text("Name", 40), ds::integer("Group"),
                       ds::integer("Address")},
            .indexes = {{.name = "ByID", .fields = "MemberID", .unique = true}},
            .indexName = "ByID"};
}

std::string rowsOf(ds::Table& t) {
    std::string out;
    for (t.first(); !t.eof(); t.next()) {
        out += t.fieldByName("MemberID").asString() + " " + t.fieldByName("Name").asString() + " " +
               t.fieldByName("Group").asString() + "/" + t.fieldByName("Address").asString() + "\n";
    }
    return out;
}

std::string packet(const std::string& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
           R"(<FIELD attrname="MemberID" fieldtype="string" WIDTH="20"/>)"
           R"(<FIELD attrname="Name" fieldtype="string" WIDTH="40"/>)"
           R"(<FIELD attrname="Group" fieldtype="i4"/><FIELD attrname="Address" fieldtype="i4"/>)"
           R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)" +
           rows + "</ROWDATA></DATAPACKET>";
}

} // namespace

// Deleted rows (2, and 3 for a deleted original) are gone, a modified row's fields replace
// those of the original before it (fields it leaves out keep their values), inserted and
// unchanged rows stay; saving writes the merged rows without marks.
TEST(DatasetChangeLog, LoadsMergedAndSavesMergedRows) {
    ds::Table t(members());
    t.loadFromFile(kFixtures / "ChangeLog.xml");
    EXPECT_EQ(rowsOf(t), "M1 Relais keuken 2/17\n"
                         "M3 Dimmer woonkamer 0/6\n"
                         "M4 Nieuw 3/1\n"
                         "M6 Gebleven 4/9\n");
    EXPECT_FALSE(t.locate("MemberID", "M2"));
    ASSERT_TRUE(t.locate("MemberID", "M3"));
    EXPECT_EQ(t.fieldByName("Group").asInteger(), 0);

    TempDir dir;
    t.saveToFile(dir / "Members.xml");
    const std::string saved = readFile(dir / "Members.xml");
    EXPECT_EQ(saved.find("RowState"), std::string::npos);
    ds::Table again(members());
    again.loadFromFile(dir / "Members.xml");
    EXPECT_EQ(rowsOf(again), rowsOf(t));
}

TEST(DatasetChangeLog, AMarkNotUnderstoodFailsNamingTheFileAndTheRow) {
    ds::Table t(members());
    try {
        t.loadFromFile(kFixtures / "ChangeLogUnknownMark.xml");
        FAIL() << "loaded";
    } catch (const ds::FileError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("ChangeLogUnknownMark.xml"), std::string::npos) << what;
        EXPECT_NE(what.find("row 2"), std::string::npos) << what;
        EXPECT_NE(what.find("RowState '64'"), std::string::npos) << what;
    }
    EXPECT_FALSE(t.isOpen());

    const struct {
        const char* rows;
        const char* error;
    } cases[] = {
        {R"(<ROW MemberID="M1"/><ROW RowState="x" MemberID="M2"/>)", "row 2"},
        {R"(<ROW RowState="" MemberID="M1"/>)", "row 1"},
        {R"(<ROW RowState="12" MemberID="M1"/>)", "row 1"},
        {R"(<ROW RowState=" 4" MemberID="M1"/>)", "row 1"},
        // a modification without its original, an original without its modification
        {R"(<ROW MemberID="M1"/><ROW RowState="8" Name="x"/>)", "row 2"},
        {R"(<ROW RowState="1" MemberID="M1"/><ROW MemberID="M2"/>)", "row 1"},
        {R"(<ROW MemberID="M0"/><ROW RowState="1" MemberID="M1"/>)", "row 2"},
        {R"(<ROW RowState="1" MemberID="M1"/><ROW RowState="2" MemberID="M1"/>)", "row 1"},
        // a merge that breaks the unique index fails as a whole
        {R"(<ROW MemberID="M1"/><ROW RowState="1" MemberID="M2"/><ROW RowState="8" MemberID="M1"/>)",
         "M1"},
    };
    for (const auto& c : cases) {
        ds::Table u(members());
        u.createDataSet();
        addRow(u, {{"MemberID", "old"}});
        try {
            u.loadFromXml(packet(c.rows));
            ADD_FAILURE() << "loaded " << c.rows;
        } catch (const ds::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
                << c.rows << ": " << e.what();
        }
        EXPECT_FALSE(u.isOpen()) << c.rows; // nothing half applied, not even the old rows
    }
}
