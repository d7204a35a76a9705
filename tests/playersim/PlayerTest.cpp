// One simulated player answering real clients on loopback.

#include "tools/player-sim/Player.h"

#include "Clients.h"
#include "Cutting.h"
#include "tools/player-sim/IconServer.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace zd::sim;
using namespace zd::sim::testing;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");

// All three ports are 0 so the system picks free ones; tests read them back from the player
// instead of assuming numbers.
PlayerConfig config() {
    PlayerConfig c;
    c.address = "127.0.0.2";
    c.name = "Woonkamer";
    c.mac = "0022F4A10002";
    c.controlPort = 0;
    c.httpPort = 0;
    c.ssdpAddress = "127.0.0.2";
    c.ssdpPort = 0;
    return c;
}

class PlayerSockets : public ::testing::Test {
protected:
    void SetUp() override { start(config()); }

    // Assigning the new player destroys the previous one, so tests can restart with another
    // config; the ASSERT only leaves this helper, not the test.
    void start(const PlayerConfig& c) {
        player = std::make_unique<Player>(c);
        ASSERT_TRUE(player->start()) << player->errorString().toStdString();
    }
    std::unique_ptr<LineClient> connect() {
        auto client = std::make_unique<LineClient>(kHost, player->controlPort());
        // EXPECT rather than ASSERT because this helper returns a value; a failed connect still
        // hands back the client.
        EXPECT_TRUE(client->connected());
        return client;
    }
    HttpResult get(const QByteArray& path, const QByteArray& method = "GET") {
        return httpGet(kHost, player->httpPort(), path, method);
    }

    std::unique_ptr<Player> player;
};

} // namespace

TEST_F(PlayerSockets, SearchIsAnsweredWithRootUuidAndNuvoDatagrams) {
    // One search brings three datagrams, root device, uuid and the Nuvo player type, all naming
    // the same description, but one searchAnswered signal and one count.
    QSignalSpy answered(player.get(), &Player::searchAnswered);
    const QList<QByteArray> answers = search(QHostAddress(kHost), player->ssdpPort(), kSearch, 3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(header(answers[0], "ST"), "upnp:rootdevice");
    EXPECT_TRUE(header(answers[1], "ST").startsWith("uuid:"));
    EXPECT_EQ(header(answers[2], "ST"), "urn:schemas-nuvotechnologies-com:device:Player:1");
    const QByteArray location =
        "http://127.0.0.2:" + QByteArray::number(player->httpPort()) + "/upnp/0022F4A10002.xml";
    for (const QByteArray& a : answers)
        EXPECT_EQ(header(a, "LOCATION"), location);
    EXPECT_EQ(answered.size(), 1);
    EXPECT_EQ(player->searchesAnswered(), 1);

    // The description the LOCATION names is served.
    const HttpResult d = get("/upnp/0022F4A10002.xml");
    EXPECT_EQ(d.status, 200);
    EXPECT_TRUE(d.body.contains("<friendlyName>Woonkamer</friendlyName>"));
}

TEST_F(PlayerSockets, SearchForAnotherTargetGetsNoAnswer) {
    QByteArray other = kSearch;
    other.replace("ssdp:all", "urn:schemas-upnp-org:device:MediaRenderer:1");
    // Loopback keeps the order: answers to the first search would come before those to the
    // second.
    QUdpSocket s;
    ASSERT_TRUE(s.bind(QHostAddress(QHostAddress::LocalHost), 0));
    s.writeDatagram(other, QHostAddress(kHost), player->ssdpPort());
    s.writeDatagram(kSearch, QHostAddress(kHost), player->ssdpPort());
    QList<QByteArray> got;
    QObject::connect(&s, &QUdpSocket::readyRead, [&] {
        while (s.hasPendingDatagrams()) {
            QByteArray d(static_cast<qsizetype>(s.pendingDatagramSize()), '\0');
            s.readDatagram(d.data(), d.size());
            got.append(d);
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() >= 3; }, 3000));
    // Only one search is counted, so the other-target search got no answer and the three datagrams
    // all belong to ssdp:all.
    EXPECT_EQ(header(got[0], "ST"), "upnp:rootdevice");
    EXPECT_EQ(player->searchesAnswered(), 1);
}

TEST_F(PlayerSockets, NuvoAnswerCountIsConfigurable) {
    // Restarts the player for each count; answers total the two fixed ones plus n with the Nuvo
    // type, so n of 0 gives 2 datagrams and n of 2 gives 4.
    for (const int n : {0, 2}) {
        SCOPED_TRACE(n);
        PlayerConfig c = config();
        c.nuvoAnswers = n;
        start(c);
        const QList<QByteArray> answers =
            search(QHostAddress(kHost), player->ssdpPort(), kSearch, 2 + n);
        ASSERT_EQ(answers.size(), 2 + n);
        int nuvo = 0;
        for (const QByteArray& a : answers)
            nuvo += a.contains("\r\nST: urn:schemas-nuvotechnologies-com") ? 1 : 0;
        EXPECT_EQ(nuvo, n);
    }
}

TEST_F(PlayerSockets, StatusPageCarriesTheFriendlyNameRow) {
    const HttpResult page = get("/home.fcgi");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.complete);
    EXPECT_TRUE(page.body.contains("Friendly Name</td><td>Woonkamer</td>"));
    EXPECT_TRUE(page.head.contains("Connection: close"));
}

