#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace zd {

// Opens `url` with the desktop's URL opener; the result is not checked.
void openUrlWithDesktop(const QUrl& url);
// Shows `message` in a non-blocking error box, as an unhandled error of an event handler.
void showErrorBox(const QString& message);

// The main window's calls into the parts it does not own (player store, discovery, control
// connection, browsing, playback, update check, About box): user events are handed on here;
// what the window shows comes from the state objects it binds to (PlayerStates). Every member
// starts as a no-op (updateReady answers false, openUrl and reportError use the desktop), so the
// window works on its own and each part fills in its own calls.
//
// A hook may throw std::exception. The window then reports the message through reportError
// and ends the handler that called it at that point, as the handlers' failure rules require
// (for example: a store that does not open stops FormShow before the player search).
struct MainFormHooks {
    // --- creation (run inside the constructor, before any other application object) ---
    // Receives the program folder, ending with '/', for the project data module's ProjDir.
    std::function<void(const QString& projDir)> setProjDir = [](const QString&) {};
    // Creates the cover-art worker (not started).
    std::function<void()> createCoverWorker = [] {};

    // --- FormShow, in this order ---
    // Activates the player table on NuvoPlayers.xml, then the favourites on NuvoFavorites.xml.
    std::function<void()> activateStore = [] {};
    // Opens the browse tables.
    std::function<void()> openDataSets = [] {};
    // Makes the browse table cdsNiv1 the one the item list shows (TempDataSet).
    std::function<void()> setTempDataSet = [] {};
    // The network half of SearchPlayers, after the window has cleared the zone list and
    // shown the waiting overlay: restart the SSDP listener and send the search.
    std::function<void()> searchPlayers = [] {};
    // Starts the update check with the application name and release number.
    std::function<void(const QString& appName, int release)> check4Update = [](const QString&,
                                                                               int) {};

    // --- FormCloseQuery ---
    std::function<bool()> updateReady = [] { return false; };
    std::function<void()> startTheDownload = [] {};

    // --- FormDestroy, in this order ---
    std::function<void()> stopCoverWorker = [] {};   // stop and release ImgThread
    std::function<void()> releaseIconClient = [] {}; // release IdHTTP1
    std::function<void()> stopListener = [] {};      // deactivate IdUDPServer when active
    std::function<void()> closeMainTemps = [] {};    // close the player store

    // --- menu and top bar ---
    std::function<void()> showAbout = [] {};       // the About box, modally
    std::function<void()> showUpdateCheck = [] {}; // the update-check window, modally
    std::function<void()> addPlayer = [] {};       // "Player toevoegen...": ask, check, save
    std::function<void()> removePlayer = [] {};    // "Player verwijderen": pick one set by hand
    std::function<void(const QUrl&)> openUrl = openUrlWithDesktop;
    std::function<void(const QString&)> reportError = showErrorBox;

    // --- the update area's timer (the window's own) ---
    std::function<void()> tiUpdateTimer = [] {}; // tiUpdate, 5000 ms

    // --- controls whose behaviour lives elsewhere ---
    // The zone list entry `row` was clicked.
    std::function<void(int row)> lbZonesItemClick = [](int) {};
    // The item list entry `row` was clicked (-1: no entry).
    std::function<void(int row)> lbChannelsItemClick = [](int) {};
    std::function<void()> btnLibraryClick = [] {};
    std::function<void()> btnTuneInClick = [] {};
    std::function<void()> btnBluetoothClick = [] {};
    std::function<void()> btnLineInClick = [] {};
    std::function<void()> imgPlayClick = [] {};
    std::function<void()> imgPauseClick = [] {};
    std::function<void()> imgStopClick = [] {};
    std::function<void()> imgMuteOnClick = [] {};
    std::function<void()> imgMuteOffClick = [] {};
    // The volume slider was clicked; `value` is where it stands.
    std::function<void(double value)> tbVolumeClick = [](double) {};
    std::function<void()> imgNowPlayingClick = [] {};

    // --- the back step, volume keys and favourites ---
    // "Terug", Backspace, Alt+Left or the mouse's back button.
    std::function<void()> btnBackClick = [] {};
    // A volume key: the volume moved by `delta`.
    std::function<void(int delta)> stepVolume = [](int) {};
    // Whether item list entry `row` (its position in the level) can be stored as favourite.
    std::function<bool(int row)> canStoreFavorite = [](int) { return false; };
    // Stores item list entry `row` in favourite slot `slot` (1..8) of the chosen zone.
    std::function<void(int row, int slot)> storeFavorite = [](int, int) {};
    // A favourite of the chosen zone was chosen.
    std::function<void(int slot)> playFavorite = [](int) {};
};

} // namespace zd
