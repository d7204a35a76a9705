// The player search over real loopback sockets: simulated players and stand-ins answer the
// M-SEARCH, their status pages give the names.

#include "Servers.h"
#include "discovery/PlayerDiscovery.h"
#include "discovery/PlayerStore.h"
#include "discovery/SsdpProtocol.h"
#include "project/TDataModuleMRV.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>
#include <vector>

using zd::PlayerDiscovery;
using namespace zd::test;

namespace {

// One playerFound emission split into its three arguments. The defaulted equality and the ordering
// by address, then MAC, then name let a list of results be compared with EXPECT_EQ, either in
// arrival order or, where answers from several sockets have no fixed order, after sorting.
struct Found {
    QString ip;
    QString mac;
    QString name;
    bool operator==(const Found&) const = default;
    bool operator<(const Found& o) const {
        return std::tie(ip, mac, name) < std::tie(o.ip, o.mac, o.name);
    }
};

// GoogleTest finds this overload by argument-dependent lookup, because it sits in the same
// namespace as Found. A failed comparison then prints each entry as address, MAC and quoted name.
void PrintTo(const Found& f, std::ostream* os) {
    *os << f.ip.toStdString() << " " << f.mac.toStdString() << " \"" << f.name.toStdString()
        << "\"";
}

// Reads arguments 0, 1 and 2 of every recorded emission as strings, in the spy's order. This
// relies on playerFound carrying address, MAC and name in that order.
std::vector<Found> found(const QSignalSpy& spy) {
    std::vector<Found> out;
    for (const QList<QVariant>& args : spy) {
        out.push_back({args.at(0).toString(), args.at(1).toString(), args.at(2).toString()});
    }
    return out;
}

// Takes the vector by value and sorts the copy, so the caller's list keeps its arrival order.
std::vector<Found> sorted(std::vector<Found> v) {
    std::sort(v.begin(), v.end());
    return v;
}

zd::NetworkProfile profileFor(std::vector<zd::HostPort> targets, quint16 statusPagePort) {
    zd::NetworkProfile p;
    p.ssdpTargets = std::move(targets);
    p.statusPagePort = statusPagePort;
    return p;
}

// Runs the event loop until at least n emissions are recorded or the time is up. The check is ">="
// so that extra emissions don't end the wait early; the tests check exact counts separately.
bool waitFor(const QSignalSpy& spy, qsizetype n, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return spy.count() >= n; }, timeoutMs);
}

// Tries an IPv6 wildcard bind on a port the system picks. The expectation on hasIpv6Binding
// follows whatever this host allows, so the test also holds where IPv6 is off.
bool canBindIpv6() {
    QUdpSocket s;
    return s.bind(QHostAddress::AnyIPv6, 0);
}

} // namespace

// Three simulated players on separate loopback addresses share the one HTTP port that is free on
// all of them. The third serves a Latin-1 status page and gives a lowercase MAC, so the accented
// name must be decoded and the MAC must be passed on as given.
TEST(PlayerSearch, ThePlayersAreListedUnderTheirNames) {
    const QStringList addresses{QStringLiteral("127.0.0.21"), QStringLiteral("127.0.0.22"),
                                QStringLiteral("127.0.0.23")};
    const quint16 port = portFreeOn(addresses);
    ASSERT_NE(port, 0);
    zd::sim::PlayerConfig latin1;
    latin1.statusPageLatin1 = true; // older firmware
    std::vector<std::unique_ptr<zd::sim::Player>> players;
    players.push_back(simulatedPlayer("127.0.0.21", "Woonkamer", "0022F4A10021", port));
    players.push_back(simulatedPlayer("127.0.0.22", "Keuken", "0022F4A10022", port));
    players.push_back(
        simulatedPlayer("127.0.0.23", "Céline's kamer", "0022f4a10023", port, latin1));
    std::vector<zd::HostPort> targets;
    for (auto& p : players) {
        ASSERT_TRUE(p->start()) << p->errorString().toStdString();
        targets.push_back(ssdpTargetOf(*p));
    }

    PlayerDiscovery discovery(profileFor(targets, port));
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    discovery.Start();
    EXPECT_TRUE(discovery.isActive());
    EXPECT_EQ(discovery.hasIpv6Binding(), canBindIpv6());

    // One emission per player; waiting for three covers every answer.
    ASSERT_TRUE(waitFor(spy, 3));
    // Each player also sent its root device and uuid answers, before the player answer: they
    // were read and passed over.
    EXPECT_EQ(discovery.pendingAnswers(), 0);
    // Sorted, because the three players answer from three sockets in no fixed order.
    EXPECT_EQ(sorted(found(spy)), (std::vector<Found>{
                                      {QStringLiteral("127.0.0.21"), QStringLiteral("0022F4A10021"),
                                       QStringLiteral("Woonkamer")},
                                      {QStringLiteral("127.0.0.22"), QStringLiteral("0022F4A10022"),
                                       QStringLiteral("Keuken")},
                                      {QStringLiteral("127.0.0.23"), QStringLiteral("0022f4a10023"),
                                       QStringLiteral("Céline's kamer")},
                                  }));
    // One search answered and one request for /home.fcgi per player: no repeated search and no
    // second page.
    for (auto& p : players) {
        EXPECT_EQ(p->searchesAnswered(), 1);
        EXPECT_EQ(p->httpPaths(), QList<QByteArray>{"/home.fcgi"});
    }
}

