// zonedeck-ctl with the real profile (multicast M-SEARCH to 239.255.255.250:1900, status page
// on port 80, control port 4747) against a simulated player, inside a network namespace of its
// own so that nothing reaches a real network. Needs root; skipped otherwise, except under CI,
// where it must run.

#include "control/RequestCatalogue.h"
#include "tests/support/Netns.h"
#include "tools/player-sim/Player.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr const char* kChildFlag = "ZD_CTL_NETNS_CHILD";

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Finished ctl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZD_CTL_EXE), args);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

} // namespace

TEST(CtlNetns, FindsAndControlsThePlayerWithTheRealProfile) {
    if (qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "the namespace's own run";
    }
    if (::geteuid() != 0) {
        SKIP_OR_FAIL_UNDER_CI("needs root to create a network namespace");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
        SKIP_OR_FAIL_UNDER_CI("needs the ip command (iproute2)");
    }
    zd::test::Namespace ns(QStringLiteral("zdctl") + QString::number(::getpid()));
    if (!ns.ready()) {
        SKIP_OR_FAIL_UNDER_CI("ip netns add / link / route failed (no permission here?)");
    }
    const auto run = ns.runThisTest(kChildFlag, QStringLiteral("CtlNetns.InsideTheNamespace"));
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(CtlNetns, InsideTheNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace FindsAndControlsThePlayerWithTheRealProfile "
                        "creates";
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

    const Finished zones = ctl({QStringLiteral("zones")});
    EXPECT_EQ(zones.exitCode, 0) << zones.err;
    EXPECT_EQ(zones.out, "Woonkamer\t127.0.0.1\t0022F4A10001\n");
    EXPECT_EQ(player.httpPaths(), QList<QByteArray>{"/home.fcgi"});

    // By name: searched for, then a station played with the MAC the search gave.
    const Finished play = ctl({QStringLiteral("woonkamer"), QStringLiteral("play-item"),
                               QStringLiteral("TuneIn/Jazz FM")});
    ASSERT_EQ(play.exitCode, 0) << play.err;
    EXPECT_EQ(player.state().transport, zd::sim::Transport::Playing);
    EXPECT_EQ(player.state().lastAvUrl, "nuvoremote:memberId-0022F4A10001//stable/av/");

    player.clearRequests();
    const Finished pause =
        ctl({QStringLiteral("--json"), QStringLiteral("Woonkamer"), QStringLiteral("pause")});
    EXPECT_EQ(pause.exitCode, 0) << pause.err;
    EXPECT_EQ(pause.out, R"({"command":"pause","done":true,"ip":"127.0.0.1","zone":"Woonkamer"})"
                         "\n");
    EXPECT_EQ(player.requestLines(),
              QList<QByteArray>{QByteArray::fromStdString(zd::RequestCatalogue::InvokePause())});
    EXPECT_EQ(player.state().transport, zd::sim::Transport::Paused);
}
