/*
 * Starts and stops a house of simulated players plus an icon server, either on the caller's thread
 * or on a worker thread reached through an anchor object. start clears any earlier run, then
 * startHere creates the players in the order of kRooms. The first player binds free ports, and
 * each later one asks for the HTTP and control ports the previous one got, so all share one pair
 * of port numbers on their own addresses. When a later player cannot bind, everything is torn down
 * and the round repeats with fresh ports, up to kAttempts rounds. stop runs stopHere on the thread
 * that created the objects before the worker thread is quit.
 */
#include "tools/player-sim/DemoHouse.h"

#include "tools/player-sim/IconServer.h"
#include "tools/player-sim/Player.h"

#include <QMetaObject>
#include <QThread>
#include <array>

namespace zd::sim {

namespace {

struct Room {
    const char* address;
    const char* name;
    const char* mac;
    bool skinIcons; // firmware that lists its icons by skin name
};

constexpr std::array<Room, DemoHouse::kPlayers> kRooms{{
    {"127.0.0.2", "Woonkamer", "0022F4A10002", false},
    {"127.0.0.3", "Keuken", "0022F4A10003", false},
    {"127.0.0.4", "Studeerkamer", "0022F4A10004", true},
}};

// Another program may hold a port on one of the addresses; a few rounds of fresh ports
// settle that.
constexpr int kAttempts = 20;

} // namespace

DemoHouse::DemoHouse(QObject* parent) : QObject(parent) {}

DemoHouse::~DemoHouse() {
    stop();
}

// An index outside 0..playerCount()-1, including any index while the house is stopped, gives null
// rather than touching the vector.
Player* DemoHouse::player(int i) const {
    return i >= 0 && i < playerCount() ? players_[static_cast<std::size_t>(i)] : nullptr;
}

bool DemoHouse::start(const DemoHouseOptions& options) {
    stop();
    if (!options.ownThread)
        return startHere(options);
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("player-sim"));
    anchor_ = new QObject;
    // The anchor lives on the worker thread so that invokeMethod on it runs lambdas there;
    // deleteLater on finished disposes of it when the thread stops.
    anchor_->moveToThread(thread_);
    connect(thread_, &QThread::finished, anchor_, &QObject::deleteLater);
    thread_->start();
    bool ok = false;
    // Blocks until startHere has run on the worker thread, so the references to ok and options
    // captured here stay valid while this frame waits.
    QMetaObject::invokeMethod(
        anchor_, [&] { ok = startHere(options); }, Qt::BlockingQueuedConnection);
    if (!ok)
        stop();
    return ok;
}

bool DemoHouse::startHere(const DemoHouseOptions& options) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        quint16 httpPort = 0;
        quint16 controlPort = 0;
        bool ok = true;
        for (const Room& room : kRooms) {
            PlayerConfig c;
            c.address = room.address;
            c.name = room.name;
            c.mac = room.mac;
            // Both are 0 for the first room, which picks free ports; each later room asks for the
            // ports the previous player bound.
            c.httpPort = httpPort;
            c.controlPort = controlPort;
            c.ssdpAddress = room.address;
            c.ssdpPort = 0;
            c.entries = options.entries;
            c.skinIcons = room.skinIcons;
            auto* p = new Player(c);
            players_.push_back(p);
            if (!p->start()) {
                error_ = p->errorString();
                ok = false;
                break;
            }
            httpPort = p->httpPort();
            controlPort = p->controlPort();
        }
        if (ok) {
            icons_ = new IconServer;
            if (!icons_->start(QHostAddress(QStringLiteral("127.0.0.1")))) {
                error_ = QStringLiteral("icon server: ") + icons_->errorString();
                stopHere();
                return false;
            }
            error_.clear();
            return true;
        }
        // Exactly one player in the list means the first one failed, because each player is pushed
        // before its start is tried.
        const bool firstFailed = players_.size() == 1;
        stopHere();
        // The first player picks its own ports: when even that fails, the address itself is
        // the trouble and new ports will not help.
        if (firstFailed)
            return false;
    }
    return false;
}

void DemoHouse::stop() {
    if (!thread_) {
        stopHere();
        return;
    }
    // Players and the icon server were created on the worker thread, so they are deleted there
    // before the thread is quit and waited for.
    QMetaObject::invokeMethod(
        anchor_, [this] { stopHere(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    anchor_ = nullptr;
}

void DemoHouse::stopHere() {
    for (Player* p : players_)
        delete p;
    players_.clear();
    delete icons_;
    icons_ = nullptr;
}

std::string DemoHouse::makerWebServer() const {
    return icons_ ? "http://" + icons_->host().toStdString() : std::string();
}

zd::NetworkProfile DemoHouse::networkProfile(zd::NetworkProfile base) const {
    if (players_.empty())
        return base;
    base.ssdpTargets.clear();
    for (const Player* p : players_)
        base.ssdpTargets.push_back({p->config().address, p->ssdpPort()});
    base.statusPagePort = players_.front()->httpPort();
    base.controlPort = players_.front()->controlPort();
    if (icons_)
        base.vendorIconHost = icons_->host().toStdString();
    return base;
}

} // namespace zd::sim
