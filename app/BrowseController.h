#pragma once

// The control connection and browsing: sends the request lines (SendRequest), runs the answer
// poll (DataTimer belongs to the connection) and routes each answer, cuts browse answers into
// cdsTopLevel and cdsNiv1 and onto the level state, and handles the source buttons and the
// item list's clicks.

#include "browse/BrowseCutter.h"
#include "browse/BrowseRoad.h"
#include "browse/SkinIcons.h"
#include "control/AnswerRouter.h"

#include <QObject>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QNetworkAccessManager;

namespace zd {

class ControlClient;
class IconLoader;
class NowPlayingController;
class SleepController;
struct PlayerStates;

namespace ds {
class Table;
}

class BrowseController : public QObject {
    Q_OBJECT
public:
    // The states, the network and `sleep` must outlive the controller. `controlPort` is the
    // players' control port; `iconBase` the vendor icon base for "skin:" icons. Starts the
    // answer poll.
    BrowseController(PlayerStates& states, SleepController& sleep, QNetworkAccessManager& network,
                     quint16 controlPort, std::string iconBase, QObject* parent = nullptr);
    ~BrowseController() override;

    // Where info, volume and play answers go. Must be set before the first answer.
    void setNowPlaying(NowPlayingController& nowPlaying) { nowPlaying_ = &nowPlaying; }
    // The browse tables (from the browse data module). Answers that arrive before they are
    // set fail in their handler, as for a table that is not open.
    void setTopLevelTable(ds::Table& cdsTopLevel) { topLevel_ = &cdsTopLevel; }
    void setTempDataSet(ds::Table& cdsNiv1) { niv1_ = &cdsNiv1; }
    ds::Table* TempDataSet() const { return niv1_; }

    ControlClient& control() { return *control_; }
    IconLoader& icons() { return *icons_; }
    // The source buttons show the program's own picture of the top level's "skin:" icons.
    void setSkinIcons(SkinIcons skins) { skins_ = std::move(skins); }

    // One request line to the chosen zone (SelZoneIP); the answer poll runs afterwards.
    void SendRequest(std::string_view request);
    void DataTimerTimer();
    void CloseBrowseChannels();
    // The handlers of browse answers; they read TopLevelString.
    void LoadTopLevel();
    void LoadLibraryLevel();
    // Shows `rows` (just written to cdsNiv1) in the item list.
    void FillItemList(const std::vector<BrowseRow>& rows);
    void OnLibPlayResult();

    void btnLibraryClick();
    void btnTuneInClick();
    void btnLineInClick();
    void btnBluetoothClick();
    // A click on item list entry `row`.
    void lbChannelsItemClick(int row);
    // Row `index` (from 0) of the level shown, as cdsNiv1 holds it; empty when there is none
    // or the entry is not enabled.
    std::optional<BrowseRow> levelRow(int index) const;

    // The back step: the previous level's request sent again as it was first sent; its
    // answer shows that level. Does nothing at a source's top level.
    void goBack();
    // A zone was chosen or the window went to sleep: a new road starts.
    void clearRoad();
    const BrowseRoad& road() const { return road_; }

private:
    void runAnswerHandler(AnswerHandler handler);
    void sourceButtonClick(const char* title, bool libItems);
    void showCanGoBack();

    PlayerStates& states_;
    SleepController& sleep_;
    std::string iconBase_;
    NowPlayingController* nowPlaying_ = nullptr;
    ds::Table* topLevel_ = nullptr;
    ds::Table* niv1_ = nullptr;
    ControlClient* control_;
    IconLoader* icons_;
    BrowseRoad road_;
    std::optional<SkinIcons> skins_;
};

} // namespace zd