TEST_F(PlayerSockets, StatusPageEncoding) {
    PlayerConfig c = config();
    // A name with é in UTF-8: the page passes its two bytes through by default and, with
    // statusPageLatin1, writes the single Latin-1 byte instead.
    c.name = "Caf\xC3\xA9";
    start(c);
    EXPECT_TRUE(get("/home.fcgi").body.contains("Friendly Name</td><td>Caf\xC3\xA9</td>"));
    c.statusPageLatin1 = true;
    start(c);
    EXPECT_TRUE(get("/home.fcgi").body.contains("Friendly Name</td><td>Caf\xE9</td>"));
}

TEST_F(PlayerSockets, StatusPageThroughQtNetwork) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.2:%1/home.fcgi").arg(player->httpPort()))));
    // A full HTTP client must accept the page too, not only the test's own raw reader.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(reply->readAll().contains("Friendly Name</td><td>Woonkamer</td>"));
    delete reply;
}

TEST_F(PlayerSockets, PicturesAndSkinIconsArePngs) {
    struct Case {
        QByteArray path;
        int status;
        QSize size;
    };
    // Paths climbing out with .., an empty file name and unknown paths give 404; art and skin
    // icons come back as PNGs of the listed sizes.
    const Case cases[] = {
        {"/art/icon/artist-1.png", 200, {64, 64}},
        {"/art/cover/album-1-0.png", 200, {300, 300}},
        {"/icons/png/light/radio.png", 200, {64, 64}},
        {"/art/icon/../secret.png", 404, {}},
        {"/art/icon/.png", 404, {}},
        {"/nothing", 404, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const HttpResult r = get(c.path);
        EXPECT_EQ(r.status, c.status);
        if (c.status != 200)
            continue;
        EXPECT_TRUE(r.head.contains("Content-Type: image/png"));
        EXPECT_EQ(QImage::fromData(r.body, "PNG").size(), c.size);
    }
    EXPECT_EQ(get("/home.fcgi", "POST").status, 405);
    // Six GETs and the refused POST make seven: the player records every path asked for, answered
    // or not.
    EXPECT_EQ(player->httpPaths().size(), 7);
}

TEST_F(PlayerSockets, IconsInAnswersAreServedByThePlayer) {
    auto c = connect();
    c->send(QByteArray::fromStdString(request::category("artists")));
    ASSERT_TRUE(c->waitLines(1));
    const Browse artists = cutBrowse(c->line(0));
    // Icon URLs in browse answers point at this player's own address and HTTP port, and the path
    // they name is served.
    const QUrl icon(QString::fromStdString(artists.rows.at(0).icon));
    EXPECT_EQ(icon.host(), kHost);
    EXPECT_EQ(icon.port(), player->httpPort());
    EXPECT_EQ(get(icon.path().toLatin1()).status, 200);
}

// A browse road over one connection, as the program's requests and closes run.
TEST_F(PlayerSockets, BrowseSequenceOpensAndClosesChannels) {
    // Top level opens channel 1; closing it and browsing a source opens channel 2, so only one
    // channel is open at a time.
    auto c = connect();
    c->send(QByteArray::fromStdString(request::topLevel));
    ASSERT_TRUE(c->waitLines(1));
    const std::string top = c->line(0);
    const Browse sources = cutBrowse(top);
    ASSERT_EQ(channel(top), "1");
    EXPECT_EQ(player->state().openChannels, (std::set<int>{1}));

    c->send(QByteArray::fromStdString(request::close("1")));
    c->send(QByteArray::fromStdString(request::source(sources.rows.at(1).url)));
    // Three lines: the top-level answer, the close answer and the source browse.
    ASSERT_TRUE(c->waitLines(3));
    EXPECT_TRUE(occurs(c->line(1), R"("id":"req-close1")"));
    const Browse stations = cutBrowse(c->line(2));
    EXPECT_EQ(channel(c->line(2)), "2");
    EXPECT_EQ(player->state().openChannels, (std::set<int>{2}));

    // The program closes the connection before a play with context and opens a new one.
    c.reset();
    auto d = connect();
    d->send(QByteArray::fromStdString(request::close("2")));
    d->send(QByteArray::fromStdString(
        request::playWithContext(stations.rows.at(4), 4, stations.parent, "0022F4A10002")));
    d->send(QByteArray::fromStdString(request::queryInfo));
    d->send(QByteArray::fromStdString(request::queryVolume));
    // Four answers: close, play, info and volume; with channel 2 closed none stays open.
    ASSERT_TRUE(d->waitLines(4));
    EXPECT_TRUE(player->state().openChannels.empty());
    EXPECT_TRUE(occurs(d->line(1), R"("id":"req-LibPlay")"));
    // The info for the played row joins title and description, Zeezender - TuneIn; with no volume
    // request made the level is 25.
    EXPECT_EQ(cutInfo(d->line(2)).titleLine, "Zeezender - TuneIn");
    EXPECT_EQ(cutVolume(d->line(3)).level, 25);
    // Each accepted connection counts, so the reconnect makes two.
    EXPECT_EQ(player->controlConnections(), 2);
}

TEST_F(PlayerSockets, NowPlayingAndVolumeFollowRequests) {
    auto c = connect();
    c->send(QByteArray::fromStdString(request::source("/stable/linein/")));
    ASSERT_TRUE(c->waitLines(1));
    const Browse lineIn = cutBrowse(c->line(0));
    c->send(QByteArray::fromStdString(
        request::playWithContext(lineIn.rows.at(0), 0, lineIn.parent, "0022F4A10002")));
    c->send(QByteArray::fromStdString(request::queryInfo));
    c->send(QByteArray::fromStdString(request::pause));
    c->send(QByteArray::fromStdString(request::queryInfo));
    c->send(QByteArray::fromStdString(request::setVolume(62)));
    c->send(QByteArray::fromStdString(request::muteOn));
    c->send(QByteArray::fromStdString(request::queryVolume));
    // Eight answers, one per request: browse, play, info, pause, info, volume, mute, volume.
    ASSERT_TRUE(c->waitLines(8));
    const Info playing = cutInfo(c->line(2));
    EXPECT_EQ(playing.titleLine, "Line In - Woonkamer");
    EXPECT_EQ(playing.icon, "skin:linein");
    // While playing the info carries a description, which sets pause in cutInfo; after the pause
    // request it is gone and play is set instead.
    EXPECT_TRUE(playing.pause);
    const Info paused = cutInfo(c->line(4));
    EXPECT_EQ(paused.titleLine, "Line In");
    EXPECT_TRUE(paused.play);
    EXPECT_FALSE(paused.pause);
    const Volume v = cutVolume(c->line(7));
    EXPECT_EQ(v.level, 62);
    EXPECT_TRUE(v.muted);
}

TEST_F(PlayerSockets, RequestsAreRecordedAsReceived) {
    QSignalSpy received(player.get(), &Player::requestReceived);
    auto c = connect();
    const QByteArray first = QByteArray::fromStdString(request::queryInfo);
    const QByteArray second = QByteArray::fromStdString(request::queryVolume);
    // Two lines in one write, the second ended by LF alone; non-ASCII bytes kept.
    const QByteArray third = "{\"url\" : \"/stable/av/\xC3\xA9\" , \"method\" : \"browse\"}";
    // first ends in CRLF and second in LF alone, both in one write; the record keeps which ending
    // each had.
    c->socket.write(first + "\r\n" + second + "\n");
    c->send(third);
    ASSERT_TRUE(c->waitLines(3));
    const QList<RecordedRequest> r = player->requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].line, first);
    EXPECT_TRUE(r[0].crlf);
    EXPECT_EQ(r[1].line, second);
    EXPECT_FALSE(r[1].crlf);
    EXPECT_EQ(r[2].line, third);
    // Connections are numbered from 1, and requestReceived carries the line and that number.
    EXPECT_EQ(r[2].connection, 1);
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[0][0].toByteArray(), first);
    EXPECT_EQ(received[0][1].toInt(), 1);
    EXPECT_EQ(player->requestLines(), (QList<QByteArray>{first, second, third}));
    player->clearRequests();
    EXPECT_TRUE(player->requests().empty());

    // Taking the record hands over every line once.
    c->send(first);
    c->send(second);
    // The client's line count keeps growing over the connection, so five means the two new answers
    // arrived.
    ASSERT_TRUE(c->waitLines(5));
    // takeRequests returns the record and empties it; clearRequests empties without returning.
    const QList<RecordedRequest> taken = player->takeRequests();
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].line, first);
    EXPECT_EQ(taken[1].line, second);
    EXPECT_TRUE(player->requests().empty());
}

