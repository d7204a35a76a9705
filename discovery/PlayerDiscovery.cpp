#include "discovery/PlayerDiscovery.h"

#include "discovery/ManualPlayers.h"
#include "discovery/PlayerLookup.h"
#include "discovery/SsdpProtocol.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace zd {

static_assert(PlayerDiscovery::kMaxStatusPageBytes == StatusPageFetch::kMaxBytes);

struct PlayerDiscovery::Lookup {
    QString ip;      // the answer's address; for a player set by hand, what it resolved to
    QString mac;     // empty for a player set by hand
    QString address; // what is looked up: the answer's address or the one set by hand
    std::unique_ptr<PlayerLookup> lookup;
    bool started = false;
    bool done = false;
    bool ok = false;
    QString name;
};

namespace {

std::string describe(const QUdpSocket& socket) {
    return socket.errorString().toStdString();
}

void closeSocket(QUdpSocket*& socket, QObject* receiver) {
    if (!socket) {
        return;
    }
    QObject::disconnect(socket, nullptr, receiver, nullptr);
    socket->close();
    socket->deleteLater();
    socket = nullptr;
}

} // namespace

PlayerDiscovery::PlayerDiscovery(const NetworkProfile& profile, QObject* parent)
    : QObject(parent), profile_(profile), network_(new QNetworkAccessManager(this)) {
    // The players are on the local network; a proxy of the desktop would only get in the way.
    network_->setProxy(QNetworkProxy::NoProxy);
}

PlayerDiscovery::~PlayerDiscovery() {
    Stop();
}

bool PlayerDiscovery::isActive() const {
    return ipv4_ != nullptr;
}

quint16 PlayerDiscovery::ipv4Port() const {
    return ipv4_ ? ipv4_->localPort() : 0;
}

bool PlayerDiscovery::hasIpv6Binding() const {
    return ipv6_ != nullptr;
}

void PlayerDiscovery::Start() {
    Stop();

    ipv4_ = new QUdpSocket(this);
    if (!ipv4_->bind(QHostAddress::AnyIPv4, 0)) {
        const std::string why = describe(*ipv4_);
        Stop();
        throw std::runtime_error("SSDP listener cannot bind: " + why);
    }
    connect(ipv4_, &QUdpSocket::readyRead, this, [this] { readDatagrams(ipv4_); });

    ipv6_ = new QUdpSocket(this);
    if (ipv6_->bind(QHostAddress::AnyIPv6, 0)) {
        connect(ipv6_, &QUdpSocket::readyRead, this, [this] { readDatagrams(ipv6_); });
    } else {
        delete ipv6_;
        ipv6_ = nullptr;
    }

    // First, so that a search that cannot be sent still lists the players set by hand.
    startManualLookups();
    const QByteArray request = QByteArray::fromStdString(ssdpSearchRequest());
    for (const HostPort& target : profile_.ssdpTargets) {
        sendSearch(request, target);
    }
}

QList<QNetworkInterface> PlayerDiscovery::searchInterfaces() {
    QList<QNetworkInterface> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) ||
            !flags.testFlag(QNetworkInterface::CanMulticast)) {
            continue;
        }
        const QList<QNetworkAddressEntry> entries = i.addressEntries();
        if (std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry& e) {
                return e.ip().protocol() == QAbstractSocket::IPv4Protocol;
            })) {
            out.append(i);
        }
    }
    return out;
}

void PlayerDiscovery::sendSearch(const QByteArray& request, const HostPort& target) {
    const QHostAddress address(QString::fromStdString(target.host));
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        throw std::runtime_error("SSDP target is no IPv4 address: " + target.host);
    }
    const auto fail = [&] {
        throw std::runtime_error("SSDP search to " + target.host + ":" +
                                 std::to_string(target.port) + " not sent: " + describe(*ipv4_));
    };
    // The kernel would pick one interface for the group, by its routes; on a machine with a
    // VPN, containers or a second network card that is often not the one with the players.
    const QList<QNetworkInterface> interfaces =
        address.isMulticast() ? searchInterfaces() : QList<QNetworkInterface>{};
    if (interfaces.isEmpty()) {
        if (ipv4_->writeDatagram(request, address, target.port) != request.size()) {
            fail();
        }
        return;
    }
    bool sent = false;
    for (const QNetworkInterface& i : interfaces) {
        ipv4_->setMulticastInterface(i);
        // One interface that refuses (no route, carrier lost) does not keep the others quiet.
        sent = ipv4_->writeDatagram(request, address, target.port) == request.size() || sent;
    }
    if (!sent) {
        fail();
    }
}

void PlayerDiscovery::Stop() {
    ++generation_;
    closeSocket(ipv4_, this);
    closeSocket(ipv6_, this);
    forgetLookups();
}

void PlayerDiscovery::forgetLookups() {
    // Taken out first: ending a lookup may run code that looks at the queue.
    auto old = std::move(lookups_);
    lookups_.clear();
    auto oldManual = std::move(manualLookups_);
    manualLookups_.clear();
    running_ = 0;
    claimedMacs_.clear();
    answerIps_.clear();
    manualIps_.clear();
    for (const auto& lookup : old) {
        if (lookup->lookup) {
            lookup->lookup->disconnect(this);
        }
    }
    for (const auto& lookup : oldManual) {
        if (lookup->lookup) {
            lookup->lookup->disconnect(this);
        }
    }
}

