/*
 * Table-driven tests of the lookup functions of MemberTypes: text to member type number, factory
 * address to module-type code, version number to module-type code, dimmer add member names, and
 * the two ways a version string is read as a number. Each test lists known inputs with their
 * results and then inputs outside the tables, which must give 300, an empty string or 0.
 */
#include "project/MemberTypes.h"

#include <gtest/gtest.h>

using namespace zd::project;

// ---- FindMemberType: exact text to member type number ----

TEST(FindMemberType, EveryValueOfTheTableAndUnknownTexts) {
    struct Case {
        const char* value;
        int type;
    };
    // Matching is exact: the values map to 1..28, except that 19 belongs to two texts and "Shade"
    // takes 20; any other text, including a different letter case, trailing space or a "_" suffix,
    // gives 300.
    const Case cases[] = {
        {"SWC", 1},
        {"FDR1", 2},
        {"PSH", 3},
        {"Virt", 4},
        {"PIR", 5},
        {"PAD", 6},
        {"CLS", 7},
        {"HTD", 8},
        {"SNG", 9},
        {"PDX", 10},
        {"PHO", 11},
        {"CLK", 12},
        {"ANM", 13},
        {"QXD", 14},
        {"MRN", 15},
        {"MRA8", 16},
        {"VSN", 17},
        {"HUE", 18},
        {"Shade", 20},
        {"PSH6X", 21},
        {"MZX", 22},
        {"MRA24", 23},
        {"PSH4", 24},
        {"ZTR", 25},
        {"STRM", 26},
        {"FLG", 27},
        {"CHM8", 28},
        {"Toegevoegd aan module", 19},
        {"Yfad", 19},
        {"fad", 219},
        {"btn", 222},
        {"Q", 228},
        {"rmt", 223},
        // unknown: letter case counts, module-list spellings with "_" are not member values
        {"swc", 300},
        {"Swc", 300},
        {"Q_1", 300},
        {"fad_", 300},
        {"", 300},
        {"SWC ", 300},
        {"toegevoegd aan module", 300},
        {"SWC_3", 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindMemberType(c.value), c.type) << '"' << c.value << '"';
    }
}

// ---- FindFactoryMemberText: factory address to module-type code ----

TEST(FindFactoryMemberText, EveryAddressOfTheTableAndOthers) {
    struct Case {
        int address;
        const char* code;
    };
    // Addresses 46 and 47 share one code; every address between or around the listed ones gives
    // "".
    const Case cases[] = {
        {2, "PSH"},
        {3, "PIR"},
        {4, "PAD"},
        {5, "CLS"},
        {6, "HTD"},
        {7, "SNG"},
        {9, "PHO"},
        {11, "ANM"},
        {13, "PDX"},
        {14, "CHM8"},
        {15, "MRN"},
        {35, "MRA8"},
        {46, "PSH6X"},
        {47, "PSH6X"},
        {48, "MZX"},
        {49, "MRA24"},
        // outside the table
        {0, ""},
        {1, ""},
        {8, ""},
        {10, ""},
        {12, ""},
        {16, ""},
        {34, ""},
        {36, ""},
        {45, ""},
        {50, ""},
        {-2, ""},
        {255, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFactoryMemberText(c.address), c.code) << c.address;
    }
}

// ---- ClearFactoryMemberType: version number to module-type code, bounds inclusive ----