TEST_F(PlayerSockets, PlayerSendsLinesOfItsOwn) {
    auto c = connect();
    // Waits until the player counts this connection, so the line it sends has somewhere to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->controlConnections() == 1; }, 3000));
    player->sendLine(QByteArray::fromStdString(infoAnswer({"Hi", {}, "x", {}, {}, "paused"})));
    ASSERT_TRUE(c->waitLines(1));
    EXPECT_EQ(cutInfo(c->line(0)).titleLine, "Hi");
}

// --- fault knobs ------------------------------------------------------------------------

TEST_F(PlayerSockets, CloseAfterLinesAnswersThenDropsTheConnection) {
    // closeAfterLines 2: two answers and then the connection closes; the third request is neither
    // answered nor recorded, and the closed signal fires once.
    Faults f;
    f.closeAfterLines = 2;
    player->setFaults(f);
    QSignalSpy closed(player.get(), &Player::controlConnectionClosed);
    auto c = connect();
    c->send(QByteArray::fromStdString(request::queryInfo));
    c->send(QByteArray::fromStdString(request::queryVolume));
    c->send(QByteArray::fromStdString(request::queryInfo));
    ASSERT_TRUE(c->waitClosed());
    EXPECT_EQ(c->lines.size(), 2);
    EXPECT_EQ(player->requests().size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }, 3000));

    // A new connection is accepted and answered.
    auto d = connect();
    d->send(QByteArray::fromStdString(request::queryVolume));
    ASSERT_TRUE(d->waitLines(1));
    EXPECT_EQ(player->controlConnections(), 2);
}

