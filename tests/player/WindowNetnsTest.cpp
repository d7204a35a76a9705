// The whole program with the real profile (multicast M-SEARCH to 239.255.255.250:1900, status
// page on port 80, control port 4747) against a simulated player, inside a network namespace of
// its own so that nothing reaches a real network: the window lists the zone, and a click on it
// lights the source buttons through the top-level request. Needs root; skipped otherwise,
// except under CI, where it must run.

#include "app/Application.h"
#include "app/MainForm.h"
#include "control/RequestCatalogue.h"
#include "tests/support/Netns.h"
#include "tests/support/TempDir.h"
#include "tools/player-sim/Player.h"

#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kChildFlag = "ZD_WINDOW_NETNS_CHILD";

} // namespace

TEST(WindowNetns, TheWindowFindsAndReachesThePlayerWithTheRealProfile) {
    if (qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "the namespace's own run";
    }
    if (::geteuid() != 0) {
        SKIP_OR_FAIL_UNDER_CI("needs root to create a network namespace");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
        SKIP_OR_FAIL_UNDER_CI("needs the ip command (iproute2)");
    }
    zd::test::Namespace ns(QStringLiteral("zdwin") + QString::number(::getpid()));
    if (!ns.ready()) {
        SKIP_OR_FAIL_UNDER_CI("ip netns add / link / route failed (no permission here?)");
    }

    const auto run = ns.runThisTest(kChildFlag, QStringLiteral("WindowNetns.InsideTheNamespace"));
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(WindowNetns, InsideTheNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace the test above creates";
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
    zd::sim::Player sim(c);
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();

    TempDir home;
    const zd::NetworkProfile real;
    auto app = std::make_unique<zd::Application>(zd::StartOptions{}, home.path(), real);
    TMainForm& form = app->MainForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.lbZones->count() == 1; }, 10000));
    EXPECT_EQ(form.lbZones->item(0)->text(), QStringLiteral("Woonkamer"));

    sim.clearRequests();
    const QRect r = form.lbZones->visualItemRect(form.lbZones->item(0));
    QTest::mouseClick(form.lbZones->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnLibrary->isEnabled(); }, 10000));
    const auto requests = sim.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.front().line.toStdString(), zd::RequestCatalogue::BrowseTopLevel());
    app.reset();
}
