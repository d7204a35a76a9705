#pragma once

#include "platform/dataset/Table.h"
#include "platform/ini/IniFile.h"
#include "project/DataSnapConnectionSettings.h"
#include "project/LocalClock.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zd::project {

using StringList = std::vector<std::string>;

// The project data module: every in-memory table of a home-automation project (members,
// lookups, bus monitors, action and screen tables, the player store), the project server
// connection settings, the start-up lookup lists and the module's public state fields.
// Qt-free; used from one thread. Handlers and master links point into the module, so it can
// be neither copied nor moved.
class TDataModuleMRV {
public:
    // Runs the creation step: no table is opened and no file is written; the lists are built,
    // "Functions.ini" and "Flanks.ini" read from `programDir` (a missing file or key leaves
    // the default). `clock` gives the local date and time for the error list log (default:
    // the system clock). ProjDir stays empty until the main window sets it.
    explicit TDataModuleMRV(std::filesystem::path programDir, LocalClock clock = {});
    // The destruction step: the lists and tables go with the module.
    ~TDataModuleMRV();
    TDataModuleMRV(const TDataModuleMRV&) = delete;
    TDataModuleMRV& operator=(const TDataModuleMRV&) = delete;

    // ---- tables and data sources ----
    ds::Table cdsMembers;
    ds::DataSource dsMembers{&cdsMembers};
    ds::Table cdsLookup;
    ds::DataSource dsLookup{&cdsLookup};
    ds::Table cdsLookup1;
    ds::Table cdsFindAction;
    ds::Table cdsIncoming;
    ds::Table cdsBusMonitor;
    ds::Table cdsReadBusMonitor;
    ds::Table cdsReadOut;
    ds::Table cdsSearch;

    // Module action tables: one action per row. All but cdsEXTMSG are details of dsMembers
    // on MemberID; declared after cdsMembers so they go before their master.
    ds::Table cdsSWC;
    ds::Table cdsSWCLookupLoop; // a second relay view without handlers
    ds::Table cdsFdr1;
    ds::Table cdsPSH;
    ds::Table cdsPIR;
    ds::Table cdsCHM8;
    ds::Table cdsVSN;
    ds::Table cdsPHO;
    ds::Table cdsCLS;
    ds::Table cdsHTD;
    ds::Table cdsSNG;
    ds::DataSource dsSNG{&cdsSNG};
    ds::Table cdsCLK;
    ds::Table cdsFLG;
    ds::Table cdsHUE;
    ds::Table cdsPAD;
    ds::Table cdsANM;
    ds::Table cdsEXTMSG; // follows no member
    ds::Table cdsInOld;
    ds::Table cdsOldLogic;
    ds::Table cdsOldRC5;
    ds::Table cdsOldDim;

    // Touch/mobile screen tables; each master before its details.
    ds::Table cdsMTNav;
    ds::DataSource dsMTNav{&cdsMTNav};
    ds::Table cdsMTBut; // detail of dsMTNav on Screen
    ds::DataSource dsMTBut{&cdsMTBut};
    ds::Table cdsMTAct; // detail of dsMTBut: Button = the button's Name
    ds::Table cdsMTReact;
    ds::Table cdsMTSettings;
    ds::Table cdsMTStatus;
    ds::Table cdsMTLookup1; // the mobile member lookup
    ds::Table cdsMTAddMembers;
    ds::Table cdsMTSpeedBut;
    ds::DataSource dsMTSpeedBut{&cdsMTSpeedBut};
    ds::Table cdsMTSpeedAct; // detail of dsMTSpeedBut
    ds::Table cdsMTCommBut;
    ds::DataSource dsMTCommBut{&cdsMTCommBut};
    ds::Table cdsMTCommAct; // detail of dsMTCommBut
    ds::Table cdsMTButFont;
    ds::Table cdsMTSpeedButFont;
    ds::Table cdsMTCommButFont;

    ds::Table cdsNuvoPlayers;
    ds::DataSource dsNuvoPlayers{&cdsNuvoPlayers};
    ds::Table cdsNuvoFavorites;
    ds::DataSource dsNuvoFavorites{&cdsNuvoFavorites};

    // The project server connection as declared; the project server client opens it.
    DataSnapConnectionSettings SQLConnection1;

    // Every table of the module, in declaration order. The pointers live as long as the module.
    std::vector<ds::Table*> tables();

