// zonedeck-ctl when things go wrong: exit status 1 with a message naming the zone and the
// step (and, with --json, the same as a JSON object), never a hang past the time limits.

#include "tests/ctl/CtlFixture.h"

#include <QTimer>

using namespace zd::ctl;
using namespace zd::ctl::test;
namespace rq = zd::RequestCatalogue;

namespace {

class CtlFailing : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        startPlayers({{"127.0.0.41", "Woonkamer", "0022F4A10041"},
                      {"127.0.0.42", "Keuken", "0022F4A10042"}});
    }

    // Runs `words` with --json; checks exit status 1, that standard error names the zone and
    // the step, and that the JSON error says the same. Returns the message.
    std::string fails(std::vector<std::string> words, const QString& zone, const QString& step) {
        words.insert(words.begin(), "--json");
        const RunResult r = run(words);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zonedeck-ctl: ") + zone +
                                     QStringLiteral(": ") + step + QStringLiteral(": ")))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QLatin1Char('\n')));
        const QJsonObject e = json(r).value(QStringLiteral("error")).toObject();
        EXPECT_EQ(e.value(QStringLiteral("zone")).toString(), zone);
        EXPECT_EQ(e.value(QStringLiteral("step")).toString(), step);
        EXPECT_EQ(QStringLiteral("zonedeck-ctl: ") + e.value(QStringLiteral("message")).toString() +
                      QLatin1Char('\n'),
                  r.err);
        return r.err.toStdString();
    }
};

} // namespace

TEST_F(CtlFailing, AnErrorAnswerIsARefusal) {
    zd::sim::Faults f;
    f.refuse = {"/stable/av/pause"};
    player(1).setFaults(f);
    const std::string pause =
        fails({"Keuken", "pause"}, QStringLiteral("Keuken (127.0.0.42)"), QStringLiteral("pause"));
    EXPECT_NE(pause.find("refused"), std::string::npos) << pause;
    EXPECT_EQ(lines(1), std::vector<std::string>{rq::InvokePause()});

    f.refuse = {"req-TopLevel"};
    player(1).setFaults(f);
    fails({"127.0.0.42", "browse"}, QStringLiteral("127.0.0.42"),
          QStringLiteral("top-level browse"));

    // A refused play: the window's play answer handler never runs, so nothing more is asked.
    f.refuse = {"req-LibPlay"};
    player(1).setFaults(f);
    player(1).clearRequests();
    fails({"Keuken", "play-item", "TuneIn/Radio Noord"}, QStringLiteral("Keuken (127.0.0.42)"),
          QStringLiteral("play TuneIn/Radio Noord"));
    EXPECT_EQ(lines(1).size(), 7u); // zone click (3), close, source, close, play
}

TEST_F(CtlFailing, APlayerThatDropsTheConnectionMidway) {
    // The info answer comes, then the player closes: the volume answer never will.
    zd::sim::Faults f;
    f.closeAfterLines = 1;
    player(0).setFaults(f);
    const std::string now = fails({"Woonkamer", "now"}, QStringLiteral("Woonkamer (127.0.0.41)"),
                                  QStringLiteral("volume"));
    EXPECT_NE(now.find("closed the connection"), std::string::npos) << now;

    // A player that goes away while the answer is still due.
    f = {};
    f.answerDelayMs = 1500;
    player(0).setFaults(f);
    auto* target = &player(0);
    QObject::connect(target, &zd::sim::Player::requestReceived, target, [target] {
        QTimer::singleShot(50, target, [target] { target->dropConnections(); });
    });
    const std::string stop =
        fails({"127.0.0.41", "stop"}, QStringLiteral("127.0.0.41"), QStringLiteral("stop"));
    EXPECT_NE(stop.find("connection"), std::string::npos) << stop;
    EXPECT_EQ(stop.find("no answer within"), std::string::npos) << stop;
}

