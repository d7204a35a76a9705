/*
 * Tests the calculated fields and record rules that TDataModuleMRV attaches to its action tables.
 * A fixture builds the module in a temporary directory with a fixed clock and fills cdsLookup1
 * with members. Each test appends rows and reads calculated cells back through cell, where kNull
 * stands for an empty field. The cases cover the shared description rule, its input-module, relay,
 * logic and clock variants, read-out decoding, search results, the action keys written on post,
 * and the table of published handler names.
 */
#include "RowSupport.h"
#include "TestSupport.h"
#include "project/TDataModuleMRV.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zd::project;
using namespace zd::project::test;

namespace {

class ActionRules : public ::testing::Test {
protected:
    TempDir dir;
    // dm is declared after dir, and members are built in declaration order, so the directory
    // exists before the module is given its path.
    TDataModuleMRV dm{dir.path(), fixedClock()};

    void SetUp() override {
        dm.cdsLookup1.createDataSet();
        addMember(dm.cdsLookup1, "M1", 3, 12, "Keuken");
        // AB10 comes first by MemberID, AB11 first by name
        addMember(dm.cdsLookup1, "AB10", 4, 40, "Zolder");
        addMember(dm.cdsLookup1, "AB11", 5, 50, "Berging");
        addMember(dm.cdsLookup1, "DATAW1", 6, 60, "Lid DATAW1");
        // Two IDs that differ only in letter case show that the member search compares
        // case-sensitively.
        addMember(dm.cdsLookup1, "dataw1", 7, 70, "Lid dataw1");
        // A hundred-character name is longer than any AName field, so the truncation tests can see
        // the cut.
        addMember(dm.cdsLookup1, "LONG", 8, 80, std::string(100, 'x').c_str());
        // Leaving the lookup on its name index lets the tests see whether a search switched it to
        // the MemberID index.
        dm.cdsLookup1.setIndexName("cdsLookup1IndexName");
    }

    // The fifteen tables described by the shared rule.
    std::vector<ds::Table*> sharedRuleTables() {
        return {&dm.cdsFdr1, &dm.cdsPIR, &dm.cdsCHM8,   &dm.cdsVSN,    &dm.cdsPHO,
                &dm.cdsCLS,  &dm.cdsHTD, &dm.cdsSNG,    &dm.cdsFLG,    &dm.cdsHUE,
                &dm.cdsPAD,  &dm.cdsANM, &dm.cdsEXTMSG, &dm.cdsOldRC5, &dm.cdsOldDim};
    }
};

// Values of a described row; kNull for an empty field.
struct Described {
    std::string aad;
    std::string agr;
    std::string name;
    std::string fct;
};

// Reads the four described cells of the table's current row.
Described described(const ds::Table& t) {
    return {cell(t, "Aad"), cell(t, "Agr"), cell(t, "AName"), cell(t, "Afct")};
}

// Compares each field on its own, so a failure names the field that differs.
void expectDescribed(const ds::Table& t, const Described& want) {
    const Described got = described(t);
    EXPECT_EQ(got.aad, want.aad);
    EXPECT_EQ(got.agr, want.agr);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.fct, want.fct);
}

} // namespace

// ---- the shared rule ----

