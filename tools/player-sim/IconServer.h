#pragma once

#include "tools/player-sim/Faults.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

namespace zd::sim {

class HttpServer;
class Pictures;

// Stands in for the device vendor's icon server: "/icons/png/light/NAME.png" for any NAME of
// letters, digits, '-' and '_'. For the demo it also stands in for the maker's web server:
// "/Software/Update.ini" (release 1 of Zonedeck) and the manual page. Everything else is 404.
class IconServer : public QObject {
    Q_OBJECT
public:
    explicit IconServer(QObject* parent = nullptr);
    ~IconServer() override;

    // Port 0 picks a free port. False when the address cannot be bound (errorString()).
    bool start(const QHostAddress& address, quint16 port = 0);
    void stop();
    quint16 port() const { return port_; }
    // "ADDRESS:PORT", what the program takes as the icon host.
    QString host() const { return host_; }
    QString errorString() const { return error_; }

    // Thread-safe. Only pictureDelayMs, picturesMissing, picturesUnanswered and vanished
    // apply here; vanished stops listening (connections are refused) and switching it back
    // listens again on the same port, in the server's own thread.
    void setFaults(const Faults& faults);
    QList<QByteArray> paths() const;
    void clearPaths();

Q_SIGNALS:
    void served(const QByteArray& path, int status);

private:
    HttpServer* http_ = nullptr;
    std::unique_ptr<Pictures> pictures_;
    mutable std::mutex mutex_;
    Faults faults_;
    QList<QByteArray> paths_;
    std::atomic<quint16> port_{0};
    QHostAddress address_;
    QString host_;
    QString error_;
};

} // namespace zd::sim
