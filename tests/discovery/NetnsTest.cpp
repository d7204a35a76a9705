// The search with the real profile (multicast M-SEARCH to 239.255.255.250:1900, status page on
// port 80, then the top-level request on control port 4747) against a simulated player, inside a
// network namespace of its own so that nothing reaches a real network. Needs root; skipped
// otherwise, except under CI, where it must run.

#include "tests/support/Netns.h"

#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "discovery/PlayerDiscovery.h"
#include "discovery/PlayerProbe.h"
#include "discovery/SsdpProtocol.h"
#include "tools/player-sim/Player.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

constexpr const char* kChildFlag = "ZD_DISCOVERY_NETNS_CHILD";

} // namespace

TEST(PlayerSearchNetns, MulticastSearchWithTheRealProfile) {
    zd::test::runInsideNewNamespace(kChildFlag, QStringLiteral("zddisc"),
                                    QStringLiteral("PlayerSearchNetns.InsideTheNamespace"));
}

TEST(PlayerSearchNetns, InsideTheNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace MulticastSearchWithTheRealProfile creates";
    }
    // Never multicast onto a real network: the namespace has its loopback and nothing else up.
    ASSERT_TRUE(zd::test::onlyOwnInterfacesUp());

    zd::sim::Player player(zd::test::playerOnTheRealPorts());
    ASSERT_TRUE(player.start()) << player.errorString().toStdString();

    const zd::NetworkProfile real;
    ASSERT_EQ(real.ssdpTargets.size(), 1u);
    EXPECT_EQ(real.ssdpTargets[0].host, "239.255.255.250");
    EXPECT_EQ(real.ssdpTargets[0].port, 1900);
    EXPECT_EQ(real.statusPagePort, 80);

    zd::PlayerDiscovery discovery(real);
    QSignalSpy spy(&discovery, &zd::PlayerDiscovery::playerFound);
    discovery.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, 10000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("0022F4A10001"));
    EXPECT_EQ(spy.at(0).at(2).toString(), QStringLiteral("Woonkamer"));
    EXPECT_EQ(player.searchesAnswered(), 1);
    EXPECT_EQ(player.httpPaths(), QList<QByteArray>{"/home.fcgi"});

    // The zone found is reached on the real control port, and its top-level answer routed.
    ASSERT_EQ(real.controlPort, 4747);
    zd::ControlClient control(real.controlPort);
    QTimer dataTimer;
    const QString zone = spy.at(0).at(0).toString();
    control.send(zone, zd::RequestCatalogue::BrowseTopLevel());
    bool topLevel = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            control.tick(dataTimer, [&](zd::AnswerHandler h) {
                topLevel = topLevel || h == zd::AnswerHandler::LoadTopLevel;
            });
            return topLevel;
        },
        10000));
    ASSERT_FALSE(player.requestLines().isEmpty());
    EXPECT_EQ(player.requestLines().first().toStdString(), zd::RequestCatalogue::BrowseTopLevel());
}

