// The search with the real profile (multicast M-SEARCH to 239.255.255.250:1900, status page on
// port 80, then the top-level request on control port 4747) against a simulated player, inside a
// network namespace of its own so that nothing reaches a real network. Needs root; skipped
// otherwise, except under CI, where it must run.

#include "tests/support/Netns.h"

#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "discovery/PlayerDiscovery.h"
#include "tools/player-sim/Player.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr const char* kChildFlag = "ZD_DISCOVERY_NETNS_CHILD";

bool underCi() {
    return qEnvironmentVariable("CI") == QStringLiteral("true");
}

} // namespace

// Under CI the namespace test must run: not being able to is a failure there.
#define SKIP_OR_FAIL_UNDER_CI(why)                                                                 \
    do {                                                                                           \
        if (underCi()) {                                                                           \
            FAIL() << "CI=true, but the network namespace test cannot run: " << (why);             \
        }                                                                                          \
        GTEST_SKIP() << "network namespace test skipped: " << (why);                               \
    } while (false)

TEST(PlayerSearchNetns, MulticastSearchWithTheRealProfile) {
    if (qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "the namespace's own run";
    }
    if (::geteuid() != 0) {
        SKIP_OR_FAIL_UNDER_CI("needs root to create a network namespace");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
        SKIP_OR_FAIL_UNDER_CI("needs the ip command (iproute2)");
    }
    zd::test::Namespace ns(QStringLiteral("zddisc") + QString::number(::getpid()));
    if (!ns.ready()) {
        SKIP_OR_FAIL_UNDER_CI("ip netns add / link / route failed (no permission here?)");
    }

    const auto run =
        ns.runThisTest(kChildFlag, QStringLiteral("PlayerSearchNetns.InsideTheNamespace"));
    const std::string& output = run.output;
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(PlayerSearchNetns, InsideTheNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace MulticastSearchWithTheRealProfile creates";
    }
    // Never multicast onto a real network: the namespace has its loopback and nothing else up.
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const bool up = i.flags().testFlag(QNetworkInterface::IsUp);
        ASSERT_TRUE(!up || i.flags().testFlag(QNetworkInterface::IsLoopBack))
            << "interface " << i.name().toStdString() << " is up: not an empty namespace";
    }

    zd::sim::PlayerConfig c;
    c.address = "127.0.0.1";
    c.name = "Woonkamer";
    c.mac = "0022F4A10001";
    c.ssdpAddress = "239.255.255.250";
    c.ssdpPort = 1900;
    c.httpPort = 80;
    c.controlPort = 4747;
    zd::sim::Player player(c);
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
