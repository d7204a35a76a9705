// Players set by hand through the window's menu, and the built-in "skin:" pictures with no icon
// host: the whole program against the demo house and a player the search never reaches.

#include "PlayerFixture.h"
#include "app/ManualPlayerActions.h"
#include "app/PictureBox.h"
#include "browse/ItemDelegate.h"
#include "browse/SkinIcons.h"
#include "discovery/PlayerProbe.h"
#include "playback/CoverFetcher.h"
#include "project/TDataModuleMRV.h"

#include <QAction>
#include <QFrame>
#include <QSignalSpy>
#include <fstream>
#include <sstream>

namespace {

const QByteArray kBrowseTopLevel =
    R"({"id": "req-TopLevel" ,"url":"/stable/music/", "method" : "browse"})";

// Other sections, keys and comments the menu items must leave alone, byte for byte.
const std::string kSettings = "; Zonedeck instellingen\r\n"
                              "[Slaap]\r\n"
                              "SleepTimer=30\r\n"
                              "\r\n"
                              "; met de hand\r\n"
                              "[Extra]\r\n"
                              "Sleutel=waarde ; blijft\r\n";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ManualPlayersWindow : public PlayerFixture {
protected:
    // "Zolder" on 127.0.0.9: the house's status page and control ports, no SSDP responder,
    // so no search ever finds it.
    void startZolder() {
        zd::sim::PlayerConfig c;
        c.address = "127.0.0.9";
        c.name = "Zolder";
        c.mac = "0022F4A10009";
        c.httpPort = profile.statusPagePort;
        c.controlPort = profile.controlPort;
        zolder = std::make_unique<zd::sim::Player>(c);
        ASSERT_TRUE(zolder->start()) << zolder->errorString().toStdString();
    }

    // The menu items answered without a dialog; messages shown are collected.
    void answerDialogs(const QString& address, const QString& choice = {}) {
        zd::ManualPlayerActions& actions = player->manualPlayers();
        actions.askAddress = [address](QWidget*) { return std::optional<QString>(address); };
        actions.choosePlayer = [choice](QWidget*, const QStringList& offered) {
            return offered.contains(choice) ? std::optional<QString>(choice) : std::nullopt;
        };
        actions.showMessage = [this](QWidget*, const QString& m) { shown.push_back(m); };
        actions.probe().setLimit(1500);
    }

    std::filesystem::path ini() const { return dir / "mrvNuvo.ini"; }

    std::unique_ptr<zd::sim::Player> zolder;
    QStringList shown;
};

TEST_F(ManualPlayersWindow, AddedPlayerIsListedOpensAndIsListedAgainUntilRemoved) {
    startZolder();
    startProgram(kSettings);
    showAndListZones();
    answerDialogs(QStringLiteral(" 127.0.0.9 "), QStringLiteral("127.0.0.9"));

    QSignalSpy added(&player->manualPlayers(), &zd::ManualPlayerActions::addFinished);
    form->mPlayerToevoegen->trigger();
    // The check runs behind the waiting overlay.
    EXPECT_TRUE(states().screen.overlayShown());
    ASSERT_TRUE(added.wait(kWaitMs));
    EXPECT_TRUE(added.at(0).at(0).toBool()) << added.at(0).at(1).toString().toStdString();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(states().screen.overlayShown());

    ASSERT_EQ(form->lbZones->count(), 4);
    EXPECT_EQ(form->lbZones->item(3)->text(), QStringLiteral("Zolder"));
    EXPECT_EQ(states().zones.IPList().value(3), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(states().zones.MacList().value(3), QString());
    // Saved below the other sections, which keep every byte.
    EXPECT_EQ(readFile(ini()), kSettings + "\r\n[Players]\r\nPlayer1=127.0.0.9\r\n");
    // Nothing keys on an empty MAC: no store row.
    zd::ds::Table& store = app->DataModuleMRV().cdsNuvoPlayers;
    store.setFiltered(false);
    EXPECT_EQ(store.recordCount(), 3);

    // A click opens it on its control port, as any zone.
    chooseZone(QStringLiteral("Zolder"));
    ASSERT_TRUE(waitForRequest(*zolder, kBrowseTopLevel));

    // The next start lists it beside the players that answered the search.
    app.reset();
    startProgram();
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lbZones->count() == 4; }, kWaitMs));
    EXPECT_NE(zoneItem(QStringLiteral("Zolder")), nullptr);
    answerDialogs(QString(), QStringLiteral("127.0.0.9"));

    // "Player verwijderen" takes it off the file and the list.
    QSignalSpy removed(&player->manualPlayers(), &zd::ManualPlayerActions::removeFinished);
    form->mPlayerVerwijderen->trigger();
    ASSERT_TRUE(removed.count() > 0 || removed.wait(kWaitMs));
    EXPECT_TRUE(removed.at(0).at(0).toBool());
    EXPECT_EQ(form->lbZones->count(), 3);
    EXPECT_EQ(zoneItem(QStringLiteral("Zolder")), nullptr);
    EXPECT_EQ(states().zones.IPList().size(), 3);
    EXPECT_EQ(readFile(ini()), kSettings + "\r\n[Players]\r\n");
    EXPECT_TRUE(errors.empty());
}

