// The player store and the browse tables over one run: files created, loaded, emptied and
// removed; a discovery answer recorded in the store.

#include "discovery/PlayerStore.h"
#include "discovery/TDataModNP.h"
#include "project/TDataModuleMRV.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace ds = zd::ds;
using zd::project::TDataModuleMRV;

namespace {

// The names are sorted so comparisons do not depend on the order in which the directory lists its
// entries.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The rows a file holds, read by a table without declarations.
int rowsInFile(const fs::path& file) {
    ds::Table t;
    t.loadFromFile(file);
    // An unreadable or missing file simply gives the count of whatever the table loaded.
    return t.recordCount();
}

// The columns come back in file order, which the tests compare against each table's declared
// layout.
std::vector<std::string> columnsInFile(const fs::path& file) {
    ds::Table t;
    t.loadFromFile(file);
    std::vector<std::string> names;
    for (const auto& c : t.columns()) {
        names.push_back(c.name);
    }
    return names;
}

// append() starts a new record and post() commits it; MemberID stays null unless a value is given.
void addPlayerRow(ds::Table& players, const std::string& mac, const std::string& ip,
                  const std::string& name, const std::string& memberId = {}) {
    players.append();
    players.fieldByName("Mac").setAsString(mac);
    players.fieldByName("IP").setAsString(ip);
    players.fieldByName("NuvoName").setAsString(name);
    if (!memberId.empty()) {
        players.fieldByName("MemberID").setAsString(memberId);
    }
    players.post();
}

// A run of the program over `dir`: the two data modules, the store opened as the main window
// does when it is shown.
struct ProgramRun {
    // np is built from *mrv, so mrv must exist first and must outlive np.
    explicit ProgramRun(const fs::path& dir)
        : mrv(std::make_unique<TDataModuleMRV>(dir)), np(std::make_unique<TDataModNP>(*mrv, dir)) {}

    void show(const fs::path& dir) {
        // The two store tables are activated from their files before OpenDataSets opens the browse
        // tables.
        np->ActivateDataSet(dir / "NuvoPlayers.xml", mrv->cdsNuvoPlayers);
        np->ActivateDataSet(dir / "NuvoFavorites.xml", mrv->cdsNuvoFavorites);
        np->OpenDataSets();
    }
    // Destroyed in reverse order of creation, as the program does.
    void end() {
        np->CloseMainTemps(); // the main window's destruction
        // np goes first because it was built on mrv's tables.
        np.reset();
        mrv.reset();
    }
    ds::Table& players() { return mrv->cdsNuvoPlayers; }
    ds::Table& favorites() { return mrv->cdsNuvoFavorites; }

    std::unique_ptr<TDataModuleMRV> mrv;
    std::unique_ptr<TDataModNP> np;
};

// Files a run left behind after an interruption: written by the tables themselves.
void leaveFiles(const fs::path& dir) {
    // The files are written by the tables themselves so they load exactly as a real run would have
    // left them.
    TDataModuleMRV mrv(dir);
    mrv.cdsNuvoPlayers.createDataSet();
    addPlayerRow(mrv.cdsNuvoPlayers, "0022F4A10002", "192.168.1.20", "Woonkamer");
    addPlayerRow(mrv.cdsNuvoPlayers, "0022F4A10003", "192.168.1.30", "Keuken");
    mrv.cdsNuvoPlayers.saveToFile(dir / "NuvoPlayers.xml");
    mrv.cdsNuvoFavorites.createDataSet();
    // Each of the two players gets one favourites row sharing the same title.
    for (const char* mac : {"0022F4A10002", "0022F4A10003"}) {
        mrv.cdsNuvoFavorites.append();
        mrv.cdsNuvoFavorites.fieldByName("Mac").setAsString(mac);
        mrv.cdsNuvoFavorites.fieldByName("Title1").setAsString("Radio Noord");
        mrv.cdsNuvoFavorites.post();
    }
    mrv.cdsNuvoFavorites.saveToFile(dir / "NuvoFavorites.xml");

    // This one-row TopLevel file has only two of the nine declared columns; show() is still
    // expected to leave it empty.
    ds::Table topLevel(
        {.name = "cdsTopLevel", .fields = {ds::text("Title", 100), ds::integer("Counter")}});
    topLevel.createDataSet();
    topLevel.append();
    topLevel.fieldByName("Title").setAsString("Library");
    topLevel.fieldByName("Counter").setAsInteger(1);
    topLevel.post();
    topLevel.saveToFile(dir / "TopLevel.xml");
    // A truncated Niv1 file, which the browse table must survive.
    std::ofstream(dir / "Niv1.xml") << "<DATAPACKET half written";
}

std::string macOfCurrent(ds::Table& t) {
    return t.fieldByName("Mac").asString();
}

} // namespace

