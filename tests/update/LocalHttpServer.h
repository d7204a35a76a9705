#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 for the update tests: answers GET requests from a table
// of paths, 404 for the rest, and can hold answers back until the test releases them.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool hold = false; // keep the request waiting until releaseHeld()
    };

    LocalHttpServer();

    void setResponse(const QByteArray& path, Response response);
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    QList<QByteArray> requestedPaths() const { return requested_; }
    // Answers every held request.
    void releaseHeld();

    // A loopback port where nothing listens (connections are refused).
    static quint16 closedPort();

Q_SIGNALS:
    void requestReceived(const QByteArray& path);

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer server_;
    QHash<QByteArray, Response> responses_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<QPair<QPointer<QTcpSocket>, Response>> held_;
    QList<QByteArray> requested_;
};