    // ---- public state ----
    ds::Table* SelDataSet = nullptr; // for the hosting tools; unused here
    void* SelForm = nullptr;         // the hosting tool's window, opaque; unused here
    // Project folder, set by the main window to the program folder; the error list log lives
    // in its LogList folder. A trailing separator is optional.
    std::filesystem::path ProjDir;
    bool PReadOnly = false;
    bool OnlineHelp = false;
    bool MembersAreUpdated = false;
    int TouchMobAAIDInt = 0;
    std::string RetForm;
    std::string oudeindex;

    // ---- start-up lookup lists (read by position, never changed after creation) ----
    StringList FunctionList; // function names, index = function number (16)
    StringList FlankList;    // flank names, index = flank number (11)
    // Declared for the hosting tools but never created: it holds no list.
    std::optional<StringList> AsciVals;
    StringList CreateModuleList;       // the 30 module-type codes
    StringList CreateModuleListDescNL; // their Dutch descriptions, same index
    StringList SWCVersionsList;
    StringList FDR1VersionsList;
    StringList PSHVersionsList;
    StringList PSH6XVersionsList;
    StringList PSH4VersionsList;
    StringList PIRVersionsList;
    StringList CHM8VersionsList;
    StringList PADVersionsList;
    StringList PDXVersionsList;
    StringList CLSVersionsList;
    StringList HTDVersionsList;
    StringList SNGVersionsList;
    StringList PHOVersionsList;
    StringList FLGVersionsList;
    StringList CLKVersionsList;
    StringList ANMVersionsList;
    StringList QXDVersionsList;
    StringList MRNVersionsList;
    StringList MRA8VersionsList;
    StringList MRA24VersionsList;
    StringList MZXVersionsList;
    StringList VSNVersionsList;
    StringList HUEVersionsList;
    StringList OldINVersionsList;
    StringList OldIRVersionsList;
    StringList OldTESVersionsList;
    StringList OldRELKVersionsList;
    StringList OldDimVersionsList;
    StringList LanguageList; // "NL", "FR", "DE", "EN"
    StringList DOWListNL;    // the eleven Dutch day-of-week choices
    StringList NavigationList;
    StringList NavigationListCount;
    StringList ErrorList;                // lines of the error list log, oldest first
    std::filesystem::path ErrorListName; // current log file; empty until SetErrorListFileName
    bool DataSetsOpen = false;

    // ---- member types and factory addresses (lookups never fail) ----
    int FindMemberType(std::string_view MemberVal) const;
    std::string FindFactoryMemberText(int FactAddress) const;
    std::string ClearFactoryMemberType(int IncMemberVersion) const;
    // Version number of the current cdsMembers record (0 on a closed or empty table).
    // MemberType below 200: the whole number after the first "_" of Version ("SWC_3" gives
    // 3). MemberType 200 and above (old generation): the number after "_1." when it is a whole
    // number ("btn_1.12" gives 12, "rmt_1.220" gives 220), otherwise 0 ("fad_160", "btn_1.x").
    int GetVersionNr();
    // The whole number after the first "_" of `SelVersion`, whatever the member type; 0 when
    // there is none ("btn_1.12" gives 0, "Q_20/6" gives 0).
    int GetActionVersionNr(std::string_view SelVersion) const;
    // Appends to cdsMembers the dimmer add members of group `Grp` (addresses 219..229 and 254)
    // that cdsFindAction does not hold. Needs both tables open (ds::Error otherwise). A refused
    // post ends the run with that error: members added before it stay, the refused row stays
    // in insert state. cdsFindAction's filter is off afterwards, also after an error.
    void CreateFdr1AddMembers(int Grp);

    // ---- handlers ----
    // Refuses a cdsMembers post by throwing ds::Error "Group not in 0..15" or, for a valid
    // group, "Address not in 0..255". Null counts as 0.
    void cdsMembersBeforePost(ds::Table& DataSet);
    // ScreenName, ScreenGroup, ScreenAddress of a member from the cdsLookup1 record whose
    // MemberID equals ScreenID or else starts with it. Sets nothing while cdsLookup1 is
    // closed; 0, 0 and "" for an empty ScreenID or no such record. Leaves cdsLookup1 on
    // cdsLookup1IndexMemberID.
    void cdsMembersCalcFields(ds::Table& DataSet);
    // Address, Group and Name of a player from the first cdsLookup1 record whose MemberID
    // starts with the player's MemberID; 0, 0 and "" for an empty MemberID, a closed
    // cdsLookup1 or no such record. Leaves cdsLookup1 on cdsLookup1IndexMemberID.
    void cdsNuvoPlayersCalcFields(ds::Table& DataSet);

