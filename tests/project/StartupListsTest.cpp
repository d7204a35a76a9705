/*
 * Checks what a TDataModuleMRV holds right after construction from a program folder and a fixed
 * clock. It covers the function and flank name lists, which are defaults overridden key by key
 * from Functions.ini and Flanks.ini beside the program. It also covers the fixed module type,
 * version, language and day lists, the flags set at creation, and the DataSnap connection
 * settings. Each test builds its own TempDir, so no test sees another's INI files, and
 * fixedClock() keeps the real time out of every result. Expected lists are written out in full, so
 * a reordered or renamed entry fails here.
 */
#include "TestSupport.h"
#include "project/TDataModuleMRV.h"

#include <gtest/gtest.h>

using namespace zd::project;
using namespace zd::project::test;
using Strings = std::vector<std::string>;

namespace {

// FunctionList when no Functions.ini applies: entry i is the text for function number i, so keys 0
// to 15 of the INI map onto these 16 entries.
const Strings kFunctionDefaults{"Null",         "Reset",  "Toggle", "Set",     "Misc",   "Status",
                                "Timer/Direct", "Value",  "Dimmer", "Readout", "Teller", "System",
                                "Settings",     "Select", "Data",   "Program"};
// FlankList without Flanks.ini: 11 entries, so keys 0 to 10 can replace one and key 11 falls
// outside, as the last table case checks.
const Strings kFlankDefaults{"Loslaten",       "Indrukken",       "Indrukken en loslaten",
                             "Kort drukken",   "Lang drukken",    "Pulsen",
                             "Reactie pulsen", "Reactie bij Set", "Reactie bij Reset",
                             "Uitgang",        "Invers volgen"};

} // namespace

// ---- function and flank names: INI file beside the program, defaults otherwise ----

TEST(StartupIniLists, WithoutIniFilesEveryEntryIsItsDefault) {
    TempDir dir;
    // The folder given is where the INI files are looked up; it is empty, so both lists must equal
    // their defaults exactly.
    TDataModuleMRV dm(dir.path(), fixedClock());
    EXPECT_EQ(dm.FunctionList, kFunctionDefaults);
    EXPECT_EQ(dm.FlankList, kFlankDefaults);
}

TEST(StartupIniLists, PresentKeysReplaceTheirEntryOnly) {
    struct Case {
        const char* what;
        const char* functionsIni; // nullptr: no file
        // Same convention as functionsIni, for Flanks.ini.
        const char* flanksIni;
        int functionIndex; // entry expected to differ from its default, -1: none
        const char* functionText;
        // Same convention as functionIndex and functionText, for the flank list.
        int flankIndex;
        const char* flankText;
    };
    // Functions.ini is read from section FunctionText and Flanks.ini from FlankTextNL. In the
    // third case neither file holds its own section: FunctionText inside Flanks.ini is not read,
    // so both lists stay default. The first case uses CRLF line ends, the others LF.
    const Case cases[] = {
        {"Flanks.ini holding only key 10", nullptr, "[FlankTextNL]\r\n10=Volgen omgekeerd\r\n", -1,
         "", 10, "Volgen omgekeerd"},
        {"empty value at key 3 gives an empty entry", "[FunctionText]\n3=\n", nullptr, 3, "", -1,
         ""},
        {"keys of another section are not read", "[Other]\n0=Nul\n", "[FunctionText]\n0=Los\n", -1,
         "", -1, ""},
        {"section and key match without regard to case", "[functiontext]\n15=Programma\n",
         "[FLANKTEXTNL]\n0=Los\n", 15, "Programma", 0, "Los"},
        {"keys outside the list are ignored", "[FunctionText]\n16=Extra\n",
         "[FlankTextNL]\n11=Extra\n", -1, "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so files written for one case are never seen by the next.
        TempDir dir;
        if (c.functionsIni) {
            writeFile(dir.path() / "Functions.ini", c.functionsIni);
        }
        if (c.flanksIni) {
            writeFile(dir.path() / "Flanks.ini", c.flanksIni);
        }
        TDataModuleMRV dm(dir.path(), fixedClock());

        // Expected lists are the defaults with at most one entry replaced; for the
        // case-insensitive case that is functions[15] = Programma and flanks[0] = Los.
        Strings functions = kFunctionDefaults;
        if (c.functionIndex >= 0) {
            functions[std::size_t(c.functionIndex)] = c.functionText;
        }
        Strings flanks = kFlankDefaults;
        if (c.flankIndex >= 0) {
            flanks[std::size_t(c.flankIndex)] = c.flankText;
        }
        EXPECT_EQ(dm.FunctionList, functions);
        EXPECT_EQ(dm.FlankList, flanks);
    }
}

TEST(StartupIniLists, AreReadFromTheProgramFolderNotFromProjDir) {
    TempDir program;
    TempDir elsewhere;
    writeFile(program.path() / "Functions.ini", "[FunctionText]\n0=Uit\n");
    // Written in a folder the module is not given; if it were read, entry 0 would be Wrong instead
    // of Uit.
    writeFile(elsewhere.path() / "Functions.ini", "[FunctionText]\n0=Wrong\n");
    TDataModuleMRV dm(program.path(), fixedClock());
    EXPECT_EQ(dm.FunctionList.at(0), "Uit");
    EXPECT_TRUE(dm.ProjDir.empty()); // the main window sets it later
}

// ---- fixed lists ----

TEST(StartupFixedLists, ModuleTypeCodesAndDescriptionsPairByIndex) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    // ASSERT rather than EXPECT: the loop below indexes up to 29 and would read past the end of a
    // shorter list.
    ASSERT_EQ(dm.CreateModuleList.size(), 30u);
    ASSERT_EQ(dm.CreateModuleListDescNL.size(), 30u);
    struct Case {
        std::size_t index;
        const char* code;
        const char* description;
    };
    // A sample of indexes where a code and its description must stay paired; codes are also
    // compared in full below, descriptions only at these indexes.
    const Case cases[] = {
        {0, "SWC", "Relaismodule 1 Wisselcontact"},
        {1, "Shade", "Relaismodule rolluiksturing"},
        {4, "PSH6X", "Ingangsmodule voor Niko drukknoppen + 24VLeds"},
        {6, "Virt", "Software Member"},
        {22, "MZX", "Audac Multi-zone audio matrix systeem"},
        {24, "STRM", "Nuvo player"},
        {25, "fad_", "Dimmodule 5Kan"},
        {28, "Q_1", "Tessaron"},
        {29, "Q_2", "Relaiskaart"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dm.CreateModuleList[c.index], c.code) << c.index;
        EXPECT_EQ(dm.CreateModuleListDescNL[c.index], c.description) << c.index;
    }
    // The whole order of all 30 codes, so an entry moved between two sampled indexes is caught
    // too.
    EXPECT_EQ(
        dm.CreateModuleList,
        (Strings{"SWC",  "Shade", "FDR1", "PSH", "PSH6X", "PSH4", "Virt", "PIR",  "CHM8", "VSN",
                 "PHO",  "CLS",   "HTD",  "SNG", "CLK",   "FLG",  "HUE",  "PAD",  "PDX",  "ANM",
                 "MRA8", "MRA24", "MZX",  "MRN", "STRM",  "fad_", "btn_", "rmt_", "Q_1",  "Q_2"}));
}

