#pragma once

// Finding the players: the SSDP listener, the search, and the name lookup of every answer.

#include "platform/net/NetworkProfile.h"

#include <QByteArray>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QUdpSocket;

namespace zd {

// Lives on the UI thread; every signal is delivered there. Nothing here blocks: datagrams
// arrive through the event loop and the status pages are fetched asynchronously.
class PlayerDiscovery : public QObject {
    Q_OBJECT
public:
    // A status page slower than this drops its answer.
    static constexpr int kNameLookupLimitMs = 5000;
    // A status page larger than this drops its answer.
    static constexpr qint64 kMaxStatusPageBytes = 1024 * 1024;
    // Bytes read of one datagram; the rest of a longer one is discarded.
    static constexpr int kDatagramBufferBytes = 8192;
    // Status pages fetched at the same time; later answers wait their turn.
    static constexpr int kMaxParallelLookups = 8;
    // Answers waiting for their name at most; more arriving meanwhile are dropped.
    static constexpr int kMaxPendingAnswers = 256;

    // Copies `profile` (SSDP targets and status page port).
    explicit PlayerDiscovery(const NetworkProfile& profile, QObject* parent = nullptr);
    ~PlayerDiscovery() override;

    // Stops a running search (its pending answers are forgotten), binds the listener afresh
    // (IPv4 on all addresses, port 0; IPv6 likewise when the system offers it) and sends the
    // 94-byte M-SEARCH to every SSDP target of the profile from the IPv4 socket. A multicast
    // target gets it once on every interface of searchInterfaces() (the kernel's choice alone
    // when there is none); any other target once. Looks up the players set by hand, also
    // when a send fails.
    // Throws std::runtime_error when the IPv4 socket cannot be bound (the listener is then off)
    // or a search cannot be sent to a target on any interface (the listener stays on; targets
    // after the failed one get nothing).
    void Start();
    // Switches the listener off and clears its bindings; answers still waiting for their name
    // are dropped and no further playerFound follows. Harmless when already off.
    void Stop();
    bool isActive() const;

    // The IPv4 listener's port (0 when off), and whether an IPv6 binding exists.
    quint16 ipv4Port() const;
    bool hasIpv6Binding() const;
    // Answers whose name lookup has not been delivered yet.
    int pendingAnswers() const { return static_cast<int>(lookups_.size()); }
    // Replaces the 5 second name lookup limit (tests use a short one). Applies to lookups
    // started afterwards.
    void setNameLookupLimit(int ms) { lookupLimitMs_ = ms; }

    // Players that may not answer a search (another subnet, multicast filtered): IPv4
    // addresses or host names, looked up at every Start() beside the search. Each that
    // answers its status page in time gives playerFound(ip, "", name), as soon as its page
    // is in (it does not wait for the search answers, nor they for it). Applies from the
    // next Start().
    void setManualPlayers(const QStringList& addresses) { manualPlayers_ = addresses; }
    const QStringList& manualPlayers() const { return manualPlayers_; }
    // Reads the players set by hand from [Players] of `settingsFile` at every Start() instead
    // (zd::ManualPlayers), so one added meanwhile is listed by the next search. An empty path
    // goes back to the list of setManualPlayers.
    void setManualPlayersFile(std::filesystem::path settingsFile) {
        manualPlayersFile_ = std::move(settingsFile);
    }

    // The interfaces a search to a multicast group goes out on: IPv4, up, not loopback,
    // able to multicast.
    static QList<QNetworkInterface> searchInterfaces();

Q_SIGNALS:
    // A player answer whose name lookup succeeded, in the order the answers arrived: a later
    // answer's result never overtakes an earlier one, and an answer whose lookup fails is
    // skipped without holding the others up past its limit. `friendlyName` is the status
    // page's name cell, decoded as UTF-8 or else Windows-1252, or the IP address when the
    // cell is empty or missing. One search lists a player once: a later answer with a MAC
    // already listed (in any letter case, e.g. the same player on a second interface) gives
    // nothing, and neither does an answer whose address a player set by hand was already
    // listed under (it gives playerIdentified instead), nor a player set by hand whose
    // address was already listed. `mac` is empty for a player set by hand.
    void playerFound(const QString& ip, const QString& mac, const QString& friendlyName);
    // The search answered for a player already listed by hand (without a MAC): its MAC, so
    // the zone can carry it. Once per search and player.
    void playerIdentified(const QString& ip, const QString& mac);

private:
    struct Lookup;

    void sendSearch(const QByteArray& request, const HostPort& target);
    void readDatagrams(QUdpSocket* socket);
    // One received datagram: a player's answer is queued for its name lookup.
    void IdUDPServerUDPRead(const QByteArray& AData);
    // Starts the status page fetch of `lookup`: GET http://IP:port/home.fcgi.
    void GetPlayerName(Lookup& lookup);
    void startWaitingLookups();
    void lookupFinished(Lookup& lookup);
    void deliverFinished();
    void startManualLookups();
    void manualLookupFinished(Lookup& lookup);
    void forgetLookups();

    NetworkProfile profile_;
    QNetworkAccessManager* network_;
    QUdpSocket* ipv4_ = nullptr;
    QUdpSocket* ipv6_ = nullptr;
    std::deque<std::unique_ptr<Lookup>> lookups_; // in arrival order
    std::vector<std::unique_ptr<Lookup>> manualLookups_;
    QStringList manualPlayers_;
    std::filesystem::path manualPlayersFile_;
    // This search's zones so far: MACs claimed by an answer (upper case) and the addresses
    // listed for answers and for players set by hand.
    QSet<QString> claimedMacs_;
    QSet<QString> answerIps_;
    QSet<QString> manualIps_;
    int running_ = 0;
    int lookupLimitMs_ = kNameLookupLimitMs;
    // Counts searches, so that work of an earlier search notices it has been replaced.
    quint64 generation_ = 0;
};

} // namespace zd
