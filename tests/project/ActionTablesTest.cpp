/*
 * Checks the table definitions the data module sets up for module actions and screens: each
 * table's fields with their types, widths and calculated flags, its active and declared indexes,
 * whether its filters ignore letter case, and how detail tables follow their masters. Every test
 * works through the fixture's module over a fresh temporary folder, calls createDataSet before
 * appending rows, and reads values back through the cell and appendRow helpers. The layout helper
 * flattens a table's fields into one comparable string, and the expected strings are built from
 * shared pieces wherever several tables have the same field list.
 */
#include "RowSupport.h"
#include "TestSupport.h"
#include "project/TDataModuleMRV.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zd::project;
using namespace zd::project::test;

namespace {

// "Name T20" for a text of 20, "I" integer, "S" small, "B" boolean, "M" memo; "*" marks a
// calculated field.
std::string layout(const ds::Table& t) {
    std::string out;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const ds::Field& f = t.field(i);
        // A separator goes before every field but the first, so a table without fields gives an
        // empty string.
        if (i > 0) {
            out += ", ";
        }
        out += f.name() + " ";
        switch (f.type()) {
        case ds::FieldType::Text:
            // Text shows its declared size, so a text field named Name that is 20 wide gives "Name
            // T20".
            out += "T" + std::to_string(f.size());
            break;
        case ds::FieldType::Memo:
            out += "M";
            break;
        case ds::FieldType::Integer:
            out += "I";
            break;
        case ds::FieldType::SmallInt:
            out += "S";
            break;
        case ds::FieldType::Boolean:
            out += "B";
            break;
        // Any other type shows as '?'; no expected string contains one, so an unexpected type
        // makes the comparison fail.
        default:
            out += "?";
        }
        // The star follows the type letter, as in "Aad I*".
        if (f.isCalculated()) {
            out += "*";
        }
    }
    return out;
}

// The thirteen fields the current module kinds share.
std::string common(const std::string& key, const std::string& actionNr, int dataName) {
    // The key argument already carries its own type, actionNr gives the number field's spelling
    // for that table (ActionNr or ActionNR), and dataName sets the width of DataName;
    // common("PIRModuleID T20", "ActionNr", 50) therefore ends in "DataName T50".
    return key + ", MemberID T20, ActionID T20, Function I, On_Off B, " + actionNr +
           " I, Aad I*, Agr I*, Afct T20*, AName T40*, DataAd I, DataGr I, DataName T" +
           std::to_string(dataName);
}

// Used by the two older input tables, which differ only in the key's name; this helper adds " I"
// itself, so callers pass the bare name.
std::string oldInput(const std::string& key) {
    return key + " I, MemberID T20, Switch I, Register I, ActionID T20, In_Out I, Function I, "
                 "Flank I, On_Off B, Aad I*, Agr I*, Afct T20*, AName T40*, DataAd I, DataGr I, "
                 "DataName T50, Aflank T25*, ActionNr I";
}

// Field list shared by the three button tables.
const std::string kButton =
    "Name T20, Screen T20, Caption T50, ActionCapt T50*, ButCap T50, Active B*, ActionID T20, "
    "Indexer I, StartIt T100, BtnName T50, Group I, Address I, Dim I, Left I, Top I, Width I, "
    "Height I, GlyphOn T100, GlyphOff T100, IndAd I*, IndGr I*";

// Field list shared by the three button action tables.
const std::string kButtonAction =
    "Name T20, Button T20, Screen T20, Register I, ActionID T20, Function I, Flank I, On_Off B, "
    "Aad I*, Agr I*, AFct T20*, AName T50*, AFlank T40*, DataAd I, DataGr I, DataName T20, "
    "lsb I, msb I";

