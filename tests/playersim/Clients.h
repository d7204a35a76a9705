/*
 * Test-side clients for the simulated player's loopback servers. LineClient holds one TCP
 * connection, keeps each received chunk raw and splits the stream into lines. httpGet sends one
 * request with Connection: close, waits for the close and splits the reply into status, head and
 * body with timings. search sends one UDP datagram and collects the replies, and header reads a
 * value out of a reply.
 */
#pragma once

// Loopback clients for the simulated player's servers. They wait by running the event loop,
// so a player living in the test's own thread keeps answering meanwhile.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

namespace zd::sim::testing {

// This is an SSDP discovery request to the standard multicast group, asking every device type to
// answer; the empty line ends it.
inline const QByteArray kSearch = "M-SEARCH * HTTP/1.1\r\n"
                                  "HOST: 239.255.255.250:1900\r\n"
                                  "MAN: \"ssdp:discover\"\r\n"
                                  "MX: 3\r\n"
                                  "ST: ssdp:all\r\n"
                                  "\r\n";

class LineClient {
public:
    LineClient(const QString& host, quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const QByteArray chunk = socket.readAll();
            chunks.append(chunk);
            pending += chunk;
            // A trailing part without LF stays in pending for the next chunk, and a CR before the
            // LF stays in the line: "a\r\nb" yields the line "a\r" with "b" pending.
            for (qsizetype lf; (lf = pending.indexOf('\n')) >= 0;) {
                lines.append(pending.left(lf));
                pending.remove(0, lf + 1);
            }
        });
        socket.connectToHost(host, port);
    }

    bool connected(int timeoutMs = 3000) {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               timeoutMs);
    }
    void send(const QByteArray& line, const QByteArray& end = "\r\n") {
        socket.write(line + end);
        socket.flush();
    }
    bool waitLines(qsizetype n, int timeoutMs = 3000) {
        return QTest::qWaitFor([&] { return lines.size() >= n; }, timeoutMs);
    }
    bool waitClosed(int timeoutMs = 3000) {
        return QTest::qWaitFor(
            [this] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
    // An index past the end gives an empty string.
    std::string line(qsizetype i) const { return lines.value(i).toStdString(); }

    QTcpSocket socket;
    QList<QByteArray> lines;
    QList<QByteArray> chunks;
    QByteArray pending;
};

struct HttpResult {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool complete = false;   // the server closed after a whole answer
    qint64 firstByteMs = -1; // from the request to the first byte of the answer
    qint64 totalMs = -1;     // from the request to the close
};

inline HttpResult httpGet(const QString& host, quint16 port, const QByteArray& path,
                          const QByteArray& method = "GET", int timeoutMs = 5000) {
    HttpResult r;
    QTcpSocket s;
    QByteArray all;
    QElapsedTimer clock;
    QObject::connect(&s, &QTcpSocket::readyRead, [&] {
        if (r.firstByteMs < 0)
            r.firstByteMs = clock.elapsed();
        all += s.readAll();
    });
    s.connectToHost(host, port);
    // Without a connection the result keeps its defaults: status 0, not complete, and both times
    // -1.
    if (!QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
        return r;
    // The clock starts only once connected, so the times leave out connection setup.
    clock.start();
    s.write(method + ' ' + path + " HTTP/1.1\r\nHost: " + host.toLatin1() +
            "\r\nConnection: close\r\n\r\n");
    // A timeout leaves complete false, but whatever arrived is still parsed below.
    r.complete =
        QTest::qWaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    r.totalMs = clock.elapsed();
    all += s.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    r.head = all.left(end);
    r.body = all.mid(end + 4);
    // The status is the second word of the first line, so "HTTP/1.1 200 OK" gives 200; a line with
    // fewer words leaves 0.
    const QList<QByteArray> first = r.head.left(r.head.indexOf("\r\n")).split(' ');
    if (first.size() >= 2)
        r.status = first[1].toInt();
    return r;
}

// Sends one search and collects the answers that arrive within `collectMs`.
inline QList<QByteArray> search(const QHostAddress& to, quint16 port, const QByteArray& datagram,
                                int expected, int collectMs = 3000) {
    QUdpSocket s;
    QList<QByteArray> answers;
    // Port 0 lets the system choose the port, and the answers come back to it.
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&s, &QUdpSocket::readyRead, [&] {
        while (s.hasPendingDatagrams()) {
            QByteArray d(static_cast<qsizetype>(s.pendingDatagramSize()), '\0');
            s.readDatagram(d.data(), d.size());
            answers.append(d);
        }
    });
    s.writeDatagram(datagram, to, port);
    (void)QTest::qWaitFor([&] { return answers.size() >= expected; }, collectMs);
    return answers;
}

// The value of a header line "NAME: value" in an SSDP answer.
inline QByteArray header(const QByteArray& datagram, const QByteArray& name) {
    for (const QByteArray& l : datagram.split('\n')) {
        const QByteArray line = l.trimmed();
        // This is a case-sensitive prefix match of the name and colon on trimmed lines. The first
        // match wins, and an absent header gives an empty array.
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

} // namespace zd::sim::testing
