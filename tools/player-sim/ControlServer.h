#pragma once

#include "tools/player-sim/Faults.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QTcpServer;

namespace zd::sim {

class ControlConnection;

// The player's control port: request lines in (ended by LF, a CR before it dropped), answer
// lines out, each ended by LF, in the order their requests came. Faults are read per request
// line, so a test can change them between requests.
class ControlServer : public QObject {
    Q_OBJECT
public:
    // Called for every request line, without its line end; `crlf` tells whether a CR came
    // before the LF. Returns the answer lines, without line ends.
    using Handler =
        std::function<std::vector<std::string>(const QByteArray& line, bool crlf, int connection)>;
    using FaultSource = std::function<Faults()>;

    ControlServer(Handler handler, FaultSource faults, QObject* parent = nullptr);
    ~ControlServer() override;

    // Port 0 picks a free port. False when the address cannot be bound (errorString()).
    bool listen(const QHostAddress& address, quint16 port);
    // Stops listening and drops every open connection.
    void close();
    // Aborts every open connection; listening goes on.
    void dropConnections();
    quint16 port() const;
    QString errorString() const;

    // Connections accepted so far; they are numbered from 1 in this order.
    int connectionCount() const { return accepted_; }
    // Connections open now.
    int openConnections() const { return static_cast<int>(open_.size()); }

    // Queues `line` (an LF is added) on every open connection, behind their answers.
    void broadcast(const QByteArray& line);

Q_SIGNALS:
    void connectionOpened(int connection);
    void connectionClosed(int connection);

private:
    void accept();

    Handler handler_;
    FaultSource faults_;
    QTcpServer* server_;
    std::map<int, ControlConnection*> open_;
    int accepted_ = 0;
};

} // namespace zd::sim