TEST(PlayerSearch, TheSearchGoesToEveryTargetFromTheListenersIpv4Socket) {
    SsdpStandIn first(QStringLiteral("127.0.0.24"));
    SsdpStandIn second(QStringLiteral("127.0.0.25"));
    ASSERT_TRUE(first.ok() && second.ok());

    PlayerDiscovery discovery(profileFor({first.target(), second.target()}, 80));
    discovery.Start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first.received.size() == 1 && second.received.size() == 1; }, 5000));
    for (const SsdpStandIn* s : {&first, &second}) {
        const QNetworkDatagram& d = s->received.front();
        EXPECT_EQ(d.data().toStdString(), zd::ssdpSearchRequest());
        EXPECT_EQ(d.data().size(), 94);
        EXPECT_EQ(d.senderPort(), discovery.ipv4Port());
    }
}

TEST(PlayerSearch, AnswersWithoutAUsablePlayerLocationAreIgnored) {
    const QString ip = QStringLiteral("127.0.0.31");
    const quint16 port = portFreeOn({ip});
    ASSERT_NE(port, 0);
    WebStandIn web(ip, port);
    web.reply = httpReply("200 OK", statusPage("Speler"));
    SsdpStandIn ssdp(QStringLiteral("127.0.0.30"));
    ASSERT_TRUE(web.ok() && ssdp.ok());
    ssdp.answers = {
        rootDeviceAnswer(ip, QStringLiteral("0022F4A10031")),
        // the search target only at the very start does not count
        "ST: urn:schemas-nuvotechnologies-com:device:Player:1\r\nLOCATION: http://" +
            ip.toLatin1() + ":80/upnp/0022F4A10031.xml\r\n\r\n",
        nuvoAnswer(QStringLiteral("player.local"), QStringLiteral("0022F4A10031")),
        nuvoAnswer(ip, QStringLiteral("0022F4A1003")),  // 11 characters and a "/"
        nuvoAnswer(ip, QStringLiteral("0022F4A1003G")), // no hex digit
        nuvoAnswer(ip, QStringLiteral("0022F4A10032")),
    };

    PlayerDiscovery discovery(profileFor({ssdp.target()}, port));
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    discovery.Start();
    ASSERT_TRUE(waitFor(spy, 1));
    // The datagrams came in order from one socket: the earlier ones were read already.
    EXPECT_EQ(found(spy),
              (std::vector<Found>{{ip, QStringLiteral("0022F4A10032"), QStringLiteral("Speler")}}));
    // A single status page request: none of the rejected answers started a name lookup.
    EXPECT_EQ(web.requests.size(), 1);
    EXPECT_EQ(discovery.pendingAnswers(), 0);
}

