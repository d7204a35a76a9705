// The user's road through the program, end to end: zones, sources, browsing, playing, the
// strip, transport, volume and mute, and the inactivity countdown.

#include "PlayerFixture.h"
#include "app/PictureBox.h"
#include "app/TrackBar.h"
#include "control/ControlClient.h"
#include "discovery/PlayerDiscovery.h"
#include "discovery/TDataModNP.h"
#include "project/TDataModuleMRV.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <set>

namespace {

using zd::sim::RecordedRequest;

// The player records each line byte for byte, so these constants keep the program's exact spacing
// and key order.
const QByteArray kBrowseTopLevel =
    R"({"id": "req-TopLevel" ,"url":"/stable/music/", "method" : "browse"})";
const QByteArray kQueryInfo = R"({"url" : "/stable/av/info" , "method" : "browse"})";
const QByteArray kQueryVolume = R"({"url" : "/stable/av/volume" , "method" : "browse"})";

// For example, n = 7 gives {"id" : "req-close7", "method" : "close", "params" : {"channel" :
// "ch7"}}.
QByteArray closeChannel(int n) {
    const QByteArray c = QByteArray::number(n);
    return R"({"id" : "req-close)" + c + R"(", "method" : "close", "params" : {"channel" : "ch)" +
           c + R"("}})";
}

// The id stays "req-Library" for every source, whichever button sent it.
QByteArray browseSource(const char* url) {
    return R"({"id": "req-Library" ,"url":")" + QByteArray(url) + R"(", "method" : "browse"})";
}

class PlayerRoad : public PlayerFixture {};

TEST_F(PlayerRoad, SearchListsTheZonesWithTheirNames) {
    showAndListZones();

    std::set<QString> names;
    for (int i = 0; i < form->lbZones->count(); ++i) {
        const QListWidgetItem* entry = form->lbZones->item(i);
        names.insert(entry->text());
        // Each zone entry is 14 point, bold and centred.
        EXPECT_EQ(entry->font().pointSizeF(), 14);
        EXPECT_TRUE(entry->font().bold());
        EXPECT_EQ(entry->textAlignment(), Qt::AlignCenter);
        // Entry i of the three lists belongs to one player.
        bool matched = false;
        for (int p = 0; p < house.playerCount(); ++p) {
            const auto& c = house.player(p)->config();
            if (QString::fromStdString(c.name) == entry->text()) {
                EXPECT_EQ(states().zones.IPList().value(i).toStdString(), c.address);
                EXPECT_EQ(states().zones.MacList().value(i).toStdString(), c.mac);
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << entry->text().toStdString();
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Woonkamer"), QStringLiteral("Keuken"),
                                        QStringLiteral("Studeerkamer")}));
    EXPECT_EQ(states().zones.IPList().size(), 3);
    EXPECT_EQ(states().zones.MacList().size(), 3);
    EXPECT_TRUE(form->panZones->isVisible());
    EXPECT_FALSE(form->panWaiting->isVisible());

    // Each player is in the store once, under its name.
    zd::ds::Table& players = app->DataModuleMRV().cdsNuvoPlayers;
    // Filtering is switched off so the count covers every stored record.
    players.setFiltered(false);
    EXPECT_EQ(players.recordCount(), 3);
    ASSERT_TRUE(players.locate("Mac", "0022F4A10003"));
    EXPECT_EQ(players.fieldByName("NuvoName").asString(), "Keuken");
    EXPECT_EQ(players.fieldByName("IP").asString(), "127.0.0.3");
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerRoad, TimersBelongToTheirControllersAndReachTheirHandlers) {
    startProgram();
    struct Expect {
        QTimer* timer;
        const char* name;
        int interval;
        bool active;
    };
    // Each entry gives the object name, the interval in ms, and whether the timer runs right after
    // startProgram, before any window is shown.
    for (const Expect& e : {Expect{&DataTimer(), "DataTimer", 200, true},
                            Expect{&TimerNowPlaying(), "TimerNowPlaying", 2000, false},
                            Expect{&SleepTimer(), "SleepTimer", 1000, true}}) {
        EXPECT_EQ(e.timer->objectName().toStdString(), e.name);
        EXPECT_EQ(e.timer->interval(), e.interval) << e.name;
        EXPECT_EQ(e.timer->isActive(), e.active) << e.name;
    }
    QSignalSpy beats(&DataTimer(), &QTimer::timeout);
    QSignalSpy counted(&states().countdown, &zd::SleepState::countChanged);
    // Within 5 s, the 200 ms data timer should beat at least twice and the 1000 ms sleep timer
    // tick at least once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return beats.count() >= 2 && counted.count() >= 1; }, 5000));
    // The count starts at 300 and drops by one for each countChanged; for example, two changes
    // leave 298.
    EXPECT_EQ(states().countdown.SleepTimerVar(), 300 - counted.count());
}

