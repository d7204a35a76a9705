/*
 * Binds the browse tables and the project's player and favourites tables to XML files in the
 * program folder. OpenDataSets clears any leftover browse files, recreates both browse tables
 * empty and points two cursors at the project tables. Each close method closes one pair of tables
 * and deletes their files, and stops at the first failure.
 */
#include "discovery/TDataModNP.h"

#include "project/TDataModuleMRV.h"

#include <exception>
#include <system_error>

namespace ds = zd::ds;

namespace {

// Both browse tables share this definition: ordered by the Counter index, with filters that ignore
// letter case.
ds::TableDef browseTable(const char* name) {
    return {
        .name = name,
        .fields = {ds::text("Title", 100), ds::text("Icon", 200), ds::text("Var", 4000),
                   ds::integer("Counter"), ds::text("Parent", 4000), ds::text("Subtitle", 200),
                   ds::text("URL", 400), ds::boolean("Invoke"), ds::boolean("HeaderFooter")},
        .indexes = {{.name = "cdsFavoritesIndex1", .fields = "Counter"}},
        .indexName = "cdsFavoritesIndex1",
        .filterOptions = {.caseInsensitive = true},
    };
}

} // namespace

TDataModNP::TDataModNP(zd::project::TDataModuleMRV& mrv, std::filesystem::path programDir)
    : cdsTopLevel(browseTable("cdsTopLevel")), cdsNiv1(browseTable("cdsNiv1")),
      cdsNPIncoming({.name = "cdsNPIncoming"}), cdsFavIncoming({.name = "cdsFavIncoming"}),
      mrv_(mrv), programDir_(std::move(programDir)) {}

TDataModNP::~TDataModNP() {
    DataModuleDestroy();
}

void TDataModNP::DataModuleDestroy() {
    CloseTempDataSets();
    CloseMainTemps();
}

void TDataModNP::ActivateDataSet(const std::filesystem::path& dsName, ds::Table& dset) {
    try {
        if (dset.isOpen()) {
            dset.close();
        }
        dset.setFileName(dsName);
        // A missing file is created from the declarations and saved first, so open() always has a
        // file to load.
        if (!std::filesystem::exists(dsName)) {
            dset.createDataSet();
            dset.saveToFile(dsName);
        }
        dset.open();
    } catch (const std::exception&) {
        // A store that cannot be bound stays as it is; the caller finds it closed.
    }
}

void TDataModNP::OpenDataSets() {
    // Deleting the leftover files first makes the ActivateDataSet calls below create both browse
    // tables empty.
    CloseTempDataSets();
    ActivateDataSet(programDir_ / TopLevelFile, cdsTopLevel);
    ActivateDataSet(programDir_ / Niv1File, cdsNiv1);
    // These are second cursors over the project's tables; OpenDataSets does not open those tables
    // itself.
    cdsNPIncoming.cloneCursor(mrv_.cdsNuvoPlayers);
    cdsFavIncoming.cloneCursor(mrv_.cdsNuvoFavorites);
}

bool TDataModNP::closeAndDelete(ds::Table& table, const char* fileName) {
    try {
        table.close();
        const auto path = programDir_ / fileName;
        // The exists check lets a file that is already gone count as success, so a repeated close
        // still returns true.
        if (std::filesystem::exists(path)) {
            std::filesystem::remove(path);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDataModNP::CloseTempDataSets() {
    // When the first table of the pair cannot be closed or deleted, the second is left untouched.
    if (!closeAndDelete(cdsTopLevel, TopLevelFile)) {
        return;
    }
    closeAndDelete(cdsNiv1, Niv1File);
}

void TDataModNP::CloseMainTemps() {
    if (!closeAndDelete(mrv_.cdsNuvoPlayers, NuvoPlayersFile)) {
        return;
    }
    closeAndDelete(mrv_.cdsNuvoFavorites, NuvoFavoritesFile);
}