TEST_F(PlayerSockets, DroppedConnectionsAreAcceptedAnew) {
    auto c = connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->controlConnections() == 1; }, 3000));
    // dropConnections closes the client's connection but keeps listening, so the next connection
    // is the second one counted.
    player->dropConnections();
    ASSERT_TRUE(c->waitClosed());
    auto d = connect();
    d->send(QByteArray::fromStdString(request::queryVolume));
    ASSERT_TRUE(d->waitLines(1));
    EXPECT_EQ(player->controlConnections(), 2);
}

TEST_F(PlayerSockets, EntriesCanChangeWhileRunning) {
    player->setEntries(10000);
    auto c = connect();
    c->send(QByteArray::fromStdString(request::category("artists")));
    // 10000 entries make a long answer line, hence the ten-second wait.
    ASSERT_TRUE(c->waitLines(1, 10000));
    EXPECT_EQ(cutBrowse(c->line(0)).count, 10000);
}

TEST_F(PlayerSockets, LinesCanArriveInPieces) {
    Faults f;
    f.answerPieces = 3;
    f.pieceDelayMs = 250;
    player->setFaults(f);
    auto c = connect();
    c->send(QByteArray::fromStdString(request::queryVolume));
    // Three pieces 250 ms apart: the first chunk arrives before the line is complete, so the
    // client has chunks but no line yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->chunks.isEmpty(); }, 3000));
    // The first part came without its line feed; the whole line follows.
    EXPECT_FALSE(c->chunks.first().contains('\n'));
    EXPECT_TRUE(c->lines.isEmpty());
    ASSERT_TRUE(c->waitLines(1));
    EXPECT_GE(c->chunks.size(), 2);
    EXPECT_EQ(cutVolume(c->line(0)).level, 25);
}