TEST_F(PlayerRoad, ZoneClickBrowsesTheTopLevelOnAFreshConnection) {
    showAndListZones();
    chooseZone(QStringLiteral("Woonkamer"));

    EXPECT_EQ(states().zones.SelZoneIP(), QStringLiteral("127.0.0.2"));
    // Closing channel 1 is the last of the four lines, so once it arrives the first three are in
    // as well.
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(1)));
    const QList<RecordedRequest> sent = woonkamer().requests();
    ASSERT_GE(sent.size(), 4);
    // The zone click sends the top-level browse, the info query, the volume query and the close,
    // in that order and all on connection 1.
    const QByteArray expected[] = {kBrowseTopLevel, kQueryInfo, kQueryVolume, closeChannel(1)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].line, expected[i]) << i;
        EXPECT_TRUE(sent[i].crlf) << i;
        EXPECT_EQ(sent[i].connection, 1) << i;
    }
    for (QPushButton* b :
         {form->btnLibrary, form->btnTuneIn, form->btnBluetooth, form->btnLineIn}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(form->panZonespanTop->isEnabled());
    EXPECT_TRUE(form->panChannels->isVisible());
    EXPECT_FALSE(form->panZones->isVisible());
    EXPECT_TRUE(form->panControls->isEnabled());
    EXPECT_FALSE(form->panWaiting->isVisible());
    // Discovery is no longer active once a zone has been chosen.
    EXPECT_FALSE(player->discovery().isActive());
    EXPECT_TRUE(states().connection.ClosingChannels().isEmpty());
    EXPECT_EQ(states().connection.ChannelNr(), QStringLiteral("1"));

    // Choosing the zone again after a new search closes the old connection and opens another.
    QSignalSpy closed(&woonkamer(), &zd::sim::Player::controlConnectionClosed);
    woonkamer().clearRequests();
    QTest::mouseClick(form->btnReload, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lbZones->count() == 3; }, kWaitMs));
    chooseZone(QStringLiteral("Woonkamer"));
    const auto top = waitForRequest(woonkamer(), kBrowseTopLevel);
    ASSERT_TRUE(top);
    // The new connection is numbered 2, one more than the first.
    EXPECT_EQ(top->connection, 2);
    EXPECT_TRUE(closed.count() >= 1 || closed.wait(kWaitMs));
    // The closed connection is number 1, the one the first zone click opened.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);
}

