// The responder on the real SSDP group and ports, inside a network namespace of its own so
// that nothing reaches a real network. Needs root; skipped otherwise.

#include "tests/support/Netns.h"

#include "Clients.h"
#include "Cutting.h"
#include "tools/player-sim/Player.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zd::sim;
using namespace zd::sim::testing;

namespace {

// Set in the environment of the run inside the namespace; each of the two tests skips in the run
// it does not belong to.
constexpr const char* kChildFlag = "ZD_SIM_NETNS_CHILD";

} // namespace

TEST(PlayerSimNetns, MulticastSearchOnTheRealPorts) {
    if (qEnvironmentVariableIsSet(kChildFlag))
        GTEST_SKIP() << "the namespace's own run";
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        GTEST_SKIP() << "needs root and iproute2 to create a network namespace";

    // The name includes the process id, so runs going on at once get namespaces of their own.
    zd::test::Namespace ns(QStringLiteral("zdsim") + QString::number(::getpid()));
    ASSERT_TRUE(ns.ready());

    // Runs this test binary again inside the namespace, filtered to InsideNamespace; the
    // passed-count line is checked besides the exit code, so a skipped inner test does not count
    // as passing.
    const auto run = ns.runThisTest(kChildFlag, QStringLiteral("PlayerSimNetns.InsideNamespace"));
    ASSERT_TRUE(run.finished) << run.output;
    const QByteArray output = QByteArray::fromStdString(run.output);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(PlayerSimNetns, InsideNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag))
        GTEST_SKIP() << "runs inside the namespace MulticastSearchOnTheRealPorts creates";
    Player player(zd::test::playerOnTheRealPorts());
    ASSERT_TRUE(player.start()) << player.errorString().toStdString();

    QUdpSocket s;
    // Bound to any IPv4 address on a free port, so unicast answers to the multicast search reach
    // it.
    ASSERT_TRUE(s.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    QList<QByteArray> answers;
    QObject::connect(&s, &QUdpSocket::readyRead, [&] {
        while (s.hasPendingDatagrams()) {
            QByteArray d(static_cast<qsizetype>(s.pendingDatagramSize()), '\0');
            s.readDatagram(d.data(), d.size());
            answers.append(d);
        }
    });
    ASSERT_EQ(s.writeDatagram(kSearch, QHostAddress(QStringLiteral("239.255.255.250")), 1900),
              kSearch.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() >= 3; }, 5000));
    // On the real ports the LOCATION names port 80, and the status page and control connection
    // below use ports 80 and 4747.
    EXPECT_EQ(header(answers[2], "LOCATION"), "http://127.0.0.1:80/upnp/0022F4A10001.xml");
    EXPECT_EQ(header(answers[2], "ST"), "urn:schemas-nuvotechnologies-com:device:Player:1");

    EXPECT_TRUE(httpGet(QStringLiteral("127.0.0.1"), 80, "/home.fcgi")
                    .body.contains("Friendly Name</td><td>Woonkamer</td>"));
    LineClient control(QStringLiteral("127.0.0.1"), 4747);
    ASSERT_TRUE(control.connected());
    control.send(QByteArray::fromStdString(request::topLevel));
    ASSERT_TRUE(control.waitLines(1));
    EXPECT_EQ(cutBrowse(control.line(0)).rows.size(), 4u);
}
