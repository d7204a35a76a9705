#pragma once

#include "tools/player-sim/Wire.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace zd::sim {

struct HttpReply {
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8");
    QByteArray body;
    int delayMs = 0;         // wait before anything is sent
    int trickleMs = 0;       // send the head at once and the body in ten parts over this time
    bool unanswered = false; // send nothing; the connection stays until the client closes it
};

// A small web server: one GET per connection, answered with "Connection: close". Other
// methods get 405, a malformed or over-long head 400.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpHead&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // Port 0 picks a free port. False when the address cannot be bound (errorString()).
    bool listen(const QHostAddress& address, quint16 port);
    void close();
    quint16 port() const;
    QString errorString() const;

Q_SIGNALS:
    // A request was read and its answer decided (it may still be on its way).
    void served(const QByteArray& method, const QByteArray& path, int status);

private:
    void accept();
    void respond(QTcpSocket* socket, const QByteArray& head);
    void send(QTcpSocket* socket, const HttpReply& reply);

    Handler handler_;
    QTcpServer* server_;
};

} // namespace zd::sim