TEST_F(PlayerRoad, SourceButtonsFollowTheTopLevelTitles) {
    // The player's own top level is refused; this one has TuneIn and "Line-In" only.
    zd::sim::Faults f;
    // The player refuses its own top-level answer; the test then injects one by hand with
    // sendLine.
    f.refuse = {"req-TopLevel"};
    woonkamer().setFaults(f);
    showAndListZones();
    QListWidgetItem* item = zoneItem(QStringLiteral("Woonkamer"));
    QTest::mouseClick(form->lbZones->viewport(), Qt::LeftButton, {},
                      form->lbZones->visualItemRect(item).center());
    // The error answer stops the poll until the next request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !DataTimer().isActive(); }, kWaitMs));
    // The injected answer uses channel ch7 and lists only TuneIn and Line-In, so the program must
    // close ch7, as checked below.
    woonkamer().sendLine(
        R"({"id":"req-TopLevel","channel":"ch7","result":{"item":{"title":"Music","url":"/stable/music/","type":"container"},"count":2,"items":[{"title":"TuneIn","url":"/stable/tunein/","type":"container"},{"title":"Line-In","url":"/stable/linein/","type":"container"}]}})");
    // A click on the now-playing image sends a new request, which restarts the stopped poll so the
    // injected answer is read.
    form->imgNowPlayingClick(form->imgNowPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnTuneIn->isEnabled(); }, kWaitMs));
    EXPECT_TRUE(form->btnLineIn->isEnabled()); // "%Line%In%" matches Line-In
    EXPECT_FALSE(form->btnLibrary->isEnabled());
    EXPECT_FALSE(form->btnBluetooth->isEnabled());
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(7)));

    // The Line In button looks for the exact title: nothing is sent, the overlay stays.
    woonkamer().clearRequests();
    // The title "Line-In" differs from the exact one this button looks for.
    QTest::mouseClick(form->btnLineIn, Qt::LeftButton);
    EXPECT_TRUE(form->panWaiting->isVisible());
    form->hooks().imgNowPlayingClick(); // a request that surely goes out after it
    // The volume query is the last line of that click. Once it arrives, any browse from the Line
    // In click would have been sent before it.
    ASSERT_TRUE(waitForRequest(woonkamer(), kQueryVolume));
    for (const auto& r : woonkamer().requests()) {
        EXPECT_FALSE(r.line.contains("req-Library")) << r.line.toStdString();
    }
}

TEST_F(PlayerRoad, SourceClickFillsTheItemList) {
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    EXPECT_TRUE(form->panWaiting->isVisible());
    // Ten rows: the "Local Radio" header, eight stations and a "8 stations" footer.
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    const auto r = waitForRequest(woonkamer(), browseSource("/stable/tunein/"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->crlf);
    // The source browse uses channel 2, because the zone click used channel 1.
    EXPECT_TRUE(waitForRequest(woonkamer(), closeChannel(2)));

    const zd::ItemListModel& items = player->items();
    struct Expect {
        int row;
        const char* label;
        bool enabled;
    };
    // The header and footer rows are disabled and the stations enabled; row 6 holds a UTF-8 é.
    for (const Expect& e :
         {Expect{0, "Local Radio", false}, Expect{1, "Radio Noord - Nieuws en muziek", true},
          Expect{6, "Radio Caf\xC3\xA9 - Chansons", true},
          Expect{8, "Hollandse Hits - Nederlandstalig", true}, Expect{9, "8 stations", false}}) {
        EXPECT_EQ(items.data(items.index(e.row), Qt::DisplayRole).toString(),
                  QString::fromUtf8(e.label))
            << e.row;
        EXPECT_EQ(items.flags(items.index(e.row)).testFlag(Qt::ItemIsEnabled), e.enabled) << e.row;
    }
    EXPECT_FALSE(states().level.LibItems());
    EXPECT_FALSE(form->panWaiting->isVisible());
    EXPECT_TRUE(form->lbChannels->isVisible());

    // A click on the header sends nothing and still restarts the countdown.
    player->sleep().SleepTimerTimer();
    ASSERT_LT(states().countdown.SleepTimerVar(), 300);
    const int requests = static_cast<int>(woonkamer().requests().size());
    clickItem(0);
    EXPECT_EQ(states().countdown.SleepTimerVar(), 300);
    form->imgNowPlayingClick(form->imgNowPlaying); // a request that surely goes out after it
    // The now-playing click adds two lines. If the first new line is the info query, the header
    // click sent nothing before it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return woonkamer().requests().size() >= requests + 2; }, kWaitMs));
    EXPECT_EQ(woonkamer().requests().at(requests).line, kQueryInfo);

    // Icons arrive in the background: every station gets its picture, the header none.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Only station rows 1 to 8 must get a picture.
            for (int row = 1; row <= 8; ++row) {
                if (items.data(items.index(row), Qt::DecorationRole).isNull()) {
                    return false;
                }
            }
            return true;
        },
        kWaitMs));
    EXPECT_TRUE(items.data(items.index(0), Qt::DecorationRole).isNull());
    // The icon address is taken from the player's web server as listed.
    EXPECT_EQ(items.data(items.index(1), zd::ItemListModel::IconUrlRole).toString(),
              woonkamer().webBase() + QStringLiteral("/art/icon/station-0.png"));
}

