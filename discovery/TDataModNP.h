#pragma once

// The browse data module: the two browse tables and the operations that bind the player store
// and the browse tables to their files in the program folder for the length of one run.

#include "platform/dataset/Table.h"

#include <filesystem>

namespace zd::project {
class TDataModuleMRV;
}

// Qt-free; used from one thread. Holds a reference to the project data module, which must
// outlive it. Creating it opens nothing and touches no file.
class TDataModNP {
public:
    // The files, in the program folder.
    static constexpr const char* NuvoPlayersFile = "NuvoPlayers.xml";
    static constexpr const char* NuvoFavoritesFile = "NuvoFavorites.xml";
    static constexpr const char* TopLevelFile = "TopLevel.xml";
    static constexpr const char* Niv1File = "Niv1.xml";

    TDataModNP(zd::project::TDataModuleMRV& mrv, std::filesystem::path programDir);
    // DataModuleDestroy: CloseTempDataSets, then CloseMainTemps. Never throws.
    ~TDataModNP();
    TDataModNP(const TDataModNP&) = delete;
    TDataModNP& operator=(const TDataModNP&) = delete;

    // Binds `dset` to the file `dsName` and opens it: an open table is closed first (written
    // to its old file); a missing file is created at once from the table's declarations, empty;
    // then the rows are loaded from the file. Any failure ends the operation without a word;
    // the table may then stay closed.
    void ActivateDataSet(const std::filesystem::path& dsName, zd::ds::Table& dset);
    // Recreates the two browse tables empty on "TopLevel.xml" and "Niv1.xml" (a leftover file is
    // deleted first) and opens cdsNPIncoming and cdsFavIncoming as second cursors over the
    // player and favourites tables. Throws zd::ds::Error when one of those two is closed.
    void OpenDataSets();
    // Closes the browse tables and deletes their files. A failure ends it silently.
    void CloseTempDataSets();
    // Closes the player and favourites tables (each written once more) and deletes
    // "NuvoPlayers.xml" and "NuvoFavorites.xml". A failure ends it silently; running it again
    // when everything is closed and gone does nothing.
    void CloseMainTemps();
    // CloseTempDataSets, then CloseMainTemps.
    void DataModuleDestroy();

    // The program folder the four files live in.
    const std::filesystem::path& programDir() const { return programDir_; }

    zd::ds::Table cdsTopLevel;
    zd::ds::DataSource dsTopLevel{&cdsTopLevel};
    zd::ds::Table cdsNiv1;
    zd::ds::DataSource dsNiv1{&cdsNiv1};
    zd::ds::Table cdsNPIncoming;
    zd::ds::DataSource dsNPIncoming{&cdsNPIncoming};
    zd::ds::Table cdsFavIncoming;
    zd::ds::DataSource dsFavIncoming{&cdsFavIncoming};

private:
    // Closes `table` and deletes `fileName` in the program folder; false when either failed.
    bool closeAndDelete(zd::ds::Table& table, const char* fileName);

    zd::project::TDataModuleMRV& mrv_;
    std::filesystem::path programDir_;
};
