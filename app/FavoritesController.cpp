#include "app/FavoritesController.h"

#include "app/BrowseController.h"
#include "app/PlayerStates.h"
#include "browse/Navigation.h"
#include "control/ControlClient.h"
#include "playback/FavoritesMirror.h"

#include <optional>
#include <utility>

namespace zd {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

FavoritesController::FavoritesController(PlayerStates& states, BrowseController& browse,
                                         std::filesystem::path file, QObject* parent)
    : QObject(parent), states_(states), browse_(browse), favorites_(std::move(file)) {
    // A zone chosen shows its slots and brings its store row in step with them (the store's
    // table lives for one run, the slots for longer).
    connect(&states_.zones, &ZoneList::selectionChanged, this, [this] {
        showZone();
        const std::string key = zoneKey();
        if (!key.empty()) {
            mirror(key);
        }
    });
    connect(&states_.zones, &ZoneList::cleared, this, &FavoritesController::showZone);
    connect(&states_.zones, &ZoneList::zonesChanged, this, &FavoritesController::showZone);
}

std::string FavoritesController::zoneKey() const {
    const ZoneList& zones = states_.zones;
    const int row = zones.selected();
    if (row < 0 || row >= zones.count()) {
        return {};
    }
    return favoritesKey(zones.MacList().value(row).toStdString(),
                        zones.IPList().value(row).toStdString());
}

bool FavoritesController::canStore(int row) const {
    if (zoneKey().empty() || states_.level.LibItems()) {
        return false;
    }
    const std::optional<BrowseRow> entry = browse_.levelRow(row);
    // Only what a click plays: a row followed into a level is no favourite.
    return entry && entry->URL != kNoUrl && entry->Invoke.value_or(false);
}

bool FavoritesController::storeFavorite(int row, int slot) {
    if (slot < 1 || slot > Favorites::kSlots || !canStore(row)) {
        return false;
    }
    const std::optional<BrowseRow> entry = browse_.levelRow(row);
    const std::string key = zoneKey();
    // A failed write keeps the slot for this run; the next change writes it.
    favorites_.store(key, slot,
                     favoriteFromEntry(entry->Title, entry->Var, entry->Parent, entry->URL, row,
                                       states_.nowPlaying.volume()));
    mirror(key);
    showZone();
    return true;
}

bool FavoritesController::playFavorite(int slot) {
    const std::string key = zoneKey();
    if (key.empty()) {
        return false;
    }
    const std::optional<Favorite> favorite = favorites_.slot(key, slot);
    if (!favorite) {
        return false;
    }
    const FavoriteRequests requests =
        favoriteRequests(*favorite, states_.zones.memberId().toStdString());
    // As a play from the item list: on a fresh connection.
    ControlClient& control = browse_.control();
    if (control.isOpen()) {
        control.close();
    }
    browse_.SendRequest(requests.volume);
    browse_.SendRequest(requests.play);
    return true;
}

void FavoritesController::showZone() {
    QList<FavoriteButton> shown;
    const std::string key = zoneKey();
    if (!key.empty()) {
        for (const Favorites::Filled& f : favorites_.filledSlots(key)) {
            shown.append({f.slot, fromUtf8(f.favorite.Title)});
        }
    }
    states_.favorites.setShown(std::move(shown));
}

void FavoritesController::mirror(const std::string& key) {
    const int row = states_.zones.selected();
    const std::string mac = states_.zones.MacList().value(row).toStdString();
    if (mirror_ != nullptr && !mac.empty()) {
        mirrorFavorites(*mirror_, mac, favorites_.slots(key));
    }
}

} // namespace zd
