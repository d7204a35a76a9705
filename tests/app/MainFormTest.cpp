/*
 * Tests TMainForm through hooks that stand in for its outside actions. quietHooks collects error
 * reports and opened URLs, and loggingHooks also records each lifecycle or click call in order.
 * Each test builds a form over a temporary folder and the fixture's PlayerStates, usually shows it
 * and waits for it to be exposed. It then checks layout, texts, the start and shutdown order, the
 * waiting overlay, and whether clicks on pictures and labels reach their button's action.
 * Parameterised suites cover the countdown value read from the settings file, a show that fails at
 * a given step, and each click target.
 */
#include "app/MainForm.h"

#include "app/ActivityIndicator.h"
#include "app/ClickArea.h"
#include "app/PictureBox.h"
#include "app/PlayerStates.h"
#include "app/SleepController.h"
#include "app/TrackBar.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class MainFormTest : public ::testing::Test {
protected:
    // Hooks that keep error reports in `errors` instead of opening message boxes.
    zd::MainFormHooks quietHooks() {
        zd::MainFormHooks hooks;
        // The lambdas capture this, so a form made with these hooks must be destroyed before the
        // fixture, as the forms local to each test are.
        hooks.reportError = [this](const QString& m) { errors.push_back(m.toStdString()); };
        hooks.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        return hooks;
    }

    // Hooks that note every lifecycle call in `log`, in order.
    zd::MainFormHooks loggingHooks() {
        zd::MainFormHooks h = quietHooks();
        // Each note returns a recorder for one hook name. The name is a string literal, so the
        // pointer stays valid.
        auto note = [this](const char* name) { return [this, name] { log.push_back(name); }; };
        h.setProjDir = [this](const QString& projDir) {
            log.push_back("setProjDir:" + projDir.toStdString());
        };
        h.createCoverWorker = note("createCoverWorker");
        h.activateStore = note("activateStore");
        h.openDataSets = note("openDataSets");
        h.setTempDataSet = note("setTempDataSet");
        h.searchPlayers = note("searchPlayers");
        // The app name and release number go into the entry. The Normal show case expects
        // "check4Update:Zonedeck:1".
        h.check4Update = [this](const QString& app, int release) {
            log.push_back("check4Update:" + app.toStdString() + ":" + std::to_string(release));
        };
        // Returns the fixture's updateFound, so a test chooses whether an update is ready.
        h.updateReady = [this] {
            log.push_back("updateReady");
            return updateFound;
        };
        h.startTheDownload = note("startTheDownload");
        h.stopCoverWorker = note("stopCoverWorker");
        h.releaseIconClient = note("releaseIconClient");
        h.stopListener = note("stopListener");
        h.closeMainTemps = note("closeMainTemps");
        h.showAbout = note("showAbout");
        h.showUpdateCheck = note("showUpdateCheck");
        h.btnLibraryClick = note("btnLibraryClick");
        h.btnTuneInClick = note("btnTuneInClick");
        h.btnBluetoothClick = note("btnBluetoothClick");
        h.btnLineInClick = note("btnLineInClick");
        return h;
    }

    std::unique_ptr<TMainForm> makeForm(zd::MainFormHooks hooks, zd::NetworkProfile profile = {}) {
        return std::make_unique<TMainForm>(dir.path(), std::move(profile), states,
                                           std::move(hooks));
    }

    static void showAndWait(TMainForm& form) {
        form.show();
        // A failed assert here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Lets the item panel and its source bar take their place, with the overlay out of the way.
    static void showItemPanel(TMainForm& form) {
        form.HideWaiting();
        form.states().screen.setItemsShown(true);
        form.states().level.setSourceBarEnabled(true); // as after a top-level answer
        // btnLineIn gets a width only once layout has run, so this waits up to 2000 ms for the
        // panel to settle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnLineIn->width() > 0; }, 2000));
    }

    // A click at the centre of `target` as the window system delivers it: the widget under
    // the pointer is found the way a real click finds it.
    static void clickInWindow(TMainForm& form, QWidget* target) {
        // The target's centre is mapped into form coordinates and the click is sent to the window,
        // so it reaches whatever widget is on top at that point, such as a label lying over a
        // button.
        const QPoint pos = target->mapTo(&form, target->rect().center());
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
    }

    long count(const std::string& name) const { return std::count(log.begin(), log.end(), name); }

    TempDir dir;
    zd::PlayerStates states; // outlives every form of a test
    Log log;
    std::vector<std::string> errors;
    std::vector<QUrl> opened;
    bool updateFound = false;
};

