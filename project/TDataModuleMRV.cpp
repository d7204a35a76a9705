/*
 * Builds the project data module. The constructor makes each table from its declaration in the
 * tables namespace, passing the module itself for handlers and master links, and then
 * DataModuleCreate fills the module's text lists. Function and flank names are read from INI files
 * in the program directory, falling back to built-in texts key by key. Module codes, version
 * names, languages and days come from the constant tables here. tables() hands out the same tables
 * as pointers, for code that treats them all alike.
 */
#include "project/TDataModuleMRV.h"

#include "project/ProjectTables.h"

#include <array>
#include <span>

namespace zd::project {
namespace {

// Position n is the default for key n of section FunctionText in Functions.ini, so FunctionList
// always has 16 entries; for example, key "8" defaults to "Dimmer".
constexpr std::array<std::string_view, 16> kFunctionDefaults{
    "Null",   "Reset",   "Toggle", "Set",    "Misc",     "Status", "Timer/Direct", "Value",
    "Dimmer", "Readout", "Teller", "System", "Settings", "Select", "Data",         "Program"};

// Same scheme for FlankList, with 11 entries under section FlankTextNL. describeScreenAction shows
// the entry picked by a row's Flank as AFlank.
constexpr std::array<std::string_view, 11> kFlankDefaults{
    "Loslaten",          "Indrukken", "Indrukken en loslaten", "Kort drukken",
    "Lang drukken",      "Pulsen",    "Reactie pulsen",        "Reactie bij Set",
    "Reactie bij Reset", "Uitgang",   "Invers volgen"};

struct ModuleType {
    std::string_view code;
    std::string_view descriptionNL;
};

// Copied into two lists of equal length, CreateModuleList and CreateModuleListDescNL, so position
// i of one describes position i of the other.
constexpr std::array<ModuleType, 30> kModuleTypes{{
    {"SWC", "Relaismodule 1 Wisselcontact"},
    {"Shade", "Relaismodule rolluiksturing"},
    {"FDR1", "Dimmodule 1 Kanaal"},
    {"PSH", "Ingangsmodule"},
    {"PSH6X", "Ingangsmodule voor Niko drukknoppen + 24VLeds"},
    {"PSH4", "Ingangsmodule 4 Opto Modulair"},
    {"Virt", "Software Member"},
    {"PIR", "Bewegings Detector"},
    {"CHM8", "Bel Module 8 tonen"},
    {"VSN", "Externe Spannings Detectie Module"},
    {"PHO", "Lichtsensor"},
    {"CLS", "Temperatuur Sensor"},
    {"HTD", "Display Thermostaat"},
    {"SNG", "Display Muziek"},
    {"CLK", "RealTime Klok"},
    {"FLG", "Status module"},
    {"HUE", "RGB Sturings Module"},
    {"PAD", "Klavier voor toegangscontrole"},
    {"PDX", "Fasttel Codeklavier"},
    {"ANM", "WindSensor"},
    {"MRA8", "ArtSound 8.8 Multiroom"},
    {"MRA24", "ArtSound 2.4 Multiroom"},
    {"MZX", "Audac Multi-zone audio matrix systeem"},
    {"MRN", "Nuvo Multiroom"},
    {"STRM", "Nuvo player"},
    {"fad_", "Dimmodule 5Kan"},
    {"btn_", "Drukknopprint"},
    {"rmt_", "InfraRood"},
    {"Q_1", "Tessaron"},
    {"Q_2", "Relaiskaart"},
}};

// A run of version names: `prefix` followed by every number from `from` to `to`.
struct VersionRun {
    // Member pointer to the list this run fills, applied to the module with ->*.
    StringList TDataModuleMRV::*list;
    std::string_view prefix;
    // Both bounds are included: a run from 1 to 10 adds ten names, "SWC_1" through "SWC_10".
    int from;
    int to;
};

using M = TDataModuleMRV;
// In the order the lists are filled; a list may take several runs.
constexpr std::array kVersionRuns{
    VersionRun{&M::SWCVersionsList, "SWC_", 1, 10},
    VersionRun{&M::FDR1VersionsList, "FDR1_", 11, 20},
    VersionRun{&M::PSHVersionsList, "PSH_", 21, 30},
    VersionRun{&M::PSH6XVersionsList, "PSH6X_", 21, 30},
    VersionRun{&M::PSH4VersionsList, "PSH4_", 21, 30},
    VersionRun{&M::PIRVersionsList, "PIR_", 31, 40},
    VersionRun{&M::PADVersionsList, "PAD_", 41, 50},
    VersionRun{&M::PDXVersionsList, "PDX_", 41, 50},
    VersionRun{&M::CLSVersionsList, "CLS_", 51, 60},
    VersionRun{&M::SNGVersionsList, "SNG_", 71, 80},
    VersionRun{&M::HTDVersionsList, "HTD_", 61, 70},
    VersionRun{&M::CLKVersionsList, "CLK_", 81, 90},
    VersionRun{&M::PHOVersionsList, "PHO_", 91, 100},
    VersionRun{&M::CHM8VersionsList, "CHM8_", 101, 110},
    VersionRun{&M::ANMVersionsList, "ANM_", 111, 120},
    VersionRun{&M::QXDVersionsList, "QXD_", 121, 130},
    VersionRun{&M::FLGVersionsList, "FLG_", 121, 130},
    VersionRun{&M::MRNVersionsList, "MRN_", 151, 160},
    VersionRun{&M::MZXVersionsList, "MZX_", 161, 170},
    VersionRun{&M::MRA8VersionsList, "MRA8_", 171, 180},
    VersionRun{&M::MRA24VersionsList, "MRA24_", 181, 190},
    VersionRun{&M::VSNVersionsList, "VSN_", 191, 200},
    VersionRun{&M::HUEVersionsList, "HUE_", 201, 210},
    VersionRun{&M::OldINVersionsList, "btn_1.", 1, 27},
    VersionRun{&M::OldIRVersionsList, "rmt_1.", 220, 224},
    VersionRun{&M::OldDimVersionsList, "fad_", 160, 163},
    VersionRun{&M::OldTESVersionsList, "Q_1.", 14, 20},
    VersionRun{&M::OldTESVersionsList, "Q_1.", 121, 133},
};

// These names follow no numeric run and are copied whole; versionNumberAfter finds no number in
// them ("Q_20/6" gives 0).
constexpr std::array<std::string_view, 2> kOldRelayCardVersions{"Q_20/6", "Q_20/6T"};

constexpr std::array<std::string_view, 4> kLanguages{"NL", "FR", "DE", "EN"};

constexpr std::array<std::string_view, 11> kDaysOfWeekNL{
    "Alle dagen", "Maandag", "Dinsdag",   "Woensdag",  "Donderdag", "Vrijdag",
    "Zaterdag",   "Zondag",  "Ma t/m vr", "Ma t/m za", "Za - zo"};

template <std::size_t N> StringList toList(const std::array<std::string_view, N>& texts) {
    return StringList(texts.begin(), texts.end());
}

} // namespace

// Every table is built from its declaration function with *this, whose handlers and master links
// point back into this module. An empty clock is replaced by systemLocalNow.
TDataModuleMRV::TDataModuleMRV(std::filesystem::path programDir, LocalClock clock)
    : cdsMembers(tables::cdsMembers(*this)), cdsLookup(tables::cdsLookup(*this)),
      cdsLookup1(tables::cdsLookup1(*this)), cdsFindAction(tables::cdsFindAction(*this)),
      cdsIncoming(tables::cdsIncoming(*this)), cdsBusMonitor(tables::cdsBusMonitor(*this)),
      cdsReadBusMonitor(tables::cdsReadBusMonitor(*this)), cdsReadOut(tables::cdsReadOut(*this)),
      cdsSearch(tables::cdsSearch(*this)), cdsSWC(tables::cdsSWC(*this)),
      cdsSWCLookupLoop(tables::cdsSWCLookupLoop(*this)), cdsFdr1(tables::cdsFdr1(*this)),
      cdsPSH(tables::cdsPSH(*this)), cdsPIR(tables::cdsPIR(*this)), cdsCHM8(tables::cdsCHM8(*this)),
      cdsVSN(tables::cdsVSN(*this)), cdsPHO(tables::cdsPHO(*this)), cdsCLS(tables::cdsCLS(*this)),
      cdsHTD(tables::cdsHTD(*this)), cdsSNG(tables::cdsSNG(*this)), cdsCLK(tables::cdsCLK(*this)),
      cdsFLG(tables::cdsFLG(*this)), cdsHUE(tables::cdsHUE(*this)), cdsPAD(tables::cdsPAD(*this)),
      cdsANM(tables::cdsANM(*this)), cdsEXTMSG(tables::cdsEXTMSG(*this)),
      cdsInOld(tables::cdsInOld(*this)), cdsOldLogic(tables::cdsOldLogic(*this)),
      cdsOldRC5(tables::cdsOldRC5(*this)), cdsOldDim(tables::cdsOldDim(*this)),
      cdsMTNav(tables::cdsMTNav(*this)), cdsMTBut(tables::cdsMTBut(*this)),
      cdsMTAct(tables::cdsMTAct(*this)), cdsMTReact(tables::cdsMTReact(*this)),
      cdsMTSettings(tables::cdsMTSettings(*this)), cdsMTStatus(tables::cdsMTStatus(*this)),
      cdsMTLookup1(tables::cdsMTLookup1(*this)), cdsMTAddMembers(tables::cdsMTAddMembers(*this)),
      cdsMTSpeedBut(tables::cdsMTSpeedBut(*this)), cdsMTSpeedAct(tables::cdsMTSpeedAct(*this)),
      cdsMTCommBut(tables::cdsMTCommBut(*this)), cdsMTCommAct(tables::cdsMTCommAct(*this)),
      cdsMTButFont(tables::cdsMTButFont(*this)),
      cdsMTSpeedButFont(tables::cdsMTSpeedButFont(*this)),
      cdsMTCommButFont(tables::cdsMTCommButFont(*this)),
      cdsNuvoPlayers(tables::cdsNuvoPlayers(*this)),
      cdsNuvoFavorites(tables::cdsNuvoFavorites(*this)), programDir_(std::move(programDir)),
      clock_(clock ? std::move(clock) : LocalClock(systemLocalNow)) {
    // Runs last, after programDir_ is set, because readIniList opens the INI files relative to it.
    DataModuleCreate();
}

TDataModuleMRV::~TDataModuleMRV() = default;

// Lists every table member in the same order as the constructor and ProjectTables.h; a new table
// is reached through here only once it is added to this list.
std::vector<ds::Table*> TDataModuleMRV::tables() {
    return {&cdsMembers,
            &cdsLookup,
            &cdsLookup1,
            &cdsFindAction,
            &cdsIncoming,
            &cdsBusMonitor,
            &cdsReadBusMonitor,
            &cdsReadOut,
            &cdsSearch,
            &cdsSWC,
            &cdsSWCLookupLoop,
            &cdsFdr1,
            &cdsPSH,
            &cdsPIR,
            &cdsCHM8,
            &cdsVSN,
            &cdsPHO,
            &cdsCLS,
            &cdsHTD,
            &cdsSNG,
            &cdsCLK,
            &cdsFLG,
            &cdsHUE,
            &cdsPAD,
            &cdsANM,
            &cdsEXTMSG,
            &cdsInOld,
            &cdsOldLogic,
            &cdsOldRC5,
            &cdsOldDim,
            &cdsMTNav,
            &cdsMTBut,
            &cdsMTAct,
            &cdsMTReact,
            &cdsMTSettings,
            &cdsMTStatus,
            &cdsMTLookup1,
            &cdsMTAddMembers,
            &cdsMTSpeedBut,
            &cdsMTSpeedAct,
            &cdsMTCommBut,
            &cdsMTCommAct,
            &cdsMTButFont,
            &cdsMTSpeedButFont,
            &cdsMTCommButFont,
            &cdsNuvoPlayers,
            &cdsNuvoFavorites};
}

// Opens no table and writes no file; cdsMembers is declared without a file name, so there is
// none to clear.
void TDataModuleMRV::DataModuleCreate() {
    MembersAreUpdated = true;
    DataSetsOpen = false;
    TouchMobAAIDInt = 1;

    FunctionList = readIniList("Functions.ini", "FunctionText", kFunctionDefaults);
    FlankList = readIniList("Flanks.ini", "FlankTextNL", kFlankDefaults);

    CreateModuleList.clear();
    CreateModuleListDescNL.clear();
    for (const auto& type : kModuleTypes) {
        CreateModuleList.emplace_back(type.code);
        CreateModuleListDescNL.emplace_back(type.descriptionNL);
    }

    // All lists are cleared before any is filled, because a list may take several runs.
    // OldTESVersionsList receives Q_1.14..Q_1.20 and then Q_1.121..Q_1.133, 20 names, which
    // clearing per run would cut to the last 13.
    for (const auto& run : kVersionRuns) {
        (this->*run.list).clear();
    }
    for (const auto& run : kVersionRuns) {
        // The names read back through MemberTypes.h: "PSH_25" gives 25 by GetActionVersionNr, and
        // 25 gives "PSH" by ClearFactoryMemberType. But "PAD_45" gives "PDX", since PAD and PDX
        // share 41..50.
        for (int n = run.from; n <= run.to; ++n) {
            (this->*run.list).push_back(std::string(run.prefix) + std::to_string(n));
        }
    }
    OldRELKVersionsList = toList(kOldRelayCardVersions);

    LanguageList = toList(kLanguages);
    DOWListNL = toList(kDaysOfWeekNL);

    NavigationList.clear();
    NavigationListCount.clear();
    ErrorList.clear();
}

// Reads one value per default, keyed by its position as decimal text ("0", "1", ...), so the list
// length equals defaults.size() whatever the file holds. Each key's default text is passed to
// readString along with the key.
StringList TDataModuleMRV::readIniList(const std::string& fileName, std::string_view section,
                                       std::span<const std::string_view> defaults) {
    // The INI object lives for this one read, also when a read throws.
    struct Release {
        // Resets the IniFile member when the function leaves, normally or by an exception, so
        // IniFile holds an object only during a read.
        std::unique_ptr<zd::IniFile>& ini;
        ~Release() { ini.reset(); }
    } release{IniFile};
    // The path is programDir_ joined with the file name, such as "Functions.ini" directly under
    // the program directory.
    IniFile = std::make_unique<zd::IniFile>(programDir_ / fileName);

    StringList list;
    for (std::size_t key = 0; key < defaults.size(); ++key) {
        list.push_back(IniFile->readString(section, std::to_string(key), defaults[key]));
    }
    return list;
}

} // namespace zd::project
