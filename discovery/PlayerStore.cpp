#include "discovery/PlayerStore.h"

#include "platform/text/FilterLiteral.h"

#include <exception>

namespace zd {

namespace {

// Drops a pending row or change, so that a failed post does not leave the table in edit
// state (where every later move would try the same post again).
void discardPending(ds::Table& table) noexcept {
    try {
        if (table.isOpen()) {
            table.cancel();
        }
    } catch (...) {
    }
}

void storeIn(ds::Table& players, ds::Table& favorites, const std::string& mac,
             const std::string& ip, const std::string& friendlyName) {
    players.setFilterOptions({.caseInsensitive = true});
    players.setFilter(playerFilter(mac));
    players.setFiltered(true);
    if (players.isEmpty()) {
        players.append();
        players.fieldByName("Mac").setAsString(mac);
        players.fieldByName("IP").setAsString(ip);
        players.fieldByName("NuvoName").setAsString(friendlyName);
        players.post();
        favorites.append();
        favorites.fieldByName("Mac").setAsString(mac);
        favorites.post();
        return;
    }
    players.edit();
    players.fieldByName("IP").setAsString(ip);
    players.fieldByName("NuvoName").setAsString(friendlyName);
    players.post();
}

} // namespace

std::string playerFilter(const std::string& mac) {
    return "Mac=" + text::quoteFilterLiteral(mac);
}

void StorePlayer(ds::Table& players, ds::Table& favorites, const std::string& mac,
                 const std::string& ip, const std::string& friendlyName) {
    try {
        storeIn(players, favorites, mac, ip, friendlyName);
    } catch (...) {
        discardPending(players);
        discardPending(favorites);
        throw;
    }
}

} // namespace zd
