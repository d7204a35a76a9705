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

    // Module action tables (details of dsMembers) and touch/mobile screen tables go here,
    // declared after cdsMembers so they are destroyed before their master.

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