// Builds the member list: four leading fields, ModInfo1 to ModInfo20 as integers, six more fields,
// Param1 to Param16 as booleans, then eight tail fields, three of them calculated, for 54 fields
// in all.
std::string addMembers() {
    std::string s = "MemberID T20, Name T100, Group I, Address I";
    for (int i = 1; i <= 20; ++i) {
        s += ", ModInfo" + std::to_string(i) + " I";
    }
    s += ", Pins I, Version T20, AdditionalInfo T100, MemberType I, PowerInfo T30, Picture T30";
    for (int i = 1; i <= 16; ++i) {
        s += ", Param" + std::to_string(i) + " B";
    }
    return s + ", AndText T50, OrText T50, CyclusText T50, ScreenAddress I*, ScreenGroup I*, "
               "On_Off B, ScreenID T20, ScreenName T20*";
}

// Members are built in declaration order, so the folder exists before the module is built on it
// and is removed only after the module is destroyed.
class ActionTables : public ::testing::Test {
protected:
    TempDir dir;
    TDataModuleMRV dm{dir.path(), fixedClock()};

    // The twenty action tables that follow the current member.
    std::vector<ds::Table*> memberDetails() {
        // Pointers into dm that stay valid for the fixture's lifetime; the external message and
        // screen tables are left out because they follow no member or follow another master.
        return {&dm.cdsSWC,  &dm.cdsSWCLookupLoop, &dm.cdsFdr1,   &dm.cdsPSH,      &dm.cdsPIR,
                &dm.cdsCHM8, &dm.cdsVSN,           &dm.cdsPHO,    &dm.cdsCLS,      &dm.cdsHTD,
                &dm.cdsSNG,  &dm.cdsCLK,           &dm.cdsFLG,    &dm.cdsHUE,      &dm.cdsPAD,
                &dm.cdsANM,  &dm.cdsInOld,         &dm.cdsOldRC5, &dm.cdsOldLogic, &dm.cdsOldDim};
    }
};

} // namespace