TEST(PlayerSearch, APlayerAnsweringTwiceIsListedOnce) {
    const QString ip = QStringLiteral("127.0.0.35");
    zd::sim::PlayerConfig twice;
    twice.nuvoAnswers = 2;
    // Port 0 lets the player choose its HTTP port, which httpPort() reads back for the profile.
    auto player = simulatedPlayer(ip.toStdString(), "Woonkamer", "0022F4A10035", 0, twice);
    ASSERT_TRUE(player->start()) << player->errorString().toStdString();
    // The same player once more, its MAC in other letters, as on a second interface.
    SsdpStandIn echo(QStringLiteral("127.0.0.36"));
    ASSERT_TRUE(echo.ok());
    echo.answers = {nuvoAnswer(ip, QStringLiteral("0022f4a10035"))};

    PlayerDiscovery discovery(
        profileFor({ssdpTargetOf(*player), echo.target()}, player->httpPort()));
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    discovery.Start();
    ASSERT_TRUE(waitFor(spy, 1));
    // Waits until the echo has the search too, so its answer can have come in before the checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return echo.received.size() == 1; }, 5000));
    // A third source of the same zone: the player's own two answers and the echo's answer fold
    // into one entry.
    QTest::qWait(300); // time for a second entry, were there one
    EXPECT_EQ(found(spy), (std::vector<Found>{
                              {ip, QStringLiteral("0022F4A10035"), QStringLiteral("Woonkamer")}}));
    // One page request: the repeats were folded before any lookup started.
    EXPECT_EQ(player->httpPaths().size(), 1);
    EXPECT_EQ(discovery.pendingAnswers(), 0);
}

