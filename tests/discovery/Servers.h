#pragma once

// Stand-ins the discovery tests start on loopback: an SSDP responder whose answers the test
// writes, a web server with one fixed behaviour, and simulated players sharing one status
// page port (the profile has one).

#include "platform/net/NetworkProfile.h"
#include "tools/player-sim/Player.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <memory>
#include <string>
#include <vector>

namespace zd::test {

// An SSDP answer naming `ip` and `mac` in its LOCATION, with the player search target.
inline QByteArray nuvoAnswer(const QString& ip, const QString& mac) {
    return "HTTP/1.1 200 OK\r\n"
           "CACHE-CONTROL: max-age=1800\r\n"
           "LOCATION: http://" +
           ip.toLatin1() + ":80/upnp/" + mac.toLatin1() +
           ".xml\r\n"
           "ST: urn:schemas-nuvotechnologies-com:device:Player:1\r\n"
           "\r\n";
}

// The same answer from a device of another kind.
inline QByteArray rootDeviceAnswer(const QString& ip, const QString& mac) {
    return "HTTP/1.1 200 OK\r\n"
           "LOCATION: http://" +
           ip.toLatin1() + ":80/upnp/" + mac.toLatin1() +
           ".xml\r\n"
           "ST: upnp:rootdevice\r\n"
           "\r\n";
}

// Answers every datagram it receives with `answers`, in order, from its own socket.
class SsdpStandIn {
public:
    explicit SsdpStandIn(const QString& address) {
        ok_ = socket_.bind(QHostAddress(address), 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, [this] {
            while (socket_.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket_.receiveDatagram();
                received.append(d);
                for (const QByteArray& a : answers) {
                    socket_.writeDatagram(a, d.senderAddress(), d.senderPort());
                }
            }
        });
    }
    bool ok() const { return ok_; }
    zd::HostPort target() const {
        return {socket_.localAddress().toString().toStdString(), socket_.localPort()};
    }

    QList<QByteArray> answers;
    QList<QNetworkDatagram> received;

private:
    QUdpSocket socket_;
    bool ok_ = false;
};

// A web server that gives every request the same treatment: `reply` (raw bytes, then close)
// after `delayMs`, or nothing at all when `silent`.
class WebStandIn {
public:
    WebStandIn(const QString& address, quint16 port) {
        ok_ = server_.listen(QHostAddress(address), port);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->property("answered").isNull()) {
                        return;
                    }
                    buffer_[s] += s->readAll();
                    if (!buffer_[s].contains("\r\n\r\n")) {
                        return;
                    }
                    s->setProperty("answered", true);
                    requests.append(buffer_.take(s));
                    if (silent) {
                        return;
                    }
                    QTimer::singleShot(delayMs, s, [this, s] {
                        s->write(reply);
                        s->disconnectFromHost();
                        ++answered;
                    });
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool ok() const { return ok_; }

    QByteArray reply;
    int delayMs = 0;
    bool silent = false;
    QList<QByteArray> requests;
    int answered = 0;

private:
    QTcpServer server_;
    bool ok_ = false;
    QHash<QTcpSocket*, QByteArray> buffer_;
};

inline QByteArray httpReply(const QByteArray& statusLine, const QByteArray& body,
                            const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 " + statusLine +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

inline QByteArray statusPage(const QByteArray& name) {
    return "<html><body><table><tr><td>Friendly Name</td><td>" + name +
           "</td></tr></table></body></html>";
}

// A port free for TCP on every one of `addresses`, or 0.
inline quint16 portFreeOn(const QStringList& addresses) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress(addresses.front()), 0)) {
            return 0;
        }
        const quint16 port = first.serverPort();
        std::vector<std::unique_ptr<QTcpServer>> others;
        bool all = true;
        for (qsizetype i = 1; i < addresses.size() && all; ++i) {
            others.push_back(std::make_unique<QTcpServer>());
            all = others.back()->listen(QHostAddress(addresses[i]), port);
        }
        if (all) {
            return port;
        }
    }
    return 0;
}

// A simulated player on `address` with its web server on `httpPort`, a unicast SSDP
// responder on a free port and a control port of its own.
inline std::unique_ptr<zd::sim::Player> simulatedPlayer(const std::string& address,
                                                        const std::string& name,
                                                        const std::string& mac, quint16 httpPort,
                                                        zd::sim::PlayerConfig c = {}) {
    c.address = address;
    c.name = name;
    c.mac = mac;
    c.httpPort = httpPort;
    c.controlPort = 0;
    c.ssdpAddress = address;
    c.ssdpPort = 0;
    return std::make_unique<zd::sim::Player>(c);
}

inline zd::HostPort ssdpTargetOf(const zd::sim::Player& p) {
    return {p.config().address, p.ssdpPort()};
}

} // namespace zd::test
