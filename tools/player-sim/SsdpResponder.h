#pragma once

#include "tools/player-sim/Wire.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace zd::sim {

// Answers SSDP searches for one player, each answer a datagram sent back to the searcher.
class SsdpResponder : public QObject {
    Q_OBJECT
public:
    explicit SsdpResponder(SsdpIdentity identity, QObject* parent = nullptr);
    ~SsdpResponder() override;

    // Listens on address:port (port 0 picks one). A multicast address (239.255.255.250)
    // binds the port on every local address and joins that group; any other address is
    // bound as it stands. False when binding or joining fails (errorString()).
    bool start(const QHostAddress& address, quint16 port);
    void stop();
    quint16 port() const;
    QString errorString() const { return error_; }

    // Searches answered so far (with at least one datagram).
    int searchCount() const { return searches_; }

Q_SIGNALS:
    void searchAnswered(const QHostAddress& sender, quint16 senderPort, int datagrams);

private:
    void read();
    // Joins `group` on every interface that is up and can multicast.
    bool joinEverywhere(const QHostAddress& group);

    SsdpIdentity identity_;
    QUdpSocket* socket_ = nullptr;
    QString error_;
    int searches_ = 0;
};

} // namespace zd::sim
