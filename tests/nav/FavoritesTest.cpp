// Favourites per player: the slots, their file across runs, what choosing one sends, and the
// mirror in the store's favourites table.

#include "playback/Favorites.h"

#include "control/RequestCatalogue.h"
#include "discovery/PlayerStore.h"
#include "discovery/TDataModNP.h"
#include "playback/FavoritesMirror.h"
#include "project/TDataModuleMRV.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace rq = zd::RequestCatalogue;
using zd::Favorite;
using zd::Favorites;
using zd::favoritesKey;

namespace {

const std::string kWoonkamer = "0022F4A10002";
const std::string kKeuken = "0022F4A10003";

// A station as the player sends it: a quote-laden row text with non-ASCII bytes.
Favorite radio(int counter = 4, int vol = 35) {
    // The defaults of 4 and 35 are what the mirror test reads back from slot 7, whose Vol7 field
    // must be 35. Other tests pass their own counter and volume so that stored slots can be told
    // apart, as radio(2, 60) does for the second player.
    return {.Title = "Radio Noord",
            .Var = "\"title\":\"Radio Noord\",\"url\":\"/tunein/s123\",\"type\":\"audio\","
                   "\"mediaData\":{\"metaData\":{\"artist\":\"Caf\xc3\xa9\"}},\"av\":true",
            .Counter = counter,
            .Parent = "{\"title\":\"Lokaal\",\"path\":\"/tunein/local\"}",
            .URL = "/tunein/s123",
            .Vol = vol};
}

// A second favourite that differs from radio() in every field. Its Counter of 1 and Vol of 20 are
// the values the literal play and volume requests expect, where the request shows "index":0 and
// "int":20.
Favorite album() {
    return {.Title = "Homogenic",
            .Var = "\"title\":\"Homogenic\",\"av\":true",
            .Counter = 1,
            .Parent = "{\"title\":\"Bj\xc3\xb6rk\"}",
            .URL = "/lib/al/3",
            .Vol = 20};
}

// Keeps only the slot numbers, so a case can check which slots are filled without comparing whole
// favourites. The order is the one filledSlots returns, which the restart test shows is ascending
// by slot.
std::vector<int> slotNumbers(const std::vector<Favorites::Filled>& filled) {
    std::vector<int> numbers;
    for (const auto& f : filled) {
        numbers.push_back(f.slot);
    }
    return numbers;
}

} // namespace

TEST(Favorites, StoredSlotsSurviveARestart) {
    TempDir dir;
    const fs::path file = dir / Favorites::FileName;
    {
        // The inner block ends this instance before the file is opened again, so the second
        // instance sees only what store wrote to disk.
        Favorites favorites(file);
        EXPECT_TRUE(favorites.filledSlots(kWoonkamer).empty());
        EXPECT_FALSE(fs::exists(file)); // nothing written before a change
        // Slot 3 is stored before slot 1, yet the reread list starts with slot 1, so filledSlots
        // follows slot number and not the order of storing.
        EXPECT_TRUE(favorites.store(kWoonkamer, 3, radio()));
        EXPECT_TRUE(favorites.store(kWoonkamer, 1, album()));
        EXPECT_TRUE(favorites.store(kKeuken, 8, radio(2, 60)));
    }
    Favorites again(file);
    EXPECT_EQ(again.filledSlots(kWoonkamer),
              (std::vector<Favorites::Filled>{{1, album()}, {3, radio()}}));
    EXPECT_EQ(again.slot(kKeuken, 8), radio(2, 60));
    // slot gives a value that tests false for a slot that was never filled, even on a player that
    // does have other slots.
    EXPECT_FALSE(again.slot(kKeuken, 1));
    // Nothing is left beside the file.
    std::vector<std::string> names;
    // The directory must hold the favourites file and nothing else, so writing may leave no
    // temporary or backup file behind.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{Favorites::FileName});
}