// --- settings file --------------------------------------------------------------------------

struct SettingsCase {
    std::optional<std::string> file; // contents of mrvNuvo.ini; nullopt: no file
    const char* value;               // SleepTimerValue
    int seconds;                     // SleepTimerVar
};

// Lets gtest name each case by its file contents, or by "no file".
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << (c.file ? "file " + ::testing::PrintToString(*c.file) : std::string("no file"));
}

class SettingsTest : public MainFormTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTest, CountdownComesFromAutoRefreshTimer) {
    const SettingsCase& c = GetParam();
    // Without a file the form must fall back to "300" and 300 seconds.
    if (c.file) {
        dir.write("mrvNuvo.ini", *c.file);
    }
    auto form = makeForm(quietHooks());
    EXPECT_EQ(states.countdown.SleepTimerValue().toStdString(), c.value);
    EXPECT_EQ(states.countdown.SleepTimerVar(), c.seconds);
    // The countdown's own timer runs from its creation on.
    zd::SleepController countdown(states.countdown, {});
    EXPECT_TRUE(countdown.SleepTimer().isActive());
    EXPECT_EQ(countdown.SleepTimer().interval(), 1000);
}

// Cases traced: a value that is not a whole number ("abc", "12.5", an empty value) keeps its text
// but counts 120 seconds. Section and key match regardless of case and with CRLF line ends. 0 is
// kept. A Timer key in another section is ignored, giving the 300 default. The last case puts
// three bytes before the section header and still reads 90.
INSTANTIATE_TEST_SUITE_P(
    MainForm, SettingsTest,
    ::testing::Values(SettingsCase{std::nullopt, "300", 300},
                      SettingsCase{"[AutoRefresh]\nTimer=abc\n", "abc", 120},
                      SettingsCase{"[autorefresh]\r\ntimer=45\r\n", "45", 45},
                      SettingsCase{"; comment\n[AutoRefresh]\nTimer=\n", "", 120},
                      SettingsCase{"[AutoRefresh]\nTimer=12.5\n", "12.5", 120},
                      SettingsCase{"[AutoRefresh]\nTimer=0\n", "0", 0},
                      SettingsCase{"[Other]\nTimer=10\n", "300", 300},
                      SettingsCase{"\xEF\xBB\xBF[AutoRefresh]\nTimer=90\n", "90", 90}));

// --- creation and start-up ------------------------------------------------------------------

TEST_F(MainFormTest, StartShowsOnlyTopBarNowPlayingStripAndOverlay) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);

    EXPECT_TRUE(form->panTop->isVisible());
    EXPECT_TRUE(form->panNowPlaying->isVisible());
    EXPECT_TRUE(form->panControls->isVisible());
    // The controls strip shows from the start, but is disabled until players are found.
    EXPECT_FALSE(form->panControls->isEnabled());
    EXPECT_TRUE(form->panWaiting->isVisible());
    EXPECT_TRUE(form->AniIndicator1->isSpinning());
    EXPECT_TRUE(form->btnReload->isVisible());
    EXPECT_TRUE(form->Image1->isVisible());
    EXPECT_TRUE(form->imgHelp->isVisible());
    EXPECT_TRUE(form->loUpdate->isVisible());
    EXPECT_TRUE(form->imgNowPlaying->isVisible());
    EXPECT_TRUE(form->imgNowPlaying->hasPicture());

    for (QWidget* hidden : std::initializer_list<QWidget*>{
             form->panZones, form->panChannels, form->imgPlay, form->imgPause, form->imgStop,
             form->imgMuteOff, form->imgMuteOn, form->imgUpdateNOK, form->imgUpdateOk,
             form->imgApp}) {
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    }
    // imgApp is hidden, yet its picture is already loaded.
    EXPECT_TRUE(form->imgApp->hasPicture());

    // The overlay covers the whole client area, in front of everything.
    QWidget* client = form->centralWidget();
    // The client area the form lays out at start, which the overlay must fill exactly.
    EXPECT_EQ(client->size(), QSize(621, 673));
    EXPECT_EQ(form->panWaiting->geometry(), client->rect());
    // The widget at the centre must be the overlay or one of its children, which proves the
    // overlay is in front.
    const QWidget* top = client->childAt(client->rect().center());
    EXPECT_TRUE(top == form->panWaiting || form->panWaiting->isAncestorOf(top));
}