// On first start all four files are created and empty, each with its declared columns, and every
// table is open.
TEST(PlayerStoreFiles, FirstStartCreatesEmptyFilesBeforeOpeningThem) {
    TempDir dir;
    ProgramRun run(dir.path());
    run.show(dir.path());

    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"Niv1.xml", "NuvoFavorites.xml",
                                                             "NuvoPlayers.xml", "TopLevel.xml"}));
    for (const char* f : {"NuvoPlayers.xml", "NuvoFavorites.xml", "TopLevel.xml", "Niv1.xml"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(rowsInFile(dir.path() / f), 0);
    }
    EXPECT_EQ(columnsInFile(dir.path() / "NuvoPlayers.xml"),
              (std::vector<std::string>{"Mac", "IP", "NuvoName", "Address", "Group", "Name",
                                        "MemberID"}));
    // Only the count of the favourites columns is checked, not their names.
    EXPECT_EQ(columnsInFile(dir.path() / "NuvoFavorites.xml").size(), 49u);
    EXPECT_EQ(columnsInFile(dir.path() / "TopLevel.xml"),
              (std::vector<std::string>{"Title", "Icon", "Var", "Counter", "Parent", "Subtitle",
                                        "URL", "Invoke", "HeaderFooter"}));

    // The two incoming tables have no file of their own, but they are open and empty too.
    for (ds::Table* t : {&run.players(), &run.favorites(), &run.np->cdsTopLevel, &run.np->cdsNiv1,
                         &run.np->cdsNPIncoming, &run.np->cdsFavIncoming}) {
        SCOPED_TRACE(t->name());
        EXPECT_TRUE(t->isOpen());
        EXPECT_TRUE(t->isEmpty());
    }
    EXPECT_EQ(run.np->cdsTopLevel.indexName(), "cdsFavoritesIndex1");
    EXPECT_EQ(run.np->cdsNiv1.indexName(), "cdsFavoritesIndex1");
}