TEST(ClearFactoryMemberType, BothBoundsOfEveryRangeAndTheGaps) {
    struct Range {
        int from;
        int to;
        const char* code;
    };
    // Each range covers ten numbers with both ends included; 121..150 and everything above 210 or
    // below 1 have no code.
    const Range ranges[] = {
        {1, 10, "SWC"},    {11, 20, "FDR1"},  {21, 30, "PSH"},    {31, 40, "PIR"},
        {41, 50, "PDX"},   {51, 60, "CLS"},   {61, 70, "HTD"},    {71, 80, "SNG"},
        {81, 90, "CLK"},   {91, 100, "PHO"},  {101, 110, "CHM8"}, {111, 120, "ANM"},
        {151, 160, "MRN"}, {161, 170, "MZX"}, {171, 180, "MRA8"}, {181, 190, "MRA24"},
        {191, 200, "VSN"}, {201, 210, "HUE"},
    };
    for (const Range& r : ranges) {
        EXPECT_EQ(ClearFactoryMemberType(r.from), r.code) << r.from;
        EXPECT_EQ(ClearFactoryMemberType(r.to), r.code) << r.to;
    }
    for (const int unknown : {0, -1, -10, 121, 125, 130, 131, 150, 211, 1000}) {
        EXPECT_EQ(ClearFactoryMemberType(unknown), "") << unknown;
    }
}

// ---- FindFdr1AddMemberText: dimmer add member names ----

TEST(FindFdr1AddMemberText, NamesOfTheTwelveAddressesAndOthers) {
    struct Case {
        int address;
        const char* name;
    };
    // Names exist for 219..229 and 254 only; 230..253 and anything else give "".
    const Case cases[] = {
        {219, "GroepsReset Dim"},
        {220, "Stop Dim"},
        {221, "Sfeer1 Dim"},
        {222, "Sfeer2 Dim"},
        {225, "Sfeer5 Dim"},
        {228, "Sfeer8 Dim"},
        {229, "Record Sfeer Dim"},
        {254, "Groepssturing Dim"},
        {218, ""},
        {230, ""},
        {253, ""},
        {255, ""},
        {0, ""},
        {-219, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFdr1AddMemberText(c.address), c.name) << c.address;
    }
}

// ---- version numbers ----

TEST(GetActionVersionNr, WholeNumberAfterTheFirstUnderscore) {
    struct Case {
        const char* version;
        int number;
    };
    // Only the text after the first underscore is read, and it must be a whole number in int
    // range: "A_B_3" gives 0 because "B_3" is not, one sign is allowed, and 2147483648 overflows
    // to 0.
    const Case cases[] = {
        {"SWC_3", 3},
        {"PSH6X_27", 27},
        {"MRA8_175", 175},
        {"fad_161", 161},
        {"PDX_41", 41},
        {"HUE", 0},
        {"", 0},
        {"PDX_", 0},
        {"PDX_abc", 0},
        {"PDX_4a", 0},
        {"PDX_ 4", 0},
        {"btn_1.12", 0},
        {"Q_20/6", 0},
        {"Q_1.14", 0},
        {"A_B_3", 0},
        {"SWC_-3", -3},
        {"SWC_+3", 3},
        {"SWC_+-3", 0},
        {"SWC_2147483647", 2147483647},
        {"SWC_2147483648", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetActionVersionNr(c.version), c.number) << '"' << c.version << '"';
    }
}

TEST(MemberVersionNumber, OldGenerationReadsTheNumberAfterUnderscoreOneDot) {
    struct Case {
        int memberType;
        const char* version;
        int number;
    };
    // 199 is read like GetActionVersionNr while 200, 219, 222, 223 and 228 need "_1." followed by
    // a whole number, so "fad_160" and "btn_1.2.3" give 0; 300 gives 0 either way.
    const Case cases[] = {
        // current generation: as GetActionVersionNr
        {1, "SWC_3", 3},
        {21, "PSH6X_27", 27},
        {199, "btn_1.12", 0},
        {0, "SWC_7", 7}, // an empty MemberType reads 0
        {300, "SWC_7", 0},
        // old generation: after "_1."
        {200, "btn_1.12", 12},
        {222, "btn_1.1", 1},
        {222, "btn_1.27", 27},
        {223, "rmt_1.220", 220},
        {228, "Q_1.133", 133},
        {219, "fad_160", 0},
        {228, "Q_20/6", 0},
        {222, "btn_1.", 0},
        {222, "btn_1.x", 0},
        {222, "btn_1.2.3", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memberVersionNumber(c.memberType, c.version), c.number)
            << c.memberType << " \"" << c.version << '"';
    }
}