TEST_F(ActionRules, SharedRuleDescribesTargetDataTargetAndFunction) {
    struct Case {
        const char* actionId;
        int function;
        Described want;
    };
    // Function texts come from a list that runs from -15 to 255; 0 gives no text, while 1 to 15
    // all read "Null". DATAW and MISCW take the row's own DataAd, DataGr and DataName, and a
    // missing member gives null address and group with the name "Undefined Member".
    const Case cases[] = {
        {"", 0, {"0", "0", "", ""}},
        {"", 48, {"0", "0", "", "Set"}},
        {"", 1, {"0", "0", "", "Null"}},
        {"", 15, {"0", "0", "", "Null"}},
        {"", 16, {"0", "0", "", "Reset"}},
        {"", 255, {"0", "0", "", "Program"}},
        {"", -15, {"0", "0", "", "Null"}}, // truncated toward zero
        // outside the function list: no text
        {"", 256, {"0", "0", "", ""}},
        {"", -16, {"0", "0", "", ""}},
        {"", 1 << 30, {"0", "0", "", ""}},
        {"M1", 32, {"12", "3", "Keuken", "Toggle"}},
        {"ZZ9", 0, {kNull, kNull, "Undefined Member", ""}},
        // the Data fields, whatever the lookup holds
        {"DATAW", 0, {"12", "3", "Doel", ""}},
        {"MISCW", 64, {"12", "3", "Doel", "Misc"}},
        // other letter case: searched as a member
        {"dataw", 0, {"70", "7", "Lid dataw1", ""}},
        {"Dataw", 0, {kNull, kNull, "Undefined Member", ""}},
        // the first by MemberID, not by name
        {"AB1", 0, {"40", "4", "Zolder", ""}},
        {"AB11", 0, {"50", "5", "Berging", ""}},
    };
    // Every shared-rule table runs through every case, so all fifteen must behave alike.
    for (ds::Table* t : sharedRuleTables()) {
        t->createDataSet();
        for (const Case& c : cases) {
            SCOPED_TRACE(t->name() + " '" + c.actionId + "' " + std::to_string(c.function));
            // The index is reset before each row, so the check below sees only this row's search.
            dm.cdsLookup1.setIndexName("cdsLookup1IndexName");
            appendRow(*t, {{"ActionID", c.actionId},
                           {"Function", c.function},
                           {"DataAd", 12},
                           {"DataGr", 3},
                           {"DataName", "Doel"}});
            expectDescribed(*t, c.want);
            // the lookup is left on its MemberID order after any search
            EXPECT_EQ(dm.cdsLookup1.indexName(),
                      *c.actionId == '\0' ? "cdsLookup1IndexName" : "cdsLookup1IndexMemberID");
        }
        // a long name is cut to the width of AName (40, or 50 in cdsEXTMSG)
        appendRow(*t, {{"ActionID", "LONG"}});
        // Filling with the field's own size checks that the name is cut to the AName width,
        // whatever that width is.
        EXPECT_EQ(cell(*t, "AName"), std::string(t->fieldByName("AName").size(), 'x'));
        EXPECT_GE(t->fieldByName("AName").size(), 40);
        // the flank fields of the rule's tables stay empty
        if (ds::Field* flank = t->findField("AFlank")) {
            EXPECT_TRUE(flank->isNull());
        }
    }
}

// Before AB1 exists, "AB1" finds AB10 as the first longer ID; once AB1 is added, the exact match
// wins.
TEST_F(ActionRules, SharedRuleTakesAnExactMemberBeforeLongerOnes) {
    dm.cdsFdr1.createDataSet();
    appendRow(dm.cdsFdr1, {{"ActionID", "AB1"}});
    EXPECT_EQ(cell(dm.cdsFdr1, "AName"), "Zolder"); // AB10
    addMember(dm.cdsLookup1, "AB1", 9, 90, "Hal");
    appendRow(dm.cdsFdr1, {{"ActionID", "AB1"}});
    EXPECT_EQ(cell(dm.cdsFdr1, "AName"), "Hal");
    // and the lookup stands on the member found
    EXPECT_EQ(cell(dm.cdsLookup1, "MemberID"), "AB1");
}

// With the lookup closed a member cannot be found, but the function text still comes out; DATAW
// reads the row's data fields, and the name is null here because no DataName was given.
TEST_F(ActionRules, DescriptionWithTheProjectLookupClosed) {
    dm.cdsLookup1.close();
    dm.cdsPIR.createDataSet();
    appendRow(dm.cdsPIR, {{"ActionID", "M1"}, {"Function", 48}});
    expectDescribed(dm.cdsPIR, {kNull, kNull, "Undefined Member", "Set"});
    appendRow(dm.cdsPIR, {{"ActionID", "DATAW"}, {"DataAd", 1}, {"DataGr", 2}});
    expectDescribed(dm.cdsPIR, {"1", "2", kNull, ""});
}

