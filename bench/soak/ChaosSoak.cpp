/*
 * Drives the demo program through a seeded random run of user actions while switching faults on
 * the simulated players and the icon host, and collects Qt warnings, exceptions, reported errors,
 * malformed request lines, UI stalls, and memory and descriptor growth into a SoakReport.
 * Soak::run installs the message handler, starts the program, runs unmeasured warm-up steps,
 * settles and measures, runs the measured steps with the stall meter on, settles and measures
 * again, and checks that a fault-free path through the program still works. Each step draws the
 * same eight values, idles, may switch one fault, checks recorded requests every hundredth step,
 * and performs one action, falling back by weight to other kinds when the drawn one cannot be
 * done. The activity text and the message sink are file-level state shared by the handler, the
 * error hook and currentActivity.
 */
#include "bench/soak/ChaosSoak.h"

#include "app/ActivityIndicator.h"
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "app/PlayerController.h"
#include "app/SleepController.h"
#include "app/TrackBar.h"
#include "bench/soak/ProcessFigures.h"
#include "bench/soak/RequestForms.h"
#include "tools/player-sim/DemoHouse.h"
#include "tools/player-sim/IconServer.h"
#include "tools/player-sim/Player.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <stdexcept>

namespace zd::soak {

namespace {

// Written by setActivity and read by the message handler, the error hook and currentActivity;
// snprintf cuts longer text at 255 characters.
char activity[256] = "starting";

// For example, ("action", 12, 5000, "mute") gives "action 12 of 5000: mute".
void setActivity(const char* phase, int n, int total, const char* what) {
    std::snprintf(activity, sizeof activity, "%s %d of %d: %s", phase, n, total, what);
}

void setActivity(const char* text) {
    std::snprintf(activity, sizeof activity, "%s", text);
}

// --- Qt messages ------------------------------------------------------------------------

SoakReport* messageSink = nullptr;
// Set by run when it installs recordMessage and restored at its end; fatal messages, and any
// arriving with no sink, are passed on to it.
QtMessageHandler previousHandler = nullptr;

// Fatal messages and those outside a run are printed with the activity; criticals and warnings are
// counted, and other types are dropped. Once 30 distinct texts are kept, new texts still raise the
// totals but get no entry of their own.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg || messageSink == nullptr) {
        std::fprintf(stderr, "zonedeck-chaos-soak: %s (%s)\n", qPrintable(text), activity);
        if (previousHandler != nullptr) {
            previousHandler(type, context, text);
        }
        return;
    }
    if (type == QtCriticalMsg) {
        ++messageSink->qtCriticals;
    } else if (type == QtWarningMsg) {
        ++messageSink->qtWarnings;
    } else {
        return;
    }
    const std::string key =
        (type == QtCriticalMsg ? "critical: " : "warning: ") + text.toStdString();
    if (messageSink->messages.size() < 30 || messageSink->messages.count(key) != 0) {
        ++messageSink->messages[key];
    }
}

// --- event loop -------------------------------------------------------------------------

void spin(int ms) {
    // A local loop with a precise single shot delivers timers and socket events for about ms
    // milliseconds.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// done is checked before any spin, so a condition already true returns at once; the limit is
// checked only between 10 ms spins, so it can be overrun by one spin.
bool spinUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        spin(10);
    }
    return true;
}

// --- random draws -----------------------------------------------------------------------

// Every step draws the same number of values, whatever the program's state, so that a seed
// fixes the whole sequence of intended actions, pauses and fault switches.
struct Draw {
    double idle, faultChance, faultTarget, faultKnob, faultValue, kind, a, b;
};

// u in [0, 1) picks index floor(u × N), clamped to N − 1; for example, u = 0.6 with N = 4 gives
// index 2. Repeated values weight the draw, so {0, 0, 20, 80, 250} gives 0 two times in five.
template <typename T, std::size_t N> const T& pick(const std::array<T, N>& from, double u) {
    return from[std::min(N - 1, static_cast<std::size_t>(u * static_cast<double>(N)))];
}

int idleMs(double u) {
    // Mostly short pauses (clicks in a row), now and then long enough for answers to land
    // (the program reads one answer line per 200 ms).
    if (u < 0.70) {
        // The three bands give 1–14 ms 70 % of the time, 15–149 ms 26 %, and 150–599 ms 4 %; for
        // example, u = 0.83 gives 15 + 0.5 × 135 = 82 ms.
        return 1 + static_cast<int>(u / 0.70 * 14);
    }
    if (u < 0.96) {
        return 15 + static_cast<int>((u - 0.70) / 0.26 * 135);
    }
    return 150 + static_cast<int>((u - 0.96) / 0.04 * 450);
}