// DataTimer, TimerNowPlaying and SleepTimer belong to their controllers (PlayerRoad checks
// them); the update area's timer is the window's own.
TEST_F(MainFormTest, UpdateTimerStartsWithTheShow) {
    auto form = makeForm(quietHooks());
    // The timer is set up at creation but starts only when the window is shown.
    EXPECT_EQ(form->tiUpdate->interval(), 5000);
    EXPECT_FALSE(form->tiUpdate->isActive());
    showAndWait(*form);
    EXPECT_TRUE(form->tiUpdate->isActive());
}

TEST_F(MainFormTest, TextsAndCaption) {
    auto form = makeForm(quietHooks());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvane Zonedeck"));
    EXPECT_EQ(form->mBestand->title(), QStringLiteral("Bestand"));
    EXPECT_EQ(form->mAfsluiten->text(), QStringLiteral("Afsluiten"));
    EXPECT_EQ(form->MenuItem2->title(), QStringLiteral("Help"));
    EXPECT_EQ(form->mAbout->text(), QStringLiteral("About..."));
    ASSERT_NE(form->ListBoxItem1, nullptr);
    // The first list entry is a bold "..." placeholder.
    EXPECT_EQ(form->ListBoxItem1->text(), QStringLiteral("..."));
    EXPECT_TRUE(form->ListBoxItem1->font().bold());
    const std::pair<QLabel*, const char*> labels[] = {
        {form->Label7, "Laad players"},      {form->Label1, "Library"},
        {form->Label2, "Tune In"},           {form->Label3, "Bluetooth"},
        {form->Label5, "Line In"},           {form->lblUpdate, "Update"},
        {form->lblSleepTimer, "SleepTimer"}, {form->lblNowPlayingTitle, "..."},
        {form->lblNowPlayingSubTitle, "..."}};
    for (const auto& [label, text] : labels) {
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << label->objectName().toStdString();
    }
    // Titles come from the players: a text that looks like markup is shown as it is.
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    // The volume bar runs from 0 to 100 and starts at 0.
    EXPECT_EQ(form->tbVolume->minimum(), 0);
    EXPECT_EQ(form->tbVolume->maximum(), 100);
    EXPECT_EQ(form->tbVolume->value(), 0);
}

TEST_F(MainFormTest, TopBarAndStripGeometry) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);
    // Worked values for a 601-wide top bar: help sits at x 601-105-5-32 = 459 and the update area
    // at 601-105-42-74 = 380. The now-playing strip starts at 673-2-167 = 504, and Panel2 at y 128
    // with width 411.
    const std::pair<QWidget*, QRect> expected[] = {
        {form->panTop, QRect(10, 10, 601, 47)},
        {form->panNowPlaying, QRect(10, 673 - 2 - 167, 601, 167)},
        {form->btnReload, QRect(5, 5, 164, 37)},
        {form->Image1, QRect(601 - 105, 5, 105, 42)},
        {form->imgHelp, QRect(601 - 105 - 5 - 32, 5, 32, 37)},
        {form->loUpdate, QRect(601 - 105 - 42 - 74, 0, 74, 47)},
        {form->imgRefresh, QRect(0, 0, 42, 37)},
        {form->panControls, QRect(5, 5, 591, 33)},
        {form->imgNowPlaying, QRect(3, 40, 158, 124)},
        {form->Panel2, QRect(180, 167 - 10 - 29, 601 - 190, 29)},
        {form->lblSleepTimer, QRect(601 - 190 - 98, 0, 98, 29)},
        {form->AniIndicator1, QRect(8, 9, 50, 50)},
    };
    for (const auto& [widget, rect] : expected) {
        EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
    }
    // The logo on the overlay is centred below a top margin of 5.
    const QRect logo = form->Image18->geometry();
    EXPECT_EQ(logo.size(), QSize(176, 60));
    EXPECT_NEAR(logo.center().x(), form->panWaiting->width() / 2, 1);
    // With the overlay at 621x673, the logo centre must be near x 310 and y (673+5)/2 = 339.
    EXPECT_NEAR(logo.center().y(), (form->panWaiting->height() + 5) / 2, 1);
}

