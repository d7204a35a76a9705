/*
 * Builds the main window's widget tree in a fixed order of build steps, each panel placed through
 * an AlignLayout, and routes every user action to a hook in hooks_. Each hook call runs inside
 * guarded, which turns a std::exception into a reportError call. What the window shows comes the
 * other way: bindStates connects the state objects in states_ to the widgets, and showScreen,
 * showFavorites and the zone list slots apply each change. FormCreate runs at the end of the
 * constructor, FormShow on each non-spontaneous show, FormCloseQuery on close and FormDestroy in
 * the destructor.
 */
#include "app/MainForm.h"

#include "app/ActivityIndicator.h"
#include "app/AlignLayout.h"
#include "app/Artwork.h"
#include "app/ClickArea.h"
#include "app/ListRowDelegate.h"
#include "app/NavigationActions.h"
#include "app/PictureBox.h"
#include "app/PlayerStates.h"
#include "app/SleepSetting.h"
#include "app/TrackBar.h"
#include "browse/FindField.h"
#include "browse/FindFilterModel.h"
#include "browse/ItemDelegate.h"
#include "playback/Favorites.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

using zd::ActivityIndicator;
using zd::Align;
using zd::AlignLayout;
using zd::ClickArea;
using zd::PictureBox;
using zd::TrackBar;

