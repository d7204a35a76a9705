// Players and servers that misbehave: error answers, lines that arrive in pieces or are far
// too long, an icon server that never answers, a cover that is too slow or missing. The
// window goes on working in every case.

#include "PlayerFixture.h"
#include "app/PictureBox.h"
#include "app/TrackBar.h"
#include "browse/IconLoader.h"
#include "control/ControlClient.h"
#include "playback/CoverFetcher.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray kInvokePlay = R"({"url" : "/stable/av/play" , "method" : "invoke"})";

class Robustness : public PlayerFixture {};

TEST_F(Robustness, ErrorAnswerIsDroppedAndTheNextRequestResumesPolling) {
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));

    zd::sim::Faults f;
    f.refuse = {"/stable/library/"};
    woonkamer().setFaults(f);
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DataTimer().isActive(); }, kWaitMs));
    // The list stays as it was; the overlay shown by the click stays until dismissed.
    EXPECT_EQ(player->items().rowCount(), 10);
    EXPECT_TRUE(form->panWaiting->isVisible());

    // The next request resumes polling. A title that holds the error marker drops its answer
    // all the same, and stops the poll again.
    const QString before = form->lblNowPlayingTitle->text();
    woonkamer().sendLine(R"({"id":"info","result":{"title":"error","creator":""}})");
    form->tbVolume->setValue(0);
    form->imgNowPlayingClick(form->imgNowPlaying);
    EXPECT_TRUE(DataTimer().isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DataTimer().isActive(); }, kWaitMs));
    form->imgNowPlayingClick(form->imgNowPlaying);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 25; }, kWaitMs));
    EXPECT_NE(form->lblNowPlayingTitle->text(), QStringLiteral("error"));
    EXPECT_EQ(form->lblNowPlayingTitle->text(), before);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Robustness, PartialLinesWaitForTheirRestWhileTheWindowGoesOn) {
    showAndListZones();
    zd::sim::Faults f;
    f.answerPieces = 4;
    f.pieceDelayMs = 300;
    woonkamer().setFaults(f);
    QListWidgetItem* item = zoneItem(QStringLiteral("Woonkamer"));
    QTest::mouseClick(form->lbZones->viewport(), Qt::LeftButton, {},
                      form->lbZones->visualItemRect(item).center());

    // While the top-level answer trickles in, the poll keeps running and clicks go out.
    bool pollStopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { pollStopped = pollStopped || !DataTimer().isActive(); });
    watch.start(5);
    QTest::mouseClick(form->imgPlay, Qt::LeftButton);
    ASSERT_TRUE(waitForRequest(woonkamer(), kInvokePlay));
    EXPECT_FALSE(form->btnLibrary->isEnabled()); // the answer is not complete yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnLibrary->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(pollStopped);
    EXPECT_TRUE(form->btnTuneIn->isEnabled());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Robustness, OversizedLineIsDiscardedAndCountsAsAFailedTick) {
    showAndListZones();
    zd::sim::Faults f;
    f.oversizedLine = true; // before every answer, a line that would read as an info answer
    woonkamer().setFaults(f);
    QListWidgetItem* item = zoneItem(QStringLiteral("Woonkamer"));
    QTest::mouseClick(form->lbZones->viewport(), Qt::LeftButton, {},
                      form->lbZones->visualItemRect(item).center());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !DataTimer().isActive(); }, kWaitMs));
    EXPECT_EQ(form->lblNowPlayingTitle->text(), QStringLiteral("..."));
    EXPECT_TRUE(states().connection.NowPlOriginal().isEmpty());
    EXPECT_FALSE(form->btnLibrary->isEnabled());

    // The next request resumes polling; the line behind the long one is read normally.
    woonkamer().setFaults({});
    form->imgNowPlayingClick(form->imgNowPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnLibrary->isEnabled(); }, kWaitMs));
    EXPECT_LT(form->lblNowPlayingTitle->text().size(), 1000);
    EXPECT_LT(states().connection.NowPlOriginal().size(), 1000);
}

