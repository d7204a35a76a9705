#pragma once

// Favourites per player in the window: stores the item list's entry with the current volume in
// a slot of the chosen zone, plays a slot again, keeps the favourites row (FavoritesState) on
// the chosen zone's filled slots and mirrors a player's slots into the store's favourites
// table.

#include "playback/Favorites.h"

#include <QObject>
#include <filesystem>
#include <string>

namespace zd {

class BrowseController;
struct PlayerStates;

namespace ds {
class Table;
}

class FavoritesController : public QObject {
    Q_OBJECT
public:
    // `file` is Favorites.json of the program folder. The states and `browse` must outlive
    // the controller.
    FavoritesController(PlayerStates& states, BrowseController& browse, std::filesystem::path file,
                        QObject* parent = nullptr);

    // A cursor over every row of the store's favourites table (cdsFavIncoming); it must
    // outlive the controller. Without it nothing is mirrored.
    void setMirror(ds::Table& favorites) { mirror_ = &favorites; }

    // The key of the chosen zone's slots; empty when no zone is chosen.
    std::string zoneKey() const;

    // True when item list entry `row` (a position of the level) can be stored: a zone is
    // chosen and a click on the entry plays it.
    bool canStore(int row) const;
    // Stores entry `row` with the current volume in `slot` (1..8) of the chosen zone. False
    // (nothing stored) when canStore(row) is false or the slot is out of range.
    bool storeFavorite(int row, int slot);
    // Plays `slot` of the chosen zone: on a fresh connection its volume, then its play
    // request. An empty slot does nothing (false).
    bool playFavorite(int slot);

    const Favorites& favorites() const { return favorites_; }

private:
    void showZone();
    void mirror(const std::string& key);

    PlayerStates& states_;
    BrowseController& browse_;
    Favorites favorites_;
    ds::Table* mirror_ = nullptr;
};

} // namespace zd