// --- faults -----------------------------------------------------------------------------

// Switches one knob of `f`; the knob's name. `iconHost`: only the knobs an icon host has.
std::string switchFault(sim::Faults& f, double knob, double v, bool iconHost, sim::Player* player) {
    // v picks one of these eleven lists; the empty first list clears any refusals.
    static const std::array<std::vector<std::string>, 11> refusals{{
        {},
        {"*"},
        {"req-TopLevel"},
        {"req-Library"},
        {"req-LibPlay"},
        {"/stable/av/info"},
        {"/stable/av/volume"},
        {"/stable/tunein/*"},
        {"/stable/library/*"},
        {"req-close*"},
        {"req-Vol"},
    }};
    if (iconHost) {
        // knob × 6 makes "slow" twice as likely (0 and 1) as each of the others; the toggles flip
        // the current value, so a second switch restores it, and 5 clears everything.
        switch (static_cast<int>(knob * 6)) {
        case 0:
        case 1:
            f.pictureDelayMs = pick(std::array{0, 400, 1500, 6000}, v);
            return "icon host: slow";
        case 2:
            f.picturesUnanswered = !f.picturesUnanswered;
            return "icon host: dead";
        case 3:
            f.picturesMissing = !f.picturesMissing;
            return "icon host: 404";
        case 4:
            f.vanished = !f.vanished;
            return "icon host: gone";
        default:
            f = {};
            return "icon host: all clear";
        }
    }
    // knob × 16 reaches cases 0 to 15; 14 and 15 fall to the default and clear the player's
    // faults, and 4 and 5 both set error answers.
    switch (static_cast<int>(knob * 16)) {
    case 0:
        f.closeAfterLines = pick(std::array{0, 1, 2, 3, 5}, v);
        return "close after lines";
    case 1:
        f.answerDelayMs = pick(std::array{0, 0, 20, 80, 250}, v);
        return "answer delay";
    case 2:
        f.answerPieces = pick(std::array{1, 2, 3, 7}, v);
        // 1 − v pairs many pieces with short gaps: v = 0.9 gives 7 pieces and index floor(0.1 × 4)
        // = 0, so 0 ms.
        f.pieceDelayMs = pick(std::array{0, 5, 40, 150}, 1 - v);
        return "split lines";
    case 3:
        f.oversizedLine = !f.oversizedLine;
        // The length is redrawn even when the toggle switches oversized lines off.
        f.oversizedLength = pick(std::array{100001, 100002, 150000}, v);
        return "oversized lines";
    case 4:
    case 5:
        f.refuse = pick(refusals, v);
        return "error answers";
    case 6:
        f.pictureDelayMs = pick(std::array{0, 300, 1500, 3000}, v);
        return "slow pictures (cover)";
    case 7:
        f.picturesMissing = !f.picturesMissing;
        return "missing pictures";
    case 8:
        f.picturesUnanswered = !f.picturesUnanswered;
        return "dead pictures";
    case 9:
        f.pageDelayMs = pick(std::array{0, 500, 6000}, v);
        return "slow status page";
    case 10:
        f.statusPageFails = !f.statusPageFails;
        return "failing status page";
    case 11:
        f.statusPageGarbled = !f.statusPageGarbled;
        return "garbled status page";
    case 12:
        f.vanished = !f.vanished;
        return f.vanished ? "player vanishes" : "player comes back";
    case 13:
        // Only here is player used, and it is non-null because this branch is reached only for
        // players; the stored faults stay unchanged.
        player->dropConnections();
        return "dropped connections";
    default:
        f = {};
        return "all clear";
    }
}

// --- the soak ---------------------------------------------------------------------------

enum class Kind {
    Zone,
    Source,
    Item,
    Transport,
    Mute,
    Volume,
    Cover,
    Reload,
    SleepTick,
    Sleep,
    Dismiss,
    Resize,
};

struct KindInfo {
    Kind kind;
    const char* name;
    int weight;
};