TEST(PlayerStoreFiles, LeftoverFilesOfAnInterruptedRun) {
    TempDir dir;
    leaveFiles(dir.path());
    ProgramRun run(dir.path());
    run.show(dir.path());

    // The store is used as it was left.
    EXPECT_EQ(run.players().recordCount(), 2);
    EXPECT_EQ(run.favorites().recordCount(), 1); // a detail of the current player
    // Detaching the master shows every favourites row; reattaching it restores the master-detail
    // link for what follows.
    run.favorites().setMasterSource(nullptr);
    EXPECT_EQ(run.favorites().recordCount(), 2);
    run.favorites().setMasterSource(&run.mrv->dsNuvoPlayers);
    // The browse tables start empty, the half-written one included, and so do their files.
    EXPECT_TRUE(run.np->cdsTopLevel.isEmpty());
    EXPECT_TRUE(run.np->cdsNiv1.isOpen());
    EXPECT_TRUE(run.np->cdsNiv1.isEmpty());
    // Showing the program also cleared the rows in the browse files: TopLevel held 1 row before,
    // and now holds 0.
    EXPECT_EQ(rowsInFile(dir.path() / "TopLevel.xml"), 0);
    EXPECT_EQ(rowsInFile(dir.path() / "Niv1.xml"), 0);

    // An answer from a stored player updates its row: no second row, no second favourites.
    zd::StorePlayer(run.players(), run.favorites(), "0022F4A10003", "192.168.1.31", "Eetkeuken");
    run.players().setFiltered(false);
    run.favorites().setMasterSource(nullptr);
    EXPECT_EQ(run.players().recordCount(), 2);
    EXPECT_EQ(run.favorites().recordCount(), 2);
    ASSERT_TRUE(run.players().locate("Mac", "0022F4A10003"));
    EXPECT_EQ(run.players().fieldByName("IP").asString(), "192.168.1.31");
    EXPECT_EQ(run.players().fieldByName("NuvoName").asString(), "Eetkeuken");
    ASSERT_TRUE(run.favorites().locate("Mac", "0022F4A10003"));
    // The updated player kept its existing favourites row and title.
    EXPECT_EQ(run.favorites().fieldByName("Title1").asString(), "Radio Noord");
}

TEST(PlayerStoreFiles, NothingIsLeftAfterTheEnd) {
    TempDir dir;
    leaveFiles(dir.path());
    ProgramRun run(dir.path());
    run.show(dir.path());
    // A new player and a browse row are added so the end must also remove files whose contents
    // changed during the run.
    zd::StorePlayer(run.players(), run.favorites(), "0022F4A10004", "192.168.1.40", "Studeerkamer");
    run.np->cdsNiv1.append();
    run.np->cdsNiv1.fieldByName("Title").setAsString("Artists");
    run.np->cdsNiv1.post();

    run.end(); // CloseMainTemps runs twice: the second finds nothing to do
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});
}

TEST(PlayerStoreFiles, AStoreFileThatCannotBeReadLeavesItsTableClosed) {
    TempDir dir;
    // A truncated players file that cannot be loaded.
    std::ofstream(dir.path() / "NuvoPlayers.xml") << "<DATAPACKET Version=";
    ProgramRun run(dir.path());

    // A file that cannot be loaded does not throw here; it only leaves the table closed.
    EXPECT_NO_THROW(run.np->ActivateDataSet(dir.path() / "NuvoPlayers.xml", run.players()));
    EXPECT_FALSE(run.players().isOpen());
    run.np->ActivateDataSet(dir.path() / "NuvoFavorites.xml", run.favorites());
    EXPECT_TRUE(run.favorites().isOpen());
    // Opening the browse tables stops at the second cursor over the closed player table.
    EXPECT_THROW(run.np->OpenDataSets(), ds::Error);
    // TopLevel was opened before the failure, while the incoming player table, which comes later,
    // was not.
    EXPECT_TRUE(run.np->cdsTopLevel.isOpen());
    EXPECT_FALSE(run.np->cdsNPIncoming.isOpen());
}

TEST(PlayerStoreFiles, ActivatingAnOpenTableWritesItToItsFileFirst) {
    TempDir dir;
    ProgramRun run(dir.path());
    run.show(dir.path());
    // The stored row so far exists only in memory.
    zd::StorePlayer(run.players(), run.favorites(), "0022F4A10002", "10.0.0.2", "Woonkamer");

    // Activating the open table saves it before reloading, so the file holds the row and the
    // reloaded table still has it.
    run.np->ActivateDataSet(dir.path() / "NuvoPlayers.xml", run.players());
    EXPECT_EQ(rowsInFile(dir.path() / "NuvoPlayers.xml"), 1);
    // The filter left by StorePlayer is lifted so the count covers the whole table.
    run.players().setFiltered(false);
    EXPECT_EQ(run.players().recordCount(), 1);
}