TEST(PlayerSearch, AZoneWithoutFriendlyNameIsListedUnderItsAddress) {
    struct Case {
        const char* what;
        QByteArray page;
    };
    // Three status pages that give no usable name. In each case the zone is listed under its
    // address instead.
    const std::vector<Case> cases = {
        {"empty name cell", statusPage("")},
        {"no name row", "<html><body>Nuvo</body></html>"},
        {"name cell not closed", "<td>Friendly Name</td><td>Keuken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString ip = QStringLiteral("127.0.0.38");
        const quint16 port = portFreeOn({ip});
        ASSERT_NE(port, 0);
        WebStandIn web(ip, port);
        web.reply = httpReply("200 OK", c.page);
        SsdpStandIn ssdp(QStringLiteral("127.0.0.37"));
        ASSERT_TRUE(web.ok() && ssdp.ok());
        ssdp.answers = {nuvoAnswer(ip, QStringLiteral("0022F4A10038"))};

        PlayerDiscovery discovery(profileFor({ssdp.target()}, port));
        QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
        discovery.Start();
        ASSERT_TRUE(waitFor(spy, 1));
        EXPECT_EQ(found(spy), (std::vector<Found>{{ip, QStringLiteral("0022F4A10038"), ip}}));
    }
}

// A search and a hand-set list run together. Zolder is never a search target, nothing listens on
// .88, and "localhost" must resolve to 127.0.0.1. The list holds quiet twice and also holds the
// searched address, yet only three zones may be listed.
TEST(PlayerSearch, PlayersSetByHandAreListedBesideTheSearchedOnes) {
    const QString searched = QStringLiteral("127.0.0.86");
    const QString quiet = QStringLiteral("127.0.0.87");  // answers no search
    const QString nobody = QStringLiteral("127.0.0.88"); // nothing listens
    const QString local = QStringLiteral("127.0.0.1");   // reached as "localhost"
    const quint16 port = portFreeOn({searched, quiet, nobody, local});
    ASSERT_NE(port, 0);
    auto keuken = simulatedPlayer(searched.toStdString(), "Keuken", "0022F4A10086", port);
    auto zolder = simulatedPlayer(quiet.toStdString(), "Zolder", "0022F4A10087", port);
    auto garage = simulatedPlayer(local.toStdString(), "Garage", "0022F4A10089", port);
    ASSERT_TRUE(keuken->start()) << keuken->errorString().toStdString();
    ASSERT_TRUE(zolder->start()) << zolder->errorString().toStdString();
    ASSERT_TRUE(garage->start()) << garage->errorString().toStdString();

    PlayerDiscovery discovery(profileFor({ssdpTargetOf(*keuken)}, port));
    // Name lookups give up after this limit; the 1200 wait below outlasts it for the address
    // nobody answers on.
    discovery.setNameLookupLimit(1000);
    // The searched player set by hand as well, and one address twice: each zone once.
    discovery.setManualPlayers({quiet, nobody, QStringLiteral("localhost"), searched, quiet});
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    QSignalSpy identified(&discovery, &PlayerDiscovery::playerIdentified);
    discovery.Start();
    ASSERT_TRUE(waitFor(spy, 3));
    QTest::qWait(1200); // past the limit of the address nobody answers on
    // Entries listed only by hand carry an empty MAC, as in the expected list below.
    const std::vector<Found> all = found(spy);
    std::vector<Found> expected{{quiet, QString(), QStringLiteral("Zolder")},
                                {local, QString(), QStringLiteral("Garage")}};
    // The searched player comes with its MAC when its answer was in first, else without.
    const auto keukenAt =
        std::find_if(all.begin(), all.end(), [&](const Found& f) { return f.ip == searched; });
    ASSERT_NE(keukenAt, all.end());
    expected.push_back(*keukenAt);
    EXPECT_EQ(sorted(all), sorted(expected));
    EXPECT_EQ(keukenAt->name, QStringLiteral("Keuken"));
    // Listed by hand first, the searched player still gets its MAC, by a second signal.
    if (keukenAt->mac.isEmpty()) {
        ASSERT_EQ(identified.count(), 1);
        EXPECT_EQ(identified[0][0].toString(), searched);
        EXPECT_EQ(identified[0][1].toString(), QStringLiteral("0022F4A10086"));
    } else {
        EXPECT_EQ(keukenAt->mac, QStringLiteral("0022F4A10086"));
        EXPECT_EQ(identified.count(), 0);
    }
    // Zolder got a page request but no search, so its single request is the status page.
    EXPECT_EQ(zolder->httpPaths(), QList<QByteArray>{"/home.fcgi"});

    // A new search lists them again.
    spy.clear();
    discovery.setManualPlayers({quiet});
    discovery.Start();
    ASSERT_TRUE(waitFor(spy, 2));
    QTest::qWait(300);
    EXPECT_EQ(spy.count(), 2);
}

// The first answer's page is 400 late, and the second answer's page comes at once. Entries follow
// the order of the SSDP answers, not the order in which pages finish.
TEST(PlayerSearch, ResultsComeInTheOrderTheAnswersArrived) {
    const QString slow = QStringLiteral("127.0.0.41");
    const QString fast = QStringLiteral("127.0.0.42");
    const quint16 port = portFreeOn({slow, fast});
    ASSERT_NE(port, 0);
    WebStandIn slowWeb(slow, port);
    slowWeb.reply = httpReply("200 OK", statusPage("Eerste"));
    slowWeb.delayMs = 400;
    WebStandIn fastWeb(fast, port);
    fastWeb.reply = httpReply("200 OK", statusPage("Tweede"));
    SsdpStandIn ssdp(QStringLiteral("127.0.0.40"));
    ASSERT_TRUE(slowWeb.ok() && fastWeb.ok() && ssdp.ok());
    ssdp.answers = {nuvoAnswer(slow, QStringLiteral("0022F4A10041")),
                    nuvoAnswer(fast, QStringLiteral("0022F4A10042"))};

    PlayerDiscovery discovery(profileFor({ssdp.target()}, port));
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    discovery.Start();
    // The second page is there long before the first; its entry still waits its turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fastWeb.answered == 1; }, 5000));
    // When the fast page has been served, nothing has been emitted yet, because the slow one ahead
    // of it is still open.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(waitFor(spy, 2));
    EXPECT_EQ(found(spy), (std::vector<Found>{
                              {slow, QStringLiteral("0022F4A10041"), QStringLiteral("Eerste")},
                              {fast, QStringLiteral("0022F4A10042"), QStringLiteral("Tweede")},
                          }));
}

// Three times as many answers as lookups allowed at once, all for one address with different MACs.
// The queued ones must still come out in answer order, and each must get its own page request.
TEST(PlayerSearch, MoreAnswersThanParallelLookupsAreAllListedInOrder) {
    const QString ip = QStringLiteral("127.0.0.45");
    const quint16 port = portFreeOn({ip});
    ASSERT_NE(port, 0);
    WebStandIn web(ip, port);
    web.reply = httpReply("200 OK", statusPage("Zone"));
    web.delayMs = 20;
    SsdpStandIn ssdp(QStringLiteral("127.0.0.44"));
    ASSERT_TRUE(web.ok() && ssdp.ok());
    const int answers = 3 * PlayerDiscovery::kMaxParallelLookups;
    std::vector<Found> expected;
    for (int i = 0; i < answers; ++i) {
        // The MAC is a fixed prefix followed by the index padded to four digits: i = 7 gives
        // "0022F4A10007", 12 characters like the others.
        const QString mac = QStringLiteral("0022F4A1%1").arg(i, 4, 10, QLatin1Char('0'));
        ssdp.answers.append(nuvoAnswer(ip, mac));
        expected.push_back({ip, mac, QStringLiteral("Zone")});
    }

    PlayerDiscovery discovery(profileFor({ssdp.target()}, port));
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    discovery.Start();
    ASSERT_TRUE(waitFor(spy, answers));
    EXPECT_EQ(found(spy), expected);
    EXPECT_EQ(web.requests.size(), answers);
}

TEST(PlayerSearch, AFailedNameLookupDropsOnlyItsAnswer) {
    const QString bad = QStringLiteral("127.0.0.51");
    const QString elsewhere = QStringLiteral("127.0.0.52");
    const QString good = QStringLiteral("127.0.0.53");
    const QByteArray named = statusPage("Speler");
    // huge is one byte over kMaxStatusPageBytes and exact is just at it. Both count only the body,
    // since httpReply wraps headers around it, and the exact case is still listed.
    QByteArray huge = named;
    huge.append(PlayerDiscovery::kMaxStatusPageBytes - huge.size() + 1, ' ');
    QByteArray exact = named;
    exact.append(PlayerDiscovery::kMaxStatusPageBytes - exact.size(), ' ');

    // Each case puts a broken player ahead of a good one. The good one must still be listed, and
    // the broken one only when found is set.
    struct Case {
        const char* what;
        bool serverUp;
        QByteArray reply;
        bool silent = false;
        bool found = false; // the answer is listed after all
    };
    const std::vector<Case> cases = {
        {"server error", true, httpReply("500 Internal Server Error", named)},
        {"not found", true, httpReply("404 Not Found", named)},
        {"redirect elsewhere", true,
         httpReply("302 Found", named, "Location: http://127.0.0.52/home.fcgi\r\n")},
        {"page over 1 MiB", true, httpReply("200 OK", huge)},
        {"no answer within the limit", true, {}, true},
        {"closed without an answer", true, {}},
        {"no HTTP", true, "SSH-2.0-OpenSSH\r\n\r\n"},
        {"nobody listening", false, {}},
        {"page of exactly 1 MiB", true, httpReply("200 OK", exact), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint16 port = portFreeOn({bad, elsewhere, good});
        ASSERT_NE(port, 0);
        std::unique_ptr<WebStandIn> badWeb;
        if (c.serverUp) {
            badWeb = std::make_unique<WebStandIn>(bad, port);
            badWeb->reply = c.reply;
            badWeb->silent = c.silent;
            ASSERT_TRUE(badWeb->ok());
        }
        WebStandIn elsewhereWeb(elsewhere, port);
        elsewhereWeb.reply = httpReply("200 OK", statusPage("Omweg"));
        WebStandIn goodWeb(good, port);
        goodWeb.reply = httpReply("200 OK", statusPage("Keuken"));
        SsdpStandIn ssdp(QStringLiteral("127.0.0.50"));
        ASSERT_TRUE(elsewhereWeb.ok() && goodWeb.ok() && ssdp.ok());
        ssdp.answers = {nuvoAnswer(bad, QStringLiteral("0022F4A10051")),
                        nuvoAnswer(good, QStringLiteral("0022F4A10053"))};

        PlayerDiscovery discovery(profileFor({ssdp.target()}, port));
        discovery.setNameLookupLimit(300);
        QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
        discovery.Start();
        // Far below the default limit of five seconds: the first answer's own limit is what
        // the second one waits for at most.
        ASSERT_TRUE(waitFor(spy, c.found ? 2 : 1, 2500));
        std::vector<Found> expected;
        if (c.found) {
            expected.push_back({bad, QStringLiteral("0022F4A10051"), QStringLiteral("Speler")});
        }
        expected.push_back({good, QStringLiteral("0022F4A10053"), QStringLiteral("Keuken")});
        EXPECT_EQ(found(spy), expected);
        EXPECT_EQ(discovery.pendingAnswers(), 0);
        // No case may send a request to the redirect target.
        EXPECT_TRUE(elsewhereWeb.requests.empty());
    }
}

// The first player's page fails and the second's comes after 4000, against a limit of 300. Only
// the third may be listed, and both failing lookups must be dropped, which pendingAnswers reaching
// 0 confirms.
TEST(PlayerSearch, BrokenAndSlowPlayersDoNotHoldUpTheOthers) {
    const QStringList addresses{QStringLiteral("127.0.0.55"), QStringLiteral("127.0.0.56"),
                                QStringLiteral("127.0.0.57")};
    const quint16 port = portFreeOn(addresses);
    ASSERT_NE(port, 0);
    auto failing = simulatedPlayer("127.0.0.55", "Kapot", "0022F4A10055", port);
    auto slow = simulatedPlayer("127.0.0.56", "Traag", "0022F4A10056", port);
    auto fine = simulatedPlayer("127.0.0.57", "Studeerkamer", "0022F4A10057", port);
    for (auto* p : {failing.get(), slow.get(), fine.get()}) {
        ASSERT_TRUE(p->start()) << p->errorString().toStdString();
    }
    zd::sim::Faults f;
    f.statusPageFails = true;
    failing->setFaults(f);
    // Cleared first, so the slow player does not also inherit statusPageFails.
    f = {};
    f.pageDelayMs = 4000;
    slow->setFaults(f);

    PlayerDiscovery discovery(
        profileFor({ssdpTargetOf(*failing), ssdpTargetOf(*slow), ssdpTargetOf(*fine)}, port));
    discovery.setNameLookupLimit(300);
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    discovery.Start();
    ASSERT_TRUE(waitFor(spy, 1, 2500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return discovery.pendingAnswers() == 0; }, 2500));
    EXPECT_EQ(found(spy),
              (std::vector<Found>{{QStringLiteral("127.0.0.57"), QStringLiteral("0022F4A10057"),
                                   QStringLiteral("Studeerkamer")}}));
}

// The first search's page is delayed 200. A second Start comes before it arrives and must drop
// that lookup at once, so pendingAnswers goes from 1 to 0 with no Start in between.
TEST(PlayerSearch, ANewSearchForgetsTheAnswersOfTheLastOne) {
    const QString before = QStringLiteral("127.0.0.61");
    const QString after = QStringLiteral("127.0.0.62");
    const quint16 port = portFreeOn({before, after});
    ASSERT_NE(port, 0);
    WebStandIn beforeWeb(before, port);
    beforeWeb.reply = httpReply("200 OK", statusPage("Oud"));
    beforeWeb.delayMs = 200;
    // Answers well after the first page: had the first lookup survived, it would show.
    WebStandIn afterWeb(after, port);
    afterWeb.reply = httpReply("200 OK", statusPage("Nieuw"));
    afterWeb.delayMs = 600;
    SsdpStandIn ssdp(QStringLiteral("127.0.0.60"));
    ASSERT_TRUE(beforeWeb.ok() && afterWeb.ok() && ssdp.ok());

    PlayerDiscovery discovery(profileFor({ssdp.target()}, port));
    QSignalSpy spy(&discovery, &PlayerDiscovery::playerFound);
    ssdp.answers = {nuvoAnswer(before, QStringLiteral("0022F4A10061"))};
    discovery.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return beforeWeb.requests.size() == 1; }, 5000));
    EXPECT_EQ(discovery.pendingAnswers(), 1);

    ssdp.answers = {nuvoAnswer(after, QStringLiteral("0022F4A10062"))};
    discovery.Start();
    EXPECT_EQ(discovery.pendingAnswers(), 0);
    ASSERT_TRUE(waitFor(spy, 1));
    // Still one request on the old address, and no "Oud" entry: the dropped lookup emitted
    // nothing.
    EXPECT_EQ(beforeWeb.requests.size(), 1);
    EXPECT_EQ(found(spy), (std::vector<Found>{
                              {after, QStringLiteral("0022F4A10062"), QStringLiteral("Nieuw")}}));
    // Two searches received, one for each Start.
    EXPECT_EQ(ssdp.received.size(), 2);

    // A zone was chosen: the listener goes off and takes its bindings along.
    discovery.Stop();
    EXPECT_FALSE(discovery.isActive());
    EXPECT_EQ(discovery.ipv4Port(), 0);
    EXPECT_FALSE(discovery.hasIpv6Binding());
    // A second Stop on a stopped listener leaves it off without error.
    discovery.Stop();
    EXPECT_FALSE(discovery.isActive());
}

