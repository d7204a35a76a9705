#pragma once

#include "platform/net/NetworkProfile.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QThread;

namespace zd::sim {

class IconServer;
class Player;

struct DemoHouseOptions {
    // Run the players and the icon server on a thread of their own, so that their work
    // never shows up in the caller's event loop (benchmarks of the window).
    bool ownThread = false;
    int entries = 0; // artists and stations per player; 0 keeps the built-in library
};

// Three players on 127.0.0.2, 127.0.0.3 and 127.0.0.4 ("Woonkamer", "Keuken",
// "Studeerkamer"), sharing one status page port and one control port as real players do,
// each with a unicast SSDP responder of its own, plus the vendor icon server on 127.0.0.1.
class DemoHouse : public QObject {
    Q_OBJECT
public:
    static constexpr int kPlayers = 3;

    explicit DemoHouse(QObject* parent = nullptr);
    ~DemoHouse() override;

    // Starts everything on free ports. False, with nothing left running, when no ports could
    // be found that are free on all three addresses (errorString()).
    bool start(const DemoHouseOptions& options = {});
    void stop();
    bool isRunning() const { return !players_.empty(); }
    QString errorString() const { return error_; }

    // `base` with its SSDP targets, status page port, control port and vendor icon host
    // pointed at this house.
    zd::NetworkProfile networkProfile(zd::NetworkProfile base = {}) const;

    // "http://ADDRESS:PORT" of the icon server, which also answers the update check and the
    // manual page: the maker's web server for the demo. Empty when not running.
    std::string makerWebServer() const;

    int playerCount() const { return static_cast<int>(players_.size()); }
    // Player i (0..2), owned by the house. With ownThread only its thread-safe accessors may
    // be used from outside.
    Player* player(int i) const;
    IconServer* iconServer() const { return icons_; }

private:
    bool startHere(const DemoHouseOptions& options);
    void stopHere();

    std::vector<Player*> players_;
    IconServer* icons_ = nullptr;
    QThread* thread_ = nullptr;
    QObject* anchor_ = nullptr; // lives in thread_, to run calls there
    QString error_;
};

} // namespace zd::sim
