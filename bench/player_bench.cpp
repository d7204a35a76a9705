// Figures of the player controller against the demo house's simulated players on loopback
// (the players run on a thread of their own, so their work does not count on the UI thread):
//   1. zone click -> source buttons enabled; zone click -> top level, now playing and volume
//      all shown (the three answers of one zone click)
//   2. source answer of 1,000 entries -> item list shown (over the socket)
//   3. answer of 10,000 entries -> item list shown (handed to LoadLibraryLevel directly: the
//      line is about 1 MB, ten times the control connection's line limit)
//   4. the longest stall of the UI thread while a level of 1,000 entries with 1,000 distinct
//      icons is browsed (10 ms heartbeat)
// Prints one line per figure. Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "app/Application.h"
#include "app/BrowseController.h"
#include "app/MainForm.h"
#include "app/PlayerController.h"
#include "app/PlayerStates.h"
#include "browse/IconLoader.h"
#include "browse/ItemListModel.h"
#include "control/ControlClient.h"
#include "tools/player-sim/Answers.h"
#include "tools/player-sim/DemoHouse.h"
#include "tools/player-sim/Player.h"
#include "tools/player-sim/PlayerModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = QElapsedTimer;

struct Stats {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        const double median = ms.empty() ? 0 : ms[ms.size() / 2];
        std::printf("%-58s median %8.2f ms  min %8.2f ms  max %8.2f ms  (n=%zu)\n", what, median,
                    ms.empty() ? 0 : ms.front(), ms.empty() ? 0 : ms.back(), ms.size());
    }
};

double msSince(const Clock& c) {
    return static_cast<double>(c.nsecsElapsed()) / 1e6;
}