// Weights of a user who mostly browses and plays; the actions that throw the road back
// (a new search, the countdown running out) are rare.
constexpr std::array<KindInfo, 12> kKinds{{
    {Kind::Zone, "zone click", 8},
    {Kind::Source, "source button", 10},
    {Kind::Item, "item click", 22},
    {Kind::Transport, "play/pause/stop", 6},
    {Kind::Mute, "mute", 3},
    {Kind::Volume, "volume drag", 6},
    {Kind::Cover, "cover click", 2},
    {Kind::Reload, "Laad players", 1},
    {Kind::SleepTick, "countdown tick", 2},
    {Kind::Sleep, "sleep", 1},
    {Kind::Dismiss, "dismiss overlay", 6},
    {Kind::Resize, "resize window", 2},
}};

// The kind `u` picks among the kinds not ruled out, by weight; kKinds.size() when none is left.
std::size_t kindFor(double u, const std::array<bool, kKinds.size()>& ruledOut) {
    // For example, u = 0.5 with nothing ruled out gives at = 34.5; Zone leaves 26.5, Source 16.5,
    // and Item −5.5, so Item is chosen. If Item is ruled out, the total is 47, at is 23.5, and
    // Transport takes it to −0.5. last covers rounding leaving at ≥ 0.
    int total = 0;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        total += ruledOut[i] ? 0 : kKinds[i].weight;
    }
    double at = u * total;
    std::size_t last = kKinds.size();
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (ruledOut[i]) {
            continue;
        }
        last = i;
        at -= kKinds[i].weight;
        if (at < 0) {
            return i;
        }
    }
    return last;
}

bool usable(const QWidget* w) {
    return w != nullptr && w->isVisible() && w->isEnabled();
}

class Soak {
public:
    explicit Soak(const SoakOptions& options) : options_(options), rng_(options.seed) {
        report_.seed = options.seed;
        report_.actions = options.actions;
        // A negative warmupActions means a tenth of the actions, kept within 100 to 500: 3,000
        // gives 300, and 500 gives 100.
        report_.warmupActions = options.warmupActions >= 0
                                    ? options.warmupActions
                                    : std::clamp(options.actions / 10, 100, 500);
    }

    SoakReport run();

private:
    void startProgram();
    void step(int n, int total, const char* phase);
    bool perform(Kind kind, double a, double b);
    bool click(QWidget* w, QPoint at);
    bool clickCentre(QWidget* w) { return click(w, w->rect().center()); }
    void dragVolume(double a, double b);
    bool sleepNow();
    void switchFaults(const Draw& d);
    void clearFaults();
    void checkRequests();
    bool hasEmptyMemberId(const std::string& line) const;
    void settle();
    void measure(long& rss, int& fds, std::vector<std::string>& what, int fdTarget);
    bool road(std::string& note);
    Draw draw();

    SoakOptions options_;
    std::mt19937_64 rng_;
    SoakReport report_;
    RequestForms forms_;
    StallMeter meter_;
    QTemporaryDir dir_;
    std::unique_ptr<zd::Application> app_;
    TMainForm* form_ = nullptr;
    sim::DemoHouse* house_ = nullptr;
    // One fault set per player plus the last for the icon host; they are kept here because
    // switchFault toggles from the previous state and setFaults takes the whole set.
    std::array<sim::Faults, sim::DemoHouse::kPlayers + 1> faults_{};
    QSize windowSize_;
};

Draw Soak::draw() {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // All eight values are drawn in a fixed order every step, used or not, so one seed fixes the
    // sequence.
    Draw d{};
    d.idle = u(rng_);
    d.faultChance = u(rng_);
    d.faultTarget = u(rng_);
    d.faultKnob = u(rng_);
    d.faultValue = u(rng_);
    d.kind = u(rng_);
    d.a = u(rng_);
    d.b = u(rng_);
    return d;
}

void Soak::startProgram() {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    zd::StartOptions start;
    start.demo = true;
    // Demo mode brings its own house, which the application owns; house_ only borrows it.
    app_ = std::make_unique<zd::Application>(start, dir_.path().toStdString());
    form_ = &app_->MainForm();
    house_ = app_->demoHouse();
    form_->hooks().reportError = [this](const QString& message) {
        // Every report is counted, but only the first ten are kept, each with the activity at that
        // moment.
        ++report_.reportedErrorCount;
        if (report_.reportedErrors.size() < 10) {
            report_.reportedErrors.push_back(message.toStdString() + " (" + activity + ")");
        }
    };
    // Never clicked; kept off the desktop should that change.
    form_->hooks().openUrl = [](const QUrl&) {};
    form_->show();
    windowSize_ = form_->size();
    // Throws when the window is never exposed or the zones are not listed within 20 s, which run
    // does not catch.
    if (!QTest::qWaitForWindowExposed(form_) ||
        !spinUntil([this] { return form_->lbZones->count() == sim::DemoHouse::kPlayers; }, 20000)) {
        throw std::runtime_error("the demo house's zones were not listed");
    }
}

