/*
 * Links player discovery to the zone state, the player store and the controllers that a chosen
 * zone drives. The constructor points discovery at the settings file and routes its playerFound
 * and playerIdentified signals to addZone and identifyZone. Those two fill in states_.zones and
 * write the player through StorePlayer. A zone click stops discovery, selects the row and asks
 * browse_ and nowPlaying_ for that zone's content.
 */
#include "app/ZonesController.h"

#include "app/BrowseController.h"
#include "app/NowPlayingController.h"
#include "app/PlayerStates.h"
#include "app/SleepController.h"
#include "app/SleepSetting.h"
#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "discovery/PlayerDiscovery.h"
#include "discovery/PlayerStore.h"
#include "platform/dataset/Table.h"

#include <exception>

namespace zd {

ZonesController::ZonesController(PlayerStates& states, ds::Table& players, ds::Table& favorites,
                                 const NetworkProfile& profile, std::filesystem::path programFolder,
                                 BrowseController& browse, NowPlayingController& nowPlaying,
                                 SleepController& sleep, QObject* parent)
    : QObject(parent), states_(states), players_(players), favorites_(favorites), browse_(browse),
      nowPlaying_(nowPlaying), sleep_(sleep), discovery_(new PlayerDiscovery(profile, this)) {
    // Players listed by hand in kSettingsFileName inside the program folder are given to discovery
    // along with the searched ones.
    discovery_->setManualPlayersFile(programFolder / kSettingsFileName);
    connect(discovery_, &PlayerDiscovery::playerFound, this, &ZonesController::addZone);
    connect(discovery_, &PlayerDiscovery::playerIdentified, this, &ZonesController::identifyZone);
}

void ZonesController::SearchPlayers() {
    discovery_->Start();
}

void ZonesController::identifyZone(const QString& ip, const QString& mac) {
    const int index = static_cast<int>(states_.zones.IPList().indexOf(ip));
    // Only a listed zone that has no MAC yet is identified. An unknown ip gives -1 from indexOf,
    // and a zone that already has a MAC keeps it, so a repeated identification changes nothing.
    if (index < 0 || !states_.zones.MacList()[index].isEmpty()) {
        return;
    }
    states_.zones.setMac(index, mac);
    // A failed store leaves the zone its MAC for its requests, as after a failed add.
    storePlayer(ip, mac, states_.zones.names()[index]);
}

bool ZonesController::storePlayer(const QString& ip, const QString& mac, const QString& name) {
    try {
        StorePlayer(players_, favorites_, mac.toStdString(), ip.toStdString(), name.toStdString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ZonesController::addZone(const QString& ip, const QString& mac, const QString& friendlyName) {
    // The zone is appended before any store attempt, so it stays listed whatever the store does.
    states_.zones.append(ip, mac, friendlyName);
    if (mac.isEmpty()) {
        states_.screen.hideWaiting();
        states_.screen.setZonesShown(true);
        return;
    }
    // A failed store keeps the zone listed and the overlay up until dismissed.
    if (storePlayer(ip, mac, friendlyName)) {
        states_.screen.hideWaiting();
    }
    states_.screen.setZonesShown(true);
}

void ZonesController::removeZone(const QString& ip) {
    // indexOf gives -1 for an ip that is not listed, and that value is passed to remove as it is.
    states_.zones.remove(states_.zones.IPList().indexOf(ip));
}

void ZonesController::lbZonesItemClick(int row) {
    states_.screen.showWaiting();
    discovery_->Stop();
    states_.zones.select(row);
    browse_.clearRoad();
    const QString& ip = states_.zones.SelZoneIP();
    // When the players table is open, its current row moves to the row whose IP starts with the
    // chosen zone's ip; a closed table is skipped.
    if (players_.isOpen()) {
        players_.locate("IP", ip.toStdString(), {.partialKey = true});
    }
    ControlClient& control = browse_.control();
    // A control connection left open from the previous zone is closed before the new zone's
    // top-level browse request goes out.
    if (control.isOpen()) {
        control.close();
    }
    browse_.SendRequest(RequestCatalogue::BrowseTopLevel());
    states_.screen.setZonesShown(false);
    states_.screen.setItemsShown(true);
    states_.nowPlaying.setControlsEnabled(true);
    states_.nowPlaying.setPauseRequested(false);
    sleep_.RestartSleepTimer();
    nowPlaying_.RequestNowPlaying();
}

} // namespace zd