// A house network seen from a machine with three network ports, each a veth pair into a
// namespace of the test's own: zdlan0 leads to the Woonkamer player's namespace and holds the
// default route; zdlan1 and zdlan2 both lead to the Keuken player's namespace, which the
// default route does not reach. Every player has the real ports.
namespace {

constexpr const char* kHouseChildFlag = "ZD_DISCOVERY_HOUSE_CHILD";

struct HousePlayer {
    const char* name;
    const char* mac;
    const char* address;
};
constexpr HousePlayer kWoonkamer{"Woonkamer", "0022F4A10201", "10.231.0.2"};
constexpr HousePlayer kKeuken{"Keuken", "0022F4A10202", "10.232.0.2"};

// A simulated player run inside a namespace; stopped with the object.
class PlayerProcess {
public:
    PlayerProcess(const QString& ns, const HousePlayer& p) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(
            QStringLiteral("ip"),
            {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral(ZD_PLAYER_SIM_EXE),
             QStringLiteral("--address"), QString::fromLatin1(p.address), QStringLiteral("--name"),
             QString::fromLatin1(p.name), QStringLiteral("--mac"), QString::fromLatin1(p.mac),
             QStringLiteral("--ssdp"), QStringLiteral("239.255.255.250:1900"),
             QStringLiteral("--http-port"), QStringLiteral("80"), QStringLiteral("--control-port"),
             QStringLiteral("4747")});
    }
    ~PlayerProcess() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Waits for the player's "listening" line.
    bool listening() {
        return QTest::qWaitFor(
                   [&] {
                       output_ += process_.readAll();
                       return output_.contains("listening") ||
                              process_.state() == QProcess::NotRunning;
                   },
                   10000) &&
               output_.contains("listening");
    }
    const QByteArray& output() const { return output_; }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace

TEST(PlayerSearchNetns, EveryInterfaceIsSearchedAndEachPlayerListedOnce) {
    if (qEnvironmentVariableIsSet(kHouseChildFlag)) {
        GTEST_SKIP() << "the namespace's own run";
    }
    if (const std::string why = zd::test::namespaceUnavailable(); !why.empty()) {
        SKIP_OR_FAIL_UNDER_CI(why);
    }
    const QString pid = QString::number(::getpid());
    // Declared first, so deleted last: the links go with the namespaces.
    zd::test::Namespace host(QStringLiteral("zdhouse") + pid, false);
    zd::test::Namespace living(QStringLiteral("zdliving") + pid, false);
    zd::test::Namespace kitchen(QStringLiteral("zdkitchen") + pid, false);
    if (!host.ready() || !living.ready() || !kitchen.ready()) {
        SKIP_OR_FAIL_UNDER_CI("ip netns add / link failed (no permission here?)");
    }
    struct Link {
        const char* hostEnd;
        zd::test::Namespace* player;
        const char* playerEnd;
        const char* subnet; // first three parts
    };
    const Link links[] = {{"zdlan0", &living, "zdport0", "10.231.0"},
                          {"zdlan1", &kitchen, "zdport1", "10.232.0"},
                          {"zdlan2", &kitchen, "zdport2", "10.233.0"}};
    for (const Link& l : links) {
        const QString hostEnd = QString::fromLatin1(l.hostEnd);
        const QString playerEnd = QString::fromLatin1(l.playerEnd);
        const QString subnet = QString::fromLatin1(l.subnet);
        ASSERT_TRUE(host.inside(QStringLiteral("link add %1 type veth peer name %2 netns %3")
                                    .arg(hostEnd, playerEnd, l.player->name())));
        ASSERT_TRUE(host.inside(QStringLiteral("addr add %1.1/24 dev %2").arg(subnet, hostEnd)));
        ASSERT_TRUE(host.inside(QStringLiteral("link set %1 up").arg(hostEnd)));
        ASSERT_TRUE(
            l.player->inside(QStringLiteral("addr add %1.2/24 dev %2").arg(subnet, playerEnd)));
        ASSERT_TRUE(l.player->inside(QStringLiteral("link set %1 up").arg(playerEnd)));
    }
    // The kernel's own choice for the group would be the first port only.
    ASSERT_TRUE(host.inside(QStringLiteral("route add default via 10.231.0.2 dev zdlan0")));

    PlayerProcess woonkamer(living.name(), kWoonkamer);
    PlayerProcess keuken(kitchen.name(), kKeuken);
    ASSERT_TRUE(woonkamer.listening()) << woonkamer.output().toStdString();
    ASSERT_TRUE(keuken.listening()) << keuken.output().toStdString();

    const auto run = host.runThisTest(kHouseChildFlag,
                                      QStringLiteral("PlayerSearchNetns.InsideTheHouseNamespace"));
    const std::string& output = run.output;
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(PlayerSearchNetns, InsideTheHouseNamespace) {
    if (!qEnvironmentVariableIsSet(kHouseChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace EveryInterfaceIsSearchedAndEachPlayerListedOnce "
                        "creates";
    }
    // A name lookup must not wait for a name server nobody can reach from here.
    qputenv("RES_OPTIONS", "timeout:1 attempts:1");
    // Never multicast onto a real network: only the test's own links are up.
    QStringList searched;
    ASSERT_TRUE(zd::test::onlyOwnInterfacesUp(QStringLiteral("zdlan")));
    for (const QNetworkInterface& i : zd::PlayerDiscovery::searchInterfaces()) {
        searched.append(i.name());
    }
    searched.sort();
    EXPECT_EQ(searched, (QStringList{QStringLiteral("zdlan0"), QStringLiteral("zdlan1"),
                                     QStringLiteral("zdlan2")}));

    // Keuken answers a search on each of its two ports: the case the search must fold.
    for (const char* port : {"zdlan1", "zdlan2"}) {
        SCOPED_TRACE(port);
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::AnyIPv4, 0));
        probe.setMulticastInterface(
            QNetworkInterface::interfaceFromName(QString::fromLatin1(port)));
        const QByteArray search = QByteArray::fromStdString(zd::ssdpSearchRequest());
        ASSERT_EQ(
            probe.writeDatagram(search, QHostAddress(QStringLiteral("239.255.255.250")), 1900),
            search.size());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                while (probe.hasPendingDatagrams()) {
                    const QByteArray d = probe.receiveDatagram().data();
                    if (d.contains("LOCATION: http://10.232.0.2:80/") &&
                        d.contains("ST: urn:schemas-nuvotechnologies-com")) {
                        return true;
                    }
                }
                return false;
            },
            5000));
    }

    const zd::NetworkProfile real;
    zd::PlayerDiscovery discovery(real);
    QSignalSpy spy(&discovery, &zd::PlayerDiscovery::playerFound);
    discovery.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 10000)) << spy.count();
    QTest::qWait(1500); // Keuken's second answer, through zdlan2, has come meanwhile
    std::map<QString, QStringList> zones;
    for (const QList<QVariant>& args : spy) {
        zones[args.at(0).toString()] = {args.at(1).toString(), args.at(2).toString()};
    }
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(zones[QString::fromLatin1(kWoonkamer.address)],
              (QStringList{QString::fromLatin1(kWoonkamer.mac), QStringLiteral("Woonkamer")}));
    EXPECT_EQ(zones[QString::fromLatin1(kKeuken.address)],
              (QStringList{QString::fromLatin1(kKeuken.mac), QStringLiteral("Keuken")}));

    // The zone behind the second port is reached on the control port.
    zd::ControlClient control(real.controlPort);
    QTimer dataTimer;
    control.send(QString::fromLatin1(kKeuken.address), zd::RequestCatalogue::BrowseTopLevel());
    bool topLevel = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            control.tick(dataTimer, [&](zd::AnswerHandler h) {
                topLevel = topLevel || h == zd::AnswerHandler::LoadTopLevel;
            });
            return topLevel;
        },
        10000));

    // Added by hand: a name that does not resolve is refused with its message, and nothing
    // of it reaches a real network (the namespace has none).
    zd::PlayerProbe probe(real);
    QSignalSpy failed(&probe, &zd::PlayerProbe::failed);
    QSignalSpy found(&probe, &zd::PlayerProbe::succeeded);
    probe.start(QStringLiteral("zd-no-such-player"));
    ASSERT_TRUE(failed.wait(8000));
    EXPECT_EQ(failed.at(0).at(0).toString(),
              QStringLiteral("De naam \"zd-no-such-player\" is op dit netwerk onbekend: "
                             "controleer de naam, of geef het IP-adres van de player in."));
    probe.start(QString::fromLatin1(kKeuken.address));
    ASSERT_TRUE(found.wait(8000));
    EXPECT_EQ(found.at(0).at(2).toString(), QStringLiteral("Keuken"));
}