// Fields: the library row to click, the expected browse url, the first label and row count of the
// level it opens, and that level's title as it appears in the next request's parent.
struct CategoryCase {
    int row;
    const char* url;
    const char* firstOfLevel;
    int levelRows;
    const char* levelTitle;
    const char* secondTitle; // the row the second click follows, as the player sent it
};

class LibraryCategory : public PlayerFixture, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(LibraryCategory, FirstClickAfterLibraryBrowsesTheClickedCategory) {
    const CategoryCase& c = GetParam();
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    // The library level has three category rows, the first labelled "Artists - ".
    ASSERT_TRUE(waitForList(3, QStringLiteral("Artists - ")));
    EXPECT_TRUE(states().level.LibItems());
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(2)));

    clickItem(c.row);
    // The category comes from the row's title, lower-cased; the row's own url is not used.
    ASSERT_TRUE(waitForRequest(woonkamer(), browseSource(c.url)));
    ASSERT_TRUE(waitForList(c.levelRows, QString::fromUtf8(c.firstOfLevel)));
    EXPECT_FALSE(states().level.LibItems());
    // The category browse uses channel 3, after 1 for the zone and 2 for the library.
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(3)));

    // The next click follows the row: a browse with context on a new connection.
    const int connectionsBefore = woonkamer().controlConnections();
    woonkamer().clearRequests();
    clickItem(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !woonkamer().requests().isEmpty(); }, kWaitMs));
    const RecordedRequest r = woonkamer().requests().front();
    // The next request keeps the clicked row as context: its index, the parent level's title, and
    // an avUrl built from Woonkamer's MAC.
    EXPECT_TRUE(r.line.startsWith(R"({"id":"req-Library","url":"/stable/library/)"))
        << r.line.toStdString();
    EXPECT_TRUE(r.line.contains(
        QByteArray(QByteArray(R"("},"index":1,"parent":{"title":")") + c.levelTitle)))
        << r.line.toStdString();
    EXPECT_TRUE(r.line.endsWith(R"(,"avUrl":"nuvoremote:memberId-0022F4A10002//stable/av/"}}})"))
        << r.line.toStdString();
    // The row goes back as the player sent it, UTF-8 included.
    const QByteArray item =
        QByteArray(R"("params":{"context":{"item":{"title":")") + c.secondTitle + '"';
    EXPECT_TRUE(r.line.contains(item)) << r.line.toStdString();
    EXPECT_GT(r.connection, connectionsBefore);
}

// Test names end in the clicked row number: 0, 1 or 2.
INSTANTIATE_TEST_SUITE_P(
    PlayerRoad, LibraryCategory,
    ::testing::Values(CategoryCase{0, "/stable/library/artists/", "Noordzee Kwartet - ", 6,
                                   "Artists", "C\xC3\xA9line Aubert"},
                      CategoryCase{1, "/stable/library/albums/", "Eb en Vloed - Noordzee Kwartet",
                                   12, "Albums", "Havenlichten"},
                      CategoryCase{2, "/stable/library/genres/", "Jazz - ", 4, "Genres",
                                   "Chanson"}),
    [](const auto& tp) { return std::to_string(tp.param.row); });

TEST_F(PlayerRoad, PlayableRowPlaysAndTheStripShowsWhatPlays) {
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(2)));
    const int connectionsBefore = woonkamer().controlConnections();
    QSignalSpy coverEnded(player, &zd::PlayerController::coverFetchEnded);
    const QImage defaultCover = form->imgNowPlaying->renderedImage();

    // The index is 2, so the header row counts as a row.
    clickItem(2); // Jazz FM: the header above it counts
    const QByteArray web = woonkamer().webBase().toUtf8();
    // The whole play request: the row as the player listed it, its index, the TuneIn parent, and
    // the avUrl with Woonkamer's MAC.
    const QByteArray expected =
        R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{"title":"Jazz FM","subtitle":"Smooth jazz","icon":")" +
        web +
        R"(/art/icon/station-1.png","url":"/stable/tunein/1","type":"audio","av":true},"index":2,"parent":{"title":"TuneIn","url":"/stable/tunein/","type":"container"},"avUrl":"nuvoremote:memberId-0022F4A10002//stable/av/"}}})";
    const auto play = waitForRequest(woonkamer(), expected);
    ASSERT_TRUE(play) << woonkamer().requestLines().join('\n').toStdString();
    EXPECT_TRUE(play->crlf);
    EXPECT_GT(play->connection, connectionsBefore); // a fresh connection
    // The player stored the index it was sent.
    EXPECT_EQ(woonkamer().state().lastIndex, 2);

    // The play answer asks what plays; the strip follows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->lblNowPlayingTitle->text() == QStringLiteral("Jazz FM - TuneIn"); },
        kWaitMs));
    EXPECT_EQ(form->lblNowPlayingSubTitle->text(), QStringLiteral("Smooth jazz"));
    EXPECT_TRUE(form->imgPause->isVisible());
    EXPECT_TRUE(form->imgStop->isVisible());
    EXPECT_FALSE(form->imgPlay->isVisible());
    // The cover address differs from the station's icon address.
    EXPECT_EQ(states().nowPlaying.LastImgUrl(),
              QString::fromUtf8(web + "/art/cover/station-1.png"));
    // The first coverFetchEnded reports success, and the shown image must differ from the default
    // cover.
    ASSERT_TRUE(coverEnded.count() > 0 || coverEnded.wait(kWaitMs));
    EXPECT_TRUE(coverEnded.at(0).at(0).toBool());
    EXPECT_NE(form->imgNowPlaying->renderedImage(), defaultCover);
    EXPECT_FALSE(TimerNowPlaying().isActive());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerRoad, TransportMuteAndVolumeSendTheirLines) {
    showAndListZones();
    chooseZone();
    // The volume answer of the zone click moves the slider and shows the mute-on image.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 25; }, kWaitMs));
    EXPECT_TRUE(form->imgMuteOn->isVisible());
    EXPECT_FALSE(form->imgMuteOff->isVisible());
    // Nothing plays: only the play image is shown.
    EXPECT_TRUE(form->imgPlay->isVisible());
    EXPECT_FALSE(form->imgPause->isVisible());
    EXPECT_FALSE(form->imgStop->isVisible());

    struct Case {
        std::function<void()> click;
        QByteArray line;
    };
    // Each handler is called directly with a null sender, which bypasses the widgets.
    const Case cases[] = {
        {[&] { form->imgPlayClick(nullptr); },
         R"({"url" : "/stable/av/play" , "method" : "invoke"})"},
        {[&] { form->imgPauseClick(nullptr); },
         R"({"url" : "/stable/av/pause" , "method" : "invoke"})"},
        {[&] { form->imgStopClick(nullptr); },
         R"({"url" : "/stable/av/stop" , "method" : "invoke"})"},
    };
    for (const Case& c : cases) {
        c.click();
        EXPECT_TRUE(waitForRequest(woonkamer(), c.line)) << c.line.toStdString();
    }

    // Mute on, then the volume query right behind it; its answer swaps the images.
    woonkamer().clearRequests();
    QTest::mouseClick(form->imgMuteOn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgMuteOff->isVisible(); }, kWaitMs));
    EXPECT_FALSE(form->imgMuteOn->isVisible());
    const QList<QByteArray> muteLines = woonkamer().requestLines();
    ASSERT_GE(muteLines.size(), 2);
    // Mute sends the boolean update first, then the volume query whose answer swaps the images.
    EXPECT_EQ(
        muteLines[0],
        R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : true}}})");
    EXPECT_EQ(muteLines[1], kQueryVolume);

    woonkamer().clearRequests();
    QTest::mouseClick(form->imgMuteOff, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgMuteOn->isVisible(); }, kWaitMs));
    EXPECT_EQ(
        woonkamer().requestLines().value(0),
        R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : false}}})");

    // The slider sends its level when clicked; the next volume answer confirms it.
    form->tbVolume->setValue(37);
    form->tbVolumeClick(form->tbVolume);
    EXPECT_TRUE(waitForRequest(
        woonkamer(),
        R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : 37}}})"));
    // The slider is reset to 0, so only the volume answer can bring 37 back.
    form->tbVolume->setValue(0);
    QTest::mouseClick(form->imgNowPlaying, Qt::LeftButton); // asks again
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 37; }, kWaitMs));
    EXPECT_EQ(woonkamer().state().volume, 37);
}