TEST_F(ActionRules, FunctionNamesComeFromTheFunctionList) {
    // The module reads Functions.ini when it is constructed, so a fresh module is built after the
    // file is written; dm was built before it existed.
    writeFile(dir.path() / "Functions.ini", "[FunctionText]\n3=Zet\n");
    TDataModuleMRV module(dir.path(), fixedClock());
    module.cdsHUE.createDataSet();
    appendRow(module.cdsHUE, {{"Function", 48}});
    // Entry 3 of the file's list is the one that function 48 reads.
    EXPECT_EQ(cell(module.cdsHUE, "Afct"), "Zet");
}

// ---- input modules ----

TEST_F(ActionRules, InputModuleRulesDifferAsListed) {
    struct Case {
        ds::Table& table;
        const char* actionId;
        int flank;
        bool searched; // the member search switched the lookup's index
        Described want;
        const char* flankText;
    };
    ds::Table& psh = dm.cdsPSH;
    ds::Table& old = dm.cdsInOld;
    // cdsPSH and cdsInOld differ case by case. With no target, PSH leaves the fields null while
    // InOld fills them, and flank 5 gives InOld "Pulsteller". A PushPulse or data target is
    // described from the row's data without a search in PSH, but InOld searches first. A flank
    // outside the list gives an empty text, while -1 and 256 give null.
    const Case cases[] = {
        // no target
        {psh, "", 5, false, {kNull, kNull, kNull, "Toggle"}, kNull},
        {psh, "", 2, false, {kNull, kNull, kNull, "Toggle"}, kNull},
        {old, "", 5, false, {"0", "0", "Pulsteller", "Toggle"}, "---"},
        {old, "", 2, false, {"0", "0", "", "Toggle"}, kNull},
        // a member target
        {psh, "M1", 5, true, {"0", "0", "Pulsteller", "Toggle"}, "----"},
        {old, "M1", 5, true, {"12", "3", "Keuken", "Toggle"}, "Pulsen"},
        {psh, "M1", 1, true, {"12", "3", "Keuken", "Toggle"}, "Indrukken"},
        {psh, "M1", -1, true, {"12", "3", "Keuken", "Toggle"}, kNull},
        {old, "M1", 256, true, {"12", "3", "Keuken", "Toggle"}, kNull},
        {psh, "ZZ", 10, true, {kNull, kNull, "Undefined Member", "Toggle"}, "Invers volgen"},
        // a flank the list does not hold: no text
        {psh, "M1", 11, true, {"12", "3", "Keuken", "Toggle"}, ""},
        {old, "M1", 255, true, {"12", "3", "Keuken", "Toggle"}, ""},
        // push-pulse and data targets
        {psh, "PushPulse3", 5, false, {"7", "2", "Puls", "Toggle"}, "----"},
        {psh, "PushPulse3", 1, false, {"7", "2", "Puls", "Toggle"}, "Indrukken"},
        {old, "PushPulse3", 1, true, {"7", "2", "Puls", "Toggle"}, "Indrukken"},
        {psh, "MISCW", 0, false, {"7", "2", "Puls", "Toggle"}, "Loslaten"},
        {psh, "DATAW", 5, false, {"0", "0", "Pulsteller", "Toggle"}, "----"},
        {old, "MISCW", 0, true, {"7", "2", "Puls", "Toggle"}, "Loslaten"},
        {old, "DATAW", 5, true, {"7", "2", "Puls", "Toggle"}, "Pulsen"},
    };
    psh.createDataSet();
    old.createDataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name() + " '" + c.actionId + "' flank " + std::to_string(c.flank));
        // The index is reset before each row, so searched reflects this row alone.
        dm.cdsLookup1.setIndexName("cdsLookup1IndexName");
        appendRow(c.table, {{"ActionID", c.actionId},
                            {"Flank", c.flank},
                            {"Function", 32},
                            {"DataAd", 7},
                            {"DataGr", 2},
                            {"DataName", "Puls"}});
        expectDescribed(c.table, c.want);
        EXPECT_EQ(cell(c.table, "AFlank"), c.flankText);
        EXPECT_EQ(dm.cdsLookup1.indexName(),
                  c.searched ? "cdsLookup1IndexMemberID" : "cdsLookup1IndexName");
    }
}

