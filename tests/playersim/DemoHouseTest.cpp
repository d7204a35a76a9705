// The three players of --demo, as the program's network profile reaches them.

#include "tools/player-sim/DemoHouse.h"

#include "Clients.h"
#include "Cutting.h"
#include "tools/player-sim/IconServer.h"
#include "tools/player-sim/Player.h"

#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

using namespace zd::sim;
using namespace zd::sim::testing;

namespace {

// For each room, in the order of profile.ssdpTargets, checks SSDP answers, the status page and a
// top-level browse on the shared ports, then fetches a skin icon through the vendor icon base.
// Index i ties target i to room i and to house.player(i), so the targets must come in room order.
void expectHouseAnswers(const DemoHouse& house, const zd::NetworkProfile& profile) {
    const std::vector<std::pair<std::string, std::string>> rooms{
        {"127.0.0.2", "Woonkamer"}, {"127.0.0.3", "Keuken"}, {"127.0.0.4", "Studeerkamer"}};
    ASSERT_EQ(profile.ssdpTargets.size(), rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const auto& [address, name] = rooms[i];
        SCOPED_TRACE(name);
        const QString host = QString::fromStdString(address);
        EXPECT_EQ(profile.ssdpTargets[i].host, address);

        const QList<QByteArray> answers =
            search(QHostAddress(host), profile.ssdpTargets[i].port, kSearch, 3);
        ASSERT_EQ(answers.size(), 3);
        // Only the third answer's LOCATION is checked: it must name this room's address and end in
        // this player's mac plus .xml.
        const QByteArray location = header(answers[2], "LOCATION");
        EXPECT_TRUE(
            location.startsWith(QByteArray("http://" + QByteArray::fromStdString(address) + ':')));
        EXPECT_TRUE(location.endsWith(QByteArray(
            QByteArray::fromStdString(house.player(static_cast<int>(i))->config().mac) + ".xml")));

        const HttpResult page = httpGet(host, profile.statusPagePort, "/home.fcgi");
        EXPECT_TRUE(page.body.contains(QByteArray(QByteArray("Friendly Name</td><td>") +
                                                  QByteArray::fromStdString(name) + "</td>")));

        LineClient c(host, profile.controlPort);
        ASSERT_TRUE(c.connected());
        c.send(QByteArray::fromStdString(request::topLevel));
        ASSERT_TRUE(c.waitLines(1));
        EXPECT_EQ(cutBrowse(c.line(0)).rows.size(), 4u);
        const QList<QByteArray> lines = house.player(static_cast<int>(i))->requestLines();
        // QList::value gives an empty array when the record is empty, so a player that logged
        // nothing fails the comparison instead of crashing.
        EXPECT_EQ(lines.value(lines.size() - 1), QByteArray::fromStdString(request::topLevel));
    }

    // "skin:" icons resolve at the vendor icon host the profile names.
    const std::string base = profile.vendorIconBase();
    const QUrl icon(QString::fromStdString(base + "tunein.png"));
    EXPECT_EQ(icon.host(), QStringLiteral("127.0.0.1"));
    const HttpResult skin =
        httpGet(icon.host(), static_cast<quint16>(icon.port()), icon.path().toLatin1());
    EXPECT_EQ(skin.status, 200);
    EXPECT_FALSE(QImage::fromData(skin.body, "PNG").isNull());
    // value(0) is the first path the icon server logged, so this holds only while this is the
    // first icon fetched from the house.
    EXPECT_EQ(house.iconServer()->paths().value(0), "/icons/png/light/tunein.png");
}

} // namespace

TEST(DemoHouse, ThreePlayersShareTheStatusPageAndControlPorts) {
    DemoHouse house;
    ASSERT_TRUE(house.start()) << house.errorString().toStdString();
    ASSERT_EQ(house.playerCount(), 3);
    // The three players share the status page and control ports, each on its own loopback address;
    // networkProfile(base) keeps fields of base such as makerWebServer.
    zd::NetworkProfile base;
    base.makerWebServer = "http://maker.invalid";
    const zd::NetworkProfile profile = house.networkProfile(base);
    EXPECT_EQ(profile.makerWebServer, "http://maker.invalid");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(house.player(i)->httpPort(), profile.statusPagePort);
        EXPECT_EQ(house.player(i)->controlPort(), profile.controlPort);
    }
    expectHouseAnswers(house, profile);

    house.stop();
    EXPECT_FALSE(house.isRunning());
    // Once stopped, the profile reports 4747 for the control port.
    EXPECT_EQ(house.networkProfile().controlPort, 4747);
}

TEST(DemoHouse, OwnThreadServesWhileTheCallerBlocks) {
    DemoHouse house;
    // The options run the house on a thread of its own, as the thread check on player(0) confirms.
    ASSERT_TRUE(house.start(DemoHouseOptions{true, 1000})) << house.errorString().toStdString();
    const zd::NetworkProfile profile = house.networkProfile();
    EXPECT_NE(house.player(0)->thread(), QThread::currentThread());

    // A blocking client: the caller's event loop does not run, the house answers anyway.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.3"), profile.controlPort);
    ASSERT_TRUE(s.waitForConnected(3000));
    s.write(QByteArray::fromStdString(request::source("/stable/tunein/")) + "\r\n");
    QByteArray line;
    // Reads until the buffer ends in a line feed or three seconds pass without data; chop then
    // removes the last byte.
    while (!line.endsWith('\n') && s.waitForReadyRead(3000))
        line += s.readAll();
    line.chop(1);
    EXPECT_EQ(cutBrowse(line.toStdString()).count, 1002);
    EXPECT_EQ(house.player(1)->requests().size(), 1);
    EXPECT_EQ(house.player(1)->state().openChannels, (std::set<int>{1}));

    expectHouseAnswers(house, profile);
}