TEST_F(CtlFailing, NoAnswerInTime) {
    setup_.limits.answerMs = 300;
    zd::sim::Faults f;
    f.answerDelayMs = 1500;
    player(0).setFaults(f);
    const std::string m =
        fails({"127.0.0.41", "play"}, QStringLiteral("127.0.0.41"), QStringLiteral("play"));
    EXPECT_NE(m.find("no answer within 0.3 s"), std::string::npos) << m;
}

TEST_F(CtlFailing, NoPlayerAtTheAddress) {
    // Nothing listens on the control port there: the connection is refused.
    const std::string m =
        fails({"127.0.0.49", "pause"}, QStringLiteral("127.0.0.49"), QStringLiteral("connect"));
    EXPECT_NE(m.find("no connection to port"), std::string::npos) << m;
}

TEST_F(CtlFailing, AnUnknownZone) {
    const std::string m =
        fails({"Zolder", "now"}, QStringLiteral("Zolder"), QStringLiteral("search"));
    EXPECT_NE(m.find("no player of that name"), std::string::npos) << m;
    EXPECT_NE(m.find("Keuken (127.0.0.42)"), std::string::npos) << m;
    EXPECT_TRUE(player(0).requests().isEmpty());
    EXPECT_TRUE(player(1).requests().isEmpty());
}

TEST_F(CtlFailing, APathThatDoesNotExist) {
    const std::string artist =
        fails({"Keuken", "browse", "Library/Artists/Nobody"}, QStringLiteral("Keuken (127.0.0.42)"),
              QStringLiteral("browse Library/Artists/Nobody"));
    EXPECT_NE(artist.find("no such entry in Library/Artists"), std::string::npos) << artist;
    EXPECT_NE(artist.find("\"Céline Aubert\""), std::string::npos) << artist;

    struct Case {
        std::vector<std::string> words;
        QString step;
        std::string says;
    };
    const std::vector<Case> cases{
        {{"Keuken", "browse", "Spotify"}, QStringLiteral("browse Spotify"), "no such source"},
        {{"Keuken", "play-item", "TuneIn"}, QStringLiteral("play TuneIn"), "not playable"},
        {{"Keuken", "play-item", "Library/Artists"},
         QStringLiteral("play Library/Artists"),
         "not playable"},
        {{"Keuken", "browse", "TuneIn/Radio Noord"},
         QStringLiteral("browse TuneIn/Radio Noord"),
         "use play-item"},
        {{"Keuken", "browse", "TuneIn/Radio Noord/x"},
         QStringLiteral("browse TuneIn/Radio Noord"),
         "has no entries"},
        {{"Keuken", "browse", "TuneIn/Local Radio"},
         QStringLiteral("browse TuneIn/Local Radio"),
         "header"},
    };
    for (const Case& c : cases) {
        const std::string m = fails(c.words, QStringLiteral("Keuken (127.0.0.42)"), c.step);
        EXPECT_NE(m.find(c.says), std::string::npos) << m;
    }
    // Nothing was played on the way.
    EXPECT_EQ(player(1).state().transport, zd::sim::Transport::Idle);
}

namespace {

class CtlTwins : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        startPlayers({{"127.0.0.51", "Woonkamer", "0022F4A10051"},
                      {"127.0.0.52", "woonkamer", "0022F4A10052"}});
    }
};

} // namespace

TEST_F(CtlTwins, ANameThatMatchesTwoPlayersNamesBoth) {
    const RunResult r = run({"WOONKAMER", "pause"});
    EXPECT_EQ(r.exitCode, 1);
    const std::string m = r.err.toStdString();
    EXPECT_NE(m.find("WOONKAMER: search: the name matches more than one player"), std::string::npos)
        << m;
    EXPECT_NE(m.find("Woonkamer (127.0.0.51)"), std::string::npos) << m;
    EXPECT_NE(m.find("woonkamer (127.0.0.52)"), std::string::npos) << m;
    EXPECT_TRUE(player(0).requests().isEmpty());
    EXPECT_TRUE(player(1).requests().isEmpty());
    // By address each is reached all the same.
    EXPECT_EQ(run({"127.0.0.52", "pause"}).exitCode, 0);
}
