/*
 * Serves canned HTTP answers on a loopback port chosen by the system. Each accepted socket
 * collects bytes in pending_ until the headers end. The request path is then recorded and
 * signalled, and looked up in responses_ (404 if absent). The answer is either written at once or
 * kept in held_ until releaseHeld. Held sockets are QPointers, so any that have since closed are
 * skipped.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system pick a free port, which baseUrl then reports.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

void LocalHttpServer::setResponse(const QByteArray& path, Response response) {
    responses_.insert(path, std::move(response));
}

std::string LocalHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort());
}

// The port was free a moment ago and is closed again, so a connection to it is refused unless
// something else binds it in the meantime.
quint16 LocalHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Drops any partly received headers for a socket that goes away.
        connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
    }
}

void LocalHttpServer::read(QTcpSocket* socket) {
    QByteArray& data = pending_[socket];
    data += socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = data.left(data.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    // "GET /x HTTP/1.1" split at spaces gives "/x". A request line with no second field gives an
    // empty path.
    const QByteArray path = requestLine.size() >= 2 ? requestLine.at(1) : QByteArray();
    requested_.append(path);
    Q_EMIT requestReceived(path);
    const Response response = responses_.value(path, Response{404, "not here", false});
    if (response.hold) {
        held_.append({socket, response});
        return;
    }
    answer(socket, response);
}

void LocalHttpServer::releaseHeld() {
    // held_ is emptied before any answer is written.
    const auto held = std::exchange(held_, {});
    for (const auto& [socket, response] : held) {
        if (socket)
            answer(socket, response);
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const Response& response) {
    const QByteArray reason = response.status == 200 ? "OK" : "Status";
    socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason +
                  "\r\nContent-Type: text/plain\r\nContent-Length: " +
                  QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n");
    socket->write(response.body);
    socket->disconnectFromHost();
}