TEST_F(PlayerSockets, RefusedRequestsGetErrorAnswers) {
    Faults f;
    // refuse matches request ids and URLs alike: the tunein browse is refused by URL and still
    // answered under its id req-Library, the line-in browse passes, and the play is refused by
    // req-LibPlay, leaving the transport idle.
    f.refuse = {"req-LibPlay", "/stable/tunein/"};
    player->setFaults(f);
    auto c = connect();
    c->send(QByteArray::fromStdString(request::source("/stable/tunein/")));
    c->send(QByteArray::fromStdString(request::source("/stable/linein/")));
    ASSERT_TRUE(c->waitLines(2));
    EXPECT_TRUE(occurs(c->line(0), R"("error")"));
    EXPECT_TRUE(occurs(c->line(0), R"("id":"req-Library")"));
    EXPECT_FALSE(occurs(c->line(1), R"("error")"));
    const Browse lineIn = cutBrowse(c->line(1));
    c->send(QByteArray::fromStdString(
        request::playWithContext(lineIn.rows.at(0), 0, lineIn.parent, "0022F4A10002")));
    ASSERT_TRUE(c->waitLines(3));
    EXPECT_TRUE(occurs(c->line(2), R"("error")"));
    EXPECT_EQ(player->state().transport, Transport::Idle);
}

TEST_F(PlayerSockets, DelayedAnswersKeepTheirOrder) {
    Faults f;
    f.answerDelayMs = 200;
    player->setFaults(f);
    auto c = connect();
    QElapsedTimer clock;
    clock.start();
    c->send(QByteArray::fromStdString(request::queryInfo));
    c->send(QByteArray::fromStdString(request::queryVolume));
    ASSERT_TRUE(c->waitLines(1));
    // 200 ms delay with 10 ms slack for timer grain; both delayed answers still come in request
    // order.
    EXPECT_GE(clock.elapsed(), 190);
    ASSERT_TRUE(c->waitLines(2));
    EXPECT_TRUE(occurs(c->line(0), R"("id":"info")"));
    EXPECT_TRUE(occurs(c->line(1), R"("id":"volume")"));
}

TEST_F(PlayerSockets, OversizedLinePrecedesEachAnswer) {
    Faults f;
    f.oversizedLine = true;
    player->setFaults(f);
    auto c = connect();
    c->send(QByteArray::fromStdString(request::queryVolume));
    ASSERT_TRUE(c->waitLines(2, 5000));
    EXPECT_EQ(c->lines[0].size(), 100001);
    EXPECT_EQ(cutVolume(c->line(1)).level, 25);
    f.oversizedLength = 100000;
    player->setFaults(f);
    c->send(QByteArray::fromStdString(request::queryVolume));
    ASSERT_TRUE(c->waitLines(4, 5000));
    EXPECT_EQ(c->lines[2].size(), 100000);
}

TEST_F(PlayerSockets, SlowPagesAndPictures) {
    Faults f;
    f.pageDelayMs = 300;
    f.pictureDelayMs = 400;
    player->setFaults(f);
    const HttpResult page = get("/home.fcgi");
    EXPECT_EQ(page.status, 200);
    // The page delay holds back even the first byte, 10 ms slack allowed.
    EXPECT_GE(page.firstByteMs, 290);

    const HttpResult picture = get("/art/cover/album-0-0.png");
    EXPECT_EQ(picture.status, 200);
    // The head comes at once, the body over the delay.
    EXPECT_LT(picture.firstByteMs, picture.totalMs);
    EXPECT_GE(picture.totalMs, 380);
    EXPECT_FALSE(QImage::fromData(picture.body, "PNG").isNull());
}

TEST_F(PlayerSockets, FailingPagesAndMissingPictures) {
    Faults f;
    f.statusPageFails = true;
    f.picturesMissing = true;
    player->setFaults(f);
    // statusPageFails gives 500; picturesMissing removes both art and skin icons.
    EXPECT_EQ(get("/home.fcgi").status, 500);
    EXPECT_EQ(get("/art/icon/artist-0.png").status, 404);
    EXPECT_EQ(get("/icons/png/light/radio.png").status, 404);
}

TEST_F(PlayerSockets, GarbledStatusPageBreaksOffInsideTheName) {
    Faults f;
    f.statusPageGarbled = true;
    player->setFaults(f);
    const HttpResult page = get("/home.fcgi");
    EXPECT_EQ(page.status, 200);
    const QByteArray marker = "Friendly Name</td><td>Woo";
    const qsizetype at = page.body.indexOf(marker);
    ASSERT_GE(at, 0) << page.body.toStdString();
    // The body stops after the name's first three letters with no closing cell, holds a NUL byte
    // and is not valid UTF-8, though it still decodes to some text.
    EXPECT_EQ(page.body.indexOf("</td", at + marker.size()), -1);
    EXPECT_TRUE(page.body.contains('\0'));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(page.body);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(utf8.hasError());
}

