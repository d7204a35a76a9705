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
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr const char* kChildFlag = "ZD_WINDOW_NETNS_CHILD";

} // namespace

TEST(WindowNetns, TheWindowFindsAndReachesThePlayerWithTheRealProfile) {
    zd::test::runInsideNewNamespace(kChildFlag, QStringLiteral("zdwin"),
                                    QStringLiteral("WindowNetns.InsideTheNamespace"));
}

TEST(WindowNetns, InsideTheNamespace) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) {
        GTEST_SKIP() << "runs inside the namespace the test above creates";
    }
    // Never multicast onto a real network: the namespace has its loopback and nothing else up.
    ASSERT_TRUE(zd::test::onlyOwnInterfacesUp());

    zd::sim::Player sim(zd::test::playerOnTheRealPorts());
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
