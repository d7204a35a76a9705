/*
 * Listens on one UDP socket for SSDP searches and answers each from the identity given at
 * construction. start() binds the socket, joining the multicast group on every suitable interface
 * when the address is multicast, and connects readyRead to read(). read() passes each datagram
 * through parseSearch and ssdpAnswers and sends the answers back to the sender. stop() drops the
 * socket, so port() reads 0 again and a later start() begins afresh.
 */
#include "tools/player-sim/SsdpResponder.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace zd::sim {

SsdpResponder::SsdpResponder(SsdpIdentity identity, QObject* parent)
    : QObject(parent), identity_(std::move(identity)) {}

SsdpResponder::~SsdpResponder() = default;

bool SsdpResponder::start(const QHostAddress& address, quint16 port) {
    // Calling start again replaces any socket that is already listening.
    stop();
    socket_ = new QUdpSocket(this);
    bool ok = false;
    if (address.isMulticast()) {
        // ShareAddress with ReuseAddressHint lets other SSDP listeners on this host bind the same
        // port.
        ok = socket_->bind(QHostAddress::AnyIPv4, port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) &&
             joinEverywhere(address);
    } else {
        ok = socket_->bind(address, port);
    }
    if (!ok) {
        // The error text is read before stop() deletes the socket it comes from.
        error_ = socket_->errorString();
        stop();
        return false;
    }
    connect(socket_, &QUdpSocket::readyRead, this, &SsdpResponder::read);
    return true;
}

bool SsdpResponder::joinEverywhere(const QHostAddress& group) {
    // A player with two network ports hears a search on either; the kernel alone would join
    // on the one its routes pick.
    bool joined = false;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::CanMulticast)) {
            // The join comes first in the or, so every interface is tried even after an earlier
            // one has succeeded.
            joined = socket_->joinMulticastGroup(group, i) || joined;
        }
    }
    // When no interface accepted the group, the kernel's own choice of interface is the fallback.
    return joined || socket_->joinMulticastGroup(group);
}

void SsdpResponder::stop() {
    delete socket_;
    socket_ = nullptr;
}

quint16 SsdpResponder::port() const {
    return socket_ ? socket_->localPort() : 0;
}

void SsdpResponder::read() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        // A datagram longer than 8192 bytes is cut to that size before parsing.
        const QNetworkDatagram d = socket_->receiveDatagram(8192);
        const QByteArray data = d.data();
        const std::optional<std::string> st =
            parseSearch(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        if (!st)
            continue;
        const std::vector<std::string> answers = ssdpAnswers(identity_, *st);
        // Datagrams that are no search, or name an unknown target, send nothing and are not
        // counted.
        if (answers.empty())
            continue;
        for (const std::string& a : answers)
            socket_->writeDatagram(QByteArray::fromStdString(a), d.senderAddress(), d.senderPort());
        ++searches_;
        Q_EMIT searchAnswered(d.senderAddress(), d.senderPort(), static_cast<int>(answers.size()));
    }
}

} // namespace zd::sim
