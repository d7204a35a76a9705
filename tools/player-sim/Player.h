#pragma once

#include "tools/player-sim/Faults.h"
#include "tools/player-sim/HttpServer.h"
#include "tools/player-sim/PlayerModel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace zd::sim {

class ControlServer;
class Pictures;
class SsdpResponder;

struct PlayerConfig {
    // The player's IPv4 address: every server binds it, and the SSDP answers name it.
    std::string address = "127.0.0.1";
    std::string name = "Woonkamer";
    std::string mac = "001122AABBCC"; // 12 hex characters
    quint16 controlPort = 4747;       // 0 picks a free port
    quint16 httpPort = 0;             // status page, pictures and skin icons; 0 picks one
    // Where the SSDP responder listens: empty for none, 239.255.255.250 to join the
    // multicast group on every local address, any other address for a unicast responder.
    std::string ssdpAddress;
    quint16 ssdpPort = 1900; // 0 picks a free port
    int entries = 0;         // artists and stations; 0 keeps the built-in library
    int nuvoAnswers = 1;     // answers with the Nuvo search target per search
    // Encode the status page in Latin-1 instead of UTF-8, as older firmware does.
    bool statusPageLatin1 = false;
    // List icons as "skin:" names (ModelOptions::skinIcons).
    bool skinIcons = false;
};

struct RecordedRequest {
    QByteArray line;    // as received, without its line end
    bool crlf = false;  // ended by CR LF rather than LF alone
    int connection = 0; // the control connection's number, from 1 in order of acceptance
};

// One simulated player: SSDP responder, web server and control port, all on the player's
// address, driven by the event loop of the thread the player lives in. The accessors marked
// thread-safe may be called from any thread; the rest belong to the player's thread.
class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(PlayerConfig config, QObject* parent = nullptr);
    ~Player() override;

    // Binds every server. False, with nothing left bound, when one of them cannot bind or the
    // address is no IPv4 address (errorString()). Ports 0 in the config pick free ports; the
    // accessors below report them.
    bool start();
    void stop();
    bool isRunning() const { return running_; }
    QString errorString() const { return error_; }

    const PlayerConfig& config() const { return config_; }
    // Ports in use while running (thread-safe).
    quint16 controlPort() const { return controlPort_; }
    quint16 httpPort() const { return httpPort_; }
    quint16 ssdpPort() const { return ssdpPort_; }
    // "http://ADDRESS:PORT"
    QString webBase() const;

    // Thread-safe. Switching `vanished` takes the player off the network or brings it back
    // in the player's own thread: at once when called there, else when its loop runs next.
    void setFaults(const Faults& faults);
    Faults faults() const;
    QList<RecordedRequest> requests() const;
    QList<QByteArray> requestLines() const;
    // The requests received so far, which are then forgotten: a long run takes them in
    // batches without losing one and without the record growing.
    QList<RecordedRequest> takeRequests();
    void clearRequests();                // requests and web paths
    QList<QByteArray> httpPaths() const; // every web request's path, in order
    void clearHttpPaths();
    ModelState state() const;
    int controlConnections() const { return connections_; } // accepted so far
    int searchesAnswered() const { return searches_; }
    // Artists and stations from now on (0: the built-in library).
    void setEntries(int entries);
    // Writes `line` and an LF on every open control connection, behind pending answers.
    void sendLine(const QByteArray& line);
    // Closes every open control connection at once, unanswered requests and all, as a
    // player does that restarts.
    void dropConnections();

Q_SIGNALS:
    void requestReceived(const QByteArray& line, int connection);
    void httpRequested(const QByteArray& path, int status);
    void searchAnswered();
    void controlConnectionOpened(int connection);
    void controlConnectionClosed(int connection);

private:
    std::vector<std::string> onRequest(const QByteArray& line, bool crlf, int connection);
    // Off the network (listening stopped, control connections dropped) or back on the same
    // ports.
    void setPresent(bool present);
    HttpReply route(const HttpHead& head);
    QByteArray statusPage() const;
    QByteArray garbledStatusPage() const;
    QByteArray description() const;

    PlayerConfig config_;
    mutable std::mutex mutex_;
    PlayerModel model_;
    Faults faults_;
    QList<RecordedRequest> requests_;
    QList<QByteArray> httpPaths_;

    std::unique_ptr<Pictures> pictures_;
    HttpServer* http_ = nullptr;
    ControlServer* control_ = nullptr;
    SsdpResponder* ssdp_ = nullptr;
    bool running_ = false;
    QString error_;
    std::atomic<quint16> controlPort_{0};
    std::atomic<quint16> httpPort_{0};
    std::atomic<quint16> ssdpPort_{0};
    std::atomic<int> connections_{0};
    std::atomic<int> searches_{0};
};

} // namespace zd::sim
