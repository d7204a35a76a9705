/*
 * Tests of the rules TDataModuleMRV runs on the screen tables when rows are appended or posted:
 * buttons take caption, state, address and group from the mobile lookup cdsMTLookup1, action
 * tables describe their target from cdsMTLookup1 or cdsLookup1, new actions take Screen, Button
 * and Name from the current screen and button rows, and screen-button actions rewrite lsb and msb
 * before post. SetUp fills both lookups with L1 in each but with different values, so every
 * expectation shows which lookup a table reads. Values are compared as text through cell(), with
 * kNull for null.
 */
#include "RowSupport.h"
#include "TestSupport.h"
#include "project/TDataModuleMRV.h"

#include <gtest/gtest.h>
#include <string>

using namespace zd::project;
using namespace zd::project::test;

namespace {

class ScreenRules : public ::testing::Test {
protected:
    TempDir dir;
    TDataModuleMRV dm{dir.path(), fixedClock()};

    // MOB is only in the mobile lookup, K1 and K10 only in the project lookup.
    void SetUp() override {
        dm.cdsMTLookup1.createDataSet();
        addMember(dm.cdsMTLookup1, "L1", 3, 17, "Licht keuken", true);
        addMember(dm.cdsMTLookup1, "L2", 4, 18, "Licht gang", false);
        addMember(dm.cdsMTLookup1, "MOB", 5, 19, "Alleen mobiel", true);
        dm.cdsLookup1.createDataSet();
        addMember(dm.cdsLookup1, "L1", 6, 60, "Project keuken");
        // K10 comes first by name, K1 first by MemberID
        addMember(dm.cdsLookup1, "K1", 7, 70, "Zolder");
        addMember(dm.cdsLookup1, "K10", 8, 80, "Berging");
    }
};

} // namespace

TEST_F(ScreenRules, ButtonsShowTheirMobileMember) {
    struct Case {
        const char* actionId;
        const char* caption;
        const char* active;
        const char* address;
        const char* group;
    };
    // Matching is by begins-with ("MO" finds MOB) and letter case counts; a button with an empty
    // or unmatched ActionID keeps every shown field null.
    const Case cases[] = {
        {"L1", "Licht keuken", "True", "17", "3"},
        {"L2", "Licht gang", "False", "18", "4"},
        {"MO", "Alleen mobiel", "True", "19", "5"}, // begins with
        {"", kNull, kNull, kNull, kNull},
        {"EmptyButton", kNull, kNull, kNull, kNull},
        // a target the mobile lookup does not hold shows nothing
        {"K1", kNull, kNull, kNull, kNull},
        {"l1", kNull, kNull, kNull, kNull},
    };
    for (ds::Table* t : {&dm.cdsMTBut, &dm.cdsMTSpeedBut, &dm.cdsMTCommBut}) {
        t->createDataSet();
        int indexer = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(t->name() + " '" + c.actionId + "'");
            // Clearing the index and moving to the last row before each append shows the rule sets
            // its own index and position.
            dm.cdsMTLookup1.setIndexName(""); // the rule picks its index itself
            dm.cdsMTLookup1.last();
            // Indexer rises per row so every button row differs.
            appendRow(*t, {{"Name", "B"}, {"ActionID", c.actionId}, {"Indexer", ++indexer}});
            EXPECT_EQ(cell(*t, "ActionCapt"), c.caption);
            EXPECT_EQ(cell(*t, "Active"), c.active);
            EXPECT_EQ(cell(*t, "IndAd"), c.address);
            EXPECT_EQ(cell(*t, "IndGr"), c.group);
        }
    }
    // With the mobile lookup closed the caption stays null.
    dm.cdsMTLookup1.close();
    appendRow(dm.cdsMTBut, {{"ActionID", "L1"}});
    EXPECT_EQ(cell(dm.cdsMTBut, "ActionCapt"), kNull);
}