// ---- relay, logic and clock ----

TEST_F(ActionRules, PauseAndRelayTimerCodesAndActionNumberBases) {
    struct Case {
        ds::Table& table;
        const char* actionId;
        int actionNr;
        Described want;
        const char* actionNumber;
    };
    ds::Table& swc = dm.cdsSWC;
    ds::Table& logic = dm.cdsOldLogic;
    // AActionNr counts from 42 in cdsSWC and from 65 in cdsOldLogic; for example 50 gives 8 and 41
    // gives -1, while 1 in the old logic gives -64. The same pause code is labelled with opposite
    // units in the two tables, such as PAUZE130 giving 30 sec in SWC and 30 min in the old logic.
    const Case cases[] = {
        {swc, "PAUZE130", 42, {"30", "1", "Internal Pauze: 30 sec", ""}, "0"},
        {swc, "PAUZE25", 50, {"5", "2", "Internal Pauze: 5 min", ""}, "8"},
        {swc, "PAUZE830", 41, {"30", "8", "Internal Pauze: 30 min", ""}, "-1"},
        {swc, "PAUZE1007", 0, {"7", "1", "Internal Pauze: 7 sec", ""}, "-42"},
        {logic, "PAUZE830", 65, {"30", "8", "Internal Pauze: 30 sec", ""}, "0"},
        {logic, "PAUZE130", 70, {"30", "1", "Internal Pauze: 30 min", ""}, "5"},
        {swc, "RELTIM300", 43, {"300", "0", "Timer Value: 300", ""}, "1"},
        // no relay timer in the old logic: a member search
        {logic, "RELTIM300", 1, {kNull, kNull, "Undefined Member", ""}, "-64"},
        {swc, "DATAW", 44, {"12", "3", "Doel", ""}, "2"},
        {logic, "MISCW", 66, {"12", "3", "Doel", ""}, "1"},
        {swc, "M1", 45, {"12", "3", "Keuken", ""}, "3"},
        {logic, "", 67, {"0", "0", "", ""}, "2"},
        // digits that are no whole number read as 0
        {swc, "PAUZE", 46, {"0", "0", "Internal Pauze: 0 min", ""}, "4"},
        {swc, "PAUZE1", 47, {"0", "1", "Internal Pauze: 0 sec", ""}, "5"},
        {swc, "PAUZEx30", 48, {"30", "0", "Internal Pauze: 30 min", ""}, "6"},
        {swc, "PAUZE13x", 49, {"0", "1", "Internal Pauze: 0 sec", ""}, "7"},
        {swc, "PAUZE1 30", 51, {"0", "1", "Internal Pauze: 0 sec", ""}, "9"},
        {logic, "PAUZE899999999999", 68, {"0", "8", "Internal Pauze: 0 sec", ""}, "3"},
        {swc, "RELTIM", 52, {"0", "0", "Timer Value: 0", ""}, "10"},
        {swc, "RELTIMx", 53, {"0", "0", "Timer Value: 0", ""}, "11"},
        {swc, "RELTIM-5", 54, {"-5", "0", "Timer Value: -5", ""}, "12"},
    };
    swc.createDataSet();
    logic.createDataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name() + " " + c.actionId);
        appendRow(c.table, {{"ActionID", c.actionId},
                            {"ActionNr", c.actionNr},
                            {"DataAd", 12},
                            {"DataGr", 3},
                            {"DataName", "Doel"}});
        expectDescribed(c.table, c.want);
        EXPECT_EQ(cell(c.table, "AActionNr"), c.actionNumber);
    }
}