// An unresolvable name, the IPv6 loopback and an empty host. Start throws for each of them, but
// the listener it opened first stays active.
TEST(PlayerSearch, ATargetThatCannotBeReachedFailsTheStart) {
    for (const char* host : {"player.invalid", "::1", ""}) {
        SCOPED_TRACE(host);
        PlayerDiscovery discovery(profileFor({{host, 1900}}, 80));
        EXPECT_THROW(discovery.Start(), std::runtime_error);
        // The listener itself is up; a later search starts it afresh.
        EXPECT_TRUE(discovery.isActive());
    }
}

// Woonkamer answers twice per search, and two searches run in a row. Every entry is stored, yet
// each table must keep two rows, one per zone.
TEST(PlayerSearch, FoundPlayersFillTheStore) {
    const QStringList addresses{QStringLiteral("127.0.0.71"), QStringLiteral("127.0.0.72")};
    const quint16 port = portFreeOn(addresses);
    ASSERT_NE(port, 0);
    zd::sim::PlayerConfig twice;
    twice.nuvoAnswers = 2;
    auto woonkamer = simulatedPlayer("127.0.0.71", "Woonkamer", "0022F4A10071", port, twice);
    auto keuken = simulatedPlayer("127.0.0.72", "Keuken", "0022F4A10072", port);
    ASSERT_TRUE(woonkamer->start() && keuken->start());

    // A fixed folder under the system temp path; both datasets are created before any StorePlayer
    // call.
    const auto dir = std::filesystem::temp_directory_path() / "zd-discovery-store";
    zd::project::TDataModuleMRV mrv(dir);
    mrv.cdsNuvoPlayers.createDataSet();
    mrv.cdsNuvoFavorites.createDataSet();
    PlayerDiscovery discovery(profileFor({ssdpTargetOf(*woonkamer), ssdpTargetOf(*keuken)}, port));
    int entries = 0;
    QObject::connect(&discovery, &PlayerDiscovery::playerFound,
                     [&](const QString& ip, const QString& mac, const QString& name) {
                         ++entries;
                         zd::StorePlayer(mrv.cdsNuvoPlayers, mrv.cdsNuvoFavorites,
                                         mac.toStdString(), ip.toStdString(), name.toStdString());
                     });
    const auto rows = [](zd::ds::Table& t) {
        zd::ds::Table all;
        all.cloneCursor(t);
        return all.recordCount();
    };

    for (int search = 1; search <= 2; ++search) {
        SCOPED_TRACE(search);
        discovery.Start();
        // Woonkamer answers twice and is one zone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entries == 2 * search; }, 5000));
        EXPECT_EQ(rows(mrv.cdsNuvoPlayers), 2);
        EXPECT_EQ(rows(mrv.cdsNuvoFavorites), 2);
    }
}
