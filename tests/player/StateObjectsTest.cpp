// The state objects and their controllers headless, without a window: what a front end sees
// through the properties and change signals when the player answers and the user acts.

#include "app/NowPlayingController.h"
#include "app/ScreenState.h"
#include "app/SleepController.h"
#include "browse/LevelState.h"
#include "discovery/ZoneList.h"
#include "playback/CoverFetcher.h"
#include "playback/NowPlayingState.h"
#include "playback/SleepState.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// --- zones ----------------------------------------------------------------------------------

struct ZoneStep {
    // Name passed to SCOPED_TRACE, so a failed expectation reports the step it came from.
    const char* what;
    // Runs on the one ZoneList shared by all steps, so each step starts from the state the step
    // before it left.
    std::function<void(zd::ZoneList&)> act;
    int count;      // zones listed afterwards
    int selected;   // entry of the choice, -1 for none
    const char* ip; // SelZoneIP afterwards
    int added;      // zoneAdded signals of this step
    int cleared;    // cleared signals of this step
};

TEST(ZoneListState, ListsStayInStepThroughSearchSleepAndANewSearch) {
    zd::ZoneList zones;
    QSignalSpy added(&zones, &zd::ZoneList::zoneAdded);
    QSignalSpy cleared(&zones, &zd::ZoneList::cleared);
    // Never cleared, so it sums over all steps; the two selects and the clear of an already empty
    // list must add nothing to it.
    QSignalSpy changed(&zones, &zd::ZoneList::zonesChanged);
    // Builds a step that appends one zone; the three literal pointers are captured by value, so
    // the returned lambda stays usable after find returns.
    const auto find = [](const char* ip, const char* mac, const char* name) {
        return [=](zd::ZoneList& z) {
            z.append(QString::fromLatin1(ip), QString::fromLatin1(mac), QString::fromLatin1(name));
        };
    };
    // Each zone's IP and MAC end in the same digit; the per-entry check below relies on that to
    // prove the lists stay aligned.
    const std::vector<ZoneStep> steps = {
        {"search finds Woonkamer", find("127.0.0.2", "0022F4A10002", "Woonkamer"), 1, -1, "", 1, 0},
        {"search finds Keuken", find("127.0.0.3", "0022F4A10003", "Keuken"), 2, -1, "", 1, 0},
        {"zone click on Keuken", [](zd::ZoneList& z) { z.select(1); }, 2, 1, "127.0.0.3", 0, 0},
        {"sleep empties the lists", [](zd::ZoneList& z) { z.clear(); }, 0, -1, "127.0.0.3", 0, 1},
        {"a second sleep changes nothing", [](zd::ZoneList& z) { z.clear(); }, 0, -1, "127.0.0.3",
         0, 0},
        {"new search finds Studeerkamer", find("127.0.0.4", "0022F4A10004", "Studeerkamer"), 1, -1,
         "127.0.0.3", 1, 0},
        {"zone click on it", [](zd::ZoneList& z) { z.select(0); }, 1, 0, "127.0.0.4", 0, 0},
        {"a click outside the list", [](zd::ZoneList& z) { z.select(5); }, 1, -1, "", 0, 0},
    };
    for (const ZoneStep& s : steps) {
        SCOPED_TRACE(s.what);
        // Only the per-step spies are reset here, so added and cleared count the signals of this
        // step alone.
        added.clear();
        cleared.clear();
        s.act(zones);
        EXPECT_EQ(zones.count(), s.count);
        // The IP and MAC lists must match count in length, so no list can fall behind the others.
        EXPECT_EQ(zones.IPList().size(), s.count);
        EXPECT_EQ(zones.MacList().size(), s.count);
        EXPECT_EQ(zones.selected(), s.selected);
        EXPECT_EQ(zones.SelZoneIP().toStdString(), s.ip);
        EXPECT_EQ(added.count(), s.added);
        EXPECT_EQ(cleared.count(), s.cleared);
        // Entry i of the three lists belongs to one player.
        for (int i = 0; i < zones.count(); ++i) {
            EXPECT_EQ(zones.MacList()[i].right(1), zones.IPList()[i].right(1)) << i;
        }
        // QStringList::value gives an empty string for -1 or any index past the end, so with no
        // choice memberId must be empty.
        EXPECT_EQ(zones.memberId(), zones.MacList().value(s.selected));
    }
    EXPECT_EQ(changed.count(), 4); // three appends and one clear
}