TEST_F(ActionRules, RelayRowsAreDescribedOnReadOnly) {
    dm.cdsSWC.createDataSet();
    appendRow(dm.cdsSWC, {{"ActionID", "M1"}, {"Function", 48}});
    dm.cdsSWC.edit();
    dm.cdsSWC.fieldByName("ActionID").setAsString("RELTIM9");
    dm.cdsSWC.fieldByName("Function").setAsInteger(0);
    // The calculated fields still show the row as it was before edit, and they only follow the new
    // ActionID and Function after post.
    expectDescribed(dm.cdsSWC, {"12", "3", "Keuken", "Set"}); // not while editing
    dm.cdsSWC.post();
    expectDescribed(dm.cdsSWC, {"9", "0", "Timer Value: 9", ""});
}

TEST_F(ActionRules, ClockMarksFunctionSeventeen) {
    struct Case {
        int function;
        const char* text;
    };
    // Only function 17 is marked "****"; its neighbours 16 and 18 keep the list text.
    const Case cases[] = {{0, ""}, {16, "Reset"}, {17, "****"}, {18, "Reset"}, {48, "Set"}};
    dm.cdsCLK.createDataSet();
    for (const Case& c : cases) {
        appendRow(dm.cdsCLK, {{"ActionID", "M1"}, {"Function", c.function}});
        EXPECT_EQ(cell(dm.cdsCLK, "Afct"), c.text) << c.function;
        EXPECT_EQ(cell(dm.cdsCLK, "AName"), "Keuken");
    }
}

// ---- read-out and search ----

TEST_F(ActionRules, ReadOutDecodesTheActionBytes) {
    struct Case {
        ds::Value lsb1;
        ds::Value msb;
        const char* on;
        const char* flank;
        const char* function;
        const char* group;
        const char* fct;
    };
    // Bit 7 of LSB1 gives On_Off, and MSB splits into Function as MSB/16*16 and Group as MSB%16
    // with C truncation; for example 0x35 gives 48 and 5, and -20 gives -16 and -4. Function 0
    // reads "-" here rather than the empty text of the shared rule, and null bytes read as zero.
    const Case cases[] = {
        {130, 0x35, "True", "1", "48", "5", "Set"},
        {32, 0, "False", "5", "0", "0", "-"},
        {134, 0, "True", "6", "0", "0", "-"}, // not a flank pattern: kept
        {196, 0xF0, "True", "10", "240", "0", "Program"},
        {129, 0x1F, "True", "0", "16", "15", "Reset"},
        {131, 0x20, "True", "2", "32", "0", "Toggle"},
        {132, 0, "True", "3", "0", "0", "-"},
        {136, 0, "True", "4", "0", "0", "-"},
        {192, 0, "True", "9", "0", "0", "-"},
        {ds::Value(), ds::Value(), "False", "0", "0", "0", "-"},
        // bit 7 alone tells on or off, whatever MSB holds
        {32, 0x35, "False", "5", "48", "5", "Set"},
        {2, 0x10, "False", "1", "16", "0", "Reset"},
        // MSB outside a byte: a function outside the list has no text
        {32, 0x100, "False", "5", "256", "0", ""},
        {32, -20, "False", "5", "-16", "-4", ""},
    };
    dm.cdsReadOut.createDataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lsb1.toString() + "/" + c.msb.toString());
        appendRow(dm.cdsReadOut, {{"LSB1", c.lsb1}, {"MSB", c.msb}});
        EXPECT_EQ(cell(dm.cdsReadOut, "On_Off"), c.on);
        EXPECT_EQ(cell(dm.cdsReadOut, "Flank"), c.flank);
        EXPECT_EQ(cell(dm.cdsReadOut, "Function"), c.function);
        EXPECT_EQ(cell(dm.cdsReadOut, "Group"), c.group);
        EXPECT_EQ(cell(dm.cdsReadOut, "AFct"), c.fct);
    }
}

