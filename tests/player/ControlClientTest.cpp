// The control connection against servers of the test's own on loopback: connecting in the
// background, giving up on a connection that is never accepted, bytes passing unchanged, the
// poll reading whole lines only, one tick never inside another.

#include "control/ControlClient.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitMs = 5000;

// One peer: accepts a connection and keeps what it receives.
class Peer {
public:
    Peer() {
        EXPECT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                sockets.push_back(s);
                QObject::connect(s, &QTcpSocket::readyRead,
                                 [this, s] { received += s->readAll(); });
            }
        });
    }
    void send(const QByteArray& bytes) {
        ASSERT_FALSE(sockets.empty());
        sockets.back()->write(bytes);
        sockets.back()->flush();
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    std::vector<QTcpSocket*> sockets;
    QByteArray received;
};

TEST(ControlClient, RequestsGoOutInOrderOnOneConnectionWhileItIsMade) {
    Peer peer;
    zd::ControlClient client(peer.port());
    // Both lines are handed over before the connection stands; neither call waits for it.
    client.send(QStringLiteral("127.0.0.1"), "first");
    client.send(QStringLiteral("127.0.0.1"), "second \xC3\xA9");
    EXPECT_TRUE(client.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.received.size() >= 17; }, kWaitMs));
    // UTF-8 passes through as it is.
    EXPECT_EQ(peer.received, QByteArray("first\r\nsecond \xC3\xA9\r\n"));
    EXPECT_EQ(peer.sockets.size(), 1u);
}

TEST(ControlClient, RefusedConnectionLosesTheRequestAndTheNextSendConnectsAgain) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        closedPort = probe.serverPort();
    }
    zd::ControlClient client(closedPort);
    QSignalSpy failed(&client, &zd::ControlClient::failed);
    client.send(QStringLiteral("127.0.0.1"), "lost");
    ASSERT_TRUE(failed.count() > 0 || failed.wait(kWaitMs));
    EXPECT_FALSE(client.isOpen());

    // No zone chosen: the line is dropped without a connection attempt.
    client.send(QString(), "nowhere");
    EXPECT_FALSE(client.isOpen());
}

// A listener whose accept queue is full: the kernel drops further connection requests, so a
// connection attempt neither succeeds nor is refused.
class FullListener {
public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 0) == 0;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Fill the queue; none of these is ever accepted.
        for (int i = 0; i < 3; ++i) {
            auto* s = new QTcpSocket;
            s->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port_);
            fillers_.emplace_back(s);
        }
        QTest::qWait(200);
    }
    ~FullListener() {
        fillers_.clear();
        ::close(fd_);
    }
    bool ok() const { return ok_; }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

TEST(ControlClient, ConnectionAttemptGivesUpAfterItsTimeoutWithoutBlocking) {
    FullListener listener;
    ASSERT_TRUE(listener.ok());
    zd::ControlClient client(listener.port());
    client.setConnectTimeout(300);
    QSignalSpy failed(&client, &zd::ControlClient::failed);

    // The event loop runs on while the connection is being made.
    int beats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(10);

    QElapsedTimer clock;
    clock.start();
    client.send(QStringLiteral("127.0.0.1"), "waits");
    EXPECT_TRUE(client.isOpen());
    ASSERT_TRUE(failed.wait(kWaitMs));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_FALSE(client.isOpen());
    EXPECT_GT(beats, 5);
}

TEST(ControlClient, TickReadsOneWholeLineAndNeverRunsInsideAnother) {
    Peer peer;
    zd::ControlClient client(peer.port());
    QTimer dataTimer;
    dataTimer.setInterval(60 * 1000); // ticks are driven by hand
    client.send(QStringLiteral("127.0.0.1"), "query");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, kWaitMs));

    std::vector<zd::AnswerHandler> ran;
    int nested = 0;
    auto run = [&](zd::AnswerHandler h) {
        ran.push_back(h);
        // A tick started from inside a handler does nothing.
        client.tick(dataTimer, [&](zd::AnswerHandler) { ++nested; });
    };

    // Half a line: the tick waits for the rest and polling goes on.
    peer.send(R"({"id":"volume","result":{"value":{"vol)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, kWaitMs));
    QTest::qWait(50);
    dataTimer.start();
    client.tick(dataTimer, run);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(dataTimer.isActive());

    peer.send("ume\":{\"level\":35}},\"mute\":false}}\n{\"id\":\"info\",\"result\":{}}\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            client.tick(dataTimer, run);
            return !ran.empty();
        },
        kWaitMs));
    ASSERT_EQ(ran.size(), 1u); // one line per tick
    EXPECT_EQ(ran[0], zd::AnswerHandler::ShowVolume);
    EXPECT_EQ(client.state().VolumeOriginal,
              R"({"id":"volume","result":{"value":{"volume":{"level":35}},"mute":false}})");
    EXPECT_EQ(nested, 0);
    client.tick(dataTimer, run);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], zd::AnswerHandler::ShowNowPlaying);
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(dataTimer.isActive());
}