namespace {

// Design size of the client area (the window less its menu bar).
constexpr int kClientWidth = 621;
// The constructor adds the menu bar's height to this, so the client area itself gets the design
// size.
constexpr int kClientHeight = 673;

// Set on client_ only, so it reaches the client's descendants but not the menu bar. The zdPanel
// rule gives framed panels a white, bordered, rounded look; newPanel sets that property.
const char* const kStyleSheet = R"(
QWidget#client { background: #e8ecf1; }
QFrame[zdPanel="true"] {
    background: #ffffff; border: 1px solid #d2d9e2; border-radius: 8px;
}
QFrame#panControls, QFrame#Panel2, QFrame#panZonespanTop, QFrame#panNav {
    background: transparent; border: none;
}
QFrame#panWaiting { background: rgba(232, 236, 241, 165); border: none; }
QLabel { color: #1f2a37; background: transparent; }
QLabel:disabled { color: #9aa5b1; }
QLabel#lblSleepTimer { color: #5b6b7f; }
QLabel#lblUpdate { color: #5b6b7f; }
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eef2f7);
    border: 1px solid #c3ccd8; border-radius: 6px;
}
QPushButton:hover { border-color: #1f66b3; background: #f4f8fd; }
QPushButton:pressed { background: #dbe7f5; }
QPushButton:focus { border-color: #1f66b3; }
QPushButton:disabled { background: #f3f5f8; border-color: #e0e5eb; }
QListWidget, QListView {
    border: none; background: #ffffff; alternate-background-color: #f2f6fa;
    selection-background-color: #d6e6f7; selection-color: #1f2a37; outline: 0;
}
QListWidget:focus, QListView:focus { border: 1px solid #1f66b3; }
)";

// A size of 0 or less keeps the base size and sets only the weight. buildPictureButton passes 0 to
// get bold text at the label's own size.
QFont sizedFont(const QFont& base, qreal points, bool bold) {
    QFont f(base);
    if (points > 0) {
        f.setPointSizeF(points);
    }
    f.setBold(bold);
    return f;
}

// framed decides whether the style sheet's zdPanel rule applies; an unframed panel only groups its
// children.
QFrame* newPanel(QWidget* parent, const QString& name, bool framed) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setProperty("zdPanel", framed);
    return panel;
}

// An empty accessibleName makes the picture not clickable, so its mouse events pass through to
// what lies beneath, such as the button it decorates. A named picture stays clickable and shows
// the name as its tooltip.
PictureBox* newPicture(QWidget* parent, const QString& name, const QString& artwork,
                       const QString& accessibleName) {
    auto* picture = new PictureBox(parent);
    picture->setObjectName(name);
    picture->loadFromFile(zd::artworkPath(artwork));
    if (accessibleName.isEmpty()) {
        picture->setClickable(false);
    } else {
        picture->setAccessibleName(accessibleName);
        picture->setToolTip(accessibleName);
    }
    return picture;
}

// Calls a hook that may have been emptied by its owner; an empty hook does nothing.
template <typename Fn, typename... Args> auto callHook(const Fn& hook, Args&&... args) {
    using Result = decltype(hook(std::forward<Args>(args)...));
    // For a void hook, Result() is a void expression, so one template serves every hook. An empty
    // hook yields false for a bool result and a value-initialised result otherwise.
    if (!hook) {
        return Result();
    }
    return hook(std::forward<Args>(args)...);
}

} // namespace

// The order of the steps matters. Every build step after buildMenu places its panel in
// clientLayout_. buildNavigation needs panChannels' layout and the Help menu. connectHandlers and
// bindStates need every widget. FormCreate comes last, once all of them exist.
TMainForm::TMainForm(std::filesystem::path programFolder, zd::NetworkProfile profile,
                     zd::PlayerStates& states, zd::MainFormHooks hooks, QWidget* parent)
    : QMainWindow(parent), programFolder_(std::move(programFolder)), profile_(std::move(profile)),
      states_(states), hooks_(std::move(hooks)) {
    // Runs before the first artwork below is loaded.
    zd::initArtwork();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Morvane Zonedeck"));
    setWindowIcon(QIcon(zd::artworkPath(QStringLiteral("app"))));

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setStyleSheet(QString::fromUtf8(kStyleSheet));
    setCentralWidget(client_);
    clientLayout_ = new AlignLayout(client_);

    buildMenu();
    buildZonePanel();
    buildNowPlaying();
    buildItemPanel();
    buildTopBar();
    buildOverlay();
    buildNavigation();
    connectHandlers();
    bindStates();
    // Labels show what players send: never as markup.
    for (QLabel* label : client_->findChildren<QLabel*>()) {
        // Every label exists by this point, because buildNavigation ran before this loop.
        label->setTextFormat(Qt::PlainText);
    }

    // Built only after the whole tree exists, because it is handed the form itself.
    navigation_ = new zd::NavigationActions(*this);

    // Example: a menu bar hint of 24 gives 621 by 697, which leaves 673 for the client.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    FormCreate(this);
}

// Runs in the destructor body, so the hooks run before QObject deletes the child widgets.
TMainForm::~TMainForm() {
    FormDestroy(this);
}

// ---------------------------------------------------------------------------------------------
// Component tree

void TMainForm::buildMenu() {
    // menuBar() creates the bar on its first call and later calls return the same one.
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    mBestand = MainMenu1->addMenu(QStringLiteral("Bestand"));
    mBestand->setObjectName(QStringLiteral("mBestand"));
    mPlayerToevoegen = mBestand->addAction(QStringLiteral("Player toevoegen..."));
    mPlayerToevoegen->setObjectName(QStringLiteral("mPlayerToevoegen"));
    mPlayerVerwijderen = mBestand->addAction(QStringLiteral("Player verwijderen"));
    mPlayerVerwijderen->setObjectName(QStringLiteral("mPlayerVerwijderen"));
    mBestand->addSeparator();
    mAfsluiten = mBestand->addAction(QStringLiteral("Afsluiten"));
    mAfsluiten->setObjectName(QStringLiteral("mAfsluiten"));
    MenuItem2 = MainMenu1->addMenu(QStringLiteral("Help"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    mAbout = MenuItem2->addAction(QStringLiteral("About..."));
    mAbout->setObjectName(QStringLiteral("mAbout"));
}

void TMainForm::buildZonePanel() {
    panZones = newPanel(client_, QStringLiteral("panZones"), true);
    // This is only the design placement: FormCreate switches panZones and panChannels to
    // Align::Client and hides both until ScreenState shows them.
    clientLayout_->add(panZones, Align::Left, QMargins(10, 2, 10, 2), QSizeF(220, 0));
    auto* layout = new AlignLayout(panZones);

    lbZones = new QListWidget(panZones);
    lbZones->setObjectName(QStringLiteral("lbZones"));
    lbZones->setAccessibleName(QStringLiteral("Zones"));
    // Fixed 64-pixel rows. Together with uniform item sizes, the view can size every row like the
    // first.
    lbZones->setItemDelegate(new zd::ListRowDelegate(64, lbZones));
    lbZones->setAlternatingRowColors(true);
    lbZones->setWordWrap(true);
    lbZones->setUniformItemSizes(true);
    layout->add(lbZones, Align::Client, QMargins(5, 5, 5, 5));

    // The placeholder entry is shown until the first search. removeZoneEntries deletes it and sets
    // ListBoxItem1 to null.
    ListBoxItem1 = new QListWidgetItem(QStringLiteral("..."), lbZones);
    ListBoxItem1->setFont(sizedFont(lbZones->font(), 14, true));
    ListBoxItem1->setTextAlignment(Qt::AlignCenter);
}

void TMainForm::buildNowPlaying() {
    panNowPlaying = newPanel(client_, QStringLiteral("panNowPlaying"), true);
    clientLayout_->add(panNowPlaying, Align::Bottom, QMargins(10, 2, 10, 2), QSizeF(0, 167));
    auto* layout = new AlignLayout(panNowPlaying);

    imgNowPlaying = newPicture(panNowPlaying, QStringLiteral("imgNowPlaying"),
                               QStringLiteral("app"), QStringLiteral("Hoes"));
    // The offset (3, 40) puts the cover below the transport bar, whose top margin of 5 plus height
    // of 33 ends at 38.
    layout->add(imgNowPlaying, Align::None, QMargins(3, 3, 3, 3), QSizeF(158, 124), QPointF(3, 40));

    lblNowPlayingSubTitle = new QLabel(QStringLiteral("..."), panNowPlaying);
    lblNowPlayingSubTitle->setObjectName(QStringLiteral("lblNowPlayingSubTitle"));
    lblNowPlayingSubTitle->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblNowPlayingSubTitle->setWordWrap(true);

    lblNowPlayingTitle = new QLabel(QStringLiteral("..."), panNowPlaying);
    lblNowPlayingTitle->setObjectName(QStringLiteral("lblNowPlayingTitle"));
    lblNowPlayingTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNowPlayingTitle->setFont(sizedFont(lblNowPlayingTitle->font(), 12, true));

    panControls = newPanel(panNowPlaying, QStringLiteral("panControls"), false);
    auto* controls = new AlignLayout(panControls);
    // From the right edge inwards.
    auto transport = [&](PictureBox*& image, const QString& name, const QString& artwork,
                         const QString& accessible) {
        image = newPicture(panControls, name, artwork, accessible);
        controls->add(image, Align::Right, QMargins(2, 0, 2, 0), QSizeF(38, 0));
    };
    // Because this is added first, the unmute picture sits at the far right, then imgMuteOn,
    // pause, stop and play. The muteChanged binding shows exactly one of the two mute pictures.
    transport(imgMuteOff, QStringLiteral("imgMuteOff"), QStringLiteral("speaker"),
              QStringLiteral("Geluid aan"));
    transport(imgMuteOn, QStringLiteral("imgMuteOn"), QStringLiteral("speaker-muted"),
              QStringLiteral("Geluid uit"));
    transport(imgPause, QStringLiteral("imgPause"), QStringLiteral("pause"),
              QStringLiteral("Pauze"));
    transport(imgStop, QStringLiteral("imgStop"), QStringLiteral("stop"), QStringLiteral("Stop"));
    transport(imgPlay, QStringLiteral("imgPlay"), QStringLiteral("play"),
              QStringLiteral("Afspelen"));
    tbVolume = new TrackBar(panControls);
    tbVolume->setObjectName(QStringLiteral("tbVolume"));
    tbVolume->setAccessibleName(QStringLiteral("Volume"));
    // tbVolumeClick hands the value in this 0..100 range to the hook as a double.
    tbVolume->setRange(0, 100);
    tbVolume->setValue(0);
    controls->add(tbVolume, Align::Client, QMargins(0, 3, 0, 0));

    Panel2 = newPanel(panNowPlaying, QStringLiteral("Panel2"), false);
    auto* panel2 = new AlignLayout(Panel2);
    // The text is replaced by SleepState's labelChanged through bindStates.
    lblSleepTimer = new QLabel(QStringLiteral("SleepTimer"), Panel2);
    lblSleepTimer->setObjectName(QStringLiteral("lblSleepTimer"));
    lblSleepTimer->setAlignment(Qt::AlignCenter);
    lblSleepTimer->setFont(sizedFont(lblSleepTimer->font(), 8, false));
    panel2->add(lblSleepTimer, Align::Right, {}, QSizeF(98, 0));

    // The transport bar runs along the top; the title sits under it, right of the cover.
    layout->add(lblNowPlayingSubTitle, Align::Client, QMargins(170, 5, 5, 5));
    layout->add(panControls, Align::Top, QMargins(5, 5, 5, 5), QSizeF(0, 33));
    layout->add(lblNowPlayingTitle, Align::Top, QMargins(170, 5, 5, 5), QSizeF(0, 30));
    layout->add(Panel2, Align::Bottom, QMargins(180, 2, 10, 10), QSizeF(0, 29));
}

// Returns the button for the caller to place. The picture and label come back through the
// reference parameters, so callers keep them in their own members. The picture takes pictureWidth
// at the left and the label the rest, indented by labelIndent.
QPushButton* TMainForm::buildPictureButton(QWidget* parent, const QString& name,
                                           PictureBox*& picture, const QString& pictureName,
                                           const QString& artwork, qreal pictureWidth,
                                           QLabel*& label, const QString& labelName,
                                           const QString& text, int labelIndent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    auto* layout = new AlignLayout(button);

    // Picture and label only decorate: every click lands on the button.
    picture = newPicture(button, pictureName, artwork, QString());
    picture->setPadding(3);
    layout->add(picture, Align::Left, {}, QSizeF(pictureWidth, 0));

    label = new QLabel(text, button);
    label->setObjectName(labelName);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(sizedFont(label->font(), 0, true));
    // Like the unnamed picture, the label lets clicks through, so clicking the text presses the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->add(label, Align::Client, QMargins(labelIndent, 0, 0, 0));
    return button;
}

void TMainForm::buildItemPanel() {
    panChannels = newPanel(client_, QStringLiteral("panChannels"), true);
    clientLayout_->add(panChannels, Align::None, QMargins(10, 2, 10, 2), QSizeF(220, 200));
    auto* layout = new AlignLayout(panChannels);

    lbChannels = new QListView(panChannels);
    lbChannels->setObjectName(QStringLiteral("lbChannels"));
    lbChannels->setAccessibleName(QStringLiteral("Items"));
    // buildNavigation replaces this with lbChannelsFilter, which wraps the same model. Until then
    // the list shows the level's rows unfiltered.
    lbChannels->setModel(&states_.level.items());
    lbChannels->setItemDelegate(new zd::ItemDelegate(lbChannels));
    lbChannels->setAlternatingRowColors(true);
    lbChannels->setUniformItemSizes(true);
    // With no edit triggers, a click never opens an editor; it only reaches lbChannelsItemClick.
    lbChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);

    panZonespanTop = newPanel(panChannels, QStringLiteral("panZonespanTop"), false);
    // eventFilter answers this bar's resizes with panZonespanTopResize.
    panZonespanTop->installEventFilter(this);
    auto* bar = new AlignLayout(panZonespanTop);
    auto source = [&](QPushButton*& button, const QString& name, PictureBox*& picture,
                      const QString& pictureName, const QString& artwork, QLabel*& label,
                      const QString& labelName, const QString& text) {
        button = buildPictureButton(panZonespanTop, name, picture, pictureName, artwork, 30, label,
                                    labelName, text, 5);
        // The width of 100 holds only until the bar's first resize, when panZonespanTopResize
        // shares the width among the four buttons.
        bar->add(button, Align::Left, QMargins(5, 5, 5, 5), QSizeF(100, 35));
    };
    source(btnLibrary, QStringLiteral("btnLibrary"), imgLibrary, QStringLiteral("imgLibrary"),
           QStringLiteral("music-note"), Label1, QStringLiteral("Label1"),
           QStringLiteral("Library"));
    source(btnTuneIn, QStringLiteral("btnTuneIn"), imgTuneIn, QStringLiteral("imgTuneIn"),
           QStringLiteral("radio"), Label2, QStringLiteral("Label2"), QStringLiteral("Tune In"));
    source(btnBluetooth, QStringLiteral("btnBluetooth"), imgBluetooth,
           QStringLiteral("imgBluetooth"), QStringLiteral("bluetooth"), Label3,
           QStringLiteral("Label3"), QStringLiteral("Bluetooth"));
    source(btnLineIn, QStringLiteral("btnLineIn"), imgLineIn, QStringLiteral("imgLineIn"),
           QStringLiteral("jack-plug"), Label5, QStringLiteral("Label5"),
           QStringLiteral("Line In"));

    layout->add(lbChannels, Align::Client, QMargins(5, 5, 5, 5));
    layout->add(panZonespanTop, Align::Top, QMargins(5, 5, 5, 5), QSizeF(0, 45));
}

void TMainForm::buildTopBar() {
    panTop = newPanel(client_, QStringLiteral("panTop"), true);
    clientLayout_->add(panTop, Align::Top, QMargins(10, 10, 10, 2), QSizeF(0, 47));
    auto* layout = new AlignLayout(panTop);

    btnReload =
        buildPictureButton(panTop, QStringLiteral("btnReload"), imgRefresh,
                           QStringLiteral("imgRefresh"), QStringLiteral("refresh"), 42, Label7,
                           QStringLiteral("Label7"), QStringLiteral("Laad players"), 10);
    layout->add(btnReload, Align::Left, QMargins(5, 5, 5, 5), QSizeF(164, 37));

    // From the right edge inwards.
    Image1 = newPicture(panTop, QStringLiteral("Image1"), QStringLiteral("morvane-logo"),
                        QStringLiteral("Morvane"));
    layout->add(Image1, Align::Right, QMargins(0, 5, 0, 0), QSizeF(105, 42));
    imgHelp = newPicture(panTop, QStringLiteral("imgHelp"), QStringLiteral("help"),
                         QStringLiteral("Handleiding"));
    layout->add(imgHelp, Align::Right, QMargins(5, 5, 5, 5), QSizeF(32, 37));

    // When the label's size hint changes, loUpdate receives a LayoutRequest, and eventFilter
    // answers it with fitUpdateArea.
    loUpdate = new ClickArea(panTop);
    loUpdate->setObjectName(QStringLiteral("loUpdate"));
    loUpdate->installEventFilter(this);
    loUpdate->setAccessibleName(QStringLiteral("Update"));
    loUpdate->setToolTip(QStringLiteral("Update"));
    layout->add(loUpdate, Align::Right, {}, QSizeF(74, 0));
    auto* update = new AlignLayout(loUpdate);
    lblUpdate = new QLabel(QStringLiteral("Update"), loUpdate);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    lblUpdate->setAlignment(Qt::AlignCenter);
    lblUpdate->setWordWrap(false);
    lblUpdate->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label's height is fixed at its size hint at build time. The pictures fill the rest of
    // the area.
    update->add(lblUpdate, Align::Top, {}, QSizeF(0, lblUpdate->sizeHint().height()));
    imgUpdateNOK =
        newPicture(loUpdate, QStringLiteral("imgUpdateNOK"), QStringLiteral("not-ok"), QString());
    imgUpdateNOK->setPadding(5);
    update->add(imgUpdateNOK, Align::Client, QMargins(1, 1, 1, 1));
    // Both verdict pictures share the same area. FormCreate hides both.
    imgUpdateOk =
        newPicture(loUpdate, QStringLiteral("imgUpdateOk"), QStringLiteral("ok"), QString());
    imgUpdateOk->setPadding(5);
    update->add(imgUpdateOk, Align::Client, QMargins(1, 1, 1, 1));
}

void TMainForm::buildOverlay() {
    panWaiting = newPanel(client_, QStringLiteral("panWaiting"), false);
    // showScreen switches the overlay to Align::Contents whenever it is shown.
    clientLayout_->add(panWaiting, Align::None, {}, QSizeF(193, 145));
    auto* layout = new AlignLayout(panWaiting);

    AniIndicator1 = new ActivityIndicator(panWaiting);
    AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    AniIndicator1->setAccessibleName(QStringLiteral("Bezig"));
    AniIndicator1->setToolTip(QStringLiteral("Bezig"));
    AniIndicator1->setEnabled(true);
    layout->add(AniIndicator1, Align::None, {}, QSizeF(50, 50), QPointF(8, 9));

    Image18 = newPicture(panWaiting, QStringLiteral("Image18"), QStringLiteral("morvane-logo"),
                         QStringLiteral("Morvane"));
    layout->add(Image18, Align::Center, QMargins(0, 5, 0, 0), QSizeF(176, 60));

    // This picture is never shown, because FormCreate hides it. It holds the default picture that
    // coverChanged copies into imgNowPlaying when the cover is null.
    imgApp = newPicture(client_, QStringLiteral("imgApp"), QStringLiteral("app"), QString());
    clientLayout_->add(imgApp, Align::None, {}, QSizeF(256, 256));

    tiUpdate = new QTimer(this);
    tiUpdate->setObjectName(QStringLiteral("tiUpdate"));
    // FormShow starts the timer, so the first tick comes 5000 ms after the first show. Each tick
    // goes to hooks_.tiUpdateTimer.
    tiUpdate->setInterval(5000);
}

void TMainForm::connectHandlers() {
    // Each lambda passes the sender as the handler's QObject* argument, which none of the handlers
    // reads.
    connect(mAfsluiten, &QAction::triggered, this, [this] { mAfsluitenClick(mAfsluiten); });
    connect(mAbout, &QAction::triggered, this, [this] { mAboutClick(mAbout); });
    connect(mPlayerToevoegen, &QAction::triggered, this,
            [this] { mPlayerToevoegenClick(mPlayerToevoegen); });
    connect(mPlayerVerwijderen, &QAction::triggered, this,
            [this] { mPlayerVerwijderenClick(mPlayerVerwijderen); });
    connect(loUpdate, &ClickArea::clicked, this, [this] { loUpdateClick(loUpdate); });
    connect(imgHelp, &ClickArea::clicked, this, [this] { imgHelpClick(imgHelp); });
    connect(btnReload, &QPushButton::clicked, this, [this] { btnReloadClick(btnReload); });
    // The top bar's logo shares Image18Click with the overlay's logo, so clicking either hides the
    // overlay.
    connect(Image1, &ClickArea::clicked, this, [this] { Image18Click(Image1); });
    connect(Image18, &ClickArea::clicked, this, [this] { Image18Click(Image18); });
    connect(AniIndicator1, &ClickArea::clicked, this,
            [this] { AniIndicator1Click(AniIndicator1); });

    connect(tiUpdate, &QTimer::timeout, this, [this] { tiUpdateTimer(tiUpdate); });

    // itemClicked hands over the item; lbZonesItemClick turns it into a row for the hook.
    connect(lbZones, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lbZonesItemClick(lbZones, item); });
    // The index may belong to lbChannelsFilter; lbChannelsItemClick maps it back through levelRow.
    connect(lbChannels, &QListView::clicked, this,
            [this](const QModelIndex& item) { lbChannelsItemClick(lbChannels, item); });
    connect(btnLibrary, &QPushButton::clicked, this, [this] { btnLibraryClick(btnLibrary); });
    connect(btnTuneIn, &QPushButton::clicked, this, [this] { btnTuneInClick(btnTuneIn); });
    connect(btnBluetooth, &QPushButton::clicked, this, [this] { btnBluetoothClick(btnBluetooth); });
    connect(btnLineIn, &QPushButton::clicked, this, [this] { btnLineInClick(btnLineIn); });
    connect(imgPlay, &ClickArea::clicked, this, [this] { imgPlayClick(imgPlay); });
    connect(imgPause, &ClickArea::clicked, this, [this] { imgPauseClick(imgPause); });
    connect(imgStop, &ClickArea::clicked, this, [this] { imgStopClick(imgStop); });
    connect(imgMuteOn, &ClickArea::clicked, this, [this] { imgMuteOnClick(imgMuteOn); });
    connect(imgMuteOff, &ClickArea::clicked, this, [this] { imgMuteOffClick(imgMuteOff); });
    connect(tbVolume, &TrackBar::clicked, this, [this] { tbVolumeClick(tbVolume); });
    connect(imgNowPlaying, &ClickArea::clicked, this,
            [this] { imgNowPlayingClick(imgNowPlaying); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void TMainForm::FormCreate(QObject*) {
    // Runs once, from the constructor, before the window is first shown.
    imgUpdateNOK->hide();
    imgUpdateOk->hide();
    const QString dir = QString::fromStdString(programFolder_.string());
    // A trailing slash is added only when it is missing: /x/y becomes /x/y/, and /x/y/ stays as it
    // is.
    guarded([&] { callHook(hooks_.setProjDir, dir.endsWith(u'/') ? dir : dir + u'/'); });

    states_.countdown.configure(QString::fromStdString(zd::readSleepTimerValue(programFolder_)));

    // The transport stays disabled until controlsEnabledChanged enables it.
    panControls->setEnabled(false);
    panZones->hide();
    panChannels->hide();
    clientLayout_->setAlign(panZones, Align::Client);
    clientLayout_->setAlign(panChannels, Align::Client);

    // These pictures stay hidden until their bindings show them: transportChanged for play, pause
    // and stop, and muteChanged for the mute pair.
    for (PictureBox* image : {imgPlay, imgPause, imgStop, imgMuteOff, imgMuteOn, imgApp}) {
        image->hide();
    }
    // Until a search covers the window, the overlay stays out of the way (a design-size panel
    // would sit over the top bar when the first show stops early).
    panWaiting->hide();

    guarded([&] { callHook(hooks_.createCoverWorker); });
}

void TMainForm::FormShow(QObject*) {
    // All the steps share one guarded call, so an exception from any hook skips every later step,
    // including the search and the timer start.
    guarded([this] {
        callHook(hooks_.activateStore);
        callHook(hooks_.openDataSets);
        callHook(hooks_.setTempDataSet);
        SearchPlayers();
        callHook(hooks_.check4Update, QStringLiteral("Zonedeck"), 1);
        tiUpdate->start();
    });
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose) {
    guarded([this] {
        // The download hook runs only when updateReady reports true. An empty updateReady hook
        // yields false.
        if (callHook(hooks_.updateReady)) {
            callHook(hooks_.startTheDownload);
        }
    });
    // Closing is always allowed, even when a hook throws; the error is only reported.
    CanClose = true;
}

void TMainForm::FormDestroy(QObject*) {
    // Each step is guarded on its own, so a failure in one still lets the later ones run, in this
    // order.
    guarded([this] { callHook(hooks_.stopCoverWorker); });
    guarded([this] { callHook(hooks_.releaseIconClient); });
    guarded([this] { callHook(hooks_.stopListener); });
    guarded([this] { callHook(hooks_.closeMainTemps); });
}

// The overlay and its indicator change in the prescribed order; the window paints them on
// its next pass of the event loop (no nested event processing here).
void TMainForm::ShowWaiting() {
    // The state changes emit signals straight into the widgets, so they must happen on the
    // window's thread.
    Q_ASSERT(QThread::currentThread() == thread());
    states_.screen.showWaiting();
}

void TMainForm::HideWaiting() {
    Q_ASSERT(QThread::currentThread() == thread());
    states_.screen.hideWaiting();
}

void TMainForm::SearchPlayers() {
    // The sources, zone panel and item panel are switched off and the overlay is shown before the
    // list is cleared, so nothing stale stays clickable while the hook searches.
    states_.level.setSourceBarEnabled(false);
    states_.screen.setZonesShown(false);
    states_.screen.setItemsShown(false);
    ShowWaiting();
    // The placeholder goes with the first search even when no zone was listed yet.
    removeZoneEntries();
    states_.zones.clear();
    // This call is not guarded here. Its callers, FormShow and btnReloadClick, wrap the whole
    // search in guarded.
    callHook(hooks_.searchPlayers);
}

// ---------------------------------------------------------------------------------------------
// Menu, top bar and overlay

void TMainForm::mAfsluitenClick(QObject*) {
    // close() goes through closeEvent and so through FormCloseQuery.
    close();
}

void TMainForm::mAboutClick(QObject*) {
    guarded([this] { callHook(hooks_.showAbout); });
}

void TMainForm::mPlayerToevoegenClick(QObject*) {
    guarded([this] { callHook(hooks_.addPlayer); });
}

void TMainForm::mPlayerVerwijderenClick(QObject*) {
    guarded([this] { callHook(hooks_.removePlayer); });
}

void TMainForm::loUpdateClick(QObject*) {
    guarded([this] { callHook(hooks_.showUpdateCheck); });
}

void TMainForm::imgHelpClick(QObject*) {
    // The address comes from the network profile.
    const QUrl url(QString::fromStdString(profile_.manualUrl()));
    guarded([&] { callHook(hooks_.openUrl, url); });
}

void TMainForm::btnReloadClick(QObject*) {
    guarded([this] { SearchPlayers(); });
}

void TMainForm::Image18Click(QObject*) {
    // Only the overlay flag changes; the zone and item panels keep their state.
    states_.screen.setOverlayShown(false);
}

void TMainForm::AniIndicator1Click(QObject*) {
    states_.screen.setOverlayShown(false);
}

void TMainForm::panZonespanTopResize(QObject*) {
    // The four buttons' margins of 5 on both sides make up the 40.
    const qreal width = (panZonespanTop->width() - 40) / 4.0;
    // Example: a bar 440 wide gives (440 - 40) / 4 = 100 per button, the design width. A narrower
    // bar shrinks all four buttons alike.
    auto* bar = static_cast<AlignLayout*>(panZonespanTop->layout());
    for (QPushButton* button : {btnLibrary, btnTuneIn, btnBluetooth, btnLineIn}) {
        bar->setWidth(button, width);
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers whose work lives in other parts

void TMainForm::tiUpdateTimer(QObject*) {
    guarded([this] { callHook(hooks_.tiUpdateTimer); });
}

void TMainForm::lbZonesItemClick(QObject*, QListWidgetItem* Item) {
    // QListWidget::row gives -1 for an item that is not in the list, and the hook then receives
    // -1.
    const int row = lbZones->row(Item);
    guarded([&] { callHook(hooks_.lbZonesItemClick, row); });
}

void TMainForm::lbChannelsItemClick(QObject*, const QModelIndex& Item) {
    // The hook receives the position in the level, not the visible row. It gets -1 for an invalid
    // index.
    const int row = levelRow(Item);
    guarded([&] { callHook(hooks_.lbChannelsItemClick, row); });
}

void TMainForm::btnLibraryClick(QObject*) {
    guarded([this] { callHook(hooks_.btnLibraryClick); });
}

void TMainForm::btnTuneInClick(QObject*) {
    guarded([this] { callHook(hooks_.btnTuneInClick); });
}

void TMainForm::btnBluetoothClick(QObject*) {
    guarded([this] { callHook(hooks_.btnBluetoothClick); });
}

void TMainForm::btnLineInClick(QObject*) {
    guarded([this] { callHook(hooks_.btnLineInClick); });
}

void TMainForm::imgPlayClick(QObject*) {
    guarded([this] { callHook(hooks_.imgPlayClick); });
}

void TMainForm::imgPauseClick(QObject*) {
    guarded([this] { callHook(hooks_.imgPauseClick); });
}

void TMainForm::imgStopClick(QObject*) {
    guarded([this] { callHook(hooks_.imgStopClick); });
}

void TMainForm::imgMuteOnClick(QObject*) {
    guarded([this] { callHook(hooks_.imgMuteOnClick); });
}

void TMainForm::imgMuteOffClick(QObject*) {
    guarded([this] { callHook(hooks_.imgMuteOffClick); });
}

void TMainForm::tbVolumeClick(QObject*) {
    // The track bar's integer becomes a double for the hook.
    const double value = tbVolume->value();
    guarded([&] { callHook(hooks_.tbVolumeClick, value); });
}

void TMainForm::imgNowPlayingClick(QObject*) {
    guarded([this] { callHook(hooks_.imgNowPlayingClick); });
}

// ---------------------------------------------------------------------------------------------
// The back step, type to find and favourites

void TMainForm::buildNavigation() {
    // The filter sits between the level's model and the list, and FindField drives it. Every index
    // the list hands out must therefore go through levelRow.
    lbChannelsFilter = new zd::FindFilterModel(lbChannels);
    lbChannelsFilter->setObjectName(QStringLiteral("lbChannelsFilter"));
    lbChannelsFilter->setSourceModel(&states_.level.items());
    lbChannels->setModel(lbChannelsFilter);
    edFind = new zd::FindField(lbChannels, lbChannelsFilter);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setAccessibleName(QStringLiteral("Zoeken"));
    // With this policy the view emits customContextMenuRequested, which is handled below.
    lbChannels->setContextMenuPolicy(Qt::CustomContextMenu);

    panNav = newPanel(panChannels, QStringLiteral("panNav"), false);
    auto* nav = new AlignLayout(panNav);
    btnBack = new QPushButton(QStringLiteral("Terug"), panNav);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setAccessibleName(QStringLiteral("Terug"));
    btnBack->setToolTip(QStringLiteral("Terug (Backspace)"));
    // Disabled until the level reports that a back step is possible, through canGoBackChanged.
    btnBack->setEnabled(false);
    nav->add(btnBack, Align::Left, QMargins(0, 0, 5, 0), QSizeF(80, 0));
    // One hidden button for each slot from 1 to kSlots. showFavorites shows only the filled slots.
    for (int slot = 1; slot <= zd::Favorites::kSlots; ++slot) {
        auto* button = new QPushButton(panNav);
        button->setObjectName(QStringLiteral("btnFavorite%1").arg(slot));
        button->setAccessibleName(QStringLiteral("Favoriet %1").arg(slot));
        button->hide();
        nav->add(button, Align::Left, QMargins(0, 0, 4, 0), QSizeF(58, 0));
        btnFavorites.append(button);
    }
    // This reaches into the layout that buildItemPanel created, so buildItemPanel must run first.
    static_cast<AlignLayout*>(panChannels->layout())
        ->add(panNav, Align::Top, QMargins(5, 0, 5, 0), QSizeF(0, 30));

    mSneltoetsen = new QAction(QStringLiteral("Sneltoetsen"), this);
    mSneltoetsen->setObjectName(QStringLiteral("mSneltoetsen"));
    // The entry goes into the Help menu just before About.
    MenuItem2->insertAction(mAbout, mSneltoetsen);

    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(btnBack); });
    for (int i = 0; i < btnFavorites.size(); ++i) {
        // i is captured by value, so the first button plays slot 1, the second plays slot 2, and
        // so on.
        connect(btnFavorites[i], &QPushButton::clicked, this, [this, i] { favoriteClick(i + 1); });
    }
    connect(mSneltoetsen, &QAction::triggered, this, [this] { mSneltoetsenClick(mSneltoetsen); });
    connect(lbChannels, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A null menu means the entry cannot be stored, and then nothing pops up. Each request
        // builds a fresh menu, which deletes itself when closed.
        if (QMenu* menu = itemContextMenu(lbChannels->indexAt(pos))) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // The view reports pos in viewport coordinates, so the viewport maps it to the screen.
            menu->popup(lbChannels->viewport()->mapToGlobal(pos));
        }
    });
    connect(&states_.level, &zd::LevelState::canGoBackChanged, btnBack, &QWidget::setEnabled);
    connect(&states_.favorites, &zd::FavoritesState::shownChanged, this, &TMainForm::showFavorites);
}

void TMainForm::showFavorites() {
    // Each button looks up its own slot among the shown entries, so the order of the entries does
    // not matter, and a button whose slot is missing is hidden.
    const QList<zd::FavoriteButton>& shown = states_.favorites.shown();
    for (int i = 0; i < btnFavorites.size(); ++i) {
        QPushButton* button = btnFavorites[i];
        const auto found =
            std::find_if(shown.begin(), shown.end(),
                         [i](const zd::FavoriteButton& b) { return b.slot == i + 1; });
        if (found == shown.end()) {
            button->hide();
            continue;
        }
        // Example: slot 3 with the title Jazz gives "3 Jazz". It is elided to 50 pixels to fit the
        // 58-wide button, while the tooltip keeps the whole text.
        const QString text = QStringLiteral("%1 %2").arg(found->slot).arg(found->title);
        button->setText(button->fontMetrics().elidedText(text, Qt::ElideRight, 50));
        button->setToolTip(text);
        button->setAccessibleName(
            QStringLiteral("Favoriet %1: %2").arg(found->slot).arg(found->title));
        button->show();
    }
}

int TMainForm::levelRow(const QModelIndex& index) const {
    if (!index.isValid()) {
        return -1;
    }
    // The row is the entry's position in the level, which the requests carry.
    return index.model() == lbChannelsFilter ? lbChannelsFilter->mapToSource(index).row()
                                             : index.row();
}

void TMainForm::btnBackClick(QObject*) {
    guarded([this] { callHook(hooks_.btnBackClick); });
}

void TMainForm::stepVolume(int delta) {
    guarded([&] { callHook(hooks_.stepVolume, delta); });
}

void TMainForm::favoriteClick(int slot) {
    // slot counts from 1, as the buttons do.
    guarded([&] { callHook(hooks_.playFavorite, slot); });
}

void TMainForm::storeCurrentFavorite(int slot) {
    // The current index gives -1 when there is none. The hook is asked whether the row can be
    // stored before storeFavorite is called.
    const int row = levelRow(lbChannels->currentIndex());
    guarded([&] {
        if (row >= 0 && callHook(hooks_.canStoreFavorite, row)) {
            callHook(hooks_.storeFavorite, row, slot);
        }
    });
}

QMenu* TMainForm::itemContextMenu(const QModelIndex& index) {
    const int row = levelRow(index);
    bool storable = false;
    // storable stays false when the hook throws or is empty, so no menu appears.
    guarded([&] { storable = row >= 0 && callHook(hooks_.canStoreFavorite, row); });
    if (!storable) {
        return nullptr;
    }
    // The caller sets delete-on-close; the parent only anchors the menu to the form.
    auto* menu = new QMenu(this);
    QMenu* store = menu->addMenu(QStringLiteral("Bewaar als favoriet"));
    store->setObjectName(QStringLiteral("mBewaarFavoriet"));
    const QList<zd::FavoriteButton>& shown = states_.favorites.shown();
    // Every slot is listed. A filled slot shows its title after a colon, so slot 2 holding Jazz
    // reads "Plaats 2: Jazz".
    for (int slot = 1; slot <= zd::Favorites::kSlots; ++slot) {
        QString text = QStringLiteral("Plaats %1").arg(slot);
        for (const zd::FavoriteButton& b : shown) {
            if (b.slot == slot) {
                text += QStringLiteral(": ") + b.title;
            }
        }
        QAction* action = store->addAction(text);
        action->setData(slot);
        // row is captured when the menu is built, so a choice made later stores that row, even if
        // the list has changed meanwhile.
        connect(action, &QAction::triggered, this,
                [this, row, slot] { guarded([&] { callHook(hooks_.storeFavorite, row, slot); }); });
    }
    return menu;
}

void TMainForm::mSneltoetsenClick(QObject*) {
    navigation_->showShortcuts();
}

// ---------------------------------------------------------------------------------------------
// Binding to the state objects: every change of what the window shows arrives here.

void TMainForm::bindStates() {
    using namespace zd;
    // Every ScreenState change goes through showScreen, which applies all of the flags again.
    connect(&states_.screen, &ScreenState::changed, this, &TMainForm::showScreen);

    ZoneList& zones = states_.zones;
    connect(&zones, &ZoneList::zoneAdded, this, &TMainForm::addZoneEntry);
    connect(&zones, &ZoneList::cleared, this, &TMainForm::removeZoneEntries);
    // The removed item is the one at the zone's own index, so the list's rows must stay in zone
    // order.
    connect(&zones, &ZoneList::zoneRemoved, this,
            [this](int index) { delete lbZones->takeItem(index); });
    connect(&zones, &ZoneList::selectionChanged, this, [this] {
        const int row = states_.zones.selected();
        // A negative selection leaves the list alone. The comparison skips setting the current row
        // when it is already there.
        if (row >= 0 && lbZones->currentRow() != row) {
            lbZones->setCurrentRow(row);
        }
    });

    LevelState& level = states_.level;
    const auto showSources = [this] {
        const LevelState& l = states_.level;
        // The bar's enabled state and each button's state are applied separately, so a disabled
        // bar disables all four buttons whatever their own flags say.
        panZonespanTop->setEnabled(l.sourceBarEnabled());
        btnLibrary->setEnabled(l.library());
        btnTuneIn->setEnabled(l.tuneIn());
        btnBluetooth->setEnabled(l.bluetooth());
        btnLineIn->setEnabled(l.lineIn());
    };
    connect(&level, &LevelState::sourcesChanged, this, showSources);
    connect(&level, &LevelState::sourceIconsChanged, this, [this] {
        PictureBox* const pictures[] = {imgLibrary, imgTuneIn, imgBluetooth, imgLineIn};
        // Indexes 0 to 3 follow the order of the array. A null icon keeps the artwork the picture
        // already has.
        for (int i = 0; i < 4; ++i) {
            if (!states_.level.sourceIcon(i).isNull()) {
                pictures[i]->setImage(states_.level.sourceIcon(i));
            }
        }
    });
    // Each new set of rows starts at the top of the list.
    connect(&level, &LevelState::rowsReplaced, lbChannels, &QListView::scrollToTop);

    NowPlayingState& playing = states_.nowPlaying;
    connect(&playing, &NowPlayingState::titleChanged, lblNowPlayingTitle, &QLabel::setText);
    connect(&playing, &NowPlayingState::subtitleChanged, lblNowPlayingSubTitle, &QLabel::setText);
    connect(&playing, &NowPlayingState::transportChanged, this, [this] {
        const NowPlayingState& p = states_.nowPlaying;
        imgPause->setVisible(p.pauseShown());
        imgPlay->setVisible(p.playShown());
        imgStop->setVisible(p.stopShown());
    });
    connect(&playing, &NowPlayingState::coverChanged, this, [this] {
        const QImage& cover = states_.nowPlaying.cover();
        if (cover.isNull()) {
            // A null cover falls back to the hidden imgApp's picture.
            imgNowPlaying->copyPictureFrom(*imgApp);
        } else {
            imgNowPlaying->setImage(cover);
        }
    });
    connect(&playing, &NowPlayingState::volumeChanged, tbVolume, &TrackBar::setValue);
    connect(&playing, &NowPlayingState::muteChanged, this, [this](bool muted) {
        imgMuteOff->setVisible(muted);
        imgMuteOn->setVisible(!muted);
    });
    connect(&playing, &NowPlayingState::controlsEnabledChanged, panControls, &QWidget::setEnabled);

    connect(&states_.countdown, &SleepState::labelChanged, lblSleepTimer, &QLabel::setText);
}

void TMainForm::showScreen() {
    const zd::ScreenState& s = states_.screen;
    // The overlay is shown in front before its indicator starts, and the indicator stopped
    // before the overlay goes.
    if (s.overlayShown()) {
        panWaiting->raise();
        panWaiting->show();
        // The layout is switched to Contents each time the overlay is shown; hiding the overlay
        // leaves this alignment as it is.
        clientLayout_->setAlign(panWaiting, Align::Contents);
    }
    AniIndicator1->setVisible(s.indicatorShown());
    if (s.indicatorShown()) {
        // The indicator is enabled again each time it is shown.
        AniIndicator1->setEnabled(true);
    }
    if (!s.overlayShown()) {
        panWaiting->hide();
    }
    panZones->setVisible(s.zonesShown());
    panChannels->setVisible(s.itemsShown());
}

void TMainForm::addZoneEntry(int index) {
    // An index out of range gives an empty name, because QList::value returns a default value
    // there. The entry is appended at the end whatever the index is.
    auto* entry = new QListWidgetItem(states_.zones.names().value(index));
    entry->setFont(sizedFont(lbZones->font(), 14, true));
    entry->setTextAlignment(Qt::AlignCenter);
    lbZones->addItem(entry);
}

void TMainForm::removeZoneEntries() {
    // Each item is taken out of the list, which hands over ownership, and then deleted.
    // ListBoxItem1 is set to null because the placeholder goes with the rest.
    for (int i = lbZones->count() - 1; i >= 0; --i) {
        delete lbZones->takeItem(i);
    }
    ListBoxItem1 = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

void TMainForm::showEvent(QShowEvent* event) {
    // The base handler runs first. Each programmatic show, including a show after hide(), runs
    // FormShow again and so starts another search.
    QMainWindow::showEvent(event);
    // A restore from the task bar is the window system's doing, not a new show.
    if (!event->spontaneous()) {
        FormShow(this);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(this, canClose);
    // FormCloseQuery always leaves canClose true, so the close is always accepted.
    event->setAccepted(canClose);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panZonespanTop && event->type() == QEvent::Resize) {
        panZonespanTopResize(panZonespanTop);
    } else if (watched == loUpdate && event->type() == QEvent::LayoutRequest) {
        fitUpdateArea();
    }
    // Every event is still passed on; the filter only watches.
    return QMainWindow::eventFilter(watched, event);
}

// The update label keeps its text on one line; a verdict longer than the area widens the area
// towards the free middle of the top bar instead of being cut off.
void TMainForm::fitUpdateArea() {
    // Example: a label hint of 90 gives a width of 94, and a hint of 60 gives 74, the design
    // width, which is the smallest the area gets.
    const qreal width = std::max(74, lblUpdate->sizeHint().width() + 4);
    static_cast<AlignLayout*>(panTop->layout())->setWidth(loUpdate, width);
}

void TMainForm::guarded(const std::function<void()>& step) {
    // Only a std::exception is caught. Any other exception goes on to the caller. Without a
    // reportError hook, the error is dropped silently.
    try {
        step();
    } catch (const std::exception& e) {
        if (hooks_.reportError) {
            hooks_.reportError(QString::fromUtf8(e.what()));
        }
    }
}
