#pragma once

// Zones and the search: the SSDP listener (wrapped, not changed), the zones it finds joining
// the zone state and the player store, and the zone click that opens a zone.

#include "platform/net/NetworkProfile.h"

#include <QObject>
#include <QString>
#include <filesystem>

namespace zd {

class BrowseController;
class NowPlayingController;
class PlayerDiscovery;
class SleepController;
struct PlayerStates;

namespace ds {
class Table;
}

class ZonesController : public QObject {
    Q_OBJECT
public:
    // `players` and `favorites` are the player store tables; `programFolder` holds
    // "mrvNuvo.ini", whose [Players] every search lists too. Everything handed in must
    // outlive the controller.
    ZonesController(PlayerStates& states, ds::Table& players, ds::Table& favorites,
                    const NetworkProfile& profile, std::filesystem::path programFolder,
                    BrowseController& browse, NowPlayingController& nowPlaying,
                    SleepController& sleep, QObject* parent = nullptr);

    PlayerDiscovery& discovery() { return *discovery_; }

    // The network half of SearchPlayers: the listener restarts and the search goes out.
    // Throws std::runtime_error when it cannot (the window reports it).
    void SearchPlayers();
    // A discovery answer whose name lookup succeeded: the zone joins the three lists and the
    // player store. A player set by hand (empty MAC) has no store row: nothing keys on it.
    void addZone(const QString& ip, const QString& mac, const QString& friendlyName);
    // A zone listed by hand that the search also found: it takes the MAC (the member id of
    // its context requests) and is stored like a searched player.
    void identifyZone(const QString& ip, const QString& mac);
    // A player removed by hand: its entry at `ip` leaves the zone list (nothing when none).
    void removeZone(const QString& ip);
    // A click on zone list entry `row`: the zone's top level and what it plays are asked for.
    void lbZonesItemClick(int row);

private:
    // zd::StorePlayer for a zone; false when the store refused it.
    bool storePlayer(const QString& ip, const QString& mac, const QString& name);

    PlayerStates& states_;
    ds::Table& players_;
    ds::Table& favorites_;
    BrowseController& browse_;
    NowPlayingController& nowPlaying_;
    SleepController& sleep_;
    PlayerDiscovery* discovery_;
};

} // namespace zd