// Compares every table's layout string with its expected list in one pass, then checks the
// settings table's stored width against its field width.
TEST_F(ActionTables, FieldsInOrderWithTheirWidthsAndKinds) {
    struct Case {
        ds::Table& table;
        std::string fields;
    };
    // Both relay views add a calculated AActionNr after the thirteen shared fields.
    const std::string relay = common("SWCModuleID I", "ActionNr", 50) + ", AActionNr I*";
    const Case cases[] = {
        {dm.cdsSWC, relay},
        {dm.cdsSWCLookupLoop, relay},
        {dm.cdsFdr1, common("Fdr1ModuleID T20", "ActionNr", 50)},
        {dm.cdsPIR, common("PIRModuleID T20", "ActionNr", 50)},
        {dm.cdsCHM8, common("CHM8ModuleID T20", "ActionNr", 50)},
        {dm.cdsVSN, common("VSNModuleID T20", "ActionNR", 20)},
        {dm.cdsPHO, common("PHOModuleID T20", "ActionNR", 40)},
        {dm.cdsCLS, common("CLSModuleID T20", "ActionNr", 50)},
        {dm.cdsHTD, common("HTDModuleID T20", "ActionNr", 40)},
        {dm.cdsSNG, common("SNGModuleID T20", "ActionNr", 40)},
        {dm.cdsFLG, common("FLGModuleID T20", "ActionNr", 50)},
        {dm.cdsHUE, common("HUEModuleID T20", "ActionNr", 40)},
        {dm.cdsPAD, common("PADModuleID T20", "ActionNr", 50)},
        {dm.cdsANM, common("ANMModuleID T20", "ActionNR", 20)},
        {dm.cdsPSH,
         "PshModuleID I, MemberID T20, Switch I, Register I, Function I, Flank I, ActionID T20, "
         "On_Off B, DataAd I, DataGr I, DataName T50, ActionNr I, PshMemo M, Aad I*, AGr I*, "
         "Afct T20*, AName T100*, AFlank T20*"},
        {dm.cdsCLK,
         "CLKModuleID I, MemberID T20, Switch I, Register I, ActionID T20, Function I, On_Off B, "
         "Aad I*, Agr I*, Afct T20*, AName T40*, DataAd I, DataGr I, DataName T50, ActionNr I, "
         "Min I, Hrs I, Dow I, Day I, Mon I, ActionInfo T20, ADow T20, Flank I"},
        {dm.cdsInOld, oldInput("PSHModuleID")},
        {dm.cdsOldRC5, oldInput("OldRC5ModuleID")},
        {dm.cdsOldDim,
         "OldDimModuleID I, MemberID T20, ActionID T20, Function I, On_Off B, Aad I*, Agr I*, "
         "Afct T20*, AName T40*, DataAd I, DataGr I, DataName T50, ActionNr I"},
        {dm.cdsOldLogic,
         "OldLogicModuleID I, MemberID T20, ActionID T20, Function I, On_Off B, ActionNr I, "
         "Aad I*, Agr I*, Afct T20*, AName T40*, DataAd I, DataGr I, DataName T50, AActionNr I*"},
        {dm.cdsEXTMSG,
         "ActionID T20, Function I, Flank I, On_Off B, Aad I*, Agr I*, AFct T20*, AName T50*, "
         "AFlank T40*, DataAd I, DataGr I, DataName T20, MAccount T100, MHost T30, "
         "MUserName T50, MPassWord T40, MRecipients T200, MSubject T50, MBody T200, "
         "SelectionID T20, InOut T20, Register I, TheString T200, Indexer I"},
        {dm.cdsMTNav, "Name T20, Screen T20, Caption T40, Button B, Indexer I, Top I, Left I, "
                      "Width I, Height I, Image T150"},
        {dm.cdsMTBut, kButton},
        {dm.cdsMTSpeedBut, kButton},
        {dm.cdsMTCommBut, kButton},
        {dm.cdsMTAct, kButtonAction},
        {dm.cdsMTSpeedAct, kButtonAction},
        {dm.cdsMTCommAct, kButtonAction},
        {dm.cdsMTReact,
         "ActionID T20, Function I, Flank I, On_Off B, Aad I*, Agr I*, AFct T20*, AName T50*, "
         "AFlank T40*, DataAd I, DataGr I, DataName T50, PCFunct T20, StartIt1 T100, "
         "StartIt2 T100, StartIt3 T100, StartIt4 T100"},
        {dm.cdsMTSettings,
         "ProjectName T20, Comfort1 T20, Comfort2 T20, Comfort3 T20, Comfort4 T20"},
        {dm.cdsMTLookup1, "MemberID T20, Group I, Address I, Name T100, On_Off B"},
        {dm.cdsMTAddMembers, addMembers()},
    };
    // The table name is streamed on failure so the mismatching table can be identified.
    for (const Case& c : cases) {
        EXPECT_EQ(layout(c.table), c.fields) << c.table.name();
    }
    // the stored project name is wider than its field
    dm.cdsMTSettings.createDataSet();
    // The first stored column is ProjectName, which is 200 wide while its field is 20, so the
    // 30-character name set below reads back cut to 20 characters.
    EXPECT_EQ(dm.cdsMTSettings.columns().front().size, 200);
    dm.cdsMTSettings.append();
    dm.cdsMTSettings.fieldByName("ProjectName").setAsString(std::string(30, 'p'));
    EXPECT_EQ(dm.cdsMTSettings.fieldByName("ProjectName").asString(), std::string(20, 'p'));
}

