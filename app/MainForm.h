#pragma once

#include "app/MainFormHooks.h"
#include "platform/net/NetworkProfile.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QListView;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

namespace zd {
struct PlayerStates;
class FindField;
class FindFilterModel;
class NavigationActions;
class ActivityIndicator;
class AlignLayout;
class ClickArea;
class PictureBox;
class TrackBar;
} // namespace zd

// The player controller's one window: top bar, zone list, item list with its source bar,
// now-playing strip with transport and volume, and the waiting overlay. The window binds to
// the state objects (PlayerStates) and shows them; it keeps no state that others write. It
// names the handlers and hands user events on through MainFormHooks. The answer poll, the
// countdown and the cover watchdog are driven by their owners (see PlayerController).
//
// Controls are public so that the parts (and tests) can reach them under their names; they
// are owned by the window and live as long as it does. Callers must not delete or re-parent
// them.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window, binds it to `states` (which must outlive it) and runs FormCreate.
    // `programFolder` holds the settings file and every other file of the program; `profile`
    // gives the addresses (the manual page among them).
    TMainForm(std::filesystem::path programFolder, zd::NetworkProfile profile,
              zd::PlayerStates& states, zd::MainFormHooks hooks = {}, QWidget* parent = nullptr);
    // Runs FormDestroy.
    ~TMainForm() override;

    const std::filesystem::path& programFolder() const { return programFolder_; }
    const zd::NetworkProfile& profile() const { return profile_; }
    // The hooks may be changed at any time, for calls that need the window itself.
    zd::MainFormHooks& hooks() { return hooks_; }
    // What the window shows.
    zd::PlayerStates& states() { return states_; }

    // --- menu ---
    QMenuBar* MainMenu1 = nullptr;
    QMenu* mBestand = nullptr;
    QAction* mPlayerToevoegen = nullptr;
    QAction* mPlayerVerwijderen = nullptr;
    QAction* mAfsluiten = nullptr;
    QMenu* MenuItem2 = nullptr;
    QAction* mAbout = nullptr;
    QAction* mSneltoetsen = nullptr; // Help: the keyboard map

    // --- zone panel ---
    QFrame* panZones = nullptr;
    QListWidget* lbZones = nullptr;
    QListWidgetItem* ListBoxItem1 = nullptr; // placeholder, gone after the first search

    // --- now-playing strip ---
    QFrame* panNowPlaying = nullptr;
    zd::PictureBox* imgNowPlaying = nullptr;
    QLabel* lblNowPlayingSubTitle = nullptr;
    QLabel* lblNowPlayingTitle = nullptr;
    QFrame* panControls = nullptr;
    zd::PictureBox* imgMuteOff = nullptr;
    zd::PictureBox* imgMuteOn = nullptr;
    zd::PictureBox* imgPause = nullptr;
    zd::PictureBox* imgStop = nullptr;
    zd::PictureBox* imgPlay = nullptr;
    zd::TrackBar* tbVolume = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* lblSleepTimer = nullptr;

    // --- item panel ---
    QFrame* panChannels = nullptr;
    QListView* lbChannels = nullptr;
    QFrame* panZonespanTop = nullptr;
    QPushButton* btnLibrary = nullptr;
    zd::PictureBox* imgLibrary = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnTuneIn = nullptr;
    zd::PictureBox* imgTuneIn = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* btnBluetooth = nullptr;
    zd::PictureBox* imgBluetooth = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* btnLineIn = nullptr;
    zd::PictureBox* imgLineIn = nullptr;
    QLabel* Label5 = nullptr;
    // Under the source buttons: "Terug" at the left, then the chosen zone's favourites.
    QFrame* panNav = nullptr;
    QPushButton* btnBack = nullptr;
    QList<QPushButton*> btnFavorites; // slot 1..8; only the filled slots show
    // Type to find: the list shows the level through this filter; the field sits over it.
    zd::FindFilterModel* lbChannelsFilter = nullptr;
    zd::FindField* edFind = nullptr;

    // --- top bar ---
    QFrame* panTop = nullptr;
    QPushButton* btnReload = nullptr;
    zd::PictureBox* imgRefresh = nullptr;
    QLabel* Label7 = nullptr;
    zd::PictureBox* Image1 = nullptr;
    zd::PictureBox* imgHelp = nullptr;
    zd::ClickArea* loUpdate = nullptr;
    QLabel* lblUpdate = nullptr;
    zd::PictureBox* imgUpdateNOK = nullptr;
    zd::PictureBox* imgUpdateOk = nullptr;

    // --- waiting overlay ---
    QFrame* panWaiting = nullptr;
    zd::ActivityIndicator* AniIndicator1 = nullptr;
    zd::PictureBox* Image18 = nullptr;

    zd::PictureBox* imgApp = nullptr; // holds the default cover picture, never shown
    QTimer* tiUpdate = nullptr;       // 5000 ms, started once by FormShow

    // The layout engine of the client area and of each panel (for alignment changes).
    zd::AlignLayout* clientLayout() const { return clientLayout_; }