// Woonkamer set by hand answers the search too: listed once, and with its MAC whichever came
// in first, so its context requests carry a member id and the store has its row.
TEST_F(ManualPlayersWindow, APlayerSetByHandThatTheSearchFindsCarriesItsMac) {
    startProgram(kSettings + "\r\n[Players]\r\nPlayer1=127.0.0.2\r\n");
    showAndListZones();
    QTest::qWait(300); // a second entry for it would come now
    EXPECT_EQ(form->lbZones->count(), 3);
    const int at = static_cast<int>(states().zones.IPList().indexOf(QStringLiteral("127.0.0.2")));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !states().zones.MacList().value(at).isEmpty(); }, kWaitMs));
    EXPECT_EQ(states().zones.MacList().value(at), QStringLiteral("0022F4A10002"));
    zd::ds::Table& store = app->DataModuleMRV().cdsNuvoPlayers;
    store.setFiltered(false);
    EXPECT_EQ(store.recordCount(), 3);
    chooseZone(QStringLiteral("Woonkamer"));
    EXPECT_EQ(states().zones.memberId(), QStringLiteral("0022F4A10002"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ManualPlayersWindow, BadAddressesAreRefusedWithTheirMessageAndNothingIsWritten) {
    startZolder();
    startProgram(kSettings);
    showAndListZones();
    struct Case {
        QString input;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("192.168.1"),
         QStringLiteral("\"192.168.1\" is geen geldig IP-adres (zoals 192.168.1.40).")},
        {QStringLiteral("http://127.0.0.9"), {}}, // a form refusal, its own message
        // Nothing listens on 127.0.0.10.
        {QStringLiteral("127.0.0.10"),
         QStringLiteral("\"127.0.0.10\" weigert de verbinding: dit is geen player, of zijn "
                        "webserver staat uit.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        shown.clear();
        answerDialogs(c.input);
        QSignalSpy added(&player->manualPlayers(), &zd::ManualPlayerActions::addFinished);
        form->mPlayerToevoegen->trigger();
        ASSERT_TRUE(added.wait(kWaitMs));
        EXPECT_FALSE(added.at(0).at(0).toBool());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.front(), added.at(0).at(1).toString());
        EXPECT_FALSE(shown.front().isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(shown.front(), c.message);
        }
        EXPECT_FALSE(states().screen.overlayShown());
        EXPECT_EQ(form->lbZones->count(), 3);
        EXPECT_EQ(readFile(ini()), kSettings);
    }

    // Twice the same player: the second is refused, listed once.
    answerDialogs(QStringLiteral("127.0.0.9"));
    QSignalSpy added(&player->manualPlayers(), &zd::ManualPlayerActions::addFinished);
    form->mPlayerToevoegen->trigger();
    ASSERT_TRUE(added.wait(kWaitMs));
    const std::string once = readFile(ini());
    form->mPlayerToevoegen->trigger();
    ASSERT_TRUE(added.wait(kWaitMs));
    EXPECT_FALSE(added.at(1).at(0).toBool());
    EXPECT_EQ(readFile(ini()), once);
    EXPECT_EQ(form->lbZones->count(), 4);

    // Nothing set by hand to remove: said so, nothing changes.
    std::filesystem::remove(ini());
    shown.clear();
    QSignalSpy removed(&player->manualPlayers(), &zd::ManualPlayerActions::removeFinished);
    form->mPlayerVerwijderen->trigger();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_FALSE(removed.at(0).at(0).toBool());
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

// The Studeerkamer's firmware names its icons by skin. The icon host is set but nothing
// answers there: every known name is drawn from the program's own pictures, with no fetch.
TEST_F(ManualPlayersWindow, BuiltInPicturesWithNoIconHost) {
    profile.vendorIconHost = "127.0.0.1:1";
    showAndListZones();
    const QImage defaultLibrary = form->imgLibrary->renderedImage();
    const QImage defaultCover = form->imgNowPlaying->renderedImage();

    chooseZone(QStringLiteral("Studeerkamer"));
    // The source strip: the top level's skin:library drawn on the Library button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states().level.sourceIcon(0).isNull(); }, kWaitMs));
    EXPECT_EQ(
        states().level.sourceIcon(0).convertToFormat(QImage::Format_ARGB32),
        zd::SkinIcons::render(zd::SkinIcons::resourcePath(QStringLiteral("library")), QSize(64, 64))
            .convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(form->imgLibrary->renderedImage(), defaultLibrary);

    // The Library level: every entry has its picture at once.
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& m = player->items();
            return m.rowCount() >= 3 &&
                   m.data(m.index(0), Qt::DisplayRole) == QStringLiteral("Artists - ");
        },
        kWaitMs));
    const auto& items = player->items();
    const QSize iconSize = QSize(zd::ItemDelegate::kIconSize, zd::ItemDelegate::kIconSize) * 2;
    const QImage artists =
        zd::SkinIcons::render(zd::SkinIcons::resourcePath(QStringLiteral("artists")), iconSize);
    const QImage blank = [&] {
        QImage b(artists.size(), artists.format());
        b.fill(Qt::transparent);
        return b;
    }();
    for (int row = 0; row < items.rowCount(); ++row) {
        const QImage icon = items.data(items.index(row), Qt::DecorationRole).value<QImage>();
        EXPECT_FALSE(icon.isNull()) << row;
        EXPECT_NE(icon, blank) << row;
    }
    EXPECT_EQ(items.data(items.index(0), Qt::DecorationRole).value<QImage>(), artists);

    // A radio station's skin: cover: drawn, no fetch and no watchdog.
    QSignalSpy coverEnded(player, &zd::PlayerController::coverFetchEnded);
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    clickItem(2);
    ASSERT_TRUE(coverEnded.count() > 0 || coverEnded.wait(kWaitMs));
    EXPECT_TRUE(coverEnded.at(0).at(0).toBool());
    EXPECT_FALSE(TimerNowPlaying().isActive());
    EXPECT_FALSE(player->cover().isRunning());
    EXPECT_FALSE(states().nowPlaying.LastImgUrl().isEmpty());
    EXPECT_EQ(states().nowPlaying.LastImgUrl(), states().nowPlaying.ImgUrl());
    EXPECT_FALSE(states().nowPlaying.cover().isNull());
    EXPECT_NE(form->imgNowPlaying->renderedImage(), defaultCover);
    EXPECT_FALSE(states().screen.overlayShown());
    EXPECT_TRUE(errors.empty());
}

} // namespace