// For each table, creates the data set and then checks the active index's name, the declared index
// names in order, the active index's field string, and that no index except the old logic one is
// unique.
TEST_F(ActionTables, ActiveAndDeclaredIndexes) {
    struct Case {
        ds::Table& table;
        const char* active; // "" for none: stored order
        const char* activeFields;
        std::vector<std::string> declared;
    };
    // An empty active name pairs with empty fields: the reaction table declares an index yet keeps
    // stored order, and the settings table declares none.
    const Case cases[] = {
        {dm.cdsSWC, "cdsSWCIndexAction", "MemberID;ActionNr", {"cdsSWCIndexAction"}},
        {dm.cdsSWCLookupLoop, "cdsSWCIndexAction", "MemberID;ActionNr", {"cdsSWCIndexAction"}},
        {dm.cdsFdr1, "cdsFdr1Index1", "MemberID;ActionNr", {"cdsFdr1Index1"}},
        {dm.cdsPSH, "cdsPSHIndex1", "MemberID;ActionNr", {"cdsPSHIndex1", "cdsPSHSwitchRegister"}},
        {dm.cdsPIR, "cdsPIRIndex1", "MemberID;ActionNr", {"cdsPIRIndex1"}},
        {dm.cdsCHM8, "cdsCHM8Index1", "MemberID;ActionNr", {"cdsCHM8Index1"}},
        {dm.cdsVSN, "cdsVSNIndex1", "MemberID;ActionNr", {"cdsVSNIndex1"}},
        {dm.cdsPHO, "cdsPHOIndex1", "MemberID;ActionNr", {"cdsPHOIndex1"}},
        {dm.cdsCLS, "cdsCLSIndex1", "MemberID;ActionNr", {"cdsCLSIndex1"}},
        {dm.cdsHTD, "cdsHTDIndex1", "MemberID;ActionNr", {"cdsHTDIndex1"}},
        {dm.cdsSNG, "cdsSNGIndex1", "MemberID;ActionNr", {"cdsSNGIndex1"}},
        {dm.cdsCLK,
         "cdsCLKModuleSwitchRegister",
         "MemberID;Switch;Register",
         {"cdsCLKModuleSwitchRegister"}},
        {dm.cdsFLG, "cdsFLGIndex1", "MemberID;ActionNr", {"cdsFLGIndex1"}},
        {dm.cdsHUE, "cdsHUEIndex1", "MemberID;ActionNr", {"cdsHUEIndex1"}},
        {dm.cdsPAD, "cdsPADIndex1", "MemberID;ActionNr", {"cdsPADIndex1"}},
        {dm.cdsANM, "cdsANMIndex", "MemberID;ActionNr", {"cdsANMIndex"}},
        {dm.cdsInOld,
         "cdsInOldIndexSwitchRegister",
         "MemberID;Switch;Register",
         {"cdsInOldIndexSwitchRegister"}},
        {dm.cdsOldRC5,
         "cdsOldRC5IndexSwitch",
         "MemberID;Switch;ActionNr",
         {"cdsOldRC5IndexSwitch", "cdsOldRC5IndexActionNr"}},
        {dm.cdsOldDim, "cdsOldDimIndex1", "MemberID;ActionNr", {"cdsOldDimIndex1"}},
        {dm.cdsOldLogic, "cdsOldLogicIndexAction", "MemberID;ActionNr", {"cdsOldLogicIndexAction"}},
        {dm.cdsEXTMSG, "cdsEXTMSGIndex1", "SelectionID;Register", {"cdsEXTMSGIndex1"}},
        {dm.cdsMTNav, "cdsMTNavIndexer", "Indexer", {"cdsMTNavIndexer"}},
        {dm.cdsMTBut, "cdsMTButIndex1", "Screen;Indexer", {"cdsMTButIndex1"}},
        {dm.cdsMTSpeedBut, "cdsMTSpeedButIndex1", "Indexer", {"cdsMTSpeedButIndex1"}},
        {dm.cdsMTCommBut, "cdsMTCommButIndex1", "Indexer", {"cdsMTCommButIndex1"}},
        {dm.cdsMTAct, "cdsMTActIndex1", "Button;Register", {"cdsMTActIndex1"}},
        {dm.cdsMTSpeedAct, "cdsMTSpeedActIndex1", "Button;Register", {"cdsMTSpeedActIndex1"}},
        {dm.cdsMTCommAct, "cdsMTCommActIndex1", "Button;Register", {"cdsMTCommActIndex1"}},
        {dm.cdsMTReact, "", "", {"cdsMTReactIndex1"}},
        {dm.cdsMTSettings, "", "", {}},
        {dm.cdsMTLookup1, "cdsMTLookUp1Index1", "MemberID", {"cdsMTLookUp1Index1"}},
        {dm.cdsMTAddMembers,
         "cdsMembersIndexGA",
         "Group;Address",
         {"cdsMembersIndexGA", "cdsMembersIndexGADesc", "cdsMembersIndexMemberID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name());
        c.table.createDataSet();
        EXPECT_EQ(c.table.indexName(), c.active);
        EXPECT_EQ(c.table.indexNames(), c.declared);
        // None of the declared names listed is empty, so for the reaction and settings cases the
        // field check never runs; only the uniqueness check applies to them.
        for (const ds::IndexDef& index : c.table.definition().indexes) {
            if (index.name == c.active) {
                EXPECT_EQ(index.fields, c.activeFields);
            }
            // only the old logic actions refuse a second row with the same key
            EXPECT_EQ(index.unique, &c.table == &dm.cdsOldLogic) << index.name;
        }
    }
}

// Appends one row with a mixed-case word in a text field, filters on the same word in capitals,
// and expects the row to remain only where the table is declared to ignore case.
TEST_F(ActionTables, FiltersIgnoreLetterCaseAsDeclared) {
    std::vector<std::pair<ds::Table*, bool>> cases; // table, filters ignore case
    for (ds::Table* t : memberDetails()) {
        cases.emplace_back(t, true);
    }
    // The remaining tables are listed by hand: four more that ignore case and eight that do not.
    cases.insert(cases.end(), {{&dm.cdsEXTMSG, true},
                               {&dm.cdsMTSpeedAct, true},
                               {&dm.cdsMTCommAct, true},
                               {&dm.cdsMTAddMembers, true},
                               {&dm.cdsMTAct, false},
                               {&dm.cdsMTBut, false},
                               {&dm.cdsMTSpeedBut, false},
                               {&dm.cdsMTCommBut, false},
                               {&dm.cdsMTNav, false},
                               {&dm.cdsMTReact, false},
                               {&dm.cdsMTSettings, false},
                               {&dm.cdsMTLookup1, false}});
    for (const auto& [table, ignoresCase] : cases) {
        SCOPED_TRACE(table->name());
        // a text field every one of these tables has
        const char* field = table->findField("MemberID")      ? "MemberID"
                            : table->findField("ActionID")    ? "ActionID"
                            : table->findField("ProjectName") ? "ProjectName"
                                                              : "Name";
        table->createDataSet();
        appendRow(*table, {{field, "Keuken"}});
        // The value sits in single quotes; a case-blind comparison keeps the one row and a
        // case-aware one keeps none.
        table->setFilter(std::string(field) + "='KEUKEN'");
        table->setFiltered(true);
        EXPECT_EQ(table->recordCount(), ignoresCase ? 1 : 0);
    }
}

// ---- master/detail links ----

TEST_F(ActionTables, ActionTablesFollowTheCurrentMember) {
    // The member table is the master: each detail row takes its MemberID from whichever member is
    // current when it is posted.
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "M1", 1, 10, "Keuken");
    addMember(dm.cdsMembers, "M2", 1, 11, "Gang");
    addMember(dm.cdsMembers, "M3", 1, 12, "Zolder"); // no actions

    for (ds::Table* t : memberDetails()) {
        SCOPED_TRACE(t->name());
        t->createDataSet();
        // two actions of M1, one of M2, appended out of their order
        const std::pair<const char*, int> rows[] = {{"M1", 2}, {"M2", 1}, {"M1", 1}};
        for (const auto& [member, nr] : rows) {
            // Locating the member before append makes it the current master row, and post then
            // fills MemberID from it, as the check after post confirms.
            ASSERT_TRUE(dm.cdsMembers.locate("MemberID", member));
            t->append();
            t->fieldByName("ActionNr").setAsInteger(nr);
            // findField gives null for tables without Switch, so only tables indexed by input get
            // it; setting it to the action number keeps their order the same as ordering by
            // ActionNr.
            if (ds::Field* input = t->findField("Switch")) {
                input->setAsInteger(nr); // orders the tables indexed by input
            }
            t->post();
            EXPECT_EQ(cell(*t, "MemberID"), member);
        }
    }

    struct Case {
        const char* member;
        std::vector<int> actionNrs; // in the order of the active index
    };
    // M1 is visited a second time to show that moving back to a member brings its rows back,
    // sorted 1 then 2 even though 2 was appended first.
    const Case cases[] = {{"M1", {1, 2}}, {"M2", {1}}, {"M3", {}}, {"M1", {1, 2}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(dm.cdsMembers.locate("MemberID", c.member));
        for (ds::Table* t : memberDetails()) {
            SCOPED_TRACE(t->name() + " " + c.member);
            std::vector<int> seen;
            // A first/next walk sees only the current member's rows, in the active index's order.
            for (t->first(); !t->eof(); t->next()) {
                EXPECT_EQ(cell(*t, "MemberID"), c.member);
                seen.push_back(t->fieldByName("ActionNr").asInteger());
            }
            EXPECT_EQ(seen, c.actionNrs);
        }
    }
}

// The external message table has no MemberID, so rows stay visible when members are added around
// them, and they come back sorted by SelectionID and then Register.
TEST_F(ActionTables, ExternalMessagesFollowNoMember) {
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "M1", 1, 10, "Keuken");
    dm.cdsEXTMSG.createDataSet();
    appendRow(dm.cdsEXTMSG, {{"SelectionID", "B"}, {"Register", 1}});
    appendRow(dm.cdsEXTMSG, {{"SelectionID", "A"}, {"Register", 2}});
    appendRow(dm.cdsEXTMSG, {{"SelectionID", "A"}, {"Register", 1}});
    // Adding a member after the rows must neither hide nor reorder them.
    addMember(dm.cdsMembers, "M2", 1, 11, "Gang");

    std::vector<std::string> order;
    for (dm.cdsEXTMSG.first(); !dm.cdsEXTMSG.eof(); dm.cdsEXTMSG.next()) {
        // cell returns text, so each entry is SelectionID followed by Register, for example "A1".
        order.push_back(cell(dm.cdsEXTMSG, "SelectionID") + cell(dm.cdsEXTMSG, "Register"));
        EXPECT_EQ(cell(dm.cdsEXTMSG, "AFlank"), kNull); // never filled
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2", "B1"}));
    EXPECT_EQ(dm.cdsEXTMSG.findField("MemberID"), nullptr);
}

// Pairs each declared spelling with another casing of the same name; fieldByName must return the
// very same field object for both.
TEST_F(ActionTables, FieldNamesMatchWithoutRegardToCase) {
    struct Case {
        ds::Table& table;
        const char* declared;
        const char* other;
    };
    const Case cases[] = {
        {dm.cdsVSN, "ActionNR", "ActionNr"}, {dm.cdsPHO, "ActionNR", "ActionNr"},
        {dm.cdsANM, "ActionNR", "ActionNr"}, {dm.cdsSWC, "ActionNr", "ActionNR"},
        {dm.cdsPSH, "AGr", "Agr"},           {dm.cdsSWC, "Agr", "AGr"},
        {dm.cdsFdr1, "Afct", "AFct"},        {dm.cdsEXTMSG, "AFct", "Afct"},
        {dm.cdsInOld, "Aflank", "AFlank"},   {dm.cdsMTAct, "AFlank", "Aflank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name() + " " + c.other);
        EXPECT_EQ(&c.table.fieldByName(c.other), &c.table.fieldByName(c.declared));
    }
    // and a value written under one name reads under the other
    dm.cdsVSN.createDataSet();
    appendRow(dm.cdsVSN, {{"ActionNr", 7}});
    EXPECT_EQ(dm.cdsVSN.fieldByName("ActionNR").asInteger(), 7);
}

// The old logic table refuses a second row only when both the member and the number repeat.
TEST_F(ActionTables, OldLogicRefusesASecondActionWithTheSameNumber) {
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "L1", 2, 20, "Logica");
    addMember(dm.cdsMembers, "L2", 2, 21, "Logica 2");
    dm.cdsOldLogic.createDataSet();
    dm.cdsOldDim.createDataSet();

    ASSERT_TRUE(dm.cdsMembers.locate("MemberID", "L1"));
    appendRow(dm.cdsOldLogic, {{"ActionNr", 70}});
    dm.cdsOldLogic.append();
    dm.cdsOldLogic.fieldByName("ActionNr").setAsInteger(70);
    // A duplicate post throws KeyViolation and leaves the table in insert mode with the row not
    // stored, so cancel must come before the next append.
    EXPECT_THROW(dm.cdsOldLogic.post(), ds::KeyViolation);
    EXPECT_EQ(dm.cdsOldLogic.state(), ds::TableState::Insert);
    dm.cdsOldLogic.cancel();
    appendRow(dm.cdsOldLogic, {{"ActionNr", 71}}); // another number
    ASSERT_TRUE(dm.cdsMembers.locate("MemberID", "L2"));
    appendRow(dm.cdsOldLogic, {{"ActionNr", 70}}); // another member
    // Detaching from the master shows the rows of every member: two for L1 and one for L2.
    dm.cdsOldLogic.setMasterSource(nullptr);
    EXPECT_EQ(dm.cdsOldLogic.recordCount(), 3);

    // the other indexes allow duplicates
    appendRow(dm.cdsOldDim, {{"ActionNr", 70}});
    EXPECT_NO_THROW(appendRow(dm.cdsOldDim, {{"ActionNr", 70}}));
    EXPECT_EQ(dm.cdsOldDim.recordCount(), 2);
}

// The second relay view fills only the master link on post: MemberID comes from the current
// member, while the key and the calculated fields stay null.
TEST_F(ActionTables, SecondRelayViewFillsAndDescribesNothing) {
    dm.cdsLookup1.createDataSet();
    addMember(dm.cdsLookup1, "R1", 3, 30, "Relais");
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "M1", 2, 17, "Keuken");
    dm.cdsSWCLookupLoop.createDataSet();
    // R1 exists in the lookup table, yet none of the calculated fields below picks up anything
    // from it.
    appendRow(dm.cdsSWCLookupLoop, {{"ActionID", "R1"}, {"ActionNr", 5}, {"Function", 48}});

    for (const char* field : {"SWCModuleID", "Aad", "Agr", "AName", "Afct", "AActionNr"}) {
        EXPECT_EQ(cell(dm.cdsSWCLookupLoop, field), kNull) << field;
    }
    EXPECT_EQ(cell(dm.cdsSWCLookupLoop, "MemberID"), "M1"); // the link, not a handler
}

// ---- screen tables ----

TEST_F(ActionTables, ScreensButtonsAndActionsFollowTheirMasters) {
    // A row appended to a detail table is linked to the master row that is current at that moment,
    // so the order of appends decides which master each row belongs to.
    dm.cdsMTNav.createDataSet();
    dm.cdsMTBut.createDataSet();
    dm.cdsMTAct.createDataSet();
    // N1 on screen S1 is current, so the buttons appended next belong to S1.
    appendRow(dm.cdsMTNav, {{"Name", "N1"}, {"Screen", "S1"}, {"Indexer", 1}});
    appendRow(dm.cdsMTBut, {{"Name", "B2"}, {"Indexer", 1}});
    appendRow(dm.cdsMTBut, {{"Name", "B1"}, {"Indexer", 2}}); // current: takes the actions
    appendRow(dm.cdsMTAct, {{"Register", 2}});
    appendRow(dm.cdsMTAct, {{"Register", 1}});
    // N2 becomes current, so B3 belongs to screen S2.
    appendRow(dm.cdsMTNav, {{"Name", "N2"}, {"Screen", "S2"}, {"Indexer", 2}});
    appendRow(dm.cdsMTBut, {{"Name", "B3"}, {"Indexer", 1}});
    appendRow(dm.cdsMTNav, {{"Name", "N3"}, {"Screen", "S1"}, {"Indexer", 3}}); // same screen

    // Joins one field over all visible rows, each followed by a blank, so an empty view gives an
    // empty string.
    auto names = [](ds::Table& t, const char* field) {
        std::string out;
        for (t.first(); !t.eof(); t.next()) {
            out += cell(t, field) + " ";
        }
        return out;
    };
    struct Case {
        const char* nav;
        const char* buttons; // in Indexer order
    };
    const Case cases[] = {{"N1", "B2 B1 "}, {"N2", "B3 "}, {"N3", "B2 B1 "}};
    for (const Case& c : cases) {
        ASSERT_TRUE(dm.cdsMTNav.locate("Name", c.nav));
        EXPECT_EQ(names(dm.cdsMTBut, "Name"), c.buttons) << c.nav;
    }
    ASSERT_TRUE(dm.cdsMTNav.locate("Name", "N1"));
    ASSERT_TRUE(dm.cdsMTBut.locate("Name", "B1"));
    // Within B1 the actions come sorted by Register, although 2 was appended first.
    EXPECT_EQ(names(dm.cdsMTAct, "Register"), "1 2 ");
    ASSERT_TRUE(dm.cdsMTBut.locate("Name", "B2"));
    // No actions were appended while B2 was current.
    EXPECT_EQ(names(dm.cdsMTAct, "Register"), "");

    // speed and communication actions follow their own buttons
    struct Pair {
        ds::Table& buttons;
        ds::Table& actions;
    };
    // Each button table and its action table repeat the pattern: the action appended under X1 is
    // hidden once X2 is current, and reappears with Button set to X1 once X1 is located again.
    for (const Pair& p :
         {Pair{dm.cdsMTSpeedBut, dm.cdsMTSpeedAct}, Pair{dm.cdsMTCommBut, dm.cdsMTCommAct}}) {
        SCOPED_TRACE(p.actions.name());
        p.buttons.createDataSet();
        p.actions.createDataSet();
        appendRow(p.buttons, {{"Name", "X1"}, {"Indexer", 1}});
        appendRow(p.actions, {{"Register", 1}});
        appendRow(p.buttons, {{"Name", "X2"}, {"Indexer", 2}});
        EXPECT_TRUE(p.actions.isEmpty());
        ASSERT_TRUE(p.buttons.locate("Name", "X1"));
        EXPECT_EQ(names(p.actions, "Button"), "X1 ");
    }
}

// Reactions have no active index and keep insertion order; the added-member table's calculated
// screen fields stay null even when ScreenID equals a MemberID.
TEST_F(ActionTables, ReactionsKeepStoredOrderAndAddMembersStayUndescribed) {
    dm.cdsMTReact.createDataSet();
    for (const char* id : {"Z9", "A1", "M5"}) {
        appendRow(dm.cdsMTReact, {{"ActionID", id}});
    }
    std::string order;
    for (dm.cdsMTReact.first(); !dm.cdsMTReact.eof(); dm.cdsMTReact.next()) {
        order += cell(dm.cdsMTReact, "ActionID") + " ";
    }
    EXPECT_EQ(order, "Z9 A1 M5 ");

    dm.cdsMTAddMembers.createDataSet();
    appendRow(dm.cdsMTAddMembers, {{"MemberID", "A1"}, {"ScreenID", "A1"}});
    for (const char* field : {"ScreenAddress", "ScreenGroup", "ScreenName"}) {
        EXPECT_EQ(cell(dm.cdsMTAddMembers, field), kNull) << field;
    }
}

TEST_F(ActionTables, StatusAndFontTablesTakeTheStructureOfTheirData) {
    // A minimal data packet with a 40-wide string field, an integer field and one row.
    const std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="FontName" fieldtype="string" WIDTH="40"/>)"
        R"(<FIELD attrname="Size" fieldtype="i4"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW FontName="Arial" Size="12"/>)"
        R"(</ROWDATA></DATAPACKET>)";
    // These four tables declare no fields, so createDataSet throws and loading the packet is what
    // gives them fields and rows.
    for (ds::Table* t :
         {&dm.cdsMTStatus, &dm.cdsMTButFont, &dm.cdsMTSpeedButFont, &dm.cdsMTCommButFont}) {
        SCOPED_TRACE(t->name());
        EXPECT_EQ(t->fieldCount(), 0);
        EXPECT_THROW(t->createDataSet(), ds::Error);
        t->loadFromXml(xml);
        EXPECT_EQ(layout(*t), "FontName T40, Size I");
        EXPECT_EQ(cell(*t, "FontName"), "Arial");
    }
}
