/*
 * Runs the browse side of the player window. It owns the control client that talks to the selected
 * zone, and an icon loader that feeds the item list. The client's answer poll calls back through
 * runAnswerHandler. That call turns each answer into a top-level load, a library-level load, a
 * now-playing or volume update, or a play result. Source and item clicks send requests to the
 * selected zone and record browse levels in road_, which goBack replays. The tables topLevel_ and
 * niv1_ must be set before the answers that load them arrive, or those loads throw.
 */
#include "app/BrowseController.h"

#include "app/NowPlayingController.h"
#include "app/PlayerStates.h"
#include "app/SleepController.h"
#include "browse/BrowseCutter.h"
#include "browse/BrowseTable.h"
#include "browse/IconLoader.h"
#include "browse/ItemDelegate.h"
#include "browse/Navigation.h"
#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "platform/dataset/Table.h"
#include "platform/text/FilterLiteral.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zd {

namespace {

namespace rq = RequestCatalogue;

// The source buttons show their picture at 30 wide; drawn larger for sharp scaling.
constexpr int kSourceIconSize = 64;

// Passes the length explicitly, so the whole std::string is converted, embedded null bytes
// included.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

BrowseController::BrowseController(PlayerStates& states, SleepController& sleep,
                                   QNetworkAccessManager& network, quint16 controlPort,
                                   std::string iconBase, QObject* parent)
    : QObject(parent), states_(states), sleep_(sleep), iconBase_(std::move(iconBase)),
      control_(new ControlClient(controlPort, states.connection, this)),
      icons_(new IconLoader(network, QSize(ItemDelegate::kIconSize, ItemDelegate::kIconSize) * 2,
                            this)) {
    ItemListModel& items = states_.level.items();
    // Each icon goes into the item list model as soon as it arrives.
    connect(icons_, &IconLoader::iconLoaded, &items, &ItemListModel::setIcon);
    // Polling starts here, so answers can be handled as soon as the controller exists.
    control_->startPolling([this](AnswerHandler h) { runAnswerHandler(h); });
}

BrowseController::~BrowseController() = default;

// ---------------------------------------------------------------------------------------------
// Control connection and answer poll

void BrowseController::SendRequest(std::string_view request) {
    // Each request goes to the zone selected at the moment of sending.
    control_->SendRequest(states_.zones.SelZoneIP(), request);
}

void BrowseController::CloseBrowseChannels() {
    control_->CloseBrowseChannels(states_.zones.SelZoneIP());
}

void BrowseController::DataTimerTimer() {
    control_->DataTimerTimer();
}

void BrowseController::runAnswerHandler(AnswerHandler handler) {
    // The raw answer texts that the handlers read.
    const ControlState& s = control_->state();
    switch (handler) {
    case AnswerHandler::ShowNowPlaying:
        nowPlaying_->ShowNowPlaying(s.NowPlOriginal);
        break;
    case AnswerHandler::ShowVolume:
        nowPlaying_->ShowVolume(s.VolumeOriginal);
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

// ---------------------------------------------------------------------------------------------
// Browsing

void BrowseController::LoadTopLevel() {
    const BrowseLevel level =
        cutBrowseAnswer(control_->state().TopLevelString, BrowseLevelKind::TopLevel, iconBase_);
    states_.level.setLevelHead(fromUtf8(level.TopLevelParent), level.TopLevelCount);
    if (topLevel_ == nullptr) {
        throw std::runtime_error("cdsTopLevel: not open");
    }
    ds::Table& top = *topLevel_;
    appendBrowseRows(top, level.rows);
    // The answer has been used, so the zone's browse channels are closed.
    CloseBrowseChannels();
    states_.level.setSourceBarEnabled(true);
    states_.screen.hideWaiting();
    // Rows of every top-level answer of the run count: the table's own filter decides.
    const auto matches = [&top](std::string_view pattern) {
        // Leaves the filter on, so pictureOf reads the first matching row.
        top.setFilter("Title Like '" + std::string(pattern) + "'");
        top.setFiltered(true);
        return top.recordCount() > 0;
    };
    // A source's picture: its top-level row's "skin:" icon when the program has a drawing.
    std::array<QImage, 4> pictures;
    const auto pictureOf = [&](QImage& picture) {
        // Without skins_, every button keeps an empty picture.
        if (!skins_) {
            return;
        }
        top.first();
        const SkinIcon icon =
            skins_->resolve(QString::fromStdString(top.fieldByName("Icon").asString()));
        // Only built-in skin icons are rendered; any other icon leaves the picture empty.
        if (icon.source == SkinIcon::Source::BuiltIn) {
            picture = SkinIcons::render(icon.resource, QSize(kSourceIconSize, kSourceIconSize));
        }
    };
    SourceButtons sources;
    const std::array<std::pair<bool*, std::string_view>, 4> buttons{{
        {&sources.library, kLibraryPattern},
        {&sources.tuneIn, kTuneInPattern},
        {&sources.bluetooth, kBluetoothPattern},
        {&sources.lineIn, kLineInPattern},
    }};
    // pictures[i] lines up with buttons[i]: library, TuneIn, Bluetooth, Line In.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        *buttons[i].first = matches(buttons[i].second);
        if (*buttons[i].first) {
            pictureOf(pictures[i]);
        }
    }
    // Clears the last pattern's filter so later readers see every row.
    top.setFiltered(false);
    states_.level.setSources(true, sources);
    states_.level.setSourceIcons(pictures);
}

void BrowseController::LoadLibraryLevel() {
    if (niv1_ == nullptr) {
        throw std::runtime_error("cdsNiv1: not open");
    }
    ds::Table& level = *niv1_;
    // A library level replaces the table's rows, while top-level answers accumulate.
    level.emptyTable();
    const BrowseLevel cut =
        cutBrowseAnswer(control_->state().TopLevelString, BrowseLevelKind::Library, iconBase_);
    states_.level.setLevelHead(fromUtf8(cut.TopLevelParent), cut.TopLevelCount);
    appendBrowseRows(level, cut.rows);
    CloseBrowseChannels();
    FillItemList(cut.rows);
    // road_ learns that a level arrived before the back state is shown.
    road_.levelShown();
    showCanGoBack();
}

// The rows come straight from the cut answer: they are the rows just written to cdsNiv1, in
// its Counter order (the cutter numbers them in answer order).
void BrowseController::FillItemList(const std::vector<BrowseRow>& rows) {
    // With the filter off and the cursor on the first row, record n+1 is list item n, as levelRow
    // expects.
    if (niv1_ != nullptr && niv1_->isOpen()) {
        niv1_->setFiltered(false);
        niv1_->first();
    }
    const QStringList iconUrls = states_.level.showRows(rows);
    // Loading runs in the background; the icons come back through iconLoaded.
    icons_->load(iconUrls);
    states_.screen.setItemsShown(true);
    states_.screen.setOverlayShown(false);
}

void BrowseController::OnLibPlayResult() {
    // A new item plays: an earlier pause no longer holds.
    states_.nowPlaying.setPauseRequested(false);
    // Asks the zone for what now plays, so the now-playing view follows the new item.
    nowPlaying_->RequestNowPlaying();
}

// ---------------------------------------------------------------------------------------------
// Source and item clicks

void BrowseController::sourceButtonClick(const char* title, bool libItems) {
    states_.screen.showWaiting();
    if (topLevel_ && topLevel_->isOpen()) {
        ds::Table& top = *topLevel_;
        // An exact, quoted title match, unlike the Like patterns of LoadTopLevel.
        top.setFilter("Title = " + text::quoteFilterLiteral(title));
        top.setFiltered(true);
        // With no matching row, no request goes out, but the waiting state and libItems are still
        // set.
        if (top.recordCount() >= 1) {
            top.first();
            const std::string request = rq::BrowseSource(top.fieldByName("URL").asString());
            SendRequest(request);
            // The source step records whether it opens the library menu, so goBack can restore
            // that flag.
            road_.sourceRequested({request, libItems, false});
        }
    }
    states_.level.setLibItems(libItems);
    sleep_.RestartSleepTimer();
}

void BrowseController::btnTuneInClick() {
    sourceButtonClick("TuneIn", false);
}

void BrowseController::btnLibraryClick() {
    sourceButtonClick("Library", true);
}

void BrowseController::btnLineInClick() {
    sourceButtonClick("Line In", false);
}

void BrowseController::btnBluetoothClick() {
    sourceButtonClick("Bluetooth", false);
}

std::optional<BrowseRow> BrowseController::levelRow(int index) const {
    const ItemListModel& items = states_.level.items();
    // The row must exist and be enabled in the list model; otherwise nothing is read.
    const bool enabled = index >= 0 && index < items.rowCount() &&
                         (items.flags(items.index(index)) & Qt::ItemIsEnabled);
    if (!enabled || !niv1_ || !niv1_->isOpen() || index >= niv1_->recordCount()) {
        return std::nullopt;
    }
    ds::Table& level = *niv1_;
    // RecNo is 1-based, so index 0 reads record 1. This relies on the unfiltered Counter order
    // that FillItemList leaves.
    level.setRecNo(index + 1);
    BrowseRow row;
    row.Title = level.fieldByName("Title").asString();
    row.URL = level.fieldByName("URL").asString();
    row.Parent = level.fieldByName("Parent").asString();
    row.Var = level.fieldByName("Var").asString();
    row.Invoke = level.fieldByName("Invoke").asBoolean();
    row.HeaderFooter = level.fieldByName("HeaderFooter").asBoolean();
    return row;
}

void BrowseController::lbChannelsItemClick(int index) {
    // A late answer may show a level after a new search emptied the zone choice; its entries
    // belong to no chosen zone, and a context request would go out without a member id.
    if (states_.zones.selected() < 0) {
        return;
    }
    if (const std::optional<BrowseRow> row = levelRow(index)) {
        ds::Table& level = *niv1_;
        // itemClick decides the request from the row, its position, the library-menu flag and the
        // zone's member id.
        const ItemClick click = itemClick(*row, index, states_.level.LibItems(),
                                          states_.zones.memberId().toStdString());
        if (click.selectable) {
            if (!click.request.empty()) {
                // When the click wants a fresh connection, any open control connection is closed
                // first.
                if (click.closeFirst && control_->isOpen()) {
                    control_->close();
                }
                if (click.browsesWithContext) {
                    states_.screen.setOverlayShown(true);
                }
                SendRequest(click.request);
                // A category of the library menu and a row followed with its context are
                // levels of the road; a play is not.
                if (states_.level.LibItems() || click.browsesWithContext) {
                    // closeFirst is kept in the step, so goBack also opens a fresh connection.
                    road_.levelRequested({click.request, false, click.closeFirst});
                }
            }
            // After any selectable click, the filter and the library-menu flag are cleared,
            // whether or not a request went out.
            level.setFiltered(false);
            states_.level.setLibItems(false);
        }
    }
    sleep_.RestartSleepTimer();
}

// ---------------------------------------------------------------------------------------------
// The back step

void BrowseController::goBack() {
    // Returns the step to replay, or nothing when there is no earlier level.
    if (const std::optional<RoadStep> step = road_.back()) {
        if (step->freshConnection && control_->isOpen()) {
            control_->close();
        }
        SendRequest(step->request);
        states_.level.setLibItems(step->libraryMenu);
        // The overlay stays until the next level answer reaches FillItemList, which hides it.
        states_.screen.setOverlayShown(true);
        showCanGoBack();
    }
    sleep_.RestartSleepTimer();
}

void BrowseController::clearRoad() {
    // Empties the road and immediately turns the back control off.
    road_.clear();
    showCanGoBack();
}

void BrowseController::showCanGoBack() {
    states_.level.setCanGoBack(road_.canGoBack());
}

} // namespace zd
