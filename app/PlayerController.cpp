/*
 * Builds and wires the player-side controllers, all QObject children of this object. Members are
 * built in declaration order, and each controller takes the ones built before it: network manager,
 * sleep controller, browse, now playing (which sends through browse_), then zones, favorites and
 * manual players. The browse-to-now-playing link and the skin icons are set afterwards.
 * installHooks points each of the form's hook callbacks at a controller method. GoToSleep tears
 * the session down across all of them.
 */
#include "app/PlayerController.h"

#include "app/BrowseController.h"
#include "app/FavoritesController.h"
#include "app/MainForm.h"
#include "app/ManualPlayerActions.h"
#include "app/NowPlayingController.h"
#include "app/PlayerStates.h"
#include "app/SleepController.h"
#include "app/SleepSetting.h"
#include "app/ZonesController.h"
#include "browse/IconLoader.h"
#include "control/ControlClient.h"
#include "discovery/PlayerDiscovery.h"
#include "playback/CoverFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

namespace zd {

PlayerController::PlayerController(TMainForm& form, PlayerStates& states, ds::Table& players,
                                   ds::Table& favorites, const NetworkProfile& profile,
                                   QObject* parent)
    : QObject(parent), states_(states), network_(new QNetworkAccessManager(this)),
      sleep_(new SleepController(
          states.countdown, [this] { GoToSleep(); }, this)),
      browse_(new BrowseController(states, *sleep_, *network_, profile.controlPort,
                                   profile.vendorIconBase(), this)),
      nowPlaying_(new NowPlayingController(
          states.nowPlaying, states.screen, *sleep_, *network_,
          [this](std::string_view request) { browse_->SendRequest(request); },
          profile.vendorIconBase(), this)),
      zones_(new ZonesController(states, players, favorites, profile, form.programFolder(),
                                 *browse_, *nowPlaying_, *sleep_, this)),
      favorites_(new FavoritesController(states, *browse_,
                                         form.programFolder() / Favorites::FileName, this)),
      manualPlayers_(new ManualPlayerActions(states, *zones_, profile,
                                             form.programFolder() / kSettingsFileName, this)) {
    // Pictures come from the players and the vendor's icon server, never through a proxy.
    network_->setProxy(QNetworkProxy::NoProxy);
    // Set here because browse_ is built before nowPlaying_ exists and cannot take it in its
    // constructor.
    browse_->setNowPlaying(*nowPlaying_);
    // "skin:" pictures of the program's own need no icon host.
    browse_->icons().setSkinIcons(SkinIcons(profile));
    nowPlaying_->setSkinIcons(SkinIcons(profile));
    browse_->setSkinIcons(SkinIcons(profile));
    connect(nowPlaying_, &NowPlayingController::coverFetchEnded, this,
            &PlayerController::coverFetchEnded);
    installHooks(form);
}

PlayerController::~PlayerController() = default;

void PlayerController::setTopLevelTable(ds::Table& cdsTopLevel) {
    browse_->setTopLevelTable(cdsTopLevel);
}

void PlayerController::setTempDataSet(ds::Table& cdsNiv1) {
    browse_->setTempDataSet(cdsNiv1);
}

ds::Table* PlayerController::TempDataSet() const {
    return browse_->TempDataSet();
}

ControlClient& PlayerController::control() {
    return browse_->control();
}

PlayerDiscovery& PlayerController::discovery() {
    return zones_->discovery();
}

ItemListModel& PlayerController::items() {
    return states_.level.items();
}

IconLoader& PlayerController::icons() {
    return browse_->icons();
}

CoverFetcher& PlayerController::cover() {
    return nowPlaying_->cover();
}

void PlayerController::installHooks(TMainForm& form) {
    MainFormHooks& h = form.hooks();
    h.createCoverWorker = [] {}; // the cover fetcher exists with the controller
    h.searchPlayers = [this] { zones_->SearchPlayers(); };
    // The cover and icon release hooks go through the accessors, so they act on the fetcher and
    // loader the controllers hold.
    h.stopCoverWorker = [this] { cover().abort(); };
    h.releaseIconClient = [this] { icons().clear(); };
    h.stopListener = [this] { discovery().Stop(); };
    // `form` is captured by reference, so the window must outlive any call of these hooks.
    h.addPlayer = [this, &form] { manualPlayers_->addPlayer(&form); };
    h.removePlayer = [this, &form] { manualPlayers_->removePlayer(&form); };
    h.lbZonesItemClick = [this](int row) { zones_->lbZonesItemClick(row); };
    h.lbChannelsItemClick = [this](int row) { browse_->lbChannelsItemClick(row); };
    h.btnLibraryClick = [this] { browse_->btnLibraryClick(); };
    h.btnTuneInClick = [this] { browse_->btnTuneInClick(); };
    h.btnBluetoothClick = [this] { browse_->btnBluetoothClick(); };
    h.btnLineInClick = [this] { browse_->btnLineInClick(); };
    h.imgPlayClick = [this] { nowPlaying_->imgPlayClick(); };
    h.imgPauseClick = [this] { nowPlaying_->imgPauseClick(); };
    h.imgStopClick = [this] { nowPlaying_->imgStopClick(); };
    h.imgMuteOnClick = [this] { nowPlaying_->imgMuteOnClick(); };
    h.imgMuteOffClick = [this] { nowPlaying_->imgMuteOffClick(); };
    h.tbVolumeClick = [this](double value) { nowPlaying_->tbVolumeClick(value); };
    h.imgNowPlayingClick = [this] { nowPlaying_->imgNowPlayingClick(); };
    h.btnBackClick = [this] { browse_->goBack(); };
    h.stepVolume = [this](int delta) { nowPlaying_->stepVolume(delta); };
    h.canStoreFavorite = [this](int row) { return favorites_->canStore(row); };
    h.storeFavorite = [this](int row, int slot) { favorites_->storeFavorite(row, slot); };
    h.playFavorite = [this](int slot) { favorites_->playFavorite(slot); };
}

void PlayerController::GoToSleep() {
    // Network activity stops first (listener, control connection, icon loads, cover fetch), then
    // the countdown sleeps, then the browse path, lists and titles are emptied.
    discovery().Stop();
    control().close();
    icons().clear();
    // The cut cover fetch ends as a failed one would: the picture shown stays.
    nowPlaying_->cutCoverFetch();
    sleep_->sleep();
    browse_->clearRoad();
    states_.level.clearRows();
    // The zone lists stay in step with the (now empty) zone list.
    states_.zones.clear();
    // Keeps the source bar's enabled flag as it is but replaces the buttons with an empty
    // SourceButtons.
    states_.level.setSources(states_.level.sourceBarEnabled(), SourceButtons{});
    states_.nowPlaying.setTitle(QString());
    states_.nowPlaying.setSubtitle(QString());
    states_.nowPlaying.setControlsEnabled(false);
}

} // namespace zd