bool Soak::click(QWidget* w, QPoint at) {
    if (!usable(w)) {
        return false;
    }
    // The click lands on whatever is at that point of the window, as a user's would.
    const QPoint inWindow = w->mapTo(form_, at);
    QWidget* target = form_->childAt(inWindow);
    if (target == nullptr) {
        return false;
    }
    if (target != w && !w->isAncestorOf(target)) {
        // A hit on another widget, such as an overlay, still counts as performed and is tallied.
        ++report_.landedElsewhere;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(form_, inWindow));
    return true;
}

void Soak::dragVolume(double a, double b) {
    zd::TrackBar* bar = form_->tbVolume;
    const int y = bar->height() / 2;
    // For a width of 201, a = 0.25 and b = 0.75 give a press at 50, moves to 83, 116 and 150, and
    // a release at 150.
    const int from = static_cast<int>(a * (bar->width() - 1));
    const int to = static_cast<int>(b * (bar->width() - 1));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(from, y));
    for (int i = 1; i <= 3; ++i) {
        const QPoint p(from + (to - from) * i / 3, y);
        QMouseEvent move(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(to, y));
}

bool Soak::sleepNow() {
    // The countdown running out: its tick, as often as the seconds left.
    zd::SleepController& sleep = app_->Player().sleep();
    // The tick handler is called directly until the timer stops; the million ticks are only a
    // bound.
    for (int i = 0; i < 1000000 && sleep.SleepTimer().isActive(); ++i) {
        sleep.SleepTimerTimer();
    }
    return !sleep.SleepTimer().isActive();
}

// Returns whether anything was done; false lets step pick another kind from the same draw.
bool Soak::perform(Kind kind, double a, double b) {
    switch (kind) {
    case Kind::Zone: {
        QListWidget* zones = form_->lbZones;
        if (!usable(zones) || zones->count() == 0) {
            return false;
        }
        QListWidgetItem* item =
            zones->item(std::min(zones->count() - 1, static_cast<int>(a * zones->count())));
        zones->scrollToItem(item);
        return click(zones->viewport(), zones->visualItemRect(item).center());
    }
    case Kind::Source: {
        const std::array<QPushButton*, 4> buttons{form_->btnLibrary, form_->btnTuneIn,
                                                  form_->btnLineIn, form_->btnBluetooth};
        // Starting at the drawn button and going round hands a hidden or disabled one on to the
        // next: a = 0.6 tries LineIn, Bluetooth, Library, then TuneIn.
        const auto first = static_cast<std::size_t>(a * 4);
        for (std::size_t i = 0; i < 4; ++i) {
            if (clickCentre(buttons[(first + i) % 4])) {
                return true;
            }
        }
        return false;
    }
    case Kind::Item: {
        QListView* list = form_->lbChannels;
        const QAbstractItemModel* model = list->model();
        if (!usable(list) || model == nullptr || model->rowCount() == 0) {
            return false;
        }
        const int rows = model->rowCount();
        const QModelIndex index = model->index(std::min(rows - 1, static_cast<int>(a * rows)), 0);
        list->scrollTo(index);
        return click(list->viewport(), list->visualRect(index).center());
    }
    case Kind::Transport: {
        const std::array<QWidget*, 3> images{form_->imgPlay, form_->imgPause, form_->imgStop};
        const auto first = static_cast<std::size_t>(a * 3);
        for (std::size_t i = 0; i < 3; ++i) {
            if (clickCentre(images[(first + i) % 3])) {
                return true;
            }
        }
        return false;
    }
    case Kind::Mute:
        return clickCentre(form_->imgMuteOn) || clickCentre(form_->imgMuteOff);
    case Kind::Volume:
        if (!usable(form_->tbVolume)) {
            return false;
        }
        dragVolume(a, b);
        return true;
    case Kind::Cover:
        return clickCentre(form_->imgNowPlaying);
    case Kind::Reload:
        return clickCentre(form_->btnReload);
    case Kind::SleepTick:
        if (!app_->Player().sleep().SleepTimer().isActive()) {
            return false;
        }
        app_->Player().sleep().SleepTimerTimer();
        return true;
    case Kind::Sleep:
        return app_->Player().sleep().SleepTimer().isActive() && sleepNow();
    case Kind::Dismiss:
        // a only decides which of the two overlay widgets is tried first.
        return a < 0.5 ? clickCentre(form_->Image18) || clickCentre(form_->AniIndicator1)
                       : clickCentre(form_->AniIndicator1) || clickCentre(form_->Image18);
    case Kind::Resize: {
        // A few sizes a user goes back and forth between.
        const std::array<QSize, 4> sizes{windowSize_, QSize(520, 560), QSize(900, 700),
                                         QSize(1180, 1000)};
        // b is unused, and a resize always counts as done.
        form_->resize(pick(sizes, a));
        (void)b;
        return true;
    }
    }
    return false;
}