TEST(Favorites, EachPlayerHasItsOwnSlots) {
    TempDir dir;
    Favorites favorites(dir / Favorites::FileName);
    favorites.store(kWoonkamer, 2, radio());
    favorites.store(kKeuken, 5, album());
    EXPECT_EQ(slotNumbers(favorites.filledSlots(kWoonkamer)), std::vector<int>{2});
    EXPECT_EQ(slotNumbers(favorites.filledSlots(kKeuken)), std::vector<int>{5});
    // A key no slot was stored under, here an address, reads as empty rather than borrowing
    // another player's slots.
    EXPECT_TRUE(favorites.filledSlots("192.168.1.40").empty());
}

TEST(Favorites, SlotOperations) {
    struct Case {
        const char* name;
        void (*steps)(Favorites&);
        std::vector<int> filled;
    };
    // Each case runs on a fresh Favorites in its own TempDir. The filled slots are checked twice:
    // on the live instance, and again after rereading the file. A change kept only in memory would
    // pass the first check and fail the second.
    const std::vector<Case> cases = {
        {"store", [](Favorites& f) { EXPECT_TRUE(f.store(kWoonkamer, 4, radio())); }, {4}},
        {"store replaces",
         [](Favorites& f) {
             f.store(kWoonkamer, 4, radio());
             f.store(kWoonkamer, 4, album());
             EXPECT_EQ(f.slot(kWoonkamer, 4), album());
         },
         {4}},
        {"clear",
         [](Favorites& f) {
             f.store(kWoonkamer, 4, radio());
             f.store(kWoonkamer, 6, album());
             // Clearing a filled slot returns true and leaves the other slot. The next case shows
             // that clearing a slot that is already empty also returns true.
             EXPECT_TRUE(f.clear(kWoonkamer, 4));
         },
         {6}},
        {"clear an empty slot", [](Favorites& f) { EXPECT_TRUE(f.clear(kWoonkamer, 1)); }, {}},
        {"slots out of range",
         [](Favorites& f) {
             // Slots run from 1 to 8. Store refuses 0 and 9, clear refuses -1, and slot 9 reads as
             // empty. None of these calls leaves a slot filled.
             EXPECT_FALSE(f.store(kWoonkamer, 0, radio()));
             EXPECT_FALSE(f.store(kWoonkamer, 9, radio()));
             EXPECT_FALSE(f.clear(kWoonkamer, -1));
             EXPECT_FALSE(f.slot(kWoonkamer, 9));
         },
         {}},
        {"all eight",
         [](Favorites& f) {
             for (int n = 1; n <= 8; ++n) {
                 f.store(kWoonkamer, n, radio(n));
             }
         },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a volume kept to 0..100",
         [](Favorites& f) {
             // The volume is clamped when stored: 140 is kept as 100 and -3 is kept as 0.
             f.store(kWoonkamer, 1, radio(1, 140));
             f.store(kWoonkamer, 2, radio(1, -3));
             EXPECT_EQ(f.slot(kWoonkamer, 1)->Vol, 100);
             EXPECT_EQ(f.slot(kWoonkamer, 2)->Vol, 0);
         },
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            Favorites favorites(dir / Favorites::FileName);
            c.steps(favorites);
            EXPECT_EQ(slotNumbers(favorites.filledSlots(kWoonkamer)), c.filled);
        }
        // Opened only after the block above has destroyed the first instance, so this checks the
        // file alone.
        Favorites reread(dir / Favorites::FileName);
        EXPECT_EQ(slotNumbers(reread.filledSlots(kWoonkamer)), c.filled);
    }
}