// A zone appended without a MAC has no member id until setMac fills that entry.
TEST(ZoneListState, AZoneListedByHandTakesTheMacTheSearchFound) {
    zd::ZoneList zones;
    zones.append(QStringLiteral("127.0.0.2"), QStringLiteral("0022F4A10002"),
                 QStringLiteral("Woonkamer"));
    zones.append(QStringLiteral("127.0.0.7"), QString(), QStringLiteral("Zolder"));
    zones.select(1);
    EXPECT_EQ(zones.memberId(), QString());
    QSignalSpy changed(&zones, &zd::ZoneList::zonesChanged);

    // Filling the empty MAC of the chosen entry changes memberId and emits zonesChanged once.
    zones.setMac(1, QStringLiteral("0022F4A10007"));
    EXPECT_EQ(zones.memberId(), QStringLiteral("0022F4A10007"));
    EXPECT_EQ(changed.count(), 1);
    // A MAC already known, or no such entry: nothing changes.
    zones.setMac(0, QStringLiteral("0022F4A1FFFF"));
    zones.setMac(1, QStringLiteral("0022F4A1FFFF"));
    zones.setMac(2, QStringLiteral("0022F4A1FFFF"));
    EXPECT_EQ(zones.MacList(),
              (QStringList{QStringLiteral("0022F4A10002"), QStringLiteral("0022F4A10007")}));
    EXPECT_EQ(changed.count(), 1);
}

// --- now playing, volume, transport ------------------------------------------------------

// A now-playing controller with its states, sending into `sent`.
struct NowPlayingRig {
    // Members are built in declaration order, so state, screen, countdown, sleeps, network and
    // sent exist before sleep and controller take them. sleep's callback counts sleep steps, and
    // every sent line is stored in sent.
    NowPlayingRig()
        : sleep(countdown, [this] { ++sleeps; }),
          controller(
              state, screen, sleep, network,
              [this](std::string_view line) { sent.emplace_back(line); }, "http://icons.invalid/") {
        // Fetches then go straight to the local test server, whatever proxy the system sets.
        network.setProxy(QNetworkProxy::NoProxy);
    }

    zd::NowPlayingState state;
    zd::ScreenState screen;
    zd::SleepState countdown;
    // How many times the sleep controller reached its sleep step.
    int sleeps = 0;
    zd::SleepController sleep;
    QNetworkAccessManager network;
    // Every line the controller sent, in order; tests check the last one.
    std::vector<std::string> sent;
    zd::NowPlayingController controller;
};

struct VolumeCase {
    const char* what;
    const char* answer;
    int volume;
    bool muted;
};

TEST(NowPlayingState, VolumeAnswerMovesTheVolumeAndMuteAnswerTheMute) {
    NowPlayingRig rig;
    QSignalSpy volume(&rig.state, &zd::NowPlayingState::volumeChanged);
    QSignalSpy mute(&rig.state, &zd::NowPlayingState::muteChanged);
    EXPECT_FALSE(rig.state.volumeKnown());
    // Mute counts only for the exact text "mute":true, so a blank after the colon reads as false.
    // A level of 3.5 reads as 0.
    const VolumeCase cases[] = {
        {"level 35", R"({"id":"volume","value":{"volume":{"level":35}},"mute":false})", 35, false},
        {"muted", R"({"id":"volume","value":{"volume":{"level":35}},"mute":true})", 35, true},
        {"unmuted, louder", R"({"id":"volume","value":{"volume":{"level":80}},"x":1})", 80, false},
        {"decimal level counts as 0", R"({"id":"volume","value":{"volume":{"level":3.5}},"m":1})",
         0, false},
        {"mute with a blank is not recognised",
         R"({"id":"volume","value":{"volume":{"level":9}},"mute": true})", 9, false},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so every answer must emit both signals exactly once, even when the
        // value stays the same, as with 35 in the second case.
        volume.clear();
        mute.clear();
        rig.controller.ShowVolume(c.answer);
        ASSERT_EQ(volume.count(), 1);
        EXPECT_EQ(volume.at(0).at(0).toInt(), c.volume);
        ASSERT_EQ(mute.count(), 1);
        EXPECT_EQ(mute.at(0).at(0).toBool(), c.muted);
        EXPECT_EQ(rig.state.volume(), c.volume);
        EXPECT_EQ(rig.state.muted(), c.muted);
        EXPECT_TRUE(rig.state.volumeKnown());
    }
    EXPECT_TRUE(rig.sent.empty()); // answers are shown, nothing is asked
}

struct InfoCase {
    const char* what;
    const char* answer;
    const char* title;
    const char* subtitle;
    bool play, pause, stop;
};