TEST(StartupFixedLists, VersionListsHoldTheirRunsInOrder) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    struct Case {
        const char* name;
        // A reference into dm, which lives for the whole loop.
        const Strings& list;
        std::size_t size;
        const char* first;
        const char* last;
    };
    // Most lists are ten consecutive numbers after the module code and an underscore, e.g. PIR_31
    // through PIR_40; the Old lists have their own lengths and formats.
    const Case cases[] = {
        {"SWC", dm.SWCVersionsList, 10, "SWC_1", "SWC_10"},
        {"FDR1", dm.FDR1VersionsList, 10, "FDR1_11", "FDR1_20"},
        {"PSH", dm.PSHVersionsList, 10, "PSH_21", "PSH_30"},
        {"PSH6X", dm.PSH6XVersionsList, 10, "PSH6X_21", "PSH6X_30"},
        {"PSH4", dm.PSH4VersionsList, 10, "PSH4_21", "PSH4_30"},
        {"PIR", dm.PIRVersionsList, 10, "PIR_31", "PIR_40"},
        {"PAD", dm.PADVersionsList, 10, "PAD_41", "PAD_50"},
        {"PDX", dm.PDXVersionsList, 10, "PDX_41", "PDX_50"},
        {"CLS", dm.CLSVersionsList, 10, "CLS_51", "CLS_60"},
        {"SNG", dm.SNGVersionsList, 10, "SNG_71", "SNG_80"},
        {"HTD", dm.HTDVersionsList, 10, "HTD_61", "HTD_70"},
        {"CLK", dm.CLKVersionsList, 10, "CLK_81", "CLK_90"},
        {"PHO", dm.PHOVersionsList, 10, "PHO_91", "PHO_100"},
        {"CHM8", dm.CHM8VersionsList, 10, "CHM8_101", "CHM8_110"},
        {"ANM", dm.ANMVersionsList, 10, "ANM_111", "ANM_120"},
        {"QXD", dm.QXDVersionsList, 10, "QXD_121", "QXD_130"},
        {"FLG", dm.FLGVersionsList, 10, "FLG_121", "FLG_130"},
        {"MRN", dm.MRNVersionsList, 10, "MRN_151", "MRN_160"},
        {"MZX", dm.MZXVersionsList, 10, "MZX_161", "MZX_170"},
        {"MRA8", dm.MRA8VersionsList, 10, "MRA8_171", "MRA8_180"},
        {"MRA24", dm.MRA24VersionsList, 10, "MRA24_181", "MRA24_190"},
        {"VSN", dm.VSNVersionsList, 10, "VSN_191", "VSN_200"},
        {"HUE", dm.HUEVersionsList, 10, "HUE_201", "HUE_210"},
        {"OldIN", dm.OldINVersionsList, 27, "btn_1.1", "btn_1.27"},
        {"OldIR", dm.OldIRVersionsList, 5, "rmt_1.220", "rmt_1.224"},
        {"OldDim", dm.OldDimVersionsList, 4, "fad_160", "fad_163"},
        {"OldTES", dm.OldTESVersionsList, 20, "Q_1.14", "Q_1.133"},
        {"OldRELK", dm.OldRELKVersionsList, 2, "Q_20/6", "Q_20/6T"},
    };
    // Keeps the table complete: 28 lists in all, so dropping a row fails here.
    ASSERT_EQ(std::size(cases), 28u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT, so front() and back() are never called on a list of the wrong size.
        ASSERT_EQ(c.list.size(), c.size);
        EXPECT_EQ(c.list.front(), c.first);
        EXPECT_EQ(c.list.back(), c.last);
    }
    // counted up by one, decimal, no leading zeros
    EXPECT_EQ(dm.SWCVersionsList[2], "SWC_3");
    EXPECT_EQ(dm.OldINVersionsList[8], "btn_1.9");
    EXPECT_EQ(dm.OldINVersionsList[9], "btn_1.10");
    // the Tessaron list jumps from 20 to 121
    EXPECT_EQ(dm.OldTESVersionsList[6], "Q_1.20");
    // The 20 entries split as Q_1.14 to Q_1.20 at indexes 0 to 6 (seven values) and Q_1.121 to
    // Q_1.133 at indexes 7 to 19 (thirteen); 7 + 13 = 20.
    EXPECT_EQ(dm.OldTESVersionsList[7], "Q_1.121");
}