TEST(Favorites, PlayerKeys) {
    struct Case {
        std::string mac, address, key;
    };
    const std::vector<Case> cases = {
        {"0022f4a10002", "192.168.1.20", "0022F4A10002"},
        {"0022F4A10002", "192.168.1.21", "0022F4A10002"}, // same player, new address
        {"", "192.168.1.40", "192.168.1.40"},             // added by hand
    };
    for (const Case& c : cases) {
        // The MAC is upper-cased, and the address is ignored whenever a MAC is given. A player
        // that changes address therefore keeps its slots. Only an empty MAC falls back to the
        // address as the key.
        EXPECT_EQ(favoritesKey(c.mac, c.address), c.key);
    }
}

TEST(Favorites, TextsKeepTheBytesThePlayerSent) {
    TempDir dir;
    Favorite odd = radio();
    odd.Title = "Caf\xe9 \"Oost\""; // Windows-1252 é: no UTF-8
    odd.Var = "\"title\":\"a\\\"b\",\x01\xff\xfe";
    odd.Parent = "{\"title\":\"\xe2\x82\xac \\u00e9\"}";
    // The length argument keeps the embedded NUL and the byte after it, which building from the
    // literal alone would cut off.
    odd.URL = std::string("/x\0y", 4);
    {
        Favorites favorites(dir / Favorites::FileName);
        ASSERT_TRUE(favorites.store(kWoonkamer, 1, odd));
    }
    // The whole Favorite must compare equal, so every byte of each text has to survive the file
    // unchanged.
    EXPECT_EQ(Favorites(dir / Favorites::FileName).slot(kWoonkamer, 1), odd);
}

TEST(Favorites, AMissingOrDamagedFileGivesEmptySlots) {
    // In this list nullopt leaves slot 2 empty, so the good text fills slots 1 and 3, which the
    // last case expects.
    const std::string good = zd::formatFavorites({{kWoonkamer, {radio(), std::nullopt, album()}}});
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> filled;
    };
    // A defect in the file as a whole gives no slots at all. A defect inside one slot drops only
    // that slot: a missing Vol, a number where text belongs, a Counter given as a string, an
    // invalid hex Var, a slot number outside 1..8, or a Counter too large for int. A Var written
    // as an object with a valid hex field is accepted.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"not JSON", "[Favorites]\nTitle1=Radio\n", {}},
        {"cut short", good.substr(0, good.size() / 2), {}},
        {"binary", std::string("\x00\xff\x13\x37", 4), {}},
        {"a JSON list", "[1,2,3]", {}},
        {"players not an object", R"({"format":1,"players":[]})", {}},
        {"a slot with a missing field",
         R"({"format":1,"players":{"0022F4A10002":{"1":{"Title":"x","Var":"","Counter":1,"Parent":"","URL":""},)"
         R"("2":{"Title":"y","Var":"","Counter":2,"Parent":"","URL":"","Vol":5}}}})",
         {2}},
        {"a slot with wrong types",
         R"({"format":1,"players":{"0022F4A10002":{"1":{"Title":7,"Var":"","Counter":1,"Parent":"","URL":"","Vol":1},)"
         R"("3":{"Title":"y","Var":"","Counter":"2","Parent":"","URL":"","Vol":5},)"
         R"("4":{"Title":"z","Var":{"hex":"4g"},"Counter":2,"Parent":"","URL":"","Vol":5},)"
         R"("5":{"Title":"w","Var":{"hex":"41"},"Counter":2,"Parent":"","URL":"","Vol":5}}}})",
         {5}},
        {"slot numbers outside 1..8",
         R"({"format":1,"players":{"0022F4A10002":{"0":{"Title":"x","Var":"","Counter":1,"Parent":"","URL":"","Vol":1},)"
         R"("9":{"Title":"y","Var":"","Counter":2,"Parent":"","URL":"","Vol":5}}}})",
         {}},
        {"a counter beyond int",
         R"({"format":1,"players":{"0022F4A10002":{"1":{"Title":"x","Var":"","Counter":99999999999,"Parent":"","URL":"","Vol":1}}}})",
         {}},
        {"the good file", good, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The bytes of the case are written as they are, then read by a new Favorites.
        dir.write(Favorites::FileName, c.text);
        Favorites favorites(dir / Favorites::FileName);
        EXPECT_EQ(slotNumbers(favorites.filledSlots(kWoonkamer)), c.filled);
        // A damaged file is replaced by the next change, not an obstacle to it.
        EXPECT_TRUE(favorites.store(kKeuken, 1, radio()));
        EXPECT_EQ(Favorites(dir / Favorites::FileName).slot(kKeuken, 1), radio());
    }
    TempDir none;
    // A file under a directory that does not exist reads as empty slots, without an error.
    EXPECT_TRUE(Favorites(none / "absent" / Favorites::FileName).filledSlots(kWoonkamer).empty());
}