TEST_F(MainFormTest, TransportImagesLineUpFromTheRightEdge) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);
    for (zd::PictureBox* image :
         {form->imgPlay, form->imgStop, form->imgPause, form->imgMuteOn, form->imgMuteOff}) {
        image->show();
    }
    // The images get a width only after layout, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgPlay->width() > 0; }, 2000));
    const int bar = form->panControls->width();
    int right = bar;
    for (zd::PictureBox* image :
         {form->imgMuteOff, form->imgMuteOn, form->imgPause, form->imgStop, form->imgPlay}) {
        // The images are laid out right to left with 2 px gaps. In a 591 px bar, imgMuteOff ends
        // at 589; if it is 38 wide, the next image must end at 549, and so on.
        EXPECT_EQ(image->geometry().right() + 1, right - 2) << image->objectName().toStdString();
        EXPECT_GE(image->width(), 37);
        EXPECT_LE(image->width(), 39);
        right = image->geometry().left() - 2;
    }
    // The volume bar takes the space left of the last gap.
    EXPECT_EQ(form->tbVolume->geometry().right() + 1, right);
}

// --- lifecycle ------------------------------------------------------------------------------

TEST_F(MainFormTest, CreationStoresProgramFolderAndCreatesCoverWorker) {
    auto form = makeForm(loggingHooks());
    const std::string folder = dir.path().string() + "/";
    // The folder is passed with a trailing slash, before the cover worker is created.
    EXPECT_EQ(log, (Log{"setProjDir:" + folder, "createCoverWorker"}));
    EXPECT_TRUE(states.zones.IPList().isEmpty());
    EXPECT_TRUE(states.zones.MacList().isEmpty());
    EXPECT_TRUE(states.connection.ClosingChannels().isEmpty());
    EXPECT_TRUE(states.nowPlaying.LastImgUrl().isEmpty());
}

struct ShowCase {
    const char* name;
    const char* failing; // hook that throws, "" for none
    Log calls;           // lifecycle calls of the show, in order
    bool updateTimerOn;
    bool overlayShown;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class ShowTest : public MainFormTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTest, ShowRunsItsStepsInOrderAndStopsAtAFailure) {
    const ShowCase& c = GetParam();
    zd::MainFormHooks hooks = loggingHooks();
    // The failing hook records its call and then throws "<name> failed"; the test expects that
    // text in errors.
    auto failing = [this](const char* name) {
        return [this, name] {
            log.push_back(name);
            throw std::runtime_error(std::string(name) + " failed");
        };
    };
    // c.failing is a const char*, so it is compared as a std::string and not by pointer.
    if (c.failing == std::string("openDataSets")) {
        hooks.openDataSets = failing("openDataSets");
    } else if (c.failing == std::string("searchPlayers")) {
        hooks.searchPlayers = failing("searchPlayers");
    }
    auto form = makeForm(std::move(hooks));
    // Drops the creation calls, so only the calls made by the show are compared.
    log.clear();
    showAndWait(*form);

    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(form->tiUpdate->isActive(), c.updateTimerOn);
    EXPECT_EQ(form->panWaiting->isVisible(), c.overlayShown);
    if (c.failing[0] != '\0') {
        EXPECT_EQ(errors, std::vector<std::string>{std::string(c.failing) + " failed"});
    } else {
        EXPECT_TRUE(errors.empty());
    }
}