void Soak::switchFaults(const Draw& d) {
    // A fault switches on 12 % of steps; faultTarget × 4 picks a slot, clamped to the last one,
    // the icon host.
    if (d.faultChance >= 0.12) {
        return;
    }
    const auto target =
        std::min<std::size_t>(faults_.size() - 1, static_cast<std::size_t>(d.faultTarget * 4));
    const bool iconHost = target == faults_.size() - 1;
    sim::Player* player = iconHost ? nullptr : house_->player(static_cast<int>(target));
    const std::string knob =
        switchFault(faults_[target], d.faultKnob, d.faultValue, iconHost, player);
    if (iconHost) {
        house_->iconServer()->setFaults(faults_[target]);
    } else {
        player->setFaults(faults_[target]);
    }
    // Counted under the knob's name, so toggles on and off share one entry.
    ++report_.faultSwitches[knob];
}

void Soak::clearFaults() {
    // Both the stored sets and the ones sent to players and the icon host are reset, so the next
    // switch toggles from all off.
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        faults_[i] = {};
        if (i + 1 == faults_.size()) {
            house_->iconServer()->setFaults({});
        } else {
            house_->player(static_cast<int>(i))->setFaults({});
        }
    }
}

// A context request that would be its form but for an empty member id: the known fault of
// tests/player/SoakFindingsTest.cpp.
bool Soak::hasEmptyMemberId(const std::string& line) const {
    // "memberId-" is nine characters, so the zeros go in right after it, as in
    // "memberId-000000000000//stable/av/"; only when that repaired line matches one of the two
    // context forms is the line counted as the known case.
    const std::string empty = "memberId-//stable/av/";
    const std::size_t at = line.find(empty);
    if (at == std::string::npos) {
        return false;
    }
    std::string withId = line;
    withId.insert(at + 9, "000000000000");
    const std::string form = forms_.match(withId);
    return form == "PlayWithContext" || form == "BrowseWithContext";
}

void Soak::checkRequests() {
    for (int p = 0; p < house_->playerCount(); ++p) {
        sim::Player* player = house_->player(p);
        // takeRequests hands over the lines recorded since the last call. Matched lines are
        // counted by form; unmatched lines with only the empty member id and CR LF are counted
        // apart and skipped; any other unmatched line, or any line without CR LF, is bad, even if
        // matched.
        for (const sim::RecordedRequest& r : player->takeRequests()) {
            ++report_.linesChecked;
            const std::string line = r.line.toStdString();
            const std::string form = forms_.match(line);
            if (!form.empty()) {
                ++report_.linesByForm[form];
            } else if (hasEmptyMemberId(line) && r.crlf) {
                ++report_.linesEmptyMemberId;
                continue;
            }
            if (form.empty() || !r.crlf) {
                ++report_.linesBad;
                // The first ten bad lines are kept, each cut to 2,000 characters, with player name
                // and connection number.
                if (report_.badLines.size() < 10) {
                    report_.badLines.push_back(
                        player->config().name + " #" + std::to_string(r.connection) +
                        (r.crlf ? "" : " (no CR LF)") + ": " + line.substr(0, 2000));
                }
            }
        }
        // Recorded HTTP paths of the players and the icon server are dropped unread.
        player->clearHttpPaths();
    }
    house_->iconServer()->clearPaths();
}