TEST_F(ScreenRules, ButtonActionsAreDescribedFromTheirLookup) {
    struct Case {
        ds::Table& table;
        const char* actionId;
        int flank;
        const char* aad;
        const char* agr;
        const char* name;
        const char* flankText;
    };
    ds::Table& act = dm.cdsMTAct;
    ds::Table& speed = dm.cdsMTSpeedAct;
    ds::Table& comm = dm.cdsMTCommAct;
    ds::Table& react = dm.cdsMTReact;
    // MISCW and DATAW describe the row's own Data fields (12, 9, "Doel") instead of a lookup row;
    // an unmatched ID gives null Aad and Agr with "Undefined Member"; an empty ID gives 0, 0 and
    // an empty name with a null AFlank; a flank outside 0..10 gives "".
    const Case cases[] = {
        // screen-button actions: the mobile lookup
        {act, "L1", 4, "17", "3", "Licht keuken", "Lang drukken"},
        {act, "MISCW", 0, "12", "9", "Doel", "Loslaten"},
        {act, "DATAW", 1, "12", "9", "Doel", "Indrukken"},
        {act, "K1", 2, kNull, kNull, "Undefined Member", "Indrukken en loslaten"},
        {act, "", 4, "0", "0", "", kNull},
        {act, "L1", 11, "17", "3", "Licht keuken", ""}, // beyond the flank list
        {act, "L1", -1, "17", "3", "Licht keuken", ""},
        // the others: the project lookup
        {speed, "MOB", 4, kNull, kNull, "Undefined Member", "Lang drukken"},
        {speed, "L1", 3, "60", "6", "Project keuken", "Kort drukken"},
        {comm, "MOB", 4, kNull, kNull, "Undefined Member", "Lang drukken"},
        {comm, "MISCW", 0, "12", "9", "Doel", "Loslaten"},
        {react, "L1", 10, "60", "6", "Project keuken", "Invers volgen"},
        {react, "", 0, "0", "0", "", kNull},
        {react, "ZZ", 99, kNull, kNull, "Undefined Member", ""},
    };
    for (ds::Table* t : {&act, &speed, &comm, &react}) {
        t->createDataSet();
    }
    int reg = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name() + " '" + c.actionId + "'");
        // Tables with a Register field get the counter there, the others in PCFunct.
        appendRow(c.table, {{"ActionID", c.actionId},
                            {"Flank", c.flank},
                            {"Function", 48},
                            {"DataAd", 12},
                            {"DataGr", 9},
                            {"DataName", "Doel"},
                            {c.table.findField("Register") ? "Register" : "PCFunct", ++reg}});
        EXPECT_EQ(cell(c.table, "Aad"), c.aad);
        EXPECT_EQ(cell(c.table, "Agr"), c.agr);
        EXPECT_EQ(cell(c.table, "AName"), c.name);
        EXPECT_EQ(cell(c.table, "AFlank"), c.flankText);
        EXPECT_EQ(cell(c.table, "AFct"), "Set");
    }
    // The button-action rule leaves the mobile lookup on this index.
    EXPECT_EQ(dm.cdsMTLookup1.indexName(), "cdsMTLookUp1Index1");
}

TEST_F(ScreenRules, ProjectLookupIsSearchedInItsCurrentOrder) {
    struct Case {
        const char* lookupIndex;
        const char* name;
    };
    // K1 is matched by begins-with, so under the name index K10 ("Berging") sorts before K1
    // ("Zolder") and is found first.
    const Case cases[] = {
        {"cdsLookup1IndexName", "Berging"},    // K10 first by name
        {"cdsLookup1IndexMemberID", "Zolder"}, // exact K1 first
    };
    dm.cdsMTSpeedAct.createDataSet();
    for (const Case& c : cases) {
        dm.cdsLookup1.setIndexName(c.lookupIndex);
        appendRow(dm.cdsMTSpeedAct, {{"ActionID", "K1"}});
        EXPECT_EQ(cell(dm.cdsMTSpeedAct, "AName"), c.name) << c.lookupIndex;
        // These tables search the lookup without changing its index.
        EXPECT_EQ(dm.cdsLookup1.indexName(), c.lookupIndex); // no index is chosen
    }
    // after any module action description the lookup is in MemberID order
    dm.cdsLookup1.setIndexName("cdsLookup1IndexName");
    // Appending to cdsFdr1 switches the project lookup to MemberID order, after which K1 finds
    // "Zolder".
    dm.cdsFdr1.createDataSet();
    appendRow(dm.cdsFdr1, {{"ActionID", "K1"}});
    appendRow(dm.cdsMTSpeedAct, {{"ActionID", "K1"}});
    EXPECT_EQ(cell(dm.cdsMTSpeedAct, "AName"), "Zolder");
}

