#pragma once

// The player side behind the main window, split by concern: zones and the search
// (ZonesController), the control connection and browsing (BrowseController), now playing and
// transport (NowPlayingController) and the inactivity countdown (SleepController). Each
// changes what the window shows only through the state objects (PlayerStates). This class
// creates them, runs the sleep step across them, and hands the window's user events on.

#include "platform/net/NetworkProfile.h"

#include <QObject>
#include <string_view>

class QNetworkAccessManager;
class TMainForm;

namespace zd {

class BrowseController;
class ControlClient;
class CoverFetcher;
class FavoritesController;
class IconLoader;
class ItemListModel;
class ManualPlayerActions;
class NowPlayingController;
class PlayerDiscovery;
class SleepController;
class ZonesController;
struct PlayerStates;

namespace ds {
class Table;
}

class PlayerController : public QObject {
    Q_OBJECT
public:
    // Takes over the window's player hooks (zone, item, source, transport, volume and cover
    // clicks, the search, and the release steps of its destruction). `states` are the
    // window's state objects; `players` and `favorites` the player store tables. The window
    // is destroyed first and calls nothing here after its destruction step; the states and
    // tables outlive the controller.
    PlayerController(TMainForm& form, PlayerStates& states, ds::Table& players,
                     ds::Table& favorites, const NetworkProfile& profile,
                     QObject* parent = nullptr);
    ~PlayerController() override;

    // The browse tables, which come with the browse data module.
    void setTopLevelTable(ds::Table& cdsTopLevel);
    void setTempDataSet(ds::Table& cdsNiv1);
    ds::Table* TempDataSet() const;

    // --- the controllers and the states, for other front ends, tests and benchmarks ---
    PlayerStates& states() { return states_; }
    ZonesController& zones() { return *zones_; }
    BrowseController& browse() { return *browse_; }
    NowPlayingController& nowPlaying() { return *nowPlaying_; }
    SleepController& sleep() { return *sleep_; }
    FavoritesController& favorites() { return *favorites_; }
    // "Player toevoegen..." and "Player verwijderen".
    ManualPlayerActions& manualPlayers() { return *manualPlayers_; }

    // Shortcuts into the parts.
    ControlClient& control();
    PlayerDiscovery& discovery();
    ItemListModel& items();
    IconLoader& icons();
    CoverFetcher& cover();

    // The sleep step, across the parts: listener off, connections closed, fetches cut,
    // lists emptied, source buttons and transport bar disabled, title lines emptied.
    void GoToSleep();

Q_SIGNALS:
    // A cover fetch ended and its outcome is on screen (picture shown, or kept).
    void coverFetchEnded(bool pictureShown);

private:
    void installHooks(TMainForm& form);

    PlayerStates& states_;
    QNetworkAccessManager* network_;
    SleepController* sleep_;
    BrowseController* browse_;
    NowPlayingController* nowPlaying_;
    ZonesController* zones_;
    FavoritesController* favorites_;
    ManualPlayerActions* manualPlayers_;
};

} // namespace zd
