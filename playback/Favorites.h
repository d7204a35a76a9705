#pragma once

// Favourites per player: eight slots, each holding what is needed to play an entry of the
// player's menu again (the entry's Title, Var, Counter, Parent and URL, as in the browse
// tables) and the volume to play it at. Kept in a file of the program folder of its own, so
// the slots outlive the run (the favourites table of the store lives for one run only).
// Qt-free; used from one thread.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

struct Favorite {
    std::string Title;
    std::string Var;    // the entry object without its braces, bytes as the player sent them
    int Counter = 0;    // the entry's place in its level, from 1
    std::string Parent; // the level parent object, with its braces
    std::string URL;
    int Vol = 0; // 0..100

    bool operator==(const Favorite&) const = default;
};

// The slots of one player, slot 1 first.
using FavoriteSlots = std::array<std::optional<Favorite>, 8>;
// The slots of every player, by player key.
using FavoritesByPlayer = std::map<std::string, FavoriteSlots, std::less<>>;

// The key a player's slots are kept under: its MAC, upper-cased, or for a player without MAC
// (added by hand) its address.
std::string favoritesKey(std::string_view mac, std::string_view address);

// The favourite for an entry of the item list: the fields of its browse row, its position in
// the list (from 0, header rows included) and the volume it should play at. The position goes
// into Counter (from 1), which for a level the player answered in order is the row's Counter.
Favorite favoriteFromEntry(std::string_view title, std::string_view var, std::string_view parent,
                           std::string_view url, int index, int volume);

// What choosing a favourite sends, in this order, on a fresh connection (the connection is
// closed first, as for a play from the item list): the stored volume, then the play request
// that a click on the entry in the item list sends (its Var, its position, its Parent and the
// chosen zone's member id).
struct FavoriteRequests {
    std::string volume; // SetVolume with Vol
    std::string play;   // PlayWithContext
};
FavoriteRequests favoriteRequests(const Favorite& favorite, std::string_view memberId);

// The file's text for `slots`, and back. Reading never fails: text that is no favourites file
// gives no players, and a slot or player that cannot be read is left out (empty).
std::string formatFavorites(const FavoritesByPlayer& players);
FavoritesByPlayer parseFavorites(std::string_view text);

class Favorites {
public:
    static constexpr int kSlots = 8;
    // The file in the program folder.
    static constexpr const char* FileName = "Favorites.json";

    // Reads `file`. A missing, unreadable or damaged file gives empty slots; nothing is
    // written until a slot is stored or cleared.
    explicit Favorites(std::filesystem::path file);

    // Slot `n` (1..8) of `player` (a favoritesKey); empty when not filled or n is out of range.
    std::optional<Favorite> slot(std::string_view player, int n) const;

    // All eight slots of `player`.
    FavoriteSlots slots(std::string_view player) const;

    struct Filled {
        int slot; // 1..8
        Favorite favorite;
        bool operator==(const Filled&) const = default;
    };
    // The filled slots of `player`, in slot order.
    std::vector<Filled> filledSlots(std::string_view player) const;

    // Fills slot `n` of `player` (replacing what it held) and writes the file atomically.
    // False when n is outside 1..8 (nothing changes) or the file could not be written (the
    // slot is kept for this run and written with the next change).
    bool store(std::string_view player, int n, Favorite favorite);
    // Empties slot `n` of `player` and writes the file; false as for store().
    bool clear(std::string_view player, int n);

    const std::filesystem::path& file() const { return file_; }

private:
    bool save() const;

    std::filesystem::path file_;
    FavoritesByPlayer players_;
};

} // namespace zd
