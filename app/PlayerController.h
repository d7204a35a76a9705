#pragma once

// The player controller behind the main window: the zone search, the control connection and
// its answer poll, browsing and the item list, now playing with its cover, transport, volume
// and mute, and the inactivity countdown. It fills the window's hooks with its handlers, keeps
// the window's state fields, and drives the window's controls.

#include "control/AnswerRouter.h"
#include "platform/net/NetworkProfile.h"
#include "playback/SleepCountdown.h"

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

class QImage;
class QListWidgetItem;
class QModelIndex;
class QNetworkAccessManager;
class QPushButton;
class TMainForm;

namespace zd {

class ControlClient;
class CoverFetcher;
class IconLoader;
class ItemDelegate;
class ItemListModel;
class PlayerDiscovery;

namespace ds {
class Table;
}

class PlayerController : public QObject {
    Q_OBJECT
public:
    // Takes over the window's player hooks (timers, zone, item, source, transport, volume and
    // cover clicks, the search, and the release steps of its destruction) and gives the item
    // list its model and delegate. `players` and `favorites` are the player store tables.
    // The window, the tables and the browse data module must outlive the controller's use:
    // the window is destroyed first and calls nothing here after its destruction step.
    PlayerController(TMainForm& form, ds::Table& players, ds::Table& favorites,
                     const NetworkProfile& profile, QObject* parent = nullptr);
    ~PlayerController() override;

    // The browse tables, which come with the browse data module: cdsTopLevel, and the table
    // the item list shows (TempDataSet, cdsNiv1). Answers that arrive before they are set
    // fail in their handler, as for a table that is not open.
    void setTopLevelTable(ds::Table& cdsTopLevel) { topLevel_ = &cdsTopLevel; }
    void setTempDataSet(ds::Table& cdsNiv1) { niv1_ = &cdsNiv1; }
    ds::Table* TempDataSet() const { return niv1_; }

    // --- operations of the main window ---
    // Writes one request line to the chosen zone (SelZoneIP) and enables the answer poll.
    void SendRequest(std::string_view request);
    void CloseBrowseChannels();
    void LoadTopLevel();
    void LoadLibraryLevel();
    void FillItemList();
    void OnLibPlayResult();
    void ShowNowPlaying();
    void RequestNowPlaying();
    void RequestVolume();
    void ShowVolume();
    void RestartSleepTimer();
    void GoToSleep();

    // --- handlers the window's hooks call ---
    void SearchPlayers(); // the network half: the listener restarts and the search goes out
    // The window's part of a discovery answer whose name lookup succeeded: the zone joins
    // IPList, MacList and lbZones together, and the player store.
    void addZone(const QString& ip, const QString& mac, const QString& friendlyName);
    void DataTimerTimer();
    void SleepTimerTimer();
    void TimerNowPlayingTimer();
    void lbZonesItemClick(QListWidgetItem* Item);
    void lbChannelsItemClick(const QModelIndex& Item);
    void btnLibraryClick();
    void btnTuneInClick();
    void btnLineInClick();
    void btnBluetoothClick();
    void imgPlayClick();
    void imgPauseClick();
    void imgStopClick();
    void imgMuteOnClick();
    void imgMuteOffClick();
    void tbVolumeClick();
    void imgNowPlayingClick();

    // --- parts, for tests and benchmarks ---
    ControlClient& control() { return *control_; }
    PlayerDiscovery& discovery() { return *discovery_; }
    ItemListModel& items() { return *items_; }
    IconLoader& icons() { return *icons_; }
    CoverFetcher& cover() { return *cover_; }
    const SleepCountdown& countdown() const { return countdown_; }

Q_SIGNALS:
    // A cover fetch ended and its outcome is on screen (picture shown, or kept).
    void coverFetchEnded(bool pictureShown);

private:
    void installHooks();
    void sourceButtonClick(const char* title, bool libItems);
    void runAnswerHandler(AnswerHandler handler);
    void publishControlState();
    void publishCountdown();
    void coverFinished(const QImage& picture);
    QString memberId() const;

    TMainForm& form_;
    ds::Table& players_;
    ds::Table& favorites_;
    NetworkProfile profile_;
    std::string iconBase_;
    ds::Table* topLevel_ = nullptr;
    ds::Table* niv1_ = nullptr;

    QNetworkAccessManager* network_;
    ControlClient* control_;
    PlayerDiscovery* discovery_;
    ItemListModel* items_;
    ItemDelegate* delegate_;
    IconLoader* icons_;
    CoverFetcher* cover_;
    SleepCountdown countdown_;
    std::string lastImgUrl_;
};

} // namespace zd