// A button takes Screen from the current cdsMTNav row, and an action takes Screen and Button from
// the current screen and button rows with Name their concatenation.
TEST_F(ScreenRules, InsertDefaultsComeFromTheCurrentScreenAndButton) {
    dm.cdsMTNav.createDataSet();
    dm.cdsMTBut.createDataSet();
    dm.cdsMTAct.createDataSet();
    appendRow(dm.cdsMTNav, {{"Name", "Start"}, {"Screen", "S1"}});
    appendRow(dm.cdsMTBut, {{"Name", "B2"}});
    EXPECT_EQ(cell(dm.cdsMTBut, "Screen"), "S1");

    dm.cdsMTAct.append();
    EXPECT_EQ(cell(dm.cdsMTAct, "Screen"), "S1");
    EXPECT_EQ(cell(dm.cdsMTAct, "Button"), "B2");
    EXPECT_EQ(cell(dm.cdsMTAct, "Name"), "S1B2");
    dm.cdsMTAct.cancel();

    // a long pair is cut to the width of Name
    appendRow(dm.cdsMTNav, {{"Screen", "Woonkamer beneden"}});
    appendRow(dm.cdsMTBut, {{"Name", "Dimmer"}});
    dm.cdsMTAct.append();
    // "Woonkamer beneden" is 17 characters and "Dimmer" 6; the 23 are cut to 20, leaving
    // "Woonkamer benedenDim".
    EXPECT_EQ(cell(dm.cdsMTAct, "Name"), "Woonkamer benedenDim");
    dm.cdsMTAct.cancel();

    struct Pair {
        ds::Table& buttons;
        ds::Table& actions;
    };
    // The speed and communication actions copy only Button; Screen and Name stay null.
    for (const Pair& p :
         {Pair{dm.cdsMTSpeedBut, dm.cdsMTSpeedAct}, Pair{dm.cdsMTCommBut, dm.cdsMTCommAct}}) {
        p.buttons.createDataSet();
        p.actions.createDataSet();
        appendRow(p.buttons, {{"Name", "Snel1"}});
        p.actions.append();
        EXPECT_EQ(cell(p.actions, "Button"), "Snel1") << p.actions.name();
        EXPECT_EQ(cell(p.actions, "Screen"), kNull) << p.actions.name();
        EXPECT_EQ(cell(p.actions, "Name"), kNull) << p.actions.name();
        p.actions.cancel();
    }
}

// With the masters closed Screen and Button are null while Name is an empty string.
TEST_F(ScreenRules, InsertDefaultsWithClosedMastersAreEmpty) {
    dm.cdsMTAct.createDataSet();
    dm.cdsMTAct.append();
    EXPECT_EQ(cell(dm.cdsMTAct, "Screen"), kNull);
    EXPECT_EQ(cell(dm.cdsMTAct, "Button"), kNull);
    EXPECT_EQ(cell(dm.cdsMTAct, "Name"), "");
}

TEST_F(ScreenRules, ScreenButtonActionBytesBeforePost) {
    struct Case {
        const char* actionId;
        int function;
        const char* lsb; // after posting a row stored with lsb 5 and msb 6
        const char* msb;
    };
    // With a non-zero Aad, lsb becomes the address and msb the group plus Function: L1 with 48
    // gives 17 and 3 + 48 = 51; DATAW uses the Data target, 12 and 9 + 16 = 25; Aad 0 or null
    // leaves the stored 5 and 6.
    const Case cases[] = {
        {"L1", 48, "17", "51"},                        // address 17, group 3 + function 48
        {"L2", 240, "18", "244"},                      // group 4 + 240
        {"L1", 0, "17", "3"},      {"", 48, "5", "6"}, // Aad 0: kept
        {"K1", 48, "5", "6"},                          // Aad empty: kept
        {"DATAW", 16, "12", "25"},                     // the Data target counts
    };
    dm.cdsMTAct.createDataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionId);
        appendRow(dm.cdsMTAct, {{"ActionID", c.actionId},
                                {"Function", c.function},
                                {"DataAd", 12},
                                {"DataGr", 9},
                                {"lsb", 5},
                                {"msb", 6}});
        EXPECT_EQ(cell(dm.cdsMTAct, "lsb"), c.lsb);
        EXPECT_EQ(cell(dm.cdsMTAct, "msb"), c.msb);
    }
    // the other action tables keep what was stored
    dm.cdsMTSpeedAct.createDataSet();
    appendRow(dm.cdsMTSpeedAct, {{"ActionID", "L1"}, {"Function", 48}, {"lsb", 5}, {"msb", 6}});
    // Speed actions read the project lookup (address 60 for L1) but do not rewrite lsb and msb.
    EXPECT_EQ(cell(dm.cdsMTSpeedAct, "Aad"), "60");
    EXPECT_EQ(cell(dm.cdsMTSpeedAct, "lsb"), "5");
    EXPECT_EQ(cell(dm.cdsMTSpeedAct, "msb"), "6");
}
