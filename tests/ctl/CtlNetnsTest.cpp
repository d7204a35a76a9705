// zonedeck-ctl with the real profile (multicast M-SEARCH to 239.255.255.250:1900, status page
// on port 80, control port 4747) against a simulated player, inside a network namespace of its
// own so that nothing reaches a real network. Needs root; skipped otherwise, except under CI,
// where it must run.

#include "control/RequestCatalogue.h"
#include "tests/support/Netns.h"
#include "tools/player-sim/Player.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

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
    zd::test::runInsideNewNamespace(kChildFlag, QStringLiteral("zdctl"),
                                    QStringLiteral("CtlNetns.InsideTheNamespace"));
}

TEST(CtlNetns, InsideTheNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace FindsAndControlsThePlayerWithTheRealProfile "
                        "creates";
    }
    // Never multicast onto a real network: the namespace has its loopback and nothing else up.
    ASSERT_TRUE(zd::test::onlyOwnInterfacesUp());

    zd::sim::Player player(zd::test::playerOnTheRealPorts());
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
