// Every zonedeck-ctl command against simulated players on loopback: the output (JSON parsed),
// the exit status, and the request lines the player received, byte for byte, in the order the
// window sends them for the same action.

#include "tests/ctl/CtlFixture.h"

#include <QJsonArray>

using namespace zd::ctl;
using namespace zd::ctl::test;
namespace rq = zd::RequestCatalogue;

namespace {

class CtlCommand : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        startPlayers({{"127.0.0.31", "Woonkamer", "0022F4A10031"},
                      {"127.0.0.32", "Keuken", "0022F4A10032"}});
    }
};

} // namespace

TEST_F(CtlCommand, ZonesListsNameAddressAndMac) {
    // Text output gives one line per zone: name, address and MAC, separated by tabs.
    const RunResult text = run({"zones"});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Woonkamer\t127.0.0.31\t0022F4A10031\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Keuken\t127.0.0.32\t0022F4A10032\n")));

    // The order of the JSON zones is not fixed, so the lines are sorted before they are compared.
    const QJsonObject o = json(run({"--json", "zones"}));
    QStringList found;
    for (const QJsonValue& z : o.value(QStringLiteral("zones")).toArray()) {
        const QJsonObject zone = z.toObject();
        found.append(zone.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                     zone.value(QStringLiteral("ip")).toString() + QLatin1Char(' ') +
                     zone.value(QStringLiteral("mac")).toString());
    }
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("Keuken 127.0.0.32 0022F4A10032"),
                                  QStringLiteral("Woonkamer 127.0.0.31 0022F4A10031")}));
    // A search sends nothing on the control port.
    EXPECT_TRUE(player(0).requests().isEmpty());
}

// A player set by hand that the search finds as well: listed once, with its MAC.
TEST_F(CtlCommand, APlayerSetByHandThatAnswersTheSearchIsListedOnceWithItsMac) {
    // The address given by hand is also found by the search, so the two must be merged into one
    // row that keeps the MAC from the search.
    setup_.manualPlayers = {"127.0.0.31"};
    const RunResult text = run({"zones"});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(text.out.count(QStringLiteral("127.0.0.31")), 1) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Woonkamer\t127.0.0.31\t0022F4A10031\n")))
        << text.out.toStdString();
}

TEST_F(CtlCommand, NowAsksForInfoThenVolume) {
    // "woonkamer" in lower case must still find Woonkamer.
    const QJsonObject o = json(run({"--json", "woonkamer", "now"})); // letter case ignored
    EXPECT_EQ(o.value(QStringLiteral("zone")).toString(), QStringLiteral("Woonkamer"));
    EXPECT_EQ(o.value(QStringLiteral("ip")).toString(), QStringLiteral("127.0.0.31"));
    // A fresh simulated player plays nothing, is at volume 25 and is not muted.
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QString());
    EXPECT_FALSE(o.value(QStringLiteral("playing")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("volume")).toInt(), 25);
    EXPECT_FALSE(o.value(QStringLiteral("muted")).toBool());
    // lines gives the requests the player received in order, and connections the number of the
    // connection each one arrived on; here both came on the first connection.
    EXPECT_EQ(lines(0), (std::vector<std::string>{rq::QueryInfo(), rq::QueryVolume()}));
    EXPECT_EQ(connections(0), (std::vector<int>{1, 1}));
    EXPECT_TRUE(player(1).requests().isEmpty());
}