TEST(Favorites, AFileThatCannotBeWrittenKeepsTheSlotForTheRun) {
    TempDir dir;
    dir.write("blocker", "a file where a folder should be");
    // The parent path is a regular file, so the favourites file cannot be created there.
    Favorites favorites(dir / "blocker" / Favorites::FileName);
    // Store returns false because the write fails, yet the slot stays in memory for this run.
    // Clear then also returns false, but it still empties the slot in memory.
    EXPECT_FALSE(favorites.store(kWoonkamer, 2, radio()));
    EXPECT_EQ(favorites.slot(kWoonkamer, 2), radio());
    EXPECT_FALSE(favorites.clear(kWoonkamer, 2));
    EXPECT_FALSE(favorites.slot(kWoonkamer, 2));
}

// Choosing a favourite sends what a click on the entry in the item list sends (the same
// context, the entry's position, the chosen zone's member id), with the stored volume first.
TEST(Favorites, ChoosingOneSendsTheStoredContextAndVolume) {
    struct Case {
        int index; // the entry's position in the item list when it was stored
        int volume;
    };
    // The indexes cover 0 and a large position. The volumes cover both ends of the 0..100 range
    // and a middle value.
    for (const Case& c : std::vector<Case>{{0, 0}, {3, 35}, {41, 100}}) {
        // Builds a Favorite from an item-list entry's texts plus its position and the volume when
        // it was stored.
        const Favorite f = zd::favoriteFromEntry(radio().Title, radio().Var, radio().Parent,
                                                 radio().URL, c.index, c.volume);
        // Gives the play request and the volume request. The player key passed here goes into the
        // play request as the zone member id.
        const zd::FavoriteRequests sent = zd::favoriteRequests(f, kKeuken);
        EXPECT_EQ(sent.play, rq::PlayWithContext(radio().Var, c.index, radio().Parent, kKeuken));
        EXPECT_EQ(sent.volume, rq::SetVolume(c.volume));
    }
    // The literal pins the exact texts: the stored Var wrapped as the context's item, Parent as
    // parent, index 0 from album's Counter of 1, and the member id in avUrl. The volume request
    // uses its own spacing.
    const zd::FavoriteRequests sent = zd::favoriteRequests(album(), kWoonkamer);
    EXPECT_EQ(sent.play,
              "{\"id\":\"req-LibPlay\",\"url\":\"/stable/contextAv/load\",\"method\":\"invoke\","
              "\"params\":{\"context\":{\"item\":{\"title\":\"Homogenic\",\"av\":true},"
              "\"index\":0,\"parent\":{\"title\":\"Bj\xc3\xb6rk\"},"
              "\"avUrl\":\"nuvoremote:memberId-0022F4A10002//stable/av/\"}}}");
    EXPECT_EQ(sent.volume, "{\"id\" : \"req-Vol\",\"url\" : \"nuvoApi:av/volume\",\"method\" : "
                           "\"updateValue\",\"params\" : {\"value\" : {\"int\" : 20}}}");
}

// ---------------------------------------------------------------------------------------------
// The store's favourites table