// Accepts connections and never answers.
class SilentServer {
public:
    SilentServer() {
        EXPECT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++accepted;
                QObject::connect(s, &QTcpSocket::disconnected, [this] { ++closed; });
            }
        });
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }

    QTcpServer server;
    int accepted = 0;
    int closed = 0;
};

TEST_F(Robustness, UnreachableIconHostLeavesOnlyThoseEntriesWithoutPicture) {
    SilentServer icons;
    profile.vendorIconHost = icons.host(); // the library level's "skin:" icons go there
    startProgram();
    player->icons().setTimeLimit(300);
    // Every skin: name goes to the host here, as the names the program has no picture for do.
    player->icons().setSkinIcons(std::nullopt);
    showAndListZones();
    chooseZone();

    // The entries are there at once; their icons hang.
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(waitForList(3, QStringLiteral("Artists - ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons.accepted >= 1; }, kWaitMs));
    EXPECT_TRUE(player->icons().busy());

    // The window goes on; a new list drops the hanging fetches and loads its own icons.
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return icons.closed == icons.accepted; }, kWaitMs));
    const zd::ItemListModel& items = player->items();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !items.data(items.index(1), Qt::DecorationRole).isNull(); }, kWaitMs));

    // Left to their time limit, the hanging icons give up and their entries stay bare.
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(waitForList(3, QStringLiteral("Artists - ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->icons().busy(); }, kWaitMs));
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(items.data(items.index(row), Qt::DecorationRole).isNull()) << row;
    }
    EXPECT_EQ(items.rowCount(), 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Robustness, CoverThatFailsOrIsTooSlowLeavesTheRightPicture) {
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    QSignalSpy ended(player, &zd::PlayerController::coverFetchEnded);
    const QImage defaultCover = form->imgNowPlaying->renderedImage();

    // A cover that arrives is shown.
    clickItem(1);
    ASSERT_TRUE(ended.wait(kWaitMs));
    EXPECT_TRUE(ended.takeFirst().at(0).toBool());
    const QImage first = form->imgNowPlaying->renderedImage();
    EXPECT_NE(first, defaultCover);

    // One that fails before the watchdog keeps the picture shown so far.
    zd::sim::Faults missing;
    missing.picturesMissing = true;
    woonkamer().setFaults(missing);
    clickItem(2);
    ASSERT_TRUE(ended.wait(kWaitMs));
    EXPECT_FALSE(ended.takeFirst().at(0).toBool());
    EXPECT_EQ(form->imgNowPlaying->renderedImage(), first);
    EXPECT_FALSE(TimerNowPlaying().isActive());

    // One slower than the watchdog: the watchdog cuts it and shows the default picture.
    zd::sim::Faults slow;
    slow.pictureDelayMs = 8000;
    woonkamer().setFaults(slow);
    clickItem(3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return woonkamer().httpPaths().contains("/art/cover/station-2.png"); }, kWaitMs));
    EXPECT_TRUE(player->cover().isRunning());
    EXPECT_TRUE(TimerNowPlaying().isActive());
    EXPECT_EQ(TimerNowPlaying().interval(), 2000);
    player->nowPlaying().TimerNowPlayingTimer();
    EXPECT_FALSE(player->cover().isRunning());
    EXPECT_FALSE(TimerNowPlaying().isActive());
    EXPECT_EQ(form->imgNowPlaying->renderedImage(), defaultCover);
    const QString slowCover = states().nowPlaying.LastImgUrl();
    EXPECT_TRUE(slowCover.endsWith(QStringLiteral("/art/cover/station-2.png")));

    // The same cover is not fetched again by the next answer.
    form->tbVolume->setValue(0);
    QTest::mouseClick(form->imgNowPlaying, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 25; }, kWaitMs));
    EXPECT_FALSE(player->cover().isRunning());
    EXPECT_FALSE(TimerNowPlaying().isActive());
    EXPECT_EQ(states().nowPlaying.LastImgUrl(), slowCover);
    EXPECT_EQ(woonkamer().httpPaths().count("/art/cover/station-2.png"), 1);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