TEST(StartupFixedLists, LanguagesDaysOfWeekAndEmptyLists) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    EXPECT_EQ(dm.LanguageList, (Strings{"NL", "FR", "DE", "EN"}));
    EXPECT_EQ(dm.DOWListNL,
              (Strings{"Alle dagen", "Maandag", "Dinsdag", "Woensdag", "Donderdag", "Vrijdag",
                       "Zaterdag", "Zondag", "Ma t/m vr", "Ma t/m za", "Za - zo"}));
    EXPECT_TRUE(dm.NavigationList.empty());
    EXPECT_TRUE(dm.NavigationListCount.empty());
    EXPECT_TRUE(dm.ErrorList.empty());
    EXPECT_TRUE(dm.ErrorListName.empty());
    // AsciVals is an optional that construction leaves unset.
    EXPECT_FALSE(dm.AsciVals.has_value());
}

// ---- state after creation ----

TEST(StartupState, FlagsAreSetAndNoFileIsWritten) {
    TempDir dir;
    // An INI file that exists before construction, so the test can check the constructor only
    // reads it: its content and the folder listing stay the same.
    writeFile(dir.path() / "Functions.ini", "[FunctionText]\n1=Herstel\n");
    {
        TDataModuleMRV dm(dir.path(), fixedClock());
        EXPECT_TRUE(dm.MembersAreUpdated);
        EXPECT_FALSE(dm.DataSetsOpen);
        EXPECT_EQ(dm.TouchMobAAIDInt, 1);
        // allEntries walks recursively, so a folder the constructor made would appear as well.
        EXPECT_EQ(allEntries(dir.path()), std::vector<fs::path>{dir.path() / "Functions.ini"});
    }
    EXPECT_EQ(allEntries(dir.path()), std::vector<fs::path>{dir.path() / "Functions.ini"});
    EXPECT_EQ(readFile(dir.path() / "Functions.ini"), "[FunctionText]\n1=Herstel\n");
}

TEST(StartupState, ConnectionIsDeclaredForDataSnap) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    EXPECT_EQ(dm.SQLConnection1.driverName, "DataSnap");
    EXPECT_FALSE(dm.SQLConnection1.loginPrompt);
    using P = DataSnapConnectionSettings::Param;
    // Compared as a vector, so the order of the parameters is checked along with their values.
    EXPECT_EQ(dm.SQLConnection1.params, (std::vector<P>{{"HostName", "localhost"},
                                                        {"Port", "10016"},
                                                        {"CommunicationProtocol", "tcp/ip"},
                                                        {"DatasnapContext", "datasnap/"},
                                                        {"Filters", "{}"},
                                                        {"BufferKBSize", "1000"}}));
    // Name matching ignores case: port replaces the existing Port entry in place, while an unknown
    // name is appended at the end.
    dm.SQLConnection1.setValue("port", "211");
    dm.SQLConnection1.setValue("Extra", "x");
    // value() ignores case too, so PORT finds the entry set through port.
    EXPECT_EQ(dm.SQLConnection1.value("PORT"), "211");
    EXPECT_EQ(dm.SQLConnection1.params.back(), (P{"Extra", "x"}));
    // An absent name gives the empty string, not an error.
    EXPECT_EQ(dm.SQLConnection1.value("Missing"), "");
}