TEST_F(ActionRules, SearchResultsDescribeTheirMember) {
    struct Case {
        const char* memberId;
        const char* aad;
        const char* agr;
        const char* name;
    };
    const Case cases[] = {
        {"", "0", "0", ""},
        {"M1", "12", "3", "Keuken"},
        {"AB1", "40", "4", "Zolder"},
        {"ZZ", kNull, kNull, "Undefined Member"},
        {"LONG", "80", "8", "xxxxxxxxxxxxxxxxxxxx"}, // AName holds 20 here
    };
    dm.cdsSearch.createDataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memberId);
        appendRow(dm.cdsSearch, {{"MemberID", c.memberId}, {"ActionID", "M1"}});
        EXPECT_EQ(cell(dm.cdsSearch, "Aad"), c.aad);
        EXPECT_EQ(cell(dm.cdsSearch, "Agr"), c.agr);
        EXPECT_EQ(cell(dm.cdsSearch, "AName"), c.name);
    }
    // Aad is a text field here, which is why the expected values are compared as strings.
    EXPECT_EQ(dm.cdsSearch.fieldByName("Aad").type(), ds::FieldType::Text);
}

// ---- record defaults and action keys ----

TEST_F(ActionRules, InsertTakesTheMemberAndPostWritesTheActionKey) {
    struct Case {
        ds::Table& table;
        const char* keyField;
        char rule;
    };
    // Rule A sets the key to group*100+address+ActionNr. Rule B, used by the three tables that
    // have Switch and Register, sets it to group*100+address+(Switch-1)*5+Register+1.
    const Case cases[] = {
        {dm.cdsSWC, "SWCModuleID", 'A'},           {dm.cdsFdr1, "Fdr1ModuleID", 'A'},
        {dm.cdsPSH, "PshModuleID", 'B'},           {dm.cdsPIR, "PIRModuleID", 'A'},
        {dm.cdsCHM8, "CHM8ModuleID", 'A'},         {dm.cdsVSN, "VSNModuleID", 'A'},
        {dm.cdsPHO, "PHOModuleID", 'A'},           {dm.cdsCLS, "CLSModuleID", 'A'},
        {dm.cdsHTD, "HTDModuleID", 'A'},           {dm.cdsSNG, "SNGModuleID", 'A'},
        {dm.cdsCLK, "CLKModuleID", 'B'},           {dm.cdsFLG, "FLGModuleID", 'A'},
        {dm.cdsHUE, "HUEModuleID", 'A'},           {dm.cdsPAD, "PADModuleID", 'A'},
        {dm.cdsANM, "ANMModuleID", 'A'},           {dm.cdsInOld, "PSHModuleID", 'B'},
        {dm.cdsOldRC5, "OldRC5ModuleID", 'A'},     {dm.cdsOldDim, "OldDimModuleID", 'A'},
        {dm.cdsOldLogic, "OldLogicModuleID", 'A'},
    };
    // group, address, action number or switch/register -> key
    struct Key {
        const char* member;
        int actionNr;
        int input;
        int reg;
        int keyA;
        int keyB;
    };
    // For example G15A255 with action 200 gives 1500+255+200=1955 under rule A, and with switch 4
    // and register 4 it gives 1500+255+15+4+1=1775 under rule B.
    const Key keys[] = {
        {"G2A17", 5, 3, 2, 222, 230}, // 2*100+17+5; 2*100+17+10+2+1
        {"G1A10", 5, 3, 2, 115, 123}, // 1*100+10+(3-1)*5+2+1
        {"G1A10", 6, 1, 0, 116, 111}, // switch 1, register 0 adds 1
        {"G15A255", 200, 4, 4, 1955, 1775},
        {"G12A0", 7, 1, 6, 1207, 1207}, // 1207 in a text key field
        {"G1A5", 9, 2, 1, 114, 112},    // the same keys as the next member:
        {"G0A105", 9, 2, 1, 114, 112},  // both rows are posted
    };
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "G2A17", 2, 17, "");
    addMember(dm.cdsMembers, "G1A10", 1, 10, "");
    addMember(dm.cdsMembers, "G15A255", 15, 255, "");
    addMember(dm.cdsMembers, "G12A0", 12, 0, "");
    addMember(dm.cdsMembers, "G1A5", 1, 5, "");
    addMember(dm.cdsMembers, "G0A105", 0, 105, "");

    for (const Case& c : cases) {
        c.table.createDataSet();
        for (const Key& k : keys) {
            SCOPED_TRACE(c.table.name() + " " + k.member + " " + std::to_string(k.actionNr));
            // locate makes the member current, and append then copies its MemberID into the new
            // row.
            ASSERT_TRUE(dm.cdsMembers.locate("MemberID", k.member));
            c.table.append();
            EXPECT_EQ(cell(c.table, "MemberID"), k.member);
            c.table.fieldByName("ActionNr").setAsInteger(k.actionNr);
            if (ds::Field* input = c.table.findField("Switch")) {
                input->setAsInteger(k.input);
                c.table.fieldByName("Register").setAsInteger(k.reg);
            }
            // Duplicate keys from different members must still post, as the last two keys show.
            ASSERT_NO_THROW(c.table.post());
            EXPECT_EQ(cell(c.table, c.keyField), std::to_string(c.rule == 'A' ? k.keyA : k.keyB));
            // The key field must be the table's first field.
            EXPECT_EQ(c.table.field(0).name(), c.keyField);
        }
        // Moves the members back to their first record before the next table is tried.
        dm.cdsMembers.first();
    }
}