TEST_F(CtlCommand, PlayItemWalksThePathAndReportsWhatPlays) {
    // The path is matched ignoring letter case, and "played" repeats it exactly as it was typed.
    const RunResult r = run({"--json", "Keuken", "play-item", "tunein/jazz fm"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = json(r);
    EXPECT_EQ(o.value(QStringLiteral("played")).toString(), QStringLiteral("tunein/jazz fm"));
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("Jazz FM - TuneIn"));
    EXPECT_EQ(o.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Smooth jazz"));
    // The cover comes back as a full address under the player's web base.
    EXPECT_EQ(o.value(QStringLiteral("cover")).toString(),
              player(1).webBase() + QStringLiteral("/art/cover/station-1.png"));
    EXPECT_TRUE(o.value(QStringLiteral("playing")).toBool());
    EXPECT_EQ(player(1).state().transport, zd::sim::Transport::Playing);
    EXPECT_EQ(player(1).state().playingUrl, "/stable/tunein/1");

    // Zone click (top level, then what plays), the source button, then the playable row on a
    // fresh connection with its context, and what plays after the play answer.
    const std::string web = player(1).webBase().toStdString();
    // The play request carries the chosen row with its index 2 in the TuneIn level and its parent
    // level. It also carries an avUrl built from the zone's MAC.
    const std::string play =
        R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{"title":"Jazz FM","subtitle":"Smooth jazz","icon":")" +
        web +
        R"(/art/icon/station-1.png","url":"/stable/tunein/1","type":"audio","av":true},"index":2,"parent":{"title":"TuneIn","url":"/stable/tunein/","type":"container"},"avUrl":"nuvoremote:memberId-0022F4A10032//stable/av/"}}})";
    EXPECT_EQ(lines(1), (std::vector<std::string>{
                            rq::BrowseTopLevel(), rq::QueryInfo(), rq::QueryVolume(),
                            rq::CloseChannel("1"), rq::BrowseSource("/stable/tunein/"),
                            rq::CloseChannel("2"), play, rq::QueryInfo(), rq::QueryVolume()}));
    // The six browse lines arrive on connection 1, and the play request and the two queries after
    // it on connection 2.
    EXPECT_EQ(connections(1), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2}));
    // Every channel opened while browsing must be closed again at the end.
    EXPECT_TRUE(player(1).state().openChannels.empty());
}

TEST_F(CtlCommand, BrowseListsALevelWithItsKinds) {
    // The top level holds four containers, one for each source.
    const QJsonObject top = json(run({"--json", "Keuken", "browse"}));
    QStringList titles;
    for (const QJsonValue& e : top.value(QStringLiteral("entries")).toArray()) {
        titles.append(e.toObject().value(QStringLiteral("title")).toString());
        EXPECT_EQ(e.toObject().value(QStringLiteral("kind")).toString(),
                  QStringLiteral("container"));
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Library"), QStringLiteral("TuneIn"),
                                   QStringLiteral("Line In"), QStringLiteral("Bluetooth")}));
    EXPECT_EQ(lines(1), (std::vector<std::string>{rq::BrowseTopLevel(), rq::QueryInfo(),
                                                  rq::QueryVolume(), rq::CloseChannel("1")}));

    player(1).clearRequests();
    // Clearing the requests first keeps the earlier run's lines out of this run's check.
    const RunResult stations = run({"Keuken", "browse", "TuneIn"});
    EXPECT_EQ(stations.exitCode, 0);
    // Each text line holds the kind, the title and the subtitle, separated by tabs. Header rows of
    // the level are printed too, from the first line to the last.
    EXPECT_TRUE(stations.out.startsWith(QStringLiteral(
        "header\tLocal Radio\nplayable\tRadio Noord\tNieuws en muziek\nplayable\tJazz FM\t")))
        << stations.out.toStdString();
    EXPECT_TRUE(stations.out.endsWith(QStringLiteral("header\t8 stations\n")));
}

