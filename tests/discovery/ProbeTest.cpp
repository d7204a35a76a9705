// The check of an address the user typed for "Player toevoegen...": its status page over real
// loopback sockets, every refusal with its Dutch message.

#include "Servers.h"
#include "discovery/PlayerProbe.h"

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

TEST(PlayerProbe, AnAddressThatAnswersGivesItsZone) {
    const QString ip = QStringLiteral("127.0.0.91");
    const QString local = QStringLiteral("127.0.0.1");
    const quint16 port = portFreeOn({ip, local});
    ASSERT_NE(port, 0);
    auto zolder = simulatedPlayer(ip.toStdString(), "Zolder", "0022F4A10091", port);
    auto garage = simulatedPlayer(local.toStdString(), "Garage", "0022F4A10092", port);
    ASSERT_TRUE(zolder->start() && garage->start());

    struct Case {
        QString input;
        QString address, ip, name;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(" 127.0.0.91 "), ip, ip, QStringLiteral("Zolder")},
        {QStringLiteral("localhost"), QStringLiteral("localhost"), local, QStringLiteral("Garage")},
    };
    PlayerProbe probe(statusPageOn(port));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        QSignalSpy ok(&probe, &PlayerProbe::succeeded);
        QSignalSpy failed(&probe, &PlayerProbe::failed);
        probe.start(c.input);
        EXPECT_TRUE(probe.isRunning());
        ASSERT_TRUE(ok.wait(5000));
        EXPECT_EQ(ok.at(0), (QList<QVariant>{c.address, c.ip, c.name}));
        EXPECT_EQ(failed.count(), 0);
        EXPECT_FALSE(probe.isRunning());
    }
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
        std::unique_ptr<WebStandIn> web;
        if (c.serverUp) {
            web = std::make_unique<WebStandIn>(ip, port);
            web->reply = c.reply;
            web->silent = c.silent;
            ASSERT_TRUE(web->ok());
        }
        PlayerProbe probe(statusPageOn(port));
        probe.setLimit(300);
        QSignalSpy ok(&probe, &PlayerProbe::succeeded);
        QSignalSpy failed(&probe, &PlayerProbe::failed);
        probe.start(c.input);
        EXPECT_EQ(failed.count(), 0); // never before start() has returned
        ASSERT_TRUE(failed.wait(3000));
        EXPECT_EQ(failed.at(0).at(0).toString(), c.message);
        EXPECT_EQ(ok.count(), 0);
    }
}

TEST(PlayerProbe, ANamelessPageGivesTheAddressAndANewCheckReplacesTheOld) {
    const QString slow = QStringLiteral("127.0.0.94");
    const QString nameless = QStringLiteral("127.0.0.95");
    const quint16 port = portFreeOn({slow, nameless});
    ASSERT_NE(port, 0);
    WebStandIn slowWeb(slow, port);
    slowWeb.reply = httpReply("200 OK", statusPage("Traag"));
    slowWeb.delayMs = 300;
    WebStandIn namelessWeb(nameless, port);
    namelessWeb.reply = httpReply("200 OK", statusPage(""));
    ASSERT_TRUE(slowWeb.ok() && namelessWeb.ok());

    PlayerProbe probe(statusPageOn(port));
    QSignalSpy ok(&probe, &PlayerProbe::succeeded);
    QSignalSpy failed(&probe, &PlayerProbe::failed);
    probe.start(slow);
    probe.start(QStringLiteral("not valid!")); // replaces the first, its refusal replaced too
    probe.start(nameless);
    ASSERT_TRUE(ok.wait(5000));
    QTest::qWait(500); // the slow page has come and gone
    ASSERT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.at(0), (QList<QVariant>{nameless, nameless, nameless}));
    EXPECT_EQ(failed.count(), 0);

    probe.start(slow);
    probe.cancel();
    QTest::qWait(500);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}