// A failure at openDataSets stops everything after it: no timer and no overlay. A failure at
// searchPlayers keeps the overlay but skips the update check and the timer.
INSTANTIATE_TEST_SUITE_P(
    MainForm, ShowTest,
    ::testing::Values(
        ShowCase{"Normal",
                 "",
                 {"activateStore", "openDataSets", "setTempDataSet", "searchPlayers",
                  "check4Update:Zonedeck:1"},
                 true,
                 true},
        ShowCase{
            "BrowseTablesFail", "openDataSets", {"activateStore", "openDataSets"}, false, false},
        ShowCase{"SearchFails",
                 "searchPlayers",
                 {"activateStore", "openDataSets", "setTempDataSet", "searchPlayers"},
                 false,
                 true}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(MainFormTest, CloseStartsTheDownloadOnlyWhenAnUpdateWasFound) {
    for (const bool found : {false, true}) {
        SCOPED_TRACE(found);
        updateFound = found;
        auto form = makeForm(loggingHooks());
        showAndWait(*form);
        log.clear();
        // Closing through the menu must hide the window and ask updateReady once.
        form->mAfsluiten->trigger();
        EXPECT_FALSE(form->isVisible());
        // The download starts only when updateReady returns true.
        EXPECT_EQ(log, (found ? Log{"updateReady", "startTheDownload"} : Log{"updateReady"}));
    }
}

TEST_F(MainFormTest, DestructionReleasesInOrder) {
    auto form = makeForm(loggingHooks());
    // A known zone is added before destruction, so the release order is checked with zone state
    // present.
    states.zones.append(QStringLiteral("192.168.1.23"), QStringLiteral("001122AABBCC"),
                        QStringLiteral("Keuken"));
    log.clear();
    form.reset();
    EXPECT_EQ(log, (Log{"stopCoverWorker", "releaseIconClient", "stopListener", "closeMainTemps"}));
}

// --- overlay --------------------------------------------------------------------------------

TEST_F(MainFormTest, LogoOrIndicatorClickHidesTheOverlayOnly) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);
    for (QWidget* target :
         std::initializer_list<QWidget*>{form->Image1, form->Image18, form->AniIndicator1}) {
        SCOPED_TRACE(target->objectName().toStdString());
        form->ShowWaiting();
        ASSERT_TRUE(form->panWaiting->isVisible());
        // A direct click on the widget itself, not a click routed through the window.
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_FALSE(form->panWaiting->isVisible());
        // The indicator keeps its state inside the hidden panel until the next HideWaiting.
        EXPECT_TRUE(form->AniIndicator1->isSpinning());
    }
    form->ShowWaiting();
    form->HideWaiting();
    EXPECT_FALSE(form->panWaiting->isVisible());
    // Only HideWaiting stops the indicator; a click only hides the overlay.
    EXPECT_FALSE(form->AniIndicator1->isSpinning());
}

TEST_F(MainFormTest, OverlayFollowsTheWindowSize) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);
    form->resize(800, 760);
    QWidget* client = form->centralWidget();
    // Waits until the new client width has been applied before checking the overlay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->width() == 800; }, 2000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->panWaiting->geometry() == client->rect(); }, 2000));
}

// --- source bar and clicks ------------------------------------------------------------------