TEST_F(CtlCommand, BrowseIntoTheLibraryAsTheWindowClicks) {
    // The title with a non-ASCII letter has to be matched too.
    const RunResult r = run({"--json", "Keuken", "browse", "Library/Artists/Céline Aubert"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = json(r);
    EXPECT_EQ(o.value(QStringLiteral("path")).toString(),
              QStringLiteral("Library/Artists/Céline Aubert"));
    const QJsonArray entries = o.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("Rue des Lilas"));
    // Each entry reports its index in the level; the first one is at 0.
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("index")).toInt(), 0);
    EXPECT_EQ(entries[1].toObject().value(QStringLiteral("kind")).toString(),
              QStringLiteral("container"));

    // After the Library button the first click picks the category from the row's title; the
    // next one follows the row with its context, on a fresh connection.
    const std::vector<std::string> got = lines(1);
    // Eight lines arrive on the first connection, then the context browse and its close on the
    // second.
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 8),
              (std::vector<std::string>{rq::BrowseTopLevel(), rq::QueryInfo(), rq::QueryVolume(),
                                        rq::CloseChannel("1"), rq::BrowseSource("/stable/library/"),
                                        rq::CloseChannel("2"), rq::BrowseLibraryCategory("Artists"),
                                        rq::CloseChannel("3")}));
    const std::string web = player(1).webBase().toStdString();
    EXPECT_EQ(
        got[8],
        R"({"id":"req-Library","url":"/stable/library/artists/1/","method":"browse","params":{"context":{"item":{"title":"Céline Aubert","icon":")" +
            web +
            R"(/art/icon/artist-1.png","url":"/stable/library/artists/1/","type":"container"},"index":1,"parent":{"title":"Artists","url":"/stable/library/artists/","type":"container"},"avUrl":"nuvoremote:memberId-0022F4A10032//stable/av/"}}})");
    EXPECT_EQ(got[9], rq::CloseChannel("4"));
    EXPECT_EQ(connections(1), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
}

