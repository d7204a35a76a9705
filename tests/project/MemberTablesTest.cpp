/*
 * Tests of the member tables of TDataModuleMRV: how each declared table opens, how text filters
 * treat letter case, the group and address checks cdsMembers runs before a post, the dimmer add
 * members CreateFdr1AddMembers writes into cdsMembers, the screen and player fields filled from
 * cdsLookup1, and GetVersionNr on the current member. Each test builds a data module over its own
 * temporary directory, so every table starts closed, and most tests call createDataSet before
 * appending rows. A refused post throws ds::Error and leaves the table in Insert state, and the
 * tests clear that state with cancel before going on.
 */
#include "TestSupport.h"
#include "project/TDataModuleMRV.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zd::project;
using namespace zd::project::test;
namespace ds = zd::ds;

namespace {

// Members are initialised in declaration order, so dir exists before dm is built over its path.
class MemberTables : public ::testing::Test {
protected:
    TempDir dir;
    TDataModuleMRV dm{dir.path(), fixedClock()};

    // Appends and posts one row with the four lookup columns; it works on any table with MemberID,
    // Group, Address and Name, and the post can throw, for example from the range check of
    // cdsMembers or a unique index, leaving the row in Insert.
    void addLookup(ds::Table& t, const char* memberId, int group, int address, const char* name) {
        t.append();
        t.fieldByName("MemberID").setAsString(memberId);
        t.fieldByName("Group").setAsInteger(group);
        t.fieldByName("Address").setAsInteger(address);
        t.fieldByName("Name").setAsString(name);
        t.post();
    }

    // MemberIDs of cdsMembers in its current order.
    std::vector<std::string> memberIds() {
        std::vector<std::string> ids;
        // The walk follows whatever index is set at the time and leaves the cursor at eof.
        for (dm.cdsMembers.first(); !dm.cdsMembers.eof(); dm.cdsMembers.next()) {
            ids.push_back(dm.cdsMembers.fieldByName("MemberID").asString());
        }
        return ids;
    }
};

} // namespace

// ---- after creation ----

TEST_F(MemberTables, NoTableIsOpenOrBoundToAFileAfterCreation) {
    // A module that was only constructed must have no open table, no bound file name and no entry
    // in its directory.
    const auto tables = dm.tables();
    ASSERT_FALSE(tables.empty());
    for (ds::Table* t : tables) {
        EXPECT_FALSE(t->isOpen()) << t->name();
        EXPECT_TRUE(t->fileName().empty()) << t->name();
    }
    EXPECT_TRUE(allEntries(dir.path()).empty());
}

TEST_F(MemberTables, EveryDeclarationOpensEmpty) {
    for (ds::Table* t : dm.tables()) {
        SCOPED_TRACE(t->name());
        // A definition with neither columns nor fields gives createDataSet nothing to build.
        if (t->definition().columns.empty() && t->definition().fields.empty()) {
            continue; // shaped by the data loaded into it (screen status and font tables)
        }
        ASSERT_NO_THROW(t->createDataSet());
        EXPECT_TRUE(t->isEmpty());
        EXPECT_EQ(t->indexName(), t->definition().indexName);
    }
    // Column and field counts differ per table: cdsLookup1 declares 31 columns but has only 6
    // fields once created.
    EXPECT_EQ(dm.cdsMembers.columns().size(), 53u);
    EXPECT_EQ(dm.cdsLookup.fieldCount(), 53);
    EXPECT_EQ(dm.cdsLookup1.columns().size(), 31u);
    EXPECT_EQ(dm.cdsLookup1.fieldCount(), 6);
    EXPECT_EQ(dm.cdsNuvoFavorites.fieldCount(), 49);
}

// Each table gets one row holding "Keuken" and a filter on the upper-case 'KEUKEN'; a field
// compared without case keeps the row, a case-sensitive one leaves 0.
TEST_F(MemberTables, FiltersCompareTextWithTheDeclaredLetterCase) {
    struct Case {
        ds::Table& table;
        const char* field;
        bool ignoresCase;
    };
    const Case cases[] = {
        {dm.cdsMembers, "Name", true},         {dm.cdsLookup, "Name", true},
        {dm.cdsLookup1, "Name", false},        {dm.cdsFindAction, "Name", false},
        {dm.cdsSearch, "DataSet", false},      {dm.cdsBusMonitor, "AName", true},
        {dm.cdsReadBusMonitor, "AName", true}, {dm.cdsNuvoPlayers, "Mac", true},
        {dm.cdsNuvoFavorites, "Mac", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name());
        c.table.createDataSet();
        c.table.append();
        c.table.fieldByName(c.field).setAsString("Keuken");
        c.table.post();
        c.table.setFilter(std::string(c.field) + "='KEUKEN'");
        c.table.setFiltered(true);
        EXPECT_EQ(c.table.recordCount(), c.ignoresCase ? 1 : 0);
    }
}

