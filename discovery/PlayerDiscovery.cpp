#include "discovery/PlayerDiscovery.h"

#include "discovery/SsdpProtocol.h"
#include "discovery/StatusPage.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>
#include <stdexcept>
#include <string>

namespace zd {

struct PlayerDiscovery::Lookup {
    QString ip;
    QString mac;
    QNetworkReply* reply = nullptr;
    QByteArray body;
    bool started = false;
    bool done = false;
    bool ok = false;
    bool tooLarge = false;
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
        if (QNetworkReply* reply = lookup->reply) {
            lookup->reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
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

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(lookup.ip);
    url.setPort(profile_.statusPagePort);
    url.setPath(QStringLiteral("/home.fcgi"));
    QNetworkRequest request(url);
    // A player's page is answered by the player itself; a redirect elsewhere counts as failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = network_->get(request);
    lookup.reply = reply;
    Lookup* target = &lookup;
    connect(reply, &QNetworkReply::readyRead, this, [reply, target] {
        if (target->tooLarge) {
            return;
        }
        target->body += reply->readAll();
        if (target->body.size() > kMaxStatusPageBytes) {
            target->tooLarge = true;
            target->body.clear();
            reply->abort(); // finishes the lookup; nothing of it is touched after this
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, target] { lookupFinished(*target); });
    // The reply is the timer's context: a reply that finished in time takes its timer along.
    QTimer::singleShot(lookupLimitMs_, reply, [reply] { reply->abort(); });
}

void PlayerDiscovery::lookupFinished(Lookup& lookup) {
    QNetworkReply* reply = lookup.reply;
    if (!reply) {
        return;
    }
    lookup.reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (!lookup.tooLarge && reply->isOpen()) {
        lookup.body += reply->readAll();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    lookup.ok = !lookup.tooLarge && lookup.body.size() <= kMaxStatusPageBytes &&
                reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    if (lookup.ok) {
        lookup.name = QString::fromStdString(friendlyNameFromStatusPage(std::string_view(
            lookup.body.constData(), static_cast<std::size_t>(lookup.body.size()))));
    }
    lookup.body.clear();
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
