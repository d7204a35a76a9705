#include "app/PlayerController.h"

#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "app/TrackBar.h"
#include "browse/BrowseCutter.h"
#include "browse/BrowseTable.h"
#include "browse/IconLoader.h"
#include "browse/ItemDelegate.h"
#include "browse/ItemListModel.h"
#include "browse/Navigation.h"
#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "discovery/PlayerDiscovery.h"
#include "discovery/PlayerStore.h"
#include "platform/dataset/Table.h"
#include "playback/CoverFetcher.h"
#include "playback/NowPlayingCut.h"
#include "playback/VolumeCut.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <stdexcept>
#include <utility>

namespace zd {

namespace {

namespace rq = RequestCatalogue;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Covers are kept at most this large; the strip shows them at 158 by 124.
constexpr QSize kCoverSize(512, 512);

} // namespace

PlayerController::PlayerController(TMainForm& form, ds::Table& players, ds::Table& favorites,
                                   const NetworkProfile& profile, QObject* parent)
    : QObject(parent), form_(form), players_(players), favorites_(favorites), profile_(profile),
      iconBase_(profile.vendorIconBase()), network_(new QNetworkAccessManager(this)),
      control_(new ControlClient(profile.controlPort, this)),
      discovery_(new PlayerDiscovery(profile, this)),
      // The list owns its model and delegate, so that neither outlives it.
      items_(new ItemListModel(form.lbChannels)), delegate_(new ItemDelegate(form.lbChannels)),
      icons_(new IconLoader(*network_, QSize(ItemDelegate::kIconSize, ItemDelegate::kIconSize) * 2,
                            this)),
      cover_(new CoverFetcher(*network_, kCoverSize, this)),
      countdown_(form.SleepTimerValue.toStdString()) {
    // Pictures come from the players and the vendor's icon server, never through a proxy.
    network_->setProxy(QNetworkProxy::NoProxy);

    form_.lbChannels->setModel(items_);
    form_.lbChannels->setItemDelegate(delegate_);
    form_.lbChannels->setUniformItemSizes(true);

    connect(discovery_, &PlayerDiscovery::playerFound, this, &PlayerController::addZone);
    connect(icons_, &IconLoader::iconLoaded, items_, &ItemListModel::setIcon);
    connect(cover_, &CoverFetcher::finished, this, &PlayerController::coverFinished);
    installHooks();
}

PlayerController::~PlayerController() = default;

void PlayerController::installHooks() {
    MainFormHooks& h = form_.hooks();
    h.createCoverWorker = [] {}; // the cover fetcher exists with the controller
    h.searchPlayers = [this] { SearchPlayers(); };
    h.stopCoverWorker = [this] { cover_->abort(); };
    h.releaseIconClient = [this] { icons_->clear(); };
    h.stopListener = [this] { discovery_->Stop(); };
    h.dataTimerTimer = [this] { DataTimerTimer(); };
    h.sleepTimerTimer = [this] { SleepTimerTimer(); };
    h.timerNowPlayingTimer = [this] { TimerNowPlayingTimer(); };
    h.lbZonesItemClick = [this](QListWidgetItem* item) { lbZonesItemClick(item); };
    h.lbChannelsItemClick = [this](const QModelIndex& item) { lbChannelsItemClick(item); };
    h.btnLibraryClick = [this] { btnLibraryClick(); };
    h.btnTuneInClick = [this] { btnTuneInClick(); };
    h.btnBluetoothClick = [this] { btnBluetoothClick(); };
    h.btnLineInClick = [this] { btnLineInClick(); };
    h.imgPlayClick = [this] { imgPlayClick(); };
    h.imgPauseClick = [this] { imgPauseClick(); };
    h.imgStopClick = [this] { imgStopClick(); };
    h.imgMuteOnClick = [this] { imgMuteOnClick(); };
    h.imgMuteOffClick = [this] { imgMuteOffClick(); };
    h.tbVolumeClick = [this] { tbVolumeClick(); };
    h.imgNowPlayingClick = [this] { imgNowPlayingClick(); };
}

// ---------------------------------------------------------------------------------------------
// Discovery

void PlayerController::SearchPlayers() {
    discovery_->Start();
}

void PlayerController::addZone(const QString& ip, const QString& mac, const QString& friendlyName) {
    // The three zone lists grow together: entry i of each belongs to the same answer.
    form_.IPList.append(ip);
    form_.MacList.append(mac);
    auto* entry = new QListWidgetItem(friendlyName);
    QFont font = form_.lbZones->font();
    font.setPointSizeF(14);
    font.setBold(true);
    entry->setFont(font);
    entry->setTextAlignment(Qt::AlignCenter);
    form_.lbZones->addItem(entry);
    try {
        StorePlayer(players_, favorites_, mac.toStdString(), ip.toStdString(),
                    friendlyName.toStdString());
        form_.HideWaiting();
    } catch (const std::exception&) {
        // The zone stays listed; the overlay stays until dismissed.
    }
    form_.panZones->show();
}

// ---------------------------------------------------------------------------------------------
// Control connection and answer poll

void PlayerController::SendRequest(std::string_view request) {
    control_->send(form_.SelZoneIP, request);
    enableTimer(*form_.DataTimer);
}

void PlayerController::CloseBrowseChannels() {
    for (const std::string& line :
         rq::takeCloseChannelRequests(control_->state().ClosingChannels)) {
        SendRequest(line);
    }
    publishControlState();
    enableTimer(*form_.DataTimer);
}

void PlayerController::DataTimerTimer() {
    if (control_->tick(*form_.DataTimer, [this](AnswerHandler h) { runAnswerHandler(h); })) {
        publishControlState();
    }
}

void PlayerController::runAnswerHandler(AnswerHandler handler) {
    publishControlState();
    switch (handler) {
    case AnswerHandler::ShowNowPlaying:
        ShowNowPlaying();
        break;
    case AnswerHandler::ShowVolume:
        ShowVolume();
        break;
    case AnswerHandler::LoadTopLevel:
        LoadTopLevel();
        break;
    case AnswerHandler::LoadLibraryLevel:
        LoadLibraryLevel();
        break;
    case AnswerHandler::OnLibPlayResult:
        OnLibPlayResult();
        break;
    }
}

// The window's fields show what the answer poll holds; the bytes themselves stay with the
// poll (they go back to the player unchanged).
void PlayerController::publishControlState() {
    const ControlState& s = control_->state();
    form_.ChannelNr = fromUtf8(s.ChannelNr);
    form_.NowPlOriginal = fromUtf8(s.NowPlOriginal);
    form_.VolumeOriginal = fromUtf8(s.VolumeOriginal);
    form_.TopLevelString = fromUtf8(s.TopLevelString);
    form_.ClosingChannels.clear();
    for (const std::string& channel : s.ClosingChannels) {
        form_.ClosingChannels.append(fromUtf8(channel));
    }
}

// ---------------------------------------------------------------------------------------------
// Browsing

void PlayerController::LoadTopLevel() {
    BrowseLevel level =
        cutBrowseAnswer(control_->state().TopLevelString, BrowseLevelKind::TopLevel, iconBase_);
    form_.TopLevelParent = fromUtf8(level.TopLevelParent);
    form_.TopLevelCount = level.TopLevelCount;
    if (topLevel_ == nullptr) {
        throw std::runtime_error("cdsTopLevel: not open");
    }
    ds::Table& top = *topLevel_;
    appendBrowseRows(top, level.rows);
    CloseBrowseChannels();
    form_.panZonespanTop->setEnabled(true);
    form_.HideWaiting();
    const std::array<std::pair<std::string_view, QPushButton*>, 4> sources{{
        {kLibraryPattern, form_.btnLibrary},
        {kTuneInPattern, form_.btnTuneIn},
        {kBluetoothPattern, form_.btnBluetooth},
        {kLineInPattern, form_.btnLineIn},
    }};
    for (const auto& [pattern, button] : sources) {
        top.setFilter("Title Like '" + std::string(pattern) + "'");
        top.setFiltered(true);
        button->setEnabled(top.recordCount() > 0);
    }
    top.setFiltered(false);
}

void PlayerController::LoadLibraryLevel() {
    if (niv1_ == nullptr) {
        throw std::runtime_error("cdsNiv1: not open");
    }
    ds::Table& level = *niv1_;
    level.emptyTable();
    BrowseLevel cut =
        cutBrowseAnswer(control_->state().TopLevelString, BrowseLevelKind::Library, iconBase_);
    form_.TopLevelParent = fromUtf8(cut.TopLevelParent);
    form_.TopLevelCount = cut.TopLevelCount;
    appendBrowseRows(level, cut.rows);
    CloseBrowseChannels();
    FillItemList();
}

void PlayerController::FillItemList() {
    const std::vector<ItemRow> rows = niv1_ ? readItemRows(*niv1_) : std::vector<ItemRow>{};
    std::vector<ItemEntry> entries;
    entries.reserve(rows.size());
    QStringList iconUrls;
    iconUrls.reserve(static_cast<qsizetype>(rows.size()));
    for (const ItemRow& row : rows) {
        ItemEntry e;
        e.enabled = !row.HeaderFooter;
        e.label = e.enabled ? fromUtf8(row.Title + " - " + row.Subtitle) : fromUtf8(row.Title);
        e.iconUrl = fromUtf8(row.Icon);
        iconUrls.append(e.iconUrl);
        entries.push_back(std::move(e));
    }
    items_->setEntries(std::move(entries));
    form_.lbChannels->scrollToTop();
    icons_->load(iconUrls);
    form_.panChannels->show();
    form_.lbChannels->show();
    form_.panWaiting->hide();
}

// ---------------------------------------------------------------------------------------------
// Zone, source and item clicks

void PlayerController::lbZonesItemClick(QListWidgetItem* Item) {
    form_.ShowWaiting();
    discovery_->Stop();
    const int row = form_.lbZones->row(Item);
    if (row >= 0 && form_.lbZones->currentRow() != row) {
        form_.lbZones->setCurrentRow(row);
    }
    form_.SelZoneIP = form_.IPList.value(row);
    if (players_.isOpen()) {
        players_.locate("IP", form_.SelZoneIP.toStdString(), {.partialKey = true});
    }
    if (control_->isOpen()) {
        control_->close();
    }
    SendRequest(rq::BrowseTopLevel());
    form_.panZones->hide();
    form_.panChannels->show();
    form_.panControls->setEnabled(true);
    RestartSleepTimer();
    RequestNowPlaying();
}

void PlayerController::sourceButtonClick(const char* title, bool libItems) {
    form_.ShowWaiting();
    if (topLevel_ && topLevel_->isOpen()) {
        ds::Table& top = *topLevel_;
        std::string literal;
        for (const char* c = title; *c != '\0'; ++c) {
            literal += *c;
            if (*c == '\'') {
                literal += '\'';
            }
        }
        top.setFilter("Title = '" + literal + "'");
        top.setFiltered(true);
        if (top.recordCount() >= 1) {
            top.first();
            SendRequest(rq::BrowseSource(top.fieldByName("URL").asString()));
        }
    }
    form_.LibItems = libItems;
    RestartSleepTimer();
}

void PlayerController::btnTuneInClick() {
    sourceButtonClick("TuneIn", false);
}

void PlayerController::btnLibraryClick() {
    sourceButtonClick("Library", true);
}

void PlayerController::btnLineInClick() {
    sourceButtonClick("Line In", false);
}

void PlayerController::btnBluetoothClick() {
    sourceButtonClick("Bluetooth", false);
}

QString PlayerController::memberId() const {
    return form_.MacList.value(form_.lbZones->currentRow());
}

void PlayerController::lbChannelsItemClick(const QModelIndex& Item) {
    const int index = Item.row();
    const bool enabled = Item.isValid() && (items_->flags(Item) & Qt::ItemIsEnabled);
    if (enabled && niv1_ && niv1_->isOpen() && index < niv1_->recordCount()) {
        ds::Table& level = *niv1_;
        level.setRecNo(index + 1);
        BrowseRow row;
        row.Title = level.fieldByName("Title").asString();
        row.URL = level.fieldByName("URL").asString();
        row.Parent = level.fieldByName("Parent").asString();
        row.Var = level.fieldByName("Var").asString();
        row.Invoke = level.fieldByName("Invoke").asBoolean();
        row.HeaderFooter = level.fieldByName("HeaderFooter").asBoolean();
        const ItemClick click = itemClick(row, index, form_.LibItems, memberId().toStdString());
        if (click.selectable) {
            if (!click.request.empty()) {
                if (click.closeFirst && control_->isOpen()) {
                    control_->close();
                }
                if (click.browsesWithContext) {
                    form_.panWaiting->show();
                }
                SendRequest(click.request);
            }
            level.setFiltered(false);
            form_.LibItems = false;
        }
    }
    RestartSleepTimer();
}

void PlayerController::OnLibPlayResult() {
    RequestNowPlaying();
}

// ---------------------------------------------------------------------------------------------
// Now playing and cover

void PlayerController::RequestNowPlaying() {
    SendRequest(rq::QueryInfo());
    RequestVolume();
}

void PlayerController::imgNowPlayingClick() {
    RequestNowPlaying();
}

void PlayerController::ShowNowPlaying() {
    const NowPlayingInfo info = cutNowPlaying(control_->state().NowPlOriginal, iconBase_);
    form_.imgPause->setVisible(info.pauseShown);
    form_.lblNowPlayingTitle->setText(fromUtf8(info.title));
    form_.lblNowPlayingSubTitle->setText(fromUtf8(info.subtitle));
    form_.imgPlay->setVisible(info.playShown);
    form_.imgStop->setVisible(info.stopShown);
    form_.ImgUrl = fromUtf8(info.ImgUrl);
    if (startCoverFetch(info.ImgUrl, lastImgUrl_)) {
        form_.LastImgUrl = form_.ImgUrl;
        cover_->start(QUrl(form_.ImgUrl));
        form_.TimerNowPlaying->start();
    }
}

void PlayerController::coverFinished(const QImage& picture) {
    // A fetch that failed keeps the picture shown so far.
    if (!picture.isNull()) {
        form_.imgNowPlaying->setImage(picture);
    }
    form_.TimerNowPlaying->stop();
    form_.HideWaiting();
    Q_EMIT coverFetchEnded(!picture.isNull());
}

void PlayerController::TimerNowPlayingTimer() {
    form_.TimerNowPlaying->stop();
    cover_->abort();
    form_.imgNowPlaying->copyPictureFrom(*form_.imgApp);
}

// ---------------------------------------------------------------------------------------------
// Transport, volume and mute

void PlayerController::imgPlayClick() {
    SendRequest(rq::InvokePlay());
    RestartSleepTimer();
}

void PlayerController::imgPauseClick() {
    SendRequest(rq::InvokePause());
    RestartSleepTimer();
}

void PlayerController::imgStopClick() {
    SendRequest(rq::InvokeStop());
    RestartSleepTimer();
}

void PlayerController::imgMuteOnClick() {
    SendRequest(rq::SetMuteOn());
    RequestVolume();
    RestartSleepTimer();
}

void PlayerController::imgMuteOffClick() {
    SendRequest(rq::SetMuteOff());
    RequestVolume();
    RestartSleepTimer();
}

void PlayerController::tbVolumeClick() {
    SendRequest(rq::SetVolume(trackBarLevel(form_.tbVolume->value())));
}

void PlayerController::RequestVolume() {
    SendRequest(rq::QueryVolume());
}

void PlayerController::ShowVolume() {
    const VolumeInfo volume = cutVolume(control_->state().VolumeOriginal);
    form_.tbVolume->setValue(volume.level);
    form_.imgMuteOff->setVisible(volume.muted);
    form_.imgMuteOn->setVisible(!volume.muted);
}

// ---------------------------------------------------------------------------------------------
// Inactivity countdown

void PlayerController::publishCountdown() {
    form_.SleepTimerVar = countdown_.SleepTimerVar();
}

void PlayerController::SleepTimerTimer() {
    const SleepCountdown::Tick tick = countdown_.tick();
    publishCountdown();
    if (!tick.goToSleep) {
        form_.lblSleepTimer->setText(QString::fromStdString(tick.label));
        return;
    }
    GoToSleep();
    form_.lblSleepTimer->setText(QString::fromStdString(tick.label));
    form_.SleepTimer->stop();
}

void PlayerController::RestartSleepTimer() {
    countdown_.restart();
    publishCountdown();
    enableTimer(*form_.SleepTimer);
}

void PlayerController::GoToSleep() {
    discovery_->Stop();
    control_->close();
    icons_->clear();
    // The cut cover fetch ends as a failed one would: the picture shown stays.
    cover_->abort();
    form_.TimerNowPlaying->stop();
    countdown_.sleep();
    publishCountdown();
    form_.SleepTimer->stop();
    items_->clear();
    form_.lbZones->clear();
    form_.ListBoxItem1 = nullptr;
    // The zone lists stay in step with the (now empty) zone list.
    form_.IPList.clear();
    form_.MacList.clear();
    for (QPushButton* button :
         {form_.btnLibrary, form_.btnTuneIn, form_.btnBluetooth, form_.btnLineIn}) {
        button->setEnabled(false);
    }
    form_.lblNowPlayingTitle->clear();
    form_.lblNowPlayingSubTitle->clear();
    form_.panControls->setEnabled(false);
}

} // namespace zd
