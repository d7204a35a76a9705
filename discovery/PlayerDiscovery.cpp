#include "discovery/PlayerDiscovery.h"

#include "discovery/SsdpProtocol.h"
#include "discovery/StatusPage.h"
#include "platform/http/HttpGet.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <QUrl>
#include <stdexcept>
#include <string>

namespace zd {

struct PlayerDiscovery::Lookup {
    QString ip;
    QString mac;
    HttpGet* get = nullptr;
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

    const QByteArray request = QByteArray::fromStdString(ssdpSearchRequest());
    for (const HostPort& target : profile_.ssdpTargets) {
        const QHostAddress address(QString::fromStdString(target.host));
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            throw std::runtime_error("SSDP target is no IPv4 address: " + target.host);
        }
        if (ipv4_->writeDatagram(request, address, target.port) != request.size()) {
            throw std::runtime_error("SSDP search to " + target.host + ":" +
                                     std::to_string(target.port) +
                                     " not sent: " + describe(*ipv4_));
        }
    }
}

void PlayerDiscovery::Stop() {
    ++generation_;
    closeSocket(ipv4_, this);
    closeSocket(ipv6_, this);
    forgetLookups();
}

void PlayerDiscovery::forgetLookups() {
    // Taken out first: aborting a reply may run code that looks at the queue.
    auto old = std::move(lookups_);
    lookups_.clear();
    running_ = 0;
    for (const auto& lookup : old) {
        if (HttpGet* get = lookup->get) {
            lookup->get = nullptr;
            get->disconnect(this);
            get->abort();
            get->deleteLater();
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
    auto lookup = std::make_unique<Lookup>();
    lookup->ip = QString::fromStdString(answer->ip);
    lookup->mac = QString::fromStdString(answer->mac);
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

    HttpRequest request;
    request.url.setScheme(QStringLiteral("http"));
    request.url.setHost(lookup.ip);
    request.url.setPort(profile_.statusPagePort);
    request.url.setPath(QStringLiteral("/home.fcgi"));
    request.maxBytes = kMaxStatusPageBytes;
    request.timeLimitMs = lookupLimitMs_;
    // A player's page is answered by the player itself; a redirect elsewhere counts as failure.
    request.followRedirects = false;
    lookup.get = new HttpGet(*network_, std::move(request), this);
    Lookup* target = &lookup;
    connect(lookup.get, &HttpGet::finished, this,
            [this, target](const HttpResult& result) { lookupFinished(*target, result); });
}

void PlayerDiscovery::lookupFinished(Lookup& lookup, const HttpResult& result) {
    HttpGet* get = lookup.get;
    if (!get) {
        return;
    }
    lookup.get = nullptr;
    get->disconnect(this);
    get->deleteLater();
    lookup.ok = result.ok();
    if (lookup.ok) {
        lookup.name = QString::fromStdString(friendlyNameFromStatusPage(std::string_view(
            result.body.constData(), static_cast<std::size_t>(result.body.size()))));
    }
    lookup.done = true;
    --running_;

    startWaitingLookups();
    deliverFinished();
}

void PlayerDiscovery::deliverFinished() {
    const quint64 generation = generation_;
    while (generation == generation_ && !lookups_.empty() && lookups_.front()->done) {
        const std::unique_ptr<Lookup> lookup = std::move(lookups_.front());
        lookups_.pop_front();
        if (lookup->ok) {
            // A receiver may start a new search from here; the loop then ends.
            Q_EMIT playerFound(lookup->ip, lookup->mac, lookup->name);
        }
    }
}

} // namespace zd