TEST_F(ActionRules, ActionKeyIsComputedAgainAtEveryPost) {
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "M", 2, 17, "");
    dm.cdsFdr1.createDataSet();
    // A key stored in the row is overwritten: member M at group 2, address 17 with action 5 gives
    // 2*100+17+5=222.
    appendRow(dm.cdsFdr1, {{"ActionNr", 5}, {"Fdr1ModuleID", "9999"}});
    EXPECT_EQ(cell(dm.cdsFdr1, "Fdr1ModuleID"), "222"); // a stored key is never kept

    dm.cdsFdr1.edit();
    dm.cdsFdr1.fieldByName("ActionNr").setAsInteger(6);
    dm.cdsFdr1.post();
    EXPECT_EQ(cell(dm.cdsFdr1, "Fdr1ModuleID"), "223");

    // the member at the moment of posting counts
    dm.cdsMembers.edit();
    dm.cdsMembers.fieldByName("Group").setAsInteger(3);
    dm.cdsMembers.post();
    dm.cdsFdr1.edit();
    dm.cdsFdr1.post();
    EXPECT_EQ(cell(dm.cdsFdr1, "Fdr1ModuleID"), "323");
}

TEST_F(ActionRules, WithoutACurrentMemberTheRowHasNoOwner) {
    dm.cdsPSH.createDataSet(); // cdsMembers closed: no member current
    appendRow(dm.cdsPSH, {{"Switch", 2}, {"Register", 3}});
    EXPECT_EQ(dm.cdsPSH.fieldByName("MemberID").asString(), "");
    // With no current member, group and address count as 0, so rule B gives 0+0+(2-1)*5+3+1=9.
    EXPECT_EQ(cell(dm.cdsPSH, "PshModuleID"), "9"); // 0 + 0 + 5 + 3 + 1

    // An open but empty member table also leaves no current member, so rule A gives just the
    // ActionNr, 4.
    dm.cdsMembers.createDataSet(); // open but empty
    dm.cdsOldDim.createDataSet();
    appendRow(dm.cdsOldDim, {{"ActionNr", 4}});
    EXPECT_EQ(dm.cdsOldDim.fieldByName("MemberID").asString(), "");
    EXPECT_EQ(cell(dm.cdsOldDim, "OldDimModuleID"), "4");
}