TEST(PlayerStoreCalcFields, AnEmptyMemberIdReadsAddressZeroGroupZeroNoName) {
    TempDir dir;
    ProgramRun run(dir.path());
    run.show(dir.path());
    zd::StorePlayer(run.players(), run.favorites(), "0022F4A10002", "10.0.0.2", "Woonkamer");

    for (int pass = 0; pass < 2; ++pass) { // as stored, and as loaded again from its file
        SCOPED_TRACE(pass);
        EXPECT_EQ(run.players().fieldByName("MemberID").asString(), "");
        // Address and Group are derived from MemberID; an empty MemberID gives 0 rather than null.
        EXPECT_EQ(run.players().fieldByName("Address").asInteger(), 0);
        EXPECT_FALSE(run.players().fieldByName("Address").isNull());
        EXPECT_EQ(run.players().fieldByName("Group").asInteger(), 0);
        EXPECT_FALSE(run.players().fieldByName("Group").isNull());
        EXPECT_EQ(run.players().fieldByName("Name").asString(), "");
        // The second pass reloads from the file and returns to the first row, checking the derived
        // fields after a load.
        run.np->ActivateDataSet(dir.path() / "NuvoPlayers.xml", run.players());
        run.players().first();
    }
}

// ---- the store update of one discovery answer ----

class StorePlayerTest : public ::testing::Test {
protected:
    // Only the two store tables are created, in memory; these tests write no files.
    void SetUp() override {
        mrv.cdsNuvoPlayers.createDataSet();
        mrv.cdsNuvoFavorites.createDataSet();
    }
    ds::Table& players() { return mrv.cdsNuvoPlayers; }
    ds::Table& favorites() { return mrv.cdsNuvoFavorites; }
    // The filter is lifted just for counting and then restored, so the check leaves the filter the
    // test examines unchanged.
    int allPlayers() {
        const bool filtered = players().isFiltered();
        players().setFiltered(false);
        const int n = players().recordCount();
        players().setFiltered(filtered);
        return n;
    }
    // The count goes through a cloned cursor, leaving favorites() itself untouched; the expected
    // totals show it counts every player's rows.
    int allFavorites() {
        ds::Table all;
        all.cloneCursor(favorites());
        return all.recordCount();
    }

    TempDir dir;
    TDataModuleMRV mrv{dir.path()};
};

TEST_F(StorePlayerTest, ANewPlayerGetsAPlayerRowAndAnEmptyFavouritesRow) {
    zd::StorePlayer(players(), favorites(), "0022F4A10002", "192.168.1.20", "Woonkamer");

    EXPECT_EQ(allPlayers(), 1);
    EXPECT_EQ(players().fieldByName("Mac").asString(), "0022F4A10002");
    EXPECT_EQ(players().fieldByName("IP").asString(), "192.168.1.20");
    EXPECT_EQ(players().fieldByName("NuvoName").asString(), "Woonkamer");
    ASSERT_EQ(allFavorites(), 1);
    EXPECT_EQ(favorites().fieldByName("Mac").asString(), "0022F4A10002");
    // Field 0 is skipped because it holds the Mac; every other column of a new favourites row must
    // stay null.
    for (int i = 1; i < favorites().fieldCount(); ++i) {
        EXPECT_TRUE(favorites().field(i).isNull()) << favorites().field(i).name();
    }
}