TEST(NowPlayingState, NowPlayingAnswerSetsTheTitleLineAndTheTransportImages) {
    NowPlayingRig rig;
    QSignalSpy title(&rig.state, &zd::NowPlayingState::titleChanged);
    QSignalSpy transport(&rig.state, &zd::NowPlayingState::transportChanged);
    // Before any answer the title is "..." and no transport image is shown.
    EXPECT_EQ(rig.state.title(), QStringLiteral("..."));
    EXPECT_FALSE(rig.state.playShown() || rig.state.pauseShown() || rig.state.stopShown());
    // As the expectations read: the title line is title and description joined by " - ". With a
    // subtitle and a description, pause and stop show. With a subtitle alone, only stop shows.
    // Without a subtitle, only play shows. A subtitle equal to the title line is emptied.
    const InfoCase cases[] = {
        {"title and description",
         R"({"id":"info","value":{"title":"Song","description":"Album","creator":"Artist","subtitle":"Artist"}})",
         "Song - Album", "Artist", false, true, true},
        {"radio without description",
         R"({"id":"info","value":{"title":"Radio 1","creator":"x","subtitle":"News"}})", "Radio 1",
         "News", false, false, true},
        {"nothing plays: no subtitle", R"({"id":"info","value":{"title":"Song","creator":"x"}})",
         "Song", "", true, false, false},
        {"subtitle equal to the title line is emptied",
         R"({"id":"info","value":{"title":"Song","description":"Album","creator":"x","subtitle":"Song - Album"}})",
         "Song - Album", "", false, true, true},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        title.clear();
        rig.controller.ShowNowPlaying(c.answer);
        EXPECT_EQ(rig.state.title().toStdString(), c.title);
        EXPECT_EQ(rig.state.subtitle().toStdString(), c.subtitle);
        EXPECT_EQ(rig.state.playShown(), c.play);
        EXPECT_EQ(rig.state.pauseShown(), c.pause);
        EXPECT_EQ(rig.state.stopShown(), c.stop);
        // At most one titleChanged per answer, never a second for the same answer.
        EXPECT_LE(title.count(), 1);
    }
    // Each answer's images differ from those shown before it, the first from the none shown at
    // start, so each of the four emits once.
    EXPECT_EQ(transport.count(), 4);           // every case changed the images
    EXPECT_TRUE(rig.state.ImgUrl().isEmpty()); // no icon key, no cover fetch
    EXPECT_FALSE(rig.controller.cover().isRunning());
}

// The overlay goes when a cover fetch ends, also when the watchdog or the sleep step cuts it.
TEST(NowPlayingState, CutCoverFetchHidesTheWaitingOverlay) {
    // A fetch to it never completes, so only the cut under test can end it.
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    struct Cut {
        const char* what;
        std::function<void(NowPlayingRig&)> cut;
        bool defaultPicture;
    };
    // The watchdog replaces the cover with the default (null) picture; the sleep step keeps the
    // picture shown.
    const Cut cuts[] = {
        {"watchdog", [](NowPlayingRig& r) { r.controller.TimerNowPlayingTimer(); }, true},
        {"sleep step", [](NowPlayingRig& r) { r.controller.cutCoverFetch(); }, false},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        // A fresh rig per cut, so the first cut leaves nothing running for the second.
        NowPlayingRig rig;
        // Starts from a non-null cover so that a switch to the default picture can be seen.
        rig.state.setCover(QImage(4, 4, QImage::Format_RGB32));
        rig.screen.showWaiting();
        // The icon key points at the silent server, which starts both the cover fetch and the
        // watchdog timer.
        const std::string answer = R"({"id":"info","value":{"title":"T","creator":"x","icon":")" +
                                   QString(base + QStringLiteral("c.png")).toStdString() + R"("}})";
        rig.controller.ShowNowPlaying(answer);
        ASSERT_TRUE(rig.controller.cover().isRunning());
        ASSERT_TRUE(rig.controller.TimerNowPlaying().isActive());
        // Made after the fetch started, so it counts only the screen changes caused by the cut.
        QSignalSpy screen(&rig.screen, &zd::ScreenState::changed);
        c.cut(rig);
        EXPECT_FALSE(rig.controller.cover().isRunning());
        EXPECT_FALSE(rig.controller.TimerNowPlaying().isActive());
        EXPECT_FALSE(rig.screen.overlayShown());
        EXPECT_FALSE(rig.screen.indicatorShown());
        EXPECT_GE(screen.count(), 1);
        EXPECT_EQ(rig.state.cover().isNull(), c.defaultPicture);
    }
}

// --- countdown ----------------------------------------------------------------------------

struct CountdownCase {
    const char* setting;
    int ticksToSleep; // ticks until the sleep step
    int full;         // the count a restart loads
};