TEST_F(ActionRules, ExternalMessagesHaveNoRecordRules) {
    dm.cdsMembers.createDataSet();
    addMember(dm.cdsMembers, "M", 2, 17, "");
    dm.cdsEXTMSG.createDataSet();
    appendRow(dm.cdsEXTMSG, {{"Register", 3}, {"Indexer", 4}, {"SelectionID", "S"}});
    EXPECT_EQ(cell(dm.cdsEXTMSG, "Register"), "3");
    EXPECT_EQ(cell(dm.cdsEXTMSG, "Indexer"), "4");
    EXPECT_EQ(cell(dm.cdsEXTMSG, "ActionID"), kNull);
    // cdsEXTMSG has neither an after-insert nor a before-post rule, so its values stay as given
    // and ActionID stays empty.
    EXPECT_EQ(dm.cdsEXTMSG.definition().afterInsert, nullptr);
    EXPECT_EQ(dm.cdsEXTMSG.definition().beforePost, nullptr);
}

// ---- published handler names ----

TEST_F(ActionRules, EveryPublishedNameReachesItsHandler) {
    const auto names = TDataModuleMRV::handlerNames();
    for (const char* name :
         {"cdsFdr1CalcFields",       "cdsOldDimCalcFields",    "cdsEXTMSGCalcFields",
          "cdsPSHCalcFields",        "cdsInOldCalcFields",     "cdsSWCCalcFields",
          "cdsOldLogicCalcFields",   "cdsCLKCalcFields",       "cdsReadOutCalcFields",
          "cdsSearchCalcFields",     "cdsSWCAfterInsert",      "cdsOldLogicAfterInsert",
          "cdsSWCBeforePost",        "cdsPSHBeforePost",       "cdsCLKBeforePost",
          "cdsInOldBeforePost",      "cdsOldLogicBeforePost",  "cdsMTButCalcFields",
          "cdsMTSpeedButCalcFields", "cdsMTCommButCalcFields", "cdsMTActCalcFields",
          "cdsMTSpeedActCalcFields", "cdsMTCommActCalcFields", "cdsMTReactCalcFields",
          "cdsMTButAfterInsert",     "cdsMTActAfterInsert",    "cdsMTSpeedActAfterInsert",
          "cdsMTCommActAfterInsert", "cdsMTActBeforePost"}) {
        // Each listed name must appear exactly once among the published names.
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    EXPECT_EQ(names.size(), 75u);
    // A name outside the published set throws out_of_range, even for a table such as cdsEXTMSG
    // that has no such rule.
    EXPECT_THROW(dm.handler("cdsSWCLookupLoopCalcFields"), std::out_of_range);
    EXPECT_THROW(dm.handler("cdsEXTMSGBeforePost"), std::out_of_range);

    // a handler called by name on its table does what the table's own event does
    dm.cdsOldDim.createDataSet();
    dm.cdsOldDim.append();
    dm.cdsOldDim.fieldByName("ActionNr").setAsInteger(8);
    // Calling the before-post handler by name on the appended row writes the same key that post
    // would, here 0+0+8=8 with no member.
    dm.handler("cdsOldDimBeforePost")(dm.cdsOldDim);
    EXPECT_EQ(cell(dm.cdsOldDim, "OldDimModuleID"), "8");
    dm.cdsOldDim.post();
    dm.cdsOldDim.edit();
    dm.cdsOldDim.fieldByName("ActionID").setAsString("M1");
    // Here AName already follows the edited ActionID while the row is still in edit.
    EXPECT_EQ(cell(dm.cdsOldDim, "AName"), "Keuken");
}
