// The check of an address the user typed for "Player toevoegen...": its status page over real
// loopback sockets, every refusal with its Dutch message.

#include "Servers.h"
#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "discovery/ManualPlayers.h"
#include "discovery/PlayerDiscovery.h"
#include "discovery/PlayerProbe.h"
#include "platform/fs/AtomicFile.h"
#include "tests/support/TempDir.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using zd::PlayerProbe;
using namespace zd::test;

namespace {

zd::NetworkProfile statusPageOn(quint16 port) {
    zd::NetworkProfile p;
    p.statusPagePort = port;
    return p;
}

} // namespace

// The two simulated players sit on different loopback addresses but share one port, because the
// profile carries a single status page port and the probe asks every address on it.
TEST(PlayerProbe, AnAddressThatAnswersGivesItsZone) {
    const QString ip = QStringLiteral("127.0.0.91");
    const QString local = QStringLiteral("127.0.0.1");
    // portFreeOn gives 0 when, in 50 attempts, it finds no port that it can bind on both addresses
    // at once.
    const quint16 port = portFreeOn({ip, local});
    ASSERT_NE(port, 0);
    auto zolder = simulatedPlayer(ip.toStdString(), "Zolder", "0022F4A10091", port);
    auto garage = simulatedPlayer(local.toStdString(), "Garage", "0022F4A10092", port);
    ASSERT_TRUE(zolder->start() && garage->start());

    struct Case {
        QString input;
        QString address, ip, name;
    };
    // Each case gives what the user typed, the address reported back, the resolved IP and the
    // friendly name expected from that player's status page; the padded input checks that spaces
    // are trimmed, and "localhost" checks that the typed name is reported while the IP is the one
    // it resolves to.
    const std::vector<Case> cases = {
        {QStringLiteral(" 127.0.0.91 "), ip, ip, QStringLiteral("Zolder")},
        {QStringLiteral("localhost"), QStringLiteral("localhost"), local, QStringLiteral("Garage")},
    };
    // One probe serves both cases, so a finished check must leave it ready for the next start().
    PlayerProbe probe(statusPageOn(port));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // The spies are made fresh for each case, so at(0) is always this case's signal.
        QSignalSpy ok(&probe, &PlayerProbe::succeeded);
        QSignalSpy failed(&probe, &PlayerProbe::failed);
        probe.start(c.input);
        // The check runs asynchronously: start() returns with the probe running, and the answer
        // only comes while ok.wait() spins the event loop.
        EXPECT_TRUE(probe.isRunning());
        ASSERT_TRUE(ok.wait(5000));
        // succeeded carries three arguments in this order: address, IP, name.
        EXPECT_EQ(ok.at(0), (QList<QVariant>{c.address, c.ip, c.name}));
        EXPECT_EQ(failed.count(), 0);
        EXPECT_FALSE(probe.isRunning());
    }
    // Zolder received exactly one request, for /home.fcgi, so the probe reads that status page and
    // nothing else.
    EXPECT_EQ(zolder->httpPaths(), QList<QByteArray>{"/home.fcgi"});
}