// ---- cdsMembersBeforePost: group first, then address ----

TEST_F(MemberTables, PostIsRefusedOutsideGroupAndAddressRanges) {
    struct Case {
        std::optional<int> group; // nullopt: left empty
        std::optional<int> address;
        const char* error; // "" when the post is accepted
    };
    // The group is checked first, so 16/256 reports the group; an empty field counts as 0, so
    // {nullopt, 300} fails only on the address.
    const Case cases[] = {
        {16, 0, "Group not in 0..15"},
        {-1, 0, "Group not in 0..15"},
        {16, 256, "Group not in 0..15"}, // both wrong: the group is reported
        {-5, -5, "Group not in 0..15"},
        {15, 256, "Address not in 0..255"},
        {0, -1, "Address not in 0..255"},
        {std::nullopt, 300, "Address not in 0..255"},
        {0, 255, ""},
        {15, 0, ""},
        {std::nullopt, std::nullopt, ""}, // empty counts as 0
    };
    dm.cdsMembers.createDataSet();
    int stored = 0;
    for (const Case& c : cases) {
        // -999 marks an absent value in the trace.
        SCOPED_TRACE(::testing::Message()
                     << c.group.value_or(-999) << "/" << c.address.value_or(-999));
        dm.cdsMembers.append();
        if (c.group) {
            dm.cdsMembers.fieldByName("Group").setAsInteger(*c.group);
        }
        if (c.address) {
            dm.cdsMembers.fieldByName("Address").setAsInteger(*c.address);
        }
        // An empty message marks a case whose post must be accepted and counted.
        if (*c.error == '\0') {
            EXPECT_NO_THROW(dm.cdsMembers.post());
            ++stored;
        } else {
            try {
                dm.cdsMembers.post();
                ADD_FAILURE() << "post accepted";
            } catch (const ds::Error& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            // A refused post keeps the new row in Insert; cancel drops it, so recordCount stays
            // equal to the accepted count.
            EXPECT_EQ(dm.cdsMembers.state(), ds::TableState::Insert);
            dm.cdsMembers.cancel();
        }
        EXPECT_EQ(dm.cdsMembers.recordCount(), stored);
    }
}

// ---- CreateFdr1AddMembers ----

TEST_F(MemberTables, DimmerAddMembersAreAddedForMissingAddressesOnly) {
    // cdsFindAction already has group 2 members at 219 and 254, so of the twelve addresses (219,
    // 220..229, 254) only the ten from 220 to 229 are added.
    dm.cdsMembers.createDataSet();
    dm.cdsFindAction.createDataSet();
    addLookup(dm.cdsFindAction, "2000219Yfad", 2, 219, "GroepsReset Dim");
    addLookup(dm.cdsFindAction, "2000254Yfad", 2, 254, "Groepssturing Dim");
    // The address 220 in group 3 does not block address 220 of group 2.
    addLookup(dm.cdsFindAction, "3000220Yfad", 3, 220, "Stop Dim"); // other group

    dm.CreateFdr1AddMembers(2);

    // Sorting by MemberID makes the order of memberIds() fixed.
    dm.cdsMembers.setIndexName("cdsMembersIndexMemberID");
    EXPECT_EQ(memberIds(),
              (std::vector<std::string>{"2000220Yfad", "2000221Yfad", "2000222Yfad", "2000223Yfad",
                                        "2000224Yfad", "2000225Yfad", "2000226Yfad", "2000227Yfad",
                                        "2000228Yfad", "2000229Yfad"}));
    // The name comes from the dimmer name table, Version is "Yfad" and MemberType is left null.
    ASSERT_TRUE(dm.cdsMembers.locate("MemberID", "2000229Yfad"));
    EXPECT_EQ(dm.cdsMembers.fieldByName("Name").asString(), "Record Sfeer Dim");
    EXPECT_EQ(dm.cdsMembers.fieldByName("Group").asInteger(), 2);
    EXPECT_EQ(dm.cdsMembers.fieldByName("Address").asInteger(), 229);
    EXPECT_EQ(dm.cdsMembers.fieldByName("Version").asString(), "Yfad");
    EXPECT_TRUE(dm.cdsMembers.fieldByName("MemberType").isNull());

    // The filter is switched off afterwards but keeps the text of the last probe, address 254 of
    // group 2, and all 3 rows stay visible.
    EXPECT_FALSE(dm.cdsFindAction.isFiltered());
    EXPECT_EQ(dm.cdsFindAction.filter(), "Address='254'and Group='2'");
    EXPECT_EQ(dm.cdsFindAction.recordCount(), 3);
}

// With cdsFindAction empty every address is missing; the ID shape differs by group, group 2
// address 220 giving "2000220Yfad" while group 0 gives "0219Yfad".
TEST_F(MemberTables, DimmerAddMembersOfAnEmptyGroupAreAllTwelve) {
    struct Case {
        int group;
        const char* firstId;
        const char* lastId;
    };
    const Case cases[] = {
        {3, "3000219Yfad", "3000254Yfad"},
        {0, "0219Yfad", "0254Yfad"},
        {15, "15000219Yfad", "15000254Yfad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // A new module per case keeps the members of earlier groups out of the count.
        TDataModuleMRV module(dir.path(), fixedClock());
        module.cdsMembers.createDataSet();
        module.cdsFindAction.createDataSet();
        module.CreateFdr1AddMembers(c.group);

        ASSERT_EQ(module.cdsMembers.recordCount(), 12);
        // left on the last member added
        EXPECT_EQ(module.cdsMembers.fieldByName("MemberID").asString(), c.lastId);
        EXPECT_EQ(module.cdsMembers.fieldByName("Name").asString(), "Groepssturing Dim");
        // With the index cleared the first row is the 219 member.
        module.cdsMembers.setIndexName("");
        module.cdsMembers.first();
        EXPECT_EQ(module.cdsMembers.fieldByName("MemberID").asString(), c.firstId);
        EXPECT_EQ(module.cdsMembers.fieldByName("Name").asString(), "GroepsReset Dim");
    }
}

// Group 16 fails on the very first post: nothing is stored, the 219 row stays in Insert, and
// cdsFindAction is still unfiltered after the throw.
TEST_F(MemberTables, DimmerAddMembersStopAtTheFirstRefusedPost) {
    dm.cdsMembers.createDataSet();
    dm.cdsFindAction.createDataSet();
    try {
        dm.CreateFdr1AddMembers(16);
        ADD_FAILURE() << "group 16 accepted";
    } catch (const ds::Error& e) {
        EXPECT_STREQ(e.what(), "Group not in 0..15");
    }
    EXPECT_EQ(dm.cdsMembers.state(), ds::TableState::Insert);
    EXPECT_EQ(dm.cdsMembers.fieldByName("MemberID").asString(), "16000219Yfad");
    dm.cdsMembers.cancel();
    EXPECT_EQ(dm.cdsMembers.recordCount(), 0);
    EXPECT_FALSE(dm.cdsFindAction.isFiltered());

    // a refusal half-way keeps the members added before it
    dm.cdsMembers.addIndex({.name = "UniqueID", .fields = "MemberID", .unique = true});
    addLookup(dm.cdsMembers, "5000221Yfad", 5, 221, "already there");
    EXPECT_THROW(dm.CreateFdr1AddMembers(5), ds::KeyViolation);
    dm.cdsMembers.cancel();
    dm.cdsMembers.setIndexName("cdsMembersIndexMemberID");
    EXPECT_EQ(memberIds(), (std::vector<std::string>{"5000219Yfad", "5000220Yfad", "5000221Yfad"}));
    EXPECT_FALSE(dm.cdsFindAction.isFiltered());
}

// Both tables must be open; with only cdsFindAction open the call still throws and leaves that
// table unfiltered.
TEST_F(MemberTables, DimmerAddMembersNeedOpenTables) {
    EXPECT_THROW(dm.CreateFdr1AddMembers(1), ds::Error);
    dm.cdsFindAction.createDataSet();
    EXPECT_THROW(dm.CreateFdr1AddMembers(1), ds::Error);
    EXPECT_FALSE(dm.cdsFindAction.isFiltered());
}

// ---- screen fields of members and players ----

TEST_F(MemberTables, MemberScreenFieldsComeFromTheProjectLookup) {
    // Screen fields are matched against cdsLookup1 by ScreenID: an equal MemberID wins, otherwise
    // one that begins with it, and letter case counts.
    dm.cdsLookup1.createDataSet();
    addLookup(dm.cdsLookup1, "M7", 3, 12, "Keuken");
    addLookup(dm.cdsLookup1, "M70", 4, 40, "Zolder");
    addLookup(dm.cdsLookup1, "P100", 1, 200, "Gang");
    dm.cdsMembers.createDataSet();

    struct Case {
        const char* screenId;
        int address;
        int group;
        const char* name;
    };
    const Case cases[] = {
        {"M7", 12, 3, "Keuken"},  // equal
        {"M70", 40, 4, "Zolder"}, // equal, though M7 is a prefix of it
        {"P1", 200, 1, "Gang"},   // begins with
        {"p100", 0, 0, ""},       // letter case counts
        {"X", 0, 0, ""},          // no such member
        {"", 0, 0, ""},           // empty ScreenID
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenId);
        dm.cdsMembers.append();
        // The "S" prefix gives each row a distinct, non-empty MemberID.
        dm.cdsMembers.fieldByName("MemberID").setAsString(std::string("S") + c.screenId);
        dm.cdsMembers.fieldByName("ScreenID").setAsString(c.screenId);
        dm.cdsMembers.post();
        EXPECT_EQ(dm.cdsMembers.fieldByName("ScreenAddress").asInteger(), c.address);
        EXPECT_EQ(dm.cdsMembers.fieldByName("ScreenGroup").asInteger(), c.group);
        EXPECT_EQ(dm.cdsMembers.fieldByName("ScreenName").asString(), c.name);
        // A failed match yields 0, 0 and an empty name, not null.
        EXPECT_FALSE(dm.cdsMembers.fieldByName("ScreenName").isNull());
    }
    // The lookup is left on its MemberID index by the rule.
    EXPECT_EQ(dm.cdsLookup1.indexName(), "cdsLookup1IndexMemberID");

    // with the lookup closed nothing is set: the fields stay empty
    dm.cdsLookup1.close();
    // The row that read 12, 3 and "Keuken" after its post now reads null, so these values follow
    // the lookup rather than staying with the row.
    dm.cdsMembers.first();
    EXPECT_TRUE(dm.cdsMembers.fieldByName("ScreenAddress").isNull());
    EXPECT_TRUE(dm.cdsMembers.fieldByName("ScreenGroup").isNull());
    EXPECT_TRUE(dm.cdsMembers.fieldByName("ScreenName").isNull());
}

// Players are matched by MemberID with the same begins-with rule; unlike members, a closed lookup
// gives 0 and an empty name, never null.
TEST_F(MemberTables, PlayerFieldsComeFromTheProjectLookupByMemberIdPrefix) {
    dm.cdsLookup1.createDataSet();
    addLookup(dm.cdsLookup1, "STRM12", 5, 100, "Woonkamer");
    dm.cdsNuvoPlayers.createDataSet();

    struct Case {
        const char* memberId;
        bool lookupOpen;
        int address;
        int group;
        const char* name;
    };
    const Case cases[] = {
        {"STRM12", true, 100, 5, "Woonkamer"},
        {"STRM", true, 100, 5, "Woonkamer"}, // prefix
        {"STRM13", true, 0, 0, ""},          // no match
        {"", true, 0, 0, ""},                // empty MemberID
        {"STRM12", false, 0, 0, ""},         // lookup closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.memberId << (c.lookupOpen ? "" : " closed"));
        // Only the last case closes the lookup, so earlier cases run with it open.
        if (!c.lookupOpen) {
            dm.cdsLookup1.close();
        }
        dm.cdsNuvoPlayers.append();
        dm.cdsNuvoPlayers.fieldByName("Mac").setAsString("0011AABBCCDD");
        dm.cdsNuvoPlayers.fieldByName("MemberID").setAsString(c.memberId);
        dm.cdsNuvoPlayers.post();
        EXPECT_EQ(dm.cdsNuvoPlayers.fieldByName("Address").asInteger(), c.address);
        EXPECT_FALSE(dm.cdsNuvoPlayers.fieldByName("Address").isNull());
        EXPECT_EQ(dm.cdsNuvoPlayers.fieldByName("Group").asInteger(), c.group);
        EXPECT_EQ(dm.cdsNuvoPlayers.fieldByName("Name").asString(), c.name);
    }
}

// ---- GetVersionNr on the current member ----

TEST_F(MemberTables, VersionNumberOfTheCurrentMember) {
    // A closed table and an empty table both give 0.
    EXPECT_EQ(dm.GetVersionNr(), 0); // closed table
    dm.cdsMembers.createDataSet();
    EXPECT_EQ(dm.GetVersionNr(), 0); // no member

    struct Case {
        std::optional<int> memberType;
        const char* version;
        int number;
    };
    // The MemberType chooses how Version is read: 222 and 223 take the number after "_1.", an
    // empty MemberType reads like 1, and 300 gives 0.
    const Case cases[] = {
        {1, "SWC_3", 3},     {21, "PSH6X_27", 27},  {std::nullopt, "SWC_8", 8},
        {1, "HUE", 0},       {222, "btn_1.12", 12}, {223, "rmt_1.220", 220},
        {219, "fad_160", 0}, {228, "Q_20/6", 0},    {300, "SWC_3", 0},
    };
    for (const Case& c : cases) {
        dm.cdsMembers.append();
        if (c.memberType) {
            dm.cdsMembers.fieldByName("MemberType").setAsInteger(*c.memberType);
        }
        dm.cdsMembers.fieldByName("Version").setAsString(c.version);
        dm.cdsMembers.post();
        EXPECT_EQ(dm.GetVersionNr(), c.number) << c.version;
    }
}