TEST_F(StorePlayerTest, KnownPlayersAreUpdatedWhateverTheLetterCaseOfTheirMac) {
    struct Answer {
        const char* mac;
        const char* ip;
        const char* name;
        int players;   // rows in the store afterwards
        int favorites; // favourites rows afterwards
    };
    // Worked through: answer 3 matches answer 1 despite its lower case, so the counts stay 2/2 and
    // the IP becomes .21; answer 4, in mixed case, moves it to .22.
    const Answer answers[] = {
        {"0022F4A1000B", "192.168.1.20", "Woonkamer", 1, 1},
        {"0022F4A1000C", "192.168.1.30", "Keuken", 2, 2},
        {"0022f4a1000b", "192.168.1.21", "Huiskamer", 2, 2}, // same player, lower case
        {"0022F4A1000b", "192.168.1.22", "Woonkamer", 2, 2},
        {"0022F4A1000C", "192.168.1.30", "Keuken", 2, 2}, // answered again, nothing new
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.mac);
        zd::StorePlayer(players(), favorites(), a.mac, a.ip, a.name);
        EXPECT_EQ(allPlayers(), a.players);
        EXPECT_EQ(allFavorites(), a.favorites);
        // The table stays filtered to the player just handled.
        EXPECT_TRUE(players().isFiltered());
        EXPECT_EQ(players().recordCount(), 1);
        EXPECT_EQ(players().fieldByName("IP").asString(), a.ip);
        EXPECT_EQ(players().fieldByName("NuvoName").asString(), a.name);
    }
    // The stored MAC keeps the spelling of the first answer.
    EXPECT_EQ(players().filter(), "Mac='0022F4A1000C'");
    zd::StorePlayer(players(), favorites(), "0022f4a1000b", "192.168.1.23", "Woonkamer");
    EXPECT_EQ(macOfCurrent(players()), "0022F4A1000B");
}

TEST_F(StorePlayerTest, TheFilterQuotesTheMac) {
    // A single quote in the MAC is doubled inside the quoted filter value, so it's becomes
    // 'it''s'.
    EXPECT_EQ(zd::playerFilter("0022F4A10002"), "Mac='0022F4A10002'");
    EXPECT_EQ(zd::playerFilter("it's"), "Mac='it''s'");
    zd::StorePlayer(players(), favorites(), "a'b", "10.0.0.1", "Quote");
    zd::StorePlayer(players(), favorites(), "A'B", "10.0.0.2", "Quote");
    EXPECT_EQ(allPlayers(), 1);
    EXPECT_EQ(players().fieldByName("IP").asString(), "10.0.0.2");
}

TEST_F(StorePlayerTest, LongNamesAreCutToTheFieldWidth) {
    // A 150-character name is stored as its first 100 characters, the width of NuvoName.
    const std::string name(150, 'x');
    zd::StorePlayer(players(), favorites(), "0022F4A10002", "10.0.0.2", name);
    EXPECT_EQ(players().fieldByName("NuvoName").asString(), std::string(100, 'x'));
}

TEST_F(StorePlayerTest, AFailedUpdateThrowsAndLeavesNoHalfWrittenRow) {
    // Only the first post is refused; every later one goes through.
    int refusals = 1;
    players().setBeforePost([&](ds::Table&) {
        if (refusals-- > 0) {
            throw ds::Error("refused");
        }
    });
    EXPECT_THROW(zd::StorePlayer(players(), favorites(), "0022F4A10002", "10.0.0.2", "Woonkamer"),
                 ds::Error);
    // After the refusal the table is back in Browse with no rows in either table, so the new
    // record was dropped instead of being left half-written.
    EXPECT_EQ(players().state(), ds::TableState::Browse);
    EXPECT_EQ(allPlayers(), 0);
    EXPECT_EQ(allFavorites(), 0);

    // The next answer is stored as if nothing had happened.
    zd::StorePlayer(players(), favorites(), "0022F4A10003", "10.0.0.3", "Keuken");
    EXPECT_EQ(allPlayers(), 1);
    EXPECT_EQ(allFavorites(), 1);
}

TEST_F(StorePlayerTest, AClosedStoreThrows) {
    // A closed favourites table alone is enough to make StorePlayer throw; the second call checks
    // that both tables closed throws as well.
    favorites().close();
    EXPECT_THROW(zd::StorePlayer(players(), favorites(), "0022F4A10002", "10.0.0.2", "Woonkamer"),
                 ds::Error);
    players().close();
    EXPECT_THROW(zd::StorePlayer(players(), favorites(), "0022F4A10002", "10.0.0.2", "Woonkamer"),
                 ds::Error);
}