void Soak::step(int n, int total, const char* phase) {
    const Draw d = draw();
    // The pause comes before the action, so answers to the previous action may land in it.
    spin(idleMs(d.idle));

    // Fault switching and request checking sit between pause and resume of the stall meter.
    meter_.pause();
    switchFaults(d);
    // n restarts at 1 in each phase, so the check runs at steps 100, 200, … of warm-up and of the
    // actions alike.
    if (n % 100 == 0) {
        checkRequests();
    }
    meter_.resume();

    // The drawn action; when it cannot be done now, the same draw picks among the others.
    std::array<bool, kKinds.size()> ruledOut{};
    // Each failed attempt rules out one kind, so twelve attempts exhaust them all.
    for (std::size_t attempt = 0; attempt < kKinds.size(); ++attempt) {
        const std::size_t i = kindFor(d.kind, ruledOut);
        if (i == kKinds.size()) {
            break;
        }
        const KindInfo& k = kKinds[i];
        setActivity(phase, n, total, k.name);
        bool done = false;
        try {
            done = perform(k.kind, d.a, d.b);
        } catch (const std::exception& e) {
            // A throwing action counts as done, so the step ends there; the first ten exceptions
            // are kept with the activity.
            done = true;
            ++report_.exceptionCount;
            if (report_.exceptions.size() < 10) {
                report_.exceptions.push_back(std::string(e.what()) + " (" + activity + ")");
            }
        } catch (...) {
            done = true;
            ++report_.exceptionCount;
            if (report_.exceptions.size() < 10) {
                report_.exceptions.push_back(std::string("unknown exception (") + activity + ")");
            }
        }
        if (done) {
            // The gap the action falls into is measured at the next beat.
            meter_.setLabel(k.name);
            ++report_.performed[k.name];
            // Counts steps whose drawn kind gave way to another.
            report_.redirected += attempt > 0 ? 1 : 0;
            break;
        }
        ruledOut[i] = true;
    }
    // After the action, gaps between steps are labelled "event loop" until the next action sets
    // its name.
    meter_.setLabel("event loop");
}

// Every fault off, the window asleep (connections closed, fetches dropped), and time for the
// players to notice.
void Soak::settle() {
    clearFaults();
    // The window at its first size, so that its backing store weighs the same.
    form_->resize(windowSize_);
    spin(300);
    // Always the same state: a zone chosen after a search (which also starts the countdown
    // again when an earlier sleep stopped it), then the countdown runs out.
    if (form_->panWaiting->isVisible()) {
        clickCentre(form_->Image18);
    }
    // The reload and the first zone click run only when the reload button can be clicked; the
    // countdown is run out either way.
    if (clickCentre(form_->btnReload) &&
        spinUntil([this] { return form_->lbZones->count() == sim::DemoHouse::kPlayers; }, 15000)) {
        QListWidgetItem* zone = form_->lbZones->item(0);
        click(form_->lbZones->viewport(), form_->lbZones->visualItemRect(zone).center());
        spin(1000);
    }
    sleepNow();
    spin(1500);
    // The lines sent while settling are checked here so that they are not counted in the next
    // phase.
    checkRequests();
}

void Soak::measure(long& rss, int& fds, std::vector<std::string>& what, int fdTarget) {
    // Sockets the other side still closes take a moment: the count is taken once it has
    // held still for a second (and at the end once it is back where it was, which a leak
    // never reaches; idle pool threads, each with an eventfd, end after 30 seconds), at most
    // 45 seconds on.
    QElapsedTimer clock;
    clock.start();
    int last = openFileDescriptors();
    QElapsedTimer still;
    still.start();
    while (clock.elapsed() < 45000) {
        spin(100);
        const int now = openFileDescriptors();
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() >= 1000 && (fdTarget < 0 || now <= fdTarget)) {
            break;
        }
    }
    fds = openFileDescriptors();
    what = fileDescriptorTargets();
    (&rss == &report_.rssStartKiB ? report_.fdStartDetail : report_.fdEndDetail) =
        fileDescriptorTargets(true);
    // The untrimmed figure is taken before free memory is handed back; rss ends as the trimmed
    // one.
    rss = residentKiB();
    report_.rssUntrimmedKiB[&rss == &report_.rssStartKiB ? 0 : 1] = rss;
    // Memory the allocator holds free is handed back first, in every thread's arena: what
    // stays is what the process uses (plus fragmentation).
    releaseFreeMemory();
    rss = residentKiB();
    report_.heapInUseKiB[&rss == &report_.rssStartKiB ? 0 : 1] = heapInUseKiB();
}