// "abc" falls back to 120. "0" reaches sleep after one tick, yet a restart loads 0.
TEST(SleepState, CountdownReachesSleepAndAClickRestartsIt) {
    for (const CountdownCase& c : {CountdownCase{"5", 5, 5}, CountdownCase{"abc", 120, 120},
                                   CountdownCase{"0", 1, 0}, CountdownCase{"1", 1, 1}}) {
        SCOPED_TRACE(c.setting);
        NowPlayingRig rig;
        rig.countdown.configure(QString::fromLatin1(c.setting));
        QSignalSpy label(&rig.countdown, &zd::SleepState::labelChanged);
        QSignalSpy running(&rig.countdown, &zd::SleepState::runningChanged);
        EXPECT_TRUE(rig.sleep.SleepTimer().isActive());
        // Until the first tick the label shows the setting's name, not a number.
        EXPECT_EQ(rig.countdown.label(), QStringLiteral("SleepTimer"));
        // Each tick before the last shows the ticks left. For "5", ticks one to four show 4, 3, 2
        // and 1, and the fifth shows SLEEP.
        for (int i = 1; i < c.ticksToSleep; ++i) {
            rig.sleep.SleepTimerTimer();
            EXPECT_EQ(rig.countdown.label(), QString::number(c.ticksToSleep - i));
        }
        EXPECT_EQ(rig.sleeps, 0);
        rig.sleep.SleepTimerTimer();
        EXPECT_EQ(rig.sleeps, 1);
        EXPECT_EQ(rig.countdown.label(), QStringLiteral("SLEEP"));
        EXPECT_FALSE(rig.countdown.running());
        EXPECT_FALSE(rig.sleep.SleepTimer().isActive());
        // ticksToSleep minus one numbers, then SLEEP; for "0" and "1" that is SLEEP alone.
        EXPECT_EQ(label.count(), c.ticksToSleep); // one per tick, "SLEEP" last
        EXPECT_EQ(label.last().at(0).toString(), QStringLiteral("SLEEP"));

        // A click on play: the full count again, running; the next tick shows one less.
        rig.controller.imgPlayClick();
        EXPECT_EQ(rig.sent.back(), R"({"url" : "/stable/av/play" , "method" : "invoke"})");
        EXPECT_TRUE(rig.countdown.running());
        EXPECT_TRUE(rig.sleep.SleepTimer().isActive());
        EXPECT_EQ(rig.countdown.SleepTimerVar(), c.full);
        // Running went false at the sleep step and true again at the click.
        EXPECT_EQ(running.count(), 2);
        // The volume slider does not restart it.
        rig.sleep.SleepTimerTimer();
        const int left = rig.countdown.SleepTimerVar();
        // The value is truncated, not rounded: 37.9 goes out as 37 in the expected line.
        rig.controller.tbVolumeClick(37.9);
        EXPECT_EQ(rig.countdown.SleepTimerVar(), left);
        EXPECT_EQ(
            rig.sent.back(),
            R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : 37}}})");
    }
}

// --- the current level ----------------------------------------------------------------------

TEST(LevelState, RowsBecomeEntriesInOneReset) {
    zd::LevelState level;
    QSignalSpy replaced(&level, &zd::LevelState::rowsReplaced);
    QSignalSpy reset(&level.items(), &QAbstractItemModel::modelReset);
    std::vector<zd::BrowseRow> rows(3);
    rows[0].Title = "Local Radio";
    rows[0].HeaderFooter = true;
    rows[1].Title = "Radio Caf\xC3\xA9";
    rows[1].Subtitle = "Chansons";
    rows[1].Icon = "http://h/1.png";
    rows[2].Title = "No subtitle";
    // Returns one icon URL per row, in row order, with an empty string where a row has none.
    const QStringList icons = level.showRows(rows);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(icons, (QStringList{QString(), QStringLiteral("http://h/1.png"), QString()}));
    const zd::ItemListModel& m = level.items();
    ASSERT_EQ(m.rowCount(), 3);
    // A header row shows its title alone. Every other row shows title, " - " and subtitle, even
    // when the subtitle is empty, which gives "No subtitle - ".
    const char* labels[] = {"Local Radio", "Radio Caf\xC3\xA9 - Chansons", "No subtitle - "};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.data(m.index(i), Qt::DisplayRole).toString(), QString::fromUtf8(labels[i]));
        // Only the header row (row 0) is disabled.
        EXPECT_EQ(m.flags(m.index(i)).testFlag(Qt::ItemIsEnabled), i != 0) << i;
    }

    QSignalSpy mode(&level, &zd::LevelState::libItemsChanged);
    // Setting the same value twice emits once, so true, true, false gives two signals.
    level.setLibItems(true);
    level.setLibItems(true);
    level.setLibItems(false);
    EXPECT_EQ(mode.count(), 2);
    // Clearing also counts as a replacement of the rows.
    level.clearRows();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(replaced.count(), 2);
}

} // namespace