    // ---- handlers of the action and screen tables ----
    // Every table handler of the module is published under its own name ("cdsFdr1CalcFields",
    // "cdsSWCBeforePost", "cdsMTActBeforePost", ...); a family of identical handlers is one
    // function published under each of its names, and the table declarations bind their
    // handlers by name. `handler` gives the bound handler of a name and throws
    // std::out_of_range for a name that is not published.
    ds::Handler handler(std::string_view name);
    // All published names, each once.
    static std::vector<std::string_view> handlerNames();

    // Description fields. Calculation handlers set only calculated fields, never throw for
    // odd data and never show a message: a function code whose div 16 falls outside the
    // function list, or a flank outside the flank list, gives the empty text; a closed
    // lookup finds no member. A member is looked up in cdsLookup1 by the first MemberID, in
    // cdsLookup1IndexMemberID order, that starts with the target (letter case counts), and
    // cdsLookup1 is left on that index and on the member found.

    // The fifteen short handlers (cdsFdr1CalcFields ... cdsOldDimCalcFields): sets
    // CalcDataSet to the table and runs DescribeAction.
    void actionCalcFields(ds::Table& DataSet);
    // Input modules: as DescribeAction, plus AFlank from Flank (0..255; "" beyond the list),
    // the pulse counter (Flank 5: "Pulsteller", "----") for rows with a target, and
    // "PushPulse..." / "DATAW" / "MISCW" targets taken from the Data fields unsearched.
    void cdsPSHCalcFields(ds::Table& DataSet);
    // Old input modules: rows without a target show 0, 0, "" or the pulse counter
    // ("Pulsteller", "---"); rows with one are searched, then "PushPulse..." and the data
    // target codes take the Data fields.
    void cdsInOldCalcFields(ds::Table& DataSet);
    // Relay actions: DescribeAction's steps plus AActionNr = ActionNr - 42, pause codes
    // "PAUZE" + unit digit + duration (unit 1 = seconds, else minutes) and relay timer codes
    // "RELTIM" + value. A unit or number that is not a whole decimal number (an optional sign
    // and digits only) reads as 0, so "PAUZE" alone shows "Internal Pauze: 0 min".
    void cdsSWCCalcFields(ds::Table& DataSet);
    // Old logic actions: as cdsSWCCalcFields with AActionNr = ActionNr - 65, unit 8 meaning
    // seconds, and no relay timer code ("RELTIM..." is searched as a member).
    void cdsOldLogicCalcFields(ds::Table& DataSet);
    // Clock actions: DescribeAction's steps; function code 17 shows "****".
    void cdsCLKCalcFields(ds::Table& DataSet);
    // Decodes a read-out row: bit 7 of LSB1 is On_Off, the other bits the flank bits
    // (1, 2, 3, 4, 8, 32, 64, 68 give flank 0, 1, 2, 3, 4, 5, 9, 10; any other value is kept
    // as it is), Function = (MSB div 16) * 16, Group = MSB mod 16, AFct the function list
    // entry MSB div 16 ("-" for 0, "" outside the list).
    void cdsReadOutCalcFields(ds::Table& DataSet);
    // The member of a search result, by the row's MemberID: Aad and Agr as decimal text,
    // "0" and "0" with an empty AName when MemberID is empty, "Undefined Member" when no
    // member matches.
    void cdsSearchCalcFields(ds::Table& DataSet);

    // Records of the action tables (never refuse a post). The nineteen after-insert handlers:
    // the new row's MemberID := the current cdsMembers MemberID (empty without one).
    void actionAfterInsert(ds::Table& DataSet);
    // The before-post handlers write the action key into the module key field, the first
    // field of every action table (a number, or its decimal digits in a text field), from the
    // current cdsMembers row at the moment of posting. Rule A:
    // Group * 100 + Address + ActionNr.
    void actionKeyABeforePost(ds::Table& DataSet);
    // Rule B: Group * 100 + Address + (Switch - 1) * 5 + Register + 1.
    void actionKeyBBeforePost(ds::Table& DataSet);