TEST_F(MainFormTest, SourceButtonsShareTheBarEqually) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);
    showItemPanel(*form);
    // The bar is the client width less the item panel's and its own margins (20 + 10).
    for (const int bar : {440, 453, 591}) {
        SCOPED_TRACE(bar);
        form->resize(bar + 30, form->height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->panZonespanTop->width() == bar; }, 2000));
        // Four buttons with 5 px on each side take 40 px. For a 453 px bar, each share is 413/4 =
        // 103.25, so widths are 103 or 104 and the last edge lands on 453.
        const double expected = (bar - 40) / 4.0;
        int left = 0;
        for (QPushButton* b :
             {form->btnLibrary, form->btnTuneIn, form->btnBluetooth, form->btnLineIn}) {
            // Edges are rounded one by one, so a width is within a pixel of the exact share.
            EXPECT_LT(std::abs(b->width() - expected), 1.0) << b->objectName().toStdString();
            // Each button starts 5 px after the previous edge plus its margin.
            EXPECT_EQ(b->x(), left + 5);
            EXPECT_EQ(b->height(), 35);
            left = b->geometry().right() + 1 + 5;
        }
        EXPECT_EQ(left, bar); // the four buttons fill the bar exactly
    }
    // At 440 the share is (440-40)/4 = 100 exactly, so no rounding is left.
    form->resize(440 + 30, form->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->panZonespanTop->width() == 440; }, 2000));
    for (QPushButton* b :
         {form->btnLibrary, form->btnTuneIn, form->btnBluetooth, form->btnLineIn}) {
        EXPECT_EQ(b->width(), 100);
    }
}

struct ClickCase {
    const char* target;   // object name of the picture or label clicked
    const char* reaction; // hook the click must reach
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.target << " -> " << c.reaction;
}

class ClickThroughTest : public MainFormTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickThroughTest, ClickInsideAButtonActsOnTheButton) {
    auto form = makeForm(loggingHooks());
    showAndWait(*form);
    showItemPanel(*form);
    // The target is found by object name; a wrong name fails here instead of clicking nothing.
    auto* target = form->findChild<QWidget*>(QString::fromUtf8(GetParam().target));
    ASSERT_NE(target, nullptr);
    log.clear();
    // Routed through the window, so the label or picture on top gets the click and must pass it to
    // its button.
    clickInWindow(*form, target);
    // Exactly one call: the click must not also set off a second action.
    EXPECT_EQ(log, Log{GetParam().reaction});
    EXPECT_TRUE(errors.empty());
}

// The reload pair (Label7, imgRefresh) must reach searchPlayers, and the update label and area
// must reach showUpdateCheck.
INSTANTIATE_TEST_SUITE_P(
    MainForm, ClickThroughTest,
    ::testing::Values(
        ClickCase{"Label1", "btnLibraryClick"}, ClickCase{"imgLibrary", "btnLibraryClick"},
        ClickCase{"Label2", "btnTuneInClick"}, ClickCase{"imgTuneIn", "btnTuneInClick"},
        ClickCase{"Label3", "btnBluetoothClick"}, ClickCase{"imgBluetooth", "btnBluetoothClick"},
        ClickCase{"Label5", "btnLineInClick"}, ClickCase{"imgLineIn", "btnLineInClick"},
        ClickCase{"Label7", "searchPlayers"}, ClickCase{"imgRefresh", "searchPlayers"},
        ClickCase{"lblUpdate", "showUpdateCheck"}, ClickCase{"loUpdate", "showUpdateCheck"}),
    [](const auto& tp) { return std::string(tp.param.target); });

TEST_F(MainFormTest, UpdateImagesLetClicksThroughToTheUpdateArea) {
    auto form = makeForm(loggingHooks());
    showAndWait(*form);
    form->HideWaiting();
    // The ok image is shown directly, without a finished check, only to test click routing.
    form->imgUpdateOk->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgUpdateOk->width() > 0; }, 2000));
    log.clear();
    clickInWindow(*form, form->imgUpdateOk);
    EXPECT_EQ(log, Log{"showUpdateCheck"});
}

TEST_F(MainFormTest, UpdateAreaWidensForALongVerdict) {
    auto form = makeForm(quietHooks());
    showAndWait(*form);
    form->HideWaiting();
    // Taken before the text changes, so the help button is shown not to move.
    const int helpLeft = form->imgHelp->x();
    form->lblUpdate->setText(QStringLiteral("Update onbekend"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->lblUpdate->width() >= form->lblUpdate->sizeHint().width(); }, 2000));
    // The update area grows leftward and stays 5 px to the left of help.
    EXPECT_EQ(form->loUpdate->geometry().right() + 1, helpLeft - 5); // still next to help
    EXPECT_GT(form->loUpdate->x(), form->btnReload->geometry().right());
    form->lblUpdate->setText(QStringLiteral("Update"));
    // Going back to the short text brings the area back to its 74 px width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->loUpdate->width() == 74; }, 2000));
}