TEST_F(PlayerRoad, CountdownPutsTheProgramToSleepAndASearchWakesIt) {
    // The settings file sets the count's start to 30 instead of 300.
    startProgram("[AutoRefresh]\nTimer=30\n");
    // The ticks are driven by hand below.
    SleepTimer().setInterval(24 * 3600 * 1000);
    showAndListZones();
    chooseZone();
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(1)));
    EXPECT_EQ(states().countdown.SleepTimerVar(), 30);

    // Twenty ticks from 30 leave 10.
    for (int i = 0; i < 20; ++i) {
        player->sleep().SleepTimerTimer();
    }
    EXPECT_EQ(form->lblSleepTimer->text(), QStringLiteral("10"));
    // Play restarts the count; the volume slider does not.
    QTest::mouseClick(form->imgPlay, Qt::LeftButton);
    EXPECT_EQ(states().countdown.SleepTimerVar(), 30);
    player->sleep().SleepTimerTimer();
    // Play reset the count to 30; one tick leaves 29.
    EXPECT_EQ(form->lblSleepTimer->text(), QStringLiteral("29"));
    form->tbVolumeClick(form->tbVolume);
    EXPECT_EQ(states().countdown.SleepTimerVar(), 29);

    QSignalSpy closed(&woonkamer(), &zd::sim::Player::controlConnectionClosed);
    // Twenty-eight ticks from 29 leave 1.
    for (int i = 0; i < 28; ++i) {
        player->sleep().SleepTimerTimer();
    }
    EXPECT_EQ(form->lblSleepTimer->text(), QStringLiteral("1"));
    // The tick at 1 shows SLEEP, stops the timer, resets the count to 30, clears zones, items,
    // buttons and strip, and closes the control connection.
    player->sleep().SleepTimerTimer();
    EXPECT_EQ(form->lblSleepTimer->text(), QStringLiteral("SLEEP"));
    EXPECT_FALSE(SleepTimer().isActive());
    EXPECT_EQ(states().countdown.SleepTimerVar(), 30);
    EXPECT_EQ(form->lbZones->count(), 0);
    EXPECT_EQ(player->items().rowCount(), 0);
    for (QPushButton* b :
         {form->btnLibrary, form->btnTuneIn, form->btnBluetooth, form->btnLineIn}) {
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_TRUE(form->lblNowPlayingTitle->text().isEmpty());
    EXPECT_TRUE(form->lblNowPlayingSubTitle->text().isEmpty());
    EXPECT_FALSE(form->panControls->isEnabled());
    EXPECT_FALSE(player->control().isOpen());
    EXPECT_TRUE(closed.count() > 0 || closed.wait(kWaitMs)); // the player sees it too
    EXPECT_TRUE(form->panChannels->isVisible());             // panels keep their visibility

    // A new search lists the zones again; the count starts with the next zone choice.
    QTest::mouseClick(form->btnReload, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lbZones->count() == 3; }, kWaitMs));
    // The search alone does not restart the count; the label still reads SLEEP.
    EXPECT_EQ(form->lblSleepTimer->text(), QStringLiteral("SLEEP"));
    EXPECT_FALSE(SleepTimer().isActive());
    chooseZone();
    EXPECT_TRUE(SleepTimer().isActive());
    EXPECT_EQ(states().countdown.SleepTimerVar(), 30);
    EXPECT_TRUE(form->panControls->isEnabled());
}

TEST_F(PlayerRoad, DroppedConnectionIsReconnectedByTheNextRequest) {
    showAndListZones();
    chooseZone();
    ASSERT_TRUE(waitForRequest(woonkamer(), closeChannel(1)));
    // The player drops its side of every control connection.
    woonkamer().dropConnections();
    // The answer poll notices and closes its side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->control().isOpen(); }, kWaitMs));
    woonkamer().clearRequests();
    QTest::mouseClick(form->imgNowPlaying, Qt::LeftButton);
    const auto info = waitForRequest(woonkamer(), kQueryInfo);
    ASSERT_TRUE(info);
    // The next request opens connection 2.
    EXPECT_EQ(info->connection, 2);
    ASSERT_TRUE(waitForRequest(woonkamer(), kQueryVolume));
    // The volume answer on the new connection moves the slider back to 25.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 25; }, kWaitMs));
}

} // namespace