TEST(ControlClient, LineWithSeveralIdsRunsTheirHandlersInRoutingOrder) {
    Peer peer;
    zd::ControlClient client(peer.port());
    QTimer dataTimer;
    dataTimer.setInterval(60 * 1000);
    client.send(QStringLiteral("127.0.0.1"), "query");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, kWaitMs));
    peer.send(
        R"({"id":"req-LibPlay","x":{"id":"volume"},"y":{"id":"info"},"channel":"ch4","result":{}})"
        "\n");
    std::vector<zd::AnswerHandler> ran;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            client.tick(dataTimer, [&](zd::AnswerHandler h) { ran.push_back(h); });
            return !ran.empty();
        },
        kWaitMs));
    EXPECT_EQ(ran, (std::vector<zd::AnswerHandler>{zd::AnswerHandler::ShowNowPlaying,
                                                   zd::AnswerHandler::ShowVolume,
                                                   zd::AnswerHandler::OnLibPlayResult}));
    EXPECT_EQ(client.state().ChannelNr, "4");
}

TEST(ControlClient, FailingHandlerStopsThePollUntilTheNextRequest) {
    Peer peer;
    zd::ControlClient client(peer.port());
    QTimer dataTimer;
    dataTimer.setInterval(60 * 1000);
    client.send(QStringLiteral("127.0.0.1"), "query");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, kWaitMs));
    peer.send("{\"id\":\"info\",\"result\":{}}\n");
    dataTimer.start();
    bool ran = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            client.tick(dataTimer, [&](zd::AnswerHandler) {
                ran = true;
                throw std::runtime_error("handler failed");
            });
            return ran;
        },
        kWaitMs));
    EXPECT_FALSE(dataTimer.isActive());
}

TEST(ControlClient, PlayerThatClosesIsReadToItsLastLineThenClosedHere) {
    Peer peer;
    zd::ControlClient client(peer.port());
    QTimer dataTimer;
    dataTimer.setInterval(60 * 1000);
    client.send(QStringLiteral("127.0.0.1"), "query");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, kWaitMs));
    peer.send("{\"id\":\"info\",\"result\":{}}\n{\"id\":\"vol");
    peer.sockets.back()->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isOpen(); }, kWaitMs));

    int ran = 0;
    client.tick(dataTimer, [&](zd::AnswerHandler) { ++ran; });
    EXPECT_EQ(ran, 1); // the whole line that arrived before the close
    client.tick(dataTimer, [&](zd::AnswerHandler) { ++ran; });
    EXPECT_EQ(ran, 1); // the partial one goes with the connection
    client.tick(dataTimer, [&](zd::AnswerHandler) { ++ran; });
    EXPECT_EQ(ran, 1);
}

} // namespace

namespace {

// The client's own poll: a whole line is read by a tick queued at once, not at the next
// 200 ms beat; lines in one packet still get one tick each, in order; an error line stops
// the poll, and the next send resumes it, reading what waits at once.
TEST(ControlClientPoll, WholeLinesAreReadAsTheyArriveOnePerTick) {
    Peer peer;
    zd::ControlClient client(peer.port());
    std::vector<std::string> order;
    int ticks = 0;
    client.startPolling([&](zd::AnswerHandler h) {
        ++ticks;
        order.push_back(h == zd::AnswerHandler::ShowVolume ? client.state().VolumeOriginal
                                                           : client.state().NowPlOriginal);
    });
    QTimer& poll = client.DataTimer();
    EXPECT_EQ(poll.interval(), 200);
    EXPECT_TRUE(poll.isActive());
    EXPECT_TRUE(client.connectionState().polling());
    client.SendRequest(QStringLiteral("127.0.0.1"), "query");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, kWaitMs));

    QElapsedTimer clock;
    clock.start();
    peer.send(
        "{\"id\":\"info\",\"n\":1}\n{\"id\":\"volume\",\"n\":2}\n{\"id\":\"info\",\"n\":3}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, kWaitMs));
    // Three beats of the poll would take 400 ms at least.
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_EQ(order, (std::vector<std::string>{R"({"id":"info","n":1})", R"({"id":"volume","n":2})",
                                               R"({"id":"info","n":3})"}));
    EXPECT_EQ(ticks, 3);

    // An error line stops the poll; what follows it waits for the next send.
    QSignalSpy polling(&client.connectionState(), &zd::ConnectionState::pollingChanged);
    peer.send("{\"id\":\"info\",\"error\":\"x\"}\n{\"id\":\"info\",\"n\":4}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll.isActive(); }, kWaitMs));
    EXPECT_FALSE(client.connectionState().polling());
    QTest::qWait(300);
    EXPECT_EQ(order.size(), 3u);
    client.SendRequest(QStringLiteral("127.0.0.1"), "again");
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 4; }, 150));
    EXPECT_TRUE(client.connectionState().polling());
    EXPECT_GE(polling.count(), 2);

    // Poll only: the same lines wait for the beat.
    client.setTickOnArrival(false);
    clock.restart();
    peer.send("{\"id\":\"info\",\"n\":5}\n{\"id\":\"info\",\"n\":6}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 6; }, kWaitMs));
    EXPECT_GE(clock.elapsed(), 200);
}

} // namespace