    // Screen buttons (cdsMTBut, cdsMTSpeedBut, cdsMTCommBut): ActionCapt, Active, IndAd and
    // IndGr from the cdsMTLookup1 member whose MemberID starts with ActionID, searched on
    // cdsMTLookUp1Index1. They stay empty for an empty ActionID, "EmptyButton", or a target
    // the mobile lookup does not hold.
    void buttonCalcFields(ds::Table& DataSet);
    // Screen-button actions: the target from the mobile lookup (on cdsMTLookUp1Index1),
    // AFlank from the flank list, then the data target and function steps.
    void cdsMTActCalcFields(ds::Table& DataSet);
    // Speed-button, communication-button actions and reactions: as cdsMTActCalcFields but the
    // target comes from cdsLookup1 in the order of its current index (none is selected).
    void screenActionCalcFields(ds::Table& DataSet);
    // Defaults on insert, from the current rows of the screen tables.
    void cdsMTButAfterInsert(ds::Table& DataSet);      // Screen
    void cdsMTActAfterInsert(ds::Table& DataSet);      // Screen, Button, Name = Screen + Button
    void cdsMTSpeedActAfterInsert(ds::Table& DataSet); // Button
    void cdsMTCommActAfterInsert(ds::Table& DataSet);  // Button
    // lsb := Aad and msb := Agr + Function, unless Aad is 0 or empty (then both are kept).
    void cdsMTActBeforePost(ds::Table& DataSet);

    // ---- error list log and utilities (never raise, except where said) ----
    // Opens the log "Loglist" + FileName + YYYY-MM-DD + ".txt" (today) in ProjDir/LogList,
    // creating that folder when missing. An existing file of today is loaded into ErrorList
    // so the log continues (throws std::system_error when it cannot be read); then .txt files
    // older than 60 days are removed from the folder.
    void SetErrorListFileName(std::string_view FileName);
    // Appends ErrorString + " @ " + hh:mm:ss (now) to ErrorList and rewrites the whole log
    // file. A failed write, or no log opened yet, is ignored: the line stays in memory.
    void AddErrorList(std::string_view ErrorString);
    // Deletes the files in `Path` matching the wildcard pattern `RFiles` whose last write is
    // more than `DaysOld` days before now; folders are skipped; failures are silent.
    void DeleteOldFiles(const std::filesystem::path& Path, std::string_view RFiles,
                        int DaysOld) const;
    bool IsEmailValid(std::string_view MailAddress) const;

    // The folder the INI files are read from.
    const std::filesystem::path& programDir() const { return programDir_; }

private:
    void DataModuleCreate();
    std::string FindFdr1AddMemberText(int address) const;

    // The shared description rule: the target, data target and function steps on the row
    // CalcDataSet is calculating.
    void DescribeAction();
    // Target step: Aad 0, Agr 0, AName "" without ActionID, otherwise the member search.
    void describeTarget(ds::Table& row);
    // Member search of `id` in cdsLookup1: Aad, Agr, AName from the member found, or
    // AName "Undefined Member" (Aad and Agr untouched).
    void describeMember(ds::Table& row, const std::string& id);
    // Data target step: ActionID "DATAW" or "MISCW" takes Aad, Agr, AName from the Data
    // fields.
    void describeDataTarget(ds::Table& row);
    // Function step into Afct.
    void describeFunction(ds::Table& row);
    struct PauseRule;
    void describeLogic(ds::Table& row, const PauseRule& rule);
    // The screen action rule over the member lookup `lookup`, switched to `index` unless it
    // is empty.
    void describeScreenAction(ds::Table& row, ds::Table& lookup, std::string_view index);

    struct PublishedHandler {
        std::string_view name;
        void (TDataModuleMRV::*function)(ds::Table&);
    };
    static std::span<const PublishedHandler> publishedHandlers();
    // One INI-backed list: keys "0".."n-1" of `section`, each defaulting to its entry.
    StringList readIniList(const std::string& fileName, std::string_view section,
                           std::span<const std::string_view> defaults);

    // Open during one INI read only.
    std::unique_ptr<zd::IniFile> IniFile;
    // The action table whose description fields are being computed.
    ds::Table* CalcDataSet = nullptr;

    std::filesystem::path programDir_;
    LocalClock clock_;
};

} // namespace zd::project