TEST_F(CtlCommand, AZoneByAddressNeedsNoSearchUntilAContextRequestWantsItsMac) {
    // A zone given by address needs no search for a command that needs no MAC.
    const RunResult pause = run({"127.0.0.32", "pause"});
    EXPECT_EQ(pause.exitCode, 0) << pause.err.toStdString();
    EXPECT_EQ(player(1).searchesAnswered(), 0);

    // play-item needs the MAC for its avUrl. Only player 1 may be searched, and only once, so
    // player 0's count must stay at zero.
    const RunResult r = run({"--json", "127.0.0.32", "play-item", "TuneIn/Radio Noord"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Asked once, by a search sent to that player alone.
    EXPECT_EQ(player(1).searchesAnswered(), 1);
    EXPECT_EQ(player(0).searchesAnswered(), 0);
    EXPECT_EQ(player(1).state().lastAvUrl, "nuvoremote:memberId-0022F4A10032//stable/av/");
    // The answer also told its name.
    EXPECT_EQ(json(r).value(QStringLiteral("zone")).toString(), QStringLiteral("Keuken"));
}

TEST_F(CtlCommand, TransportSendsOneLineEach) {
    // Something is played first so that pause has an effect to check.
    ASSERT_EQ(run({"Keuken", "play-item", "TuneIn/Radio Noord"}).exitCode, 0);
    struct Case {
        std::string command;
        std::string line;
        zd::sim::Transport after;
    };
    const std::vector<Case> cases{
        {"pause", rq::InvokePause(), zd::sim::Transport::Paused},
        {"play", rq::InvokePlay(), zd::sim::Transport::Playing},
        {"stop", rq::InvokeStop(), zd::sim::Transport::Stopped},
    };
    for (const Case& c : cases) {
        player(1).clearRequests();
        // In text mode a transport command prints nothing on success.
        const RunResult text = run({"127.0.0.32", c.command});
        EXPECT_EQ(text.exitCode, 0) << c.command << ": " << text.err.toStdString();
        EXPECT_TRUE(text.out.isEmpty()) << c.command;
        // Each command sends exactly one line, with no query before or after it.
        EXPECT_EQ(lines(1), std::vector<std::string>{c.line}) << c.command;
        EXPECT_EQ(player(1).state().transport, c.after) << c.command;

        // JSON output names the command and reports that it was done.
        const QJsonObject o = json(run({"--json", "Keuken", c.command}));
        EXPECT_EQ(o.value(QStringLiteral("command")).toString().toStdString(), c.command);
        EXPECT_TRUE(o.value(QStringLiteral("done")).toBool());
    }
}

TEST_F(CtlCommand, MuteSendsTheMuteLineThenAsksForTheVolume) {
    // Mute sends its line and then asks for the volume, so the answer holds both the volume 25 and
    // the mute state.
    const QJsonObject on = json(run({"--json", "Woonkamer", "mute"}));
    EXPECT_TRUE(on.value(QStringLiteral("muted")).toBool());
    EXPECT_EQ(on.value(QStringLiteral("volume")).toInt(), 25);
    EXPECT_EQ(lines(0), (std::vector<std::string>{rq::SetMuteOn(), rq::QueryVolume()}));
    EXPECT_TRUE(player(0).state().muted);

    player(0).clearRequests();
    const RunResult off = run({"Woonkamer", "unmute"});
    EXPECT_EQ(off.exitCode, 0);
    // Text output gives the volume and the mute state on two lines.
    EXPECT_EQ(off.out, QStringLiteral("Volume: 25\nMute: off\n"));
    EXPECT_EQ(lines(0), (std::vector<std::string>{rq::SetMuteOff(), rq::QueryVolume()}));
    EXPECT_FALSE(player(0).state().muted);
}

TEST_F(CtlCommand, VolumeSetsALevelOrStepsFromTheReportedOne) {
    struct Case {
        std::string word;
        std::vector<std::string> lines;
        int level;
    };
    // The player starts at 25; each case starts from where the one before left it.
    const std::vector<Case> cases{
        {"40", {rq::SetVolume(40)}, 40},
        {"+15", {rq::QueryVolume(), rq::SetVolume(55)}, 55},
        {"-60", {rq::QueryVolume(), rq::SetVolume(0)}, 0},
        {"+100", {rq::QueryVolume(), rq::SetVolume(100)}, 100},
        {"0", {rq::SetVolume(0)}, 0},
    };
    for (const Case& c : cases) {
        player(0).clearRequests();
        const RunResult r = run({"--json", "127.0.0.31", "volume", c.word});
        ASSERT_EQ(r.exitCode, 0) << c.word << ": " << r.err.toStdString();
        const QJsonObject o = json(r);
        EXPECT_EQ(o.value(QStringLiteral("volume")).toInt(), c.level) << c.word;
        // Mute is known only where the volume was asked for.
        const bool asked = c.word.front() == '+' || c.word.front() == '-';
        // muted appears as a boolean only when the volume was asked for, which happens for a
        // signed step.
        EXPECT_EQ(o.value(QStringLiteral("muted")).isBool(), asked) << c.word;
        EXPECT_EQ(lines(0), c.lines) << c.word;
        EXPECT_EQ(player(0).state().volume, c.level) << c.word;
    }
}

// Text mode replaces control characters, here ESC and tab, with "?", so they cannot act on the
// terminal or add tab columns; UTF-8 letters are kept. JSON keeps the title exactly.
TEST(CtlOutputText, PlayerTextsCannotSteerTheTerminal) {
    // An escape sequence in a title is printed harmless as text, and kept whole in JSON.
    zd::BrowseRow row;
    row.Title = "Evil\x1b[2JTitle\tTab";
    row.Subtitle = "Caf\xc3\xa9";
    row.Invoke = true;
    row.HeaderFooter = false;
    CtlOutput text(false);
    text.entries({QStringLiteral("127.0.0.1"), {}, {}}, QString(), {row});
    EXPECT_EQ(text.text(), QStringLiteral("playable\tEvil?[2JTitle?Tab\tCafé\n"));

    CtlOutput js(true);
    js.entries({QStringLiteral("127.0.0.1"), {}, {}}, QString(), {row});
    const QJsonObject o = QJsonDocument::fromJson(js.text().toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("entries"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("title"))
                  .toString(),
              QStringLiteral("Evil\x1b[2JTitle\tTab"));
    EXPECT_TRUE(o.value(QStringLiteral("zone")).isNull());
}