namespace {

// Member order matters here. np's constructor takes mrv, and mrv is declared first, so it is fully
// built before np. Both datasets must be activated on their XML files before OpenDataSets. Each
// StorePlayer call writes into the players table and the favourites table.
struct Store {
    explicit Store(const fs::path& dir) : mrv(dir), np(mrv, dir) {
        np.ActivateDataSet(dir / "NuvoPlayers.xml", mrv.cdsNuvoPlayers);
        np.ActivateDataSet(dir / "NuvoFavorites.xml", mrv.cdsNuvoFavorites);
        np.OpenDataSets();
        zd::StorePlayer(mrv.cdsNuvoPlayers, mrv.cdsNuvoFavorites, kWoonkamer, "127.0.0.2",
                        "Woonkamer");
        zd::StorePlayer(mrv.cdsNuvoPlayers, mrv.cdsNuvoFavorites, kKeuken, "127.0.0.3", "Keuken");
    }
    zd::project::TDataModuleMRV mrv;
    TDataModNP np;
};

} // namespace

TEST(FavoritesMirror, TheSlotsOfAPlayerGoIntoItsRow) {
    TempDir dir;
    TempDir home;
    Store store(dir.path());
    Favorites favorites(home / Favorites::FileName);
    favorites.store(kWoonkamer, 1, album());
    favorites.store(kWoonkamer, 7, radio());

    // Discovery left the player table on Keuken; the second cursor reaches Woonkamer's row.
    ASSERT_TRUE(
        zd::mirrorFavorites(store.np.cdsFavIncoming, "0022f4a10002", favorites.slots(kWoonkamer)));
    // Moves the favourites cursor to the Woonkamer row so its fields can be read back. The
    // lower-case MAC given to mirrorFavorites above still reached the row keyed in upper case.
    ASSERT_TRUE(store.np.cdsFavIncoming.locate("Mac", zd::ds::Value(kWoonkamer)));
    EXPECT_EQ(zd::slotsInRow(store.np.cdsFavIncoming), favorites.slots(kWoonkamer));
    // Each slot has its own fields named with the slot number. Slot 7 holds radio(), whose default
    // volume is 35.
    EXPECT_EQ(store.np.cdsFavIncoming.fieldByName("Vol7").asInteger(), 35);

    // A cleared slot empties its fields.
    favorites.clear(kWoonkamer, 1);
    ASSERT_TRUE(
        zd::mirrorFavorites(store.np.cdsFavIncoming, kWoonkamer, favorites.slots(kWoonkamer)));
    // After the slots are mirrored again without slot 1, that slot's fields are null, not left at
    // their old values.
    EXPECT_TRUE(store.np.cdsFavIncoming.fieldByName("Title1").isNull());
    EXPECT_EQ(zd::slotsInRow(store.np.cdsFavIncoming), favorites.slots(kWoonkamer));

    // Keuken's row is untouched.
    ASSERT_TRUE(store.np.cdsFavIncoming.locate("Mac", zd::ds::Value(kKeuken)));
    EXPECT_EQ(zd::slotsInRow(store.np.cdsFavIncoming), zd::FavoriteSlots{});
}

// A MAC with no row, an empty MAC, and a table never opened all return false.
TEST(FavoritesMirror, NoRowNoChange) {
    TempDir dir;
    Store store(dir.path());
    const zd::FavoriteSlots slots{radio()};
    EXPECT_FALSE(zd::mirrorFavorites(store.np.cdsFavIncoming, "0022F4A1FFFF", slots));
    EXPECT_FALSE(zd::mirrorFavorites(store.np.cdsFavIncoming, "", slots)); // added by hand
    // A default-constructed table that was never activated or opened.
    zd::ds::Table closed;
    EXPECT_FALSE(zd::mirrorFavorites(closed, kWoonkamer, slots));
    // The failed calls leave the table in Browse, so no edit stays open on it.
    EXPECT_EQ(store.np.cdsFavIncoming.state(), zd::ds::TableState::Browse);
}