TEST(PlayerProbe, WhatIsNoPlayerGetsItsMessage) {
    const QString ip = QStringLiteral("127.0.0.93");
    const quint16 port = portFreeOn({ip});
    ASSERT_NE(port, 0);
    struct Case {
        const char* what;
        QString input;
        bool serverUp;
        QByteArray reply;
        bool silent;
        QString message;
    };
    // serverUp false means nothing listens on the port and the connection is refused; silent makes
    // the server read the request and never reply, so only the probe's time limit can end that
    // case.
    const std::vector<Case> cases = {
        {"bad form",
         QStringLiteral("192.168.1"),
         false,
         {},
         false,
         QStringLiteral("\"192.168.1\" is geen geldig IP-adres (zoals 192.168.1.40).")},
        {"nobody listening",
         ip,
         false,
         {},
         false,
         QStringLiteral("\"127.0.0.93\" weigert de verbinding: dit is geen player, of zijn "
                        "webserver staat uit.")},
        {"no answer",
         ip,
         true,
         {},
         true,
         QStringLiteral("\"127.0.0.93\" gaf geen antwoord binnen 1 seconden. Staat de player "
                        "aan en is hij bereikbaar vanaf deze computer?")},
        {"not found", ip, true, httpReply("404 Not Found", "nothing"), false,
         QStringLiteral("\"127.0.0.93\" antwoordt, maar niet als een player.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server lives for one case only, so each case that needs one binds the same address
        // and port again.
        std::unique_ptr<WebStandIn> web;
        if (c.serverUp) {
            web = std::make_unique<WebStandIn>(ip, port);
            web->reply = c.reply;
            web->silent = c.silent;
            ASSERT_TRUE(web->ok());
        }
        PlayerProbe probe(statusPageOn(port));
        // A 300 ms limit lets the silent case fail well inside the 3000 ms wait below.
        probe.setLimit(300);
        QSignalSpy ok(&probe, &PlayerProbe::succeeded);
        QSignalSpy failed(&probe, &PlayerProbe::failed);
        probe.start(c.input);
        EXPECT_EQ(failed.count(), 0); // never before start() has returned
        ASSERT_TRUE(failed.wait(3000));
        // The refusal message is the first argument of failed and is compared exactly, Dutch text
        // included.
        EXPECT_EQ(failed.at(0).at(0).toString(), c.message);
        EXPECT_EQ(ok.count(), 0);
    }
}

TEST(PlayerProbe, ANamelessPageGivesTheAddressAndANewCheckReplacesTheOld) {
    const QString slow = QStringLiteral("127.0.0.94");
    const QString nameless = QStringLiteral("127.0.0.95");
    const quint16 port = portFreeOn({slow, nameless});
    ASSERT_NE(port, 0);
    // The 300 ms delay keeps the first check's answer outstanding while the two later starts
    // replace it.
    WebStandIn slowWeb(slow, port);
    slowWeb.reply = httpReply("200 OK", statusPage("Traag"));
    slowWeb.delayMs = 300;
    WebStandIn namelessWeb(nameless, port);
    // An empty Friendly Name cell makes the probe fall back to the address as the name.
    namelessWeb.reply = httpReply("200 OK", statusPage(""));
    ASSERT_TRUE(slowWeb.ok() && namelessWeb.ok());

    PlayerProbe probe(statusPageOn(port));
    QSignalSpy ok(&probe, &PlayerProbe::succeeded);
    QSignalSpy failed(&probe, &PlayerProbe::failed);
    probe.start(slow);
    probe.start(QStringLiteral("not valid!")); // replaces the first, its refusal replaced too
    probe.start(nameless);
    ASSERT_TRUE(ok.wait(5000));
    // 500 ms is longer than the 300 ms delay, so a reply from the replaced check would have
    // arrived by now and been counted.
    QTest::qWait(500); // the slow page has come and gone
    ASSERT_EQ(ok.count(), 1);
    // All three values are the typed address: it is a plain IP, and the page gave no name.
    EXPECT_EQ(ok.at(0), (QList<QVariant>{nameless, nameless, nameless}));
    EXPECT_EQ(failed.count(), 0);

    probe.start(slow);
    // After cancel(), neither signal may fire even though the slow page still answers within the
    // wait.
    probe.cancel();
    QTest::qWait(500);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

// The road of "Player toevoegen..." without the window: the check, the save, the next search.
TEST(PlayerProbe, APlayerAddedByHandIsSavedAndListedByEverySearch) {
    const QString ip = QStringLiteral("127.0.0.97");
    // Port 0 lets the simulated player pick its own HTTP port, which httpPort() reads back for the
    // profile.
    auto zolder = simulatedPlayer(ip.toStdString(), "Zolder", "0022F4A10097", 0);
    ASSERT_TRUE(zolder->start()) << zolder->errorString().toStdString();
    TempDir dir;
    // A comment line and CRLF endings let the byte-for-byte comparisons show that refusals write
    // nothing and that add() appends instead of rewriting the file.
    const std::string original = "; mine\r\n[AutoRefresh]\r\nTimer=60\r\n";
    dir.write("mrvNuvo.ini", original);
    const zd::ManualPlayers players(dir / "mrvNuvo.ini");
    const zd::NetworkProfile profile = statusPageOn(zolder->httpPort());

    // A bad address and one nobody answers on are refused, and nothing is written.
    PlayerProbe probe(profile);
    probe.setLimit(500);
    QSignalSpy failed(&probe, &PlayerProbe::failed);
    QSignalSpy ok(&probe, &PlayerProbe::succeeded);
    // One address carries a scheme and is refused as malformed; nothing listens on the other.
    for (const QString& bad : {QStringLiteral("http://127.0.0.97"), QStringLiteral("127.0.0.98")}) {
        SCOPED_TRACE(bad.toStdString());
        // Clearing keeps at(0) pointing at this attempt's refusal.
        failed.clear();
        probe.start(bad);
        ASSERT_TRUE(failed.wait(3000));
        EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
        EXPECT_EQ(zd::readWholeFile(dir / "mrvNuvo.ini"), original);
    }

    probe.start(ip);
    ASSERT_TRUE(ok.wait(5000));
    // The address, the first argument of succeeded, is what gets saved.
    const zd::ManualPlayerChange saved = players.add(ok.at(0).at(0).toString().toStdString());
    ASSERT_TRUE(saved.ok) << saved.message;
    // The save appends a blank line, a [Players] section and Player1 with the address, all in
    // CRLF.
    EXPECT_EQ(zd::readWholeFile(dir / "mrvNuvo.ini"),
              original + "\r\n[Players]\r\nPlayer1=" + ip.toStdString() + "\r\n");

    // A search that the player does not answer lists it, every time, without MAC.
    zd::NetworkProfile noSearch = profile;
    // With no SSDP targets the search asks nobody, so any player it reports must come from the
    // manual file.
    noSearch.ssdpTargets.clear();
    zd::PlayerDiscovery discovery(noSearch);
    discovery.setManualPlayersFile(dir / "mrvNuvo.ini");
    QSignalSpy found(&discovery, &zd::PlayerDiscovery::playerFound);
    // Two searches in a row show that the manual player is listed on every search, not only on the
    // first.
    for (int search = 1; search <= 2; ++search) {
        SCOPED_TRACE(search);
        discovery.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return found.count() == search; }, 5000));
        // The MAC is empty because no search answer supplied one; the name comes from the player's
        // status page.
        EXPECT_EQ(found.at(search - 1), (QList<QVariant>{ip, QString(), QStringLiteral("Zolder")}));
    }
    EXPECT_EQ(zolder->searchesAnswered(), 0);

    // The zone is reached like any other: the top-level request on its control port.
    zd::ControlClient control(zolder->controlPort());
    // The manual player is reached on its own control port with the same top-level request used
    // for any other zone.
    control.send(ip, zd::RequestCatalogue::BrowseTopLevel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !zolder->requestLines().isEmpty(); }, 5000));
    EXPECT_EQ(zolder->requestLines().first().toStdString(), zd::RequestCatalogue::BrowseTopLevel());

    // Removed again: the next search does not list it.
    ASSERT_TRUE(players.remove(ip.toStdString()).ok);
    // The 300 ms wait gives a removed player time to show up; the count staying at 2 shows it was
    // not listed.
    discovery.Start();
    QTest::qWait(300);
    EXPECT_EQ(found.count(), 2);
}