TEST_F(PlayerSockets, UnansweredPicturesHoldTheConnectionWhilePagesAnswer) {
    Faults f;
    f.picturesUnanswered = true;
    player->setFaults(f);
    const HttpResult picture =
        httpGet(kHost, player->httpPort(), "/art/icon/artist-0.png", "GET", 700);
    EXPECT_FALSE(picture.complete);
    EXPECT_EQ(picture.firstByteMs, -1);
    EXPECT_EQ(get("/home.fcgi").status, 200);
    player->setFaults({});
    // Clearing the faults serves pictures again.
    EXPECT_EQ(get("/art/icon/artist-0.png").status, 200);
}

TEST_F(PlayerSockets, VanishedPlayerRefusesEverythingAndComesBackOnItsPorts) {
    const quint16 control = player->controlPort();
    const quint16 http = player->httpPort();
    const quint16 ssdp = player->ssdpPort();
    auto c = connect();
    Faults f;
    f.vanished = true;
    player->setFaults(f);
    // vanished closes the open connection and then refuses control, HTTP and SSDP alike: status 0
    // means no answer, and SSDP stays silent for 500 ms.
    ASSERT_TRUE(c->waitClosed());

    LineClient refused(kHost, control);
    ASSERT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.socket.error(), QAbstractSocket::ConnectionRefusedError);
    // Refused at once: the bound only ends the wait for a connection that never comes.
    EXPECT_EQ(httpGet(kHost, http, "/home.fcgi", "GET", 300).status, 0);
    EXPECT_TRUE(search(QHostAddress(kHost), ssdp, kSearch, 1, 500).isEmpty());
    // Other knobs change without bringing it back.
    f.answerDelayMs = 1;
    player->setFaults(f);
    EXPECT_EQ(httpGet(kHost, http, "/home.fcgi", "GET", 300).status, 0);

    player->setFaults({});
    // Clearing the faults brings it back on the same three ports.
    EXPECT_EQ(player->controlPort(), control);
    EXPECT_EQ(player->httpPort(), http);
    EXPECT_EQ(player->ssdpPort(), ssdp);
    auto d = connect();
    d->send(QByteArray::fromStdString(request::queryVolume));
    ASSERT_TRUE(d->waitLines(1));
    EXPECT_EQ(get("/home.fcgi").status, 200);
    EXPECT_EQ(search(QHostAddress(kHost), ssdp, kSearch, 3).size(), 3);
}

TEST(IconServerFaults, UnansweredAndVanishedIconHost) {
    IconServer icons;
    ASSERT_TRUE(icons.start(QHostAddress(QStringLiteral("127.0.0.1"))));
    const QString host = QStringLiteral("127.0.0.1");
    const quint16 port = icons.port();
    Faults f;
    f.picturesUnanswered = true;
    // The icon server takes the same Faults: an unanswered picture sends no byte within 700 ms,
    // vanished refuses connections, and clearing brings it back on its port with its path log kept
    // until clearPaths.
    icons.setFaults(f);
    const HttpResult hanging = httpGet(host, port, "/icons/png/light/radio.png", "GET", 700);
    EXPECT_FALSE(hanging.complete);
    EXPECT_EQ(hanging.firstByteMs, -1);

    f = {};
    f.vanished = true;
    icons.setFaults(f);
    QTcpSocket refused;
    refused.connectToHost(host, port);
    EXPECT_FALSE(refused.waitForConnected(3000));
    EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError);

    icons.setFaults({});
    EXPECT_EQ(icons.port(), port);
    EXPECT_EQ(httpGet(host, port, "/icons/png/light/radio.png").status, 200);
    EXPECT_FALSE(icons.paths().isEmpty());
    icons.clearPaths();
    EXPECT_TRUE(icons.paths().isEmpty());
}

TEST(PlayerStart, RefusesBadAddressesMacsAndTakenPorts) {
    PlayerConfig c = config();
    // A host name instead of a numeric address, a mac one character short of config()'s twelve,
    // and a control port another player already holds each make start fail.
    c.address = "localhost";
    Player a(c);
    EXPECT_FALSE(a.start());
    EXPECT_FALSE(a.errorString().isEmpty());

    c = config();
    c.mac = "0022F4A1000";
    Player b(c);
    EXPECT_FALSE(b.start());

    Player first(config());
    ASSERT_TRUE(first.start());
    c = config();
    c.controlPort = first.controlPort();
    Player second(c);
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.isRunning());
    // A failed start leaves the player not running and its HTTP port reported as 0.
    EXPECT_EQ(second.httpPort(), 0);
}