TEST_F(MainFormTest, HelpOpensTheManualOnTheMakersServer) {
    zd::NetworkProfile profile;
    // A server with a port, to show that the manual path is added to the full server address.
    profile.makerWebServer = "https://manual.example.test:8443";
    auto form = makeForm(quietHooks(), profile);
    showAndWait(*form);
    form->HideWaiting();
    clickInWindow(*form, form->imgHelp);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(
        opened[0],
        QUrl(QStringLiteral("https://manual.example.test:8443/ZonedeckManualNL/Introductie.html")));
    // Also requires that the default profile's manual address uses https.
    EXPECT_TRUE(QUrl(QString::fromStdString(zd::NetworkProfile{}.manualUrl())).scheme() ==
                QStringLiteral("https"));
}

TEST_F(MainFormTest, AboutMenuShowsTheAboutBox) {
    auto form = makeForm(loggingHooks());
    log.clear();
    // Works without showing the form.
    form->mAbout->trigger();
    EXPECT_EQ(log, Log{"showAbout"});
}

TEST_F(MainFormTest, ReloadStartsAFreshSearch) {
    auto form = makeForm(loggingHooks());
    showAndWait(*form);
    form->HideWaiting();
    states.screen.setZonesShown(true);
    states.zones.append(QStringLiteral("192.168.1.23"), QStringLiteral("001122AABBCC"),
                        QStringLiteral("Keuken"));
    // One zone is listed before the reload, so the clearing can be seen.
    ASSERT_EQ(form->lbZones->count(), 1);
    log.clear();
    clickInWindow(*form, form->btnReload);

    EXPECT_EQ(log, Log{"searchPlayers"});
    EXPECT_EQ(form->lbZones->count(), 0);
    // The placeholder entry is gone as well, not just the zone rows.
    EXPECT_EQ(form->ListBoxItem1, nullptr);
    EXPECT_TRUE(states.zones.IPList().isEmpty());
    EXPECT_TRUE(states.zones.MacList().isEmpty());
    EXPECT_FALSE(form->panZones->isVisible());
    EXPECT_FALSE(form->panChannels->isVisible());
    // After the reload the zone area is hidden and disabled, and the overlay with its spinning
    // indicator comes back.
    EXPECT_FALSE(form->panZonespanTop->isEnabled());
    EXPECT_TRUE(form->panWaiting->isVisible());
    EXPECT_TRUE(form->AniIndicator1->isSpinning());
}

TEST_F(MainFormTest, FailingHandlerIsReportedAndTheWindowGoesOn) {
    zd::MainFormHooks hooks = quietHooks();
    // The handler throws, and the test expects the message in errors with no crash.
    hooks.btnLibraryClick = [] { throw std::runtime_error("no connection"); };
    auto form = makeForm(std::move(hooks));
    showAndWait(*form);
    showItemPanel(*form);
    clickInWindow(*form, form->btnLibrary);
    EXPECT_EQ(errors, std::vector<std::string>{"no connection"});
}

TEST_F(MainFormTest, EveryClickablePictureHasAnAccessibleName) {
    auto form = makeForm(quietHooks());
    const auto areas = form->findChildren<zd::ClickArea*>();
    ASSERT_FALSE(areas.isEmpty());
    int clickable = 0;
    for (const zd::ClickArea* area : areas) {
        // Only clickable areas must have a name; areas that are not clickable are skipped.
        if (area->isClickable()) {
            ++clickable;
            EXPECT_FALSE(area->accessibleName().isEmpty()) << area->objectName().toStdString();
        }
    }
    EXPECT_GE(clickable, 11); // logos, help, update area, indicator, transport, cover
}

} // namespace