void PlayerDiscovery::readDatagrams(QUdpSocket* socket) {
    const quint64 generation = generation_;
    while (generation == generation_ && socket->hasPendingDatagrams()) {
        QByteArray datagram(kDatagramBufferBytes, Qt::Uninitialized);
        const qint64 size = socket->readDatagram(datagram.data(), datagram.size());
        if (size < 0) {
            return;
        }
        datagram.truncate(size);
        IdUDPServerUDPRead(datagram);
    }
}

void PlayerDiscovery::IdUDPServerUDPRead(const QByteArray& AData) {
    const auto answer = parseSsdpAnswer(
        std::string_view(AData.constData(), static_cast<std::size_t>(AData.size())));
    if (!answer) {
        return;
    }
    if (static_cast<int>(lookups_.size()) >= kMaxPendingAnswers) {
        return;
    }
    const QString mac = QString::fromStdString(answer->mac);
    // The same player on a second interface, or answering twice: its first answer stands.
    if (claimedMacs_.contains(mac.toUpper())) {
        return;
    }
    claimedMacs_.insert(mac.toUpper());
    auto lookup = std::make_unique<Lookup>();
    lookup->ip = QString::fromStdString(answer->ip);
    lookup->address = lookup->ip;
    lookup->mac = mac;
    lookups_.push_back(std::move(lookup));
    startWaitingLookups();
}

void PlayerDiscovery::startWaitingLookups() {
    for (const auto& lookup : lookups_) {
        if (running_ >= kMaxParallelLookups) {
            return;
        }
        if (!lookup->started) {
            GetPlayerName(*lookup);
        }
    }
}

void PlayerDiscovery::GetPlayerName(Lookup& lookup) {
    lookup.started = true;
    ++running_;
    lookup.lookup = std::make_unique<PlayerLookup>(*network_, lookup.address,
                                                   profile_.statusPagePort, lookupLimitMs_);
    Lookup* target = &lookup;
    connect(lookup.lookup.get(), &PlayerLookup::finished, this,
            [this, target] { lookupFinished(*target); });
}

void PlayerDiscovery::lookupFinished(Lookup& lookup) {
    const PlayerLookupResult& result = lookup.lookup->result();
    lookup.ok = result.ok;
    lookup.name = result.name;
    lookup.done = true;
    // Ended later, out of the lookup's own signal.
    lookup.lookup.release()->deleteLater();
    --running_;
    if (!lookup.ok) {
        // A later answer of the same player may still get it listed.
        claimedMacs_.remove(lookup.mac.toUpper());
    }

    startWaitingLookups();
    deliverFinished();
}

void PlayerDiscovery::deliverFinished() {
    const quint64 generation = generation_;
    while (generation == generation_ && !lookups_.empty() && lookups_.front()->done) {
        const std::unique_ptr<Lookup> lookup = std::move(lookups_.front());
        lookups_.pop_front();
        if (lookup->ok && !manualIps_.contains(lookup->ip)) {
            answerIps_.insert(lookup->ip);
            // A receiver may start a new search from here; the loop then ends.
            Q_EMIT playerFound(lookup->ip, lookup->mac, lookup->name);
        } else if (lookup->ok && !lookup->mac.isEmpty() && !answerIps_.contains(lookup->ip)) {
            answerIps_.insert(lookup->ip);
            Q_EMIT playerIdentified(lookup->ip, lookup->mac);
        }
    }
}

void PlayerDiscovery::startManualLookups() {
    if (!manualPlayersFile_.empty()) {
        manualPlayers_.clear();
        for (const std::string& address : ManualPlayers(manualPlayersFile_).addresses()) {
            manualPlayers_.append(QString::fromStdString(address));
        }
    }
    QSet<QString> asked;
    for (const QString& address : manualPlayers_) {
        if (asked.contains(address.toLower())) {
            continue;
        }
        asked.insert(address.toLower());
        auto lookup = std::make_unique<Lookup>();
        lookup->address = address;
        lookup->started = true;
        lookup->lookup = std::make_unique<PlayerLookup>(*network_, address, profile_.statusPagePort,
                                                        lookupLimitMs_);
        Lookup* target = lookup.get();
        connect(lookup->lookup.get(), &PlayerLookup::finished, this,
                [this, target] { manualLookupFinished(*target); });
        manualLookups_.push_back(std::move(lookup));
    }
}

void PlayerDiscovery::manualLookupFinished(Lookup& lookup) {
    const PlayerLookupResult result = lookup.lookup->result();
    lookup.lookup.release()->deleteLater();
    lookup.done = true;
    const auto it = std::find_if(manualLookups_.begin(), manualLookups_.end(),
                                 [&](const auto& l) { return l.get() == &lookup; });
    if (it != manualLookups_.end()) {
        manualLookups_.erase(it); // `lookup` is gone from here on
    }
    if (!result.ok || answerIps_.contains(result.ip) || manualIps_.contains(result.ip)) {
        return;
    }
    manualIps_.insert(result.ip);
    Q_EMIT playerFound(result.ip, QString(), result.name);
}

} // namespace zd