// With the faults off: "Laad players", a zone, TuneIn and a station, as on a good day.
bool Soak::road(std::string& note) {
    // The faults are cleared first, so any failure here means the program did not recover, not
    // that a fault is still on.
    clearFaults();
    spin(200);
    if (form_->panWaiting->isVisible()) {
        clickCentre(form_->Image18);
    }
    if (!clickCentre(form_->btnReload) ||
        !spinUntil([this] { return form_->lbZones->count() == sim::DemoHouse::kPlayers; }, 15000)) {
        note = "the search does not list the three zones";
        return false;
    }
    const auto found = form_->lbZones->findItems(QStringLiteral("Woonkamer"), Qt::MatchExactly);
    if (found.isEmpty() ||
        !click(form_->lbZones->viewport(),
               form_->lbZones->visualItemRect(found.front()).center()) ||
        !spinUntil([this] { return form_->btnTuneIn->isEnabled(); }, 15000)) {
        note = "a zone click does not bring the source buttons";
        return false;
    }
    if (!clickCentre(form_->btnTuneIn) || !spinUntil(
                                              [this] {
                                                  const auto* m = form_->lbChannels->model();
                                                  // The demo TuneIn level is expected to list exactly
                                                  // ten rows, and row 1 to play a title that starts
                                                  // with "Radio Noord".
                                                  return form_->lbChannels->isVisible() &&
                                                         m != nullptr && m->rowCount() == 10;
                                              },
                                              15000)) {
        note = "TuneIn does not list the stations";
        return false;
    }
    QListView* list = form_->lbChannels;
    const QModelIndex station = list->model()->index(1, 0);
    if (!click(list->viewport(), list->visualRect(station).center()) ||
        !spinUntil(
            [this] {
                return form_->lblNowPlayingTitle->text().startsWith(QStringLiteral("Radio Noord"));
            },
            15000)) {
        note = "a station click does not show it playing (title: " +
               form_->lblNowPlayingTitle->text().toStdString() + ")";
        return false;
    }
    note = "zones, a zone, TuneIn, a station: all as without faults";
    return true;
}

SoakReport Soak::run() {
    messageSink = &report_;
    // The handler is installed before the program starts, so startup messages are counted too.
    previousHandler = qInstallMessageHandler(recordMessage);
    QElapsedTimer clock;
    clock.start();
    startProgram();

    const int warmup = report_.warmupActions;
    for (int n = 1; n <= warmup; ++n) {
        step(n, warmup, "warm-up");
    }
    meter_.pause();
    settle();
    // The start figure waits only for a still count, with no target; the end figure waits for the
    // start count.
    measure(report_.rssStartKiB, report_.fdStart, report_.fdStartTargets, -1);
    if (options_.progress) {
        options_.progress("after warm-up: " + std::to_string(report_.rssStartKiB) + " KiB, " +
                          std::to_string(report_.fdStart) + " descriptors");
    }
    // The measured actions begin from a fresh search.
    clickCentre(form_->btnReload);
    meter_.start();

    for (int n = 1; n <= options_.actions; ++n) {
        step(n, options_.actions, "action");
        if (options_.progress && n % 1000 == 0) {
            options_.progress(std::to_string(n) + " actions, " + std::to_string(residentKiB()) +
                              " KiB, " + std::to_string(openFileDescriptors()) + " descriptors");
        }
    }
    meter_.stop();
    report_.longestWall = meter_.longestWall();
    report_.longestOwn = meter_.longestOwn();
    report_.longestBusy = meter_.longestBusy();
    report_.ownGapsOver50 = meter_.ownGapsOver50();

    setActivity("settling after the actions");
    settle();
    // Descriptors must return to the start count or the 45 s limit ends the wait.
    measure(report_.rssEndKiB, report_.fdEnd, report_.fdEndTargets, report_.fdStart);
    setActivity("the road after the actions");
    report_.roadAfter = road(report_.roadAfterNote);
    checkRequests();

    setActivity("closing the program");
    // The program is closed inside the run, so messages from its teardown are still recorded.
    app_.reset();
    report_.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    qInstallMessageHandler(previousHandler);
    messageSink = nullptr;
    return report_;
}

} // namespace

// The soak object lives only for this call, and the report is returned by value.
SoakReport runChaosSoak(const SoakOptions& options) {
    Soak soak(options);
    return soak.run();
}

// The text changes as the soak goes on, so it tells what was being done when it is read.
const char* currentActivity() {
    return activity;
}

} // namespace zd::soak
