/*
 * Serves one HTTP request per TCP connection. accept wires each socket to a readyRead handler that
 * collects bytes until the blank line ending the head. respond parses that head and asks the
 * handler for a reply, and send writes the reply with "Connection: close" and disconnects. Each
 * connection's buffer and its answered flag live in shared pointers captured by that socket's
 * lambda, so they last exactly as long as the connection. Delayed and trickled replies run on
 * single-shot timers whose context is the socket, so they are dropped if the socket goes first.
 */
#include "tools/player-sim/HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace zd::sim {

namespace {

// A head with no blank line within this many bytes, or whose blank line starts beyond it, is
// answered with 400.
constexpr qsizetype kMaxHead = 16 * 1024;
constexpr int kTrickleParts = 10;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    default:
        // Statuses without a phrase of their own: 500 and above read "Internal Server Error", all
        // others just "Error".
        return status >= 500 ? QByteArrayLiteral("Internal Server Error")
                             : QByteArrayLiteral("Error");
    }
}

void finish(QTcpSocket* socket) {
    socket->disconnectFromHost();
}

} // namespace

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &HttpServer::accept);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return server_->listen(address, port);
}

void HttpServer::close() {
    server_->close();
}

quint16 HttpServer::port() const {
    return server_->serverPort();
}

QString HttpServer::errorString() const {
    return server_->errorString();
}

void HttpServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
            buffer->append(socket->readAll());
            // Once a reply is decided, later bytes are still read so the socket keeps draining,
            // and then they are ignored.
            if (*answered)
                return;
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // No blank line yet and still under the limit: wait for more bytes.
            if (end < 0 && buffer->size() <= kMaxHead)
                return;
            *answered = true;
            if (end < 0 || end > kMaxHead) {
                HttpReply bad;
                bad.status = 400;
                send(socket, bad);
                return;
            }
            // The head excludes the CRLFCRLF; anything after it, such as a body, is never looked
            // at.
            respond(socket, buffer->left(end));
        });
    }
}

void HttpServer::respond(QTcpSocket* socket, const QByteArray& head) {
    const std::optional<HttpHead> h =
        parseRequestHead(std::string_view(head.data(), static_cast<std::size_t>(head.size())));
    HttpReply reply;
    if (!h) {
        reply.status = 400;
    } else if (h->method != "GET") {
        reply.status = 405;
    } else {
        reply = handler_(*h);
    }
    const QByteArray method = h ? QByteArray::fromStdString(h->method) : QByteArray();
    const QByteArray path = h ? QByteArray::fromStdString(h->path) : QByteArray();
    const int status = reply.status;
    if (reply.unanswered) {
        // Whatever else the client sends is read and thrown away.
    } else if (reply.delayMs > 0) {
        // The reply is captured by value so it outlives this call, and the socket as timer context
        // cancels the send if the connection is gone first.
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { send(socket, reply); });
    } else {
        send(socket, reply);
    }
    // Emitted once the answer is decided, even when it is delayed or never sent; method and path
    // are empty for an unparsable head.
    Q_EMIT served(method, path, status);
}

void HttpServer::send(QTcpSocket* socket, const HttpReply& reply) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) +
                      "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    if (reply.trickleMs <= 0 || reply.body.isEmpty()) {
        socket->write(head + reply.body);
        finish(socket);
        return;
    }
    socket->write(head);
    // Rounded up so that ten parts cover the whole body: a 95-byte body gives parts of 10 bytes
    // with a last one of 5, and trickleMs 1000 sends one part every 100 ms.
    const qsizetype part = (reply.body.size() + kTrickleParts - 1) / kTrickleParts;
    const int step = reply.trickleMs / kTrickleParts;
    auto body = std::make_shared<QByteArray>(reply.body);
    for (int i = 0; i < kTrickleParts; ++i) {
        QTimer::singleShot(step * (i + 1), socket, [socket, body, part, i] {
            socket->write(body->mid(part * i, part));
            // Only the last part closes the connection, after its bytes have been queued.
            if (i == kTrickleParts - 1)
                finish(socket);
        });
    }
}

} // namespace zd::sim