// Runs the event loop until `done` holds (checked after every event batch), at most `limitMs`.
bool runUntil(const std::function<bool()>& done, int limitMs = 20000) {
    Clock c;
    c.start();
    while (!done()) {
        if (c.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void fail(const char* what) {
    std::fprintf(stderr, "player_bench: %s\n", what);
    std::exit(1);
}

// Times every event the UI thread handles (outermost only), in CPU time of that thread, so
// that work of ours can be told apart from the thread merely waiting for a core.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!measuring || depth_ > 0 || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        ++depth_;
        const double before = threadCpuMs();
        const bool result = QApplication::notify(receiver, event);
        const double spent = threadCpuMs() - before;
        --depth_;
        if (spent > longest) {
            longest = spent;
            longestWhat = QString::fromLatin1(receiver->metaObject()->className()) +
                          QStringLiteral(" ") + receiver->objectName() + QStringLiteral(" event ") +
                          QString::number(event->type());
        }
        return result;
    }

    bool measuring = false;
    double longest = 0;
    QString longestWhat;

private:
    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    int depth_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TimedApplication qapp(argc, argv);
    zd::sim::DemoHouse house;
    if (!house.start({.ownThread = true, .entries = 1000})) {
        fail("the demo house does not start");
    }
    zd::NetworkProfile base;
    base.makerWebServer = house.makerWebServer();
    const zd::NetworkProfile profile = house.networkProfile(base);
    QTemporaryDir dir;
    zd::Application program(zd::StartOptions{}, dir.path().toStdString(), profile);
    TMainForm& form = program.MainForm();
    zd::PlayerController& player = program.Player();
    form.resize(621, 760);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) ||
        !runUntil([&] { return form.lbZones->count() == 3; })) {
        fail("no zones");
    }
    QListWidgetItem* zone =
        form.lbZones->findItems(QStringLiteral("Woonkamer"), Qt::MatchExactly).value(0);
    if (zone == nullptr) {
        fail("no Woonkamer");
    }

    // Every poll tick that reads a line is timed by the connection itself; `tickMs` holds the
    // last one, `sourcesTickMs` the one that enabled the source buttons.
    double tickMs = 0;
    bool sourcesShown = false;
    double sourcesTickMs = 0;
    QObject::connect(&player.control(), &zd::ControlClient::lineTicked, [&](qint64 nsecs) {
        tickMs = static_cast<double>(nsecs) / 1e6;
        if (sourcesShown && sourcesTickMs == 0) {
            sourcesTickMs = tickMs;
        }
    });
    QObject::connect(&program.States().level, &zd::LevelState::sourcesChanged,
                     [&] { sourcesShown = true; });
    // Poll-only (today's behaviour: answers wait for the 200 ms beat) or answers handled as
    // they arrive; both are measured in the same run.
    const bool pollOnly = argc > 1 && std::string(argv[1]) == "--poll-only";
    player.control().setTickOnArrival(!pollOnly);
    std::printf("answer poll: %s\n", pollOnly ? "poll only (200 ms beat)" : "ticks on arrival");
    bool reset = false;
    QObject::connect(&player.items(), &QAbstractItemModel::modelReset, [&] { reset = true; });

    // --- 1. zone click -> source buttons enabled, and -> all three answers shown ---
    Stats zoneToButtons;
    Stats zoneToAll;
    Stats zoneTick;
    for (int i = 0; i < 30; ++i) {
        // The source buttons show the level state: switched off there.
        program.States().level.setSources(true, zd::SourceButtons{});
        // The info and volume answers are shown in the tick that stores them.
        player.control().state().NowPlOriginal.clear();
        player.control().state().VolumeOriginal.clear();
        // A user clicks at any moment of the 200 ms poll, not right after a tick.
        QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(200)));
        Clock c;
        c.start();
        sourcesShown = false;
        sourcesTickMs = 0;
        form.lbZonesItemClick(form.lbZones, zone);
        runUntil([&] { return form.btnLibrary->isEnabled(); });
        zoneToButtons.add(msSince(c));
        runUntil([&] { return sourcesTickMs > 0; });
        zoneTick.add(sourcesTickMs);
        runUntil([&] {
            return !player.control().state().NowPlOriginal.empty() &&
                   !player.control().state().VolumeOriginal.empty();
        });
        zoneToAll.add(msSince(c));
    }

    // --- 2. source answer of 1,000 entries -> list shown ---
    Stats thousand;
    for (int i = 0; i < 20; ++i) {
        reset = false;
        double listTick = 0;
        form.btnTuneInClick(form.btnTuneIn);
        runUntil([&] {
            if (reset && listTick == 0) {
                Clock c;
                c.start();
                form.lbChannels->viewport()->repaint();
                listTick = tickMs + msSince(c);
            }
            return reset;
        });
        thousand.add(listTick);
    }
    if (player.items().rowCount() != 1002) {
        fail("the 1,000-station list did not appear");
    }
    const auto& thousandLine = player.control().state().TopLevelString;
    std::printf("1,000-entry answer: %zu bytes over the control connection\n", thousandLine.size());

    // --- 3. 10,000 entries, handed to the parser directly ---
    zd::sim::PlayerModel model({.name = "Woonkamer",
                                .mac = "0022F4A10002",
                                .artBase = house.player(0)->webBase().toStdString(),
                                .entries = 10000});
    const std::string big =
        zd::sim::browseAnswer("req-Library", 99, *model.level("/stable/tunein/"));
    std::printf("10,000-entry answer: %zu bytes, handed to LoadLibraryLevel\n", big.size());
    Stats tenThousand;
    Stats scroll;
    for (int i = 0; i < 10; ++i) {
        player.control().state().TopLevelString = big;
        Clock c;
        c.start();
        player.browse().LoadLibraryLevel();
        form.lbChannels->viewport()->repaint();
        tenThousand.add(msSince(c));
        Clock s;
        s.start();
        form.lbChannels->scrollToBottom();
        form.lbChannels->viewport()->repaint();
        scroll.add(msSince(s));
    }
    if (player.items().rowCount() != 10002) {
        fail("the 10,000-station list did not appear");
    }

    // --- 4. longest UI stall while 1,000 entries with 1,000 icons are browsed ---
    zd::sim::Level withIcons{"Stations", "/stable/bench/", {}};
    const std::string web = house.player(0)->webBase().toStdString();
    for (int i = 0; i < 1000; ++i) {
        zd::sim::Entry e;
        e.title = std::to_string(i);
        e.icon = web + "/art/icon/" + std::to_string(i) + ".png";
        e.type = "audio";
        withIcons.entries.push_back(std::move(e));
    }
    const std::string iconAnswer = zd::sim::browseAnswer("req-Library", 98, withIcons);
    std::printf("1,000 entries with 1,000 distinct icons: %zu bytes over the control connection\n",
                iconAnswer.size());
    Stats stall;
    Stats longestEvent;
    Stats allIcons;
    for (int i = 0; i < 5; ++i) {
        // A fresh connection stands (zone click), then the player sends the level.
        // The source buttons show the level state: switched off there.
        program.States().level.setSources(true, zd::SourceButtons{});
        form.lbZonesItemClick(form.lbZones, zone);
        runUntil([&] { return form.btnLibrary->isEnabled(); });
        runUntil([&] { return !player.icons().busy(); });
        int loaded = 0;
        const auto conn =
            QObject::connect(&player.icons(), &zd::IconLoader::iconLoaded,
                             [&](const QList<int>& rows, const QImage&) { loaded += rows.size(); });
        Clock beat;
        double longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, msSince(beat));
            beat.restart();
        });
        reset = false;
        Clock total;
        total.start();
        beat.start();
        heartbeat.start(10);
        qapp.measuring = true;
        qapp.longest = 0;
        house.player(0)->sendLine(QByteArray::fromStdString(iconAnswer));
        if (!runUntil([&] { return reset && loaded == 1000; }, 60000)) {
            fail("the icons did not all arrive");
        }
        heartbeat.stop();
        QObject::disconnect(conn);
        qapp.measuring = false;
        stall.add(longest);
        longestEvent.add(qapp.longest);
        std::printf("run %d: longest heartbeat gap %.2f ms, longest UI event %.2f ms CPU (%s)\n",
                    i + 1, longest, qapp.longest, qPrintable(qapp.longestWhat));
        allIcons.add(msSince(total));
    }

    std::printf("\n");
    zoneToButtons.print("zone click -> source buttons enabled (incl. poll wait)");
    zoneTick.print("  of which the tick handling the top-level answer");
    zoneToAll.print("zone click -> top level, now playing and volume shown");
    thousand.print("1,000-entry answer: its tick -> list painted");
    tenThousand.print("10,000-entry answer: LoadLibraryLevel -> list painted");
    scroll.print("10,000 entries: scroll to the end and paint");
    stall.print("1,000 entries with icons: longest heartbeat gap (10 ms)");
    longestEvent.print("1,000 entries with icons: longest UI event, thread CPU");
    allIcons.print("1,000 entries with icons: answer sent -> all icons shown");
    return 0;
}