public Q_SLOTS:
    // --- lifecycle ---
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void FormDestroy(QObject* Sender);

    // Covers the client area with the overlay and starts the indicator. UI thread only.
    void ShowWaiting();
    // Stops showing the indicator, then the overlay. UI thread only.
    void HideWaiting();
    // Clears the zones, shows the overlay and starts a search (hooks().searchPlayers).
    // Lets a failure of the search escape to its caller.
    void SearchPlayers();

    // --- menu, top bar and overlay ---
    void mAfsluitenClick(QObject* Sender);
    void mAboutClick(QObject* Sender);
    void mPlayerToevoegenClick(QObject* Sender);
    void mPlayerVerwijderenClick(QObject* Sender);
    void loUpdateClick(QObject* Sender);
    void imgHelpClick(QObject* Sender);
    void btnReloadClick(QObject* Sender);
    void Image18Click(QObject* Sender);
    void AniIndicator1Click(QObject* Sender);
    void panZonespanTopResize(QObject* Sender);

    // --- handlers whose work lives in other parts (forwarded to the hooks) ---
    void tiUpdateTimer(QObject* Sender);
    void lbZonesItemClick(QObject* Sender, QListWidgetItem* Item);
    void lbChannelsItemClick(QObject* Sender, const QModelIndex& Item);
    void btnLibraryClick(QObject* Sender);
    void btnTuneInClick(QObject* Sender);
    void btnBluetoothClick(QObject* Sender);
    void btnLineInClick(QObject* Sender);
    void imgPlayClick(QObject* Sender);
    void imgPauseClick(QObject* Sender);
    void imgStopClick(QObject* Sender);
    void imgMuteOnClick(QObject* Sender);
    void imgMuteOffClick(QObject* Sender);
    void tbVolumeClick(QObject* Sender);
    void imgNowPlayingClick(QObject* Sender);

    // --- the back step, favourites and the keyboard map ---
    void btnBackClick(QObject* Sender);
    // A volume key: the volume moved by `delta`.
    void stepVolume(int delta);
    // The favourite in `slot` of the chosen zone (a button of the favourites row).
    void favoriteClick(int slot);
    // Stores the item list's current entry in favourite `slot` (Ctrl+1..8).
    void storeCurrentFavorite(int slot);
    // The context menu of item list entry `index` (an index of lbChannels' model): "Bewaar
    // als favoriet" with its eight slots; nullptr when the entry cannot be stored. The caller
    // owns the menu.
    QMenu* itemContextMenu(const QModelIndex& index);
    void mSneltoetsenClick(QObject* Sender);
    // The level position of an index of lbChannels' model (-1 for none).
    int levelRow(const QModelIndex& index) const;
    zd::NavigationActions& navigation() { return *navigation_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void bindStates();
    void showScreen();
    void addZoneEntry(int index);
    void removeZoneEntries();
    void buildZonePanel();
    void buildNowPlaying();
    void buildItemPanel();
    void buildTopBar();
    void buildOverlay();
    void buildNavigation();
    void showFavorites();
    void connectHandlers();
    void fitUpdateArea();
    QPushButton* buildPictureButton(QWidget* parent, const QString& name, zd::PictureBox*& picture,
                                    const QString& pictureName, const QString& artwork,
                                    qreal pictureWidth, QLabel*& label, const QString& labelName,
                                    const QString& text, int labelIndent);

    // Runs `step`; a std::exception from it is reported and ends only this call.
    void guarded(const std::function<void()>& step);

    std::filesystem::path programFolder_;
    zd::NetworkProfile profile_;
    zd::PlayerStates& states_;
    zd::MainFormHooks hooks_;
    QWidget* client_ = nullptr;
    zd::AlignLayout* clientLayout_ = nullptr;
    zd::NavigationActions* navigation_ = nullptr;
};
