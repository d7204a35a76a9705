// What the program remembers from one run to the next ("Window.ini"): the window's place and
// size and the last chosen zone, which is chosen again when it answers; a damaged file means
// the defaults.

#include "PlayerFixture.h"
#include "app/RememberedWindow.h"
#include "app/WindowMemory.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FaultInjectingFileSystem.h"

#include <QWindow>
#include <filesystem>

namespace {

using namespace std::string_literals;

const QByteArray kBrowseTopLevel =
    R"({"id": "req-TopLevel" ,"url":"/stable/music/", "method" : "browse"})";

class Remembered : public PlayerFixture {
protected:
    // The design size, as a first run without the file opens.
    QSize designSize() {
        zd::PlayerStates states;
        TMainForm fresh(dir.path() / "elsewhere", profile, states);
        return fresh.size();
    }
};

TEST_F(Remembered, PlaceSizeAndZoneComeBackAtTheNextStart) {
    showAndListZones();
    form->resize(700, 720);
    form->move(30, 40);
    chooseZone(QStringLiteral("Keuken"));
    const QString keuken = states().zones.SelZoneIP();
    // The choice is written at once, so it survives a run that does not end normally.
    EXPECT_EQ(zd::readRememberedWindow(dir / "Window.ini").zoneMac,
              states().zones.memberId().toStdString());
    app.reset();

    const zd::RememberedWindow file = zd::readRememberedWindow(dir / "Window.ini");
    ASSERT_TRUE(file.place);
    EXPECT_EQ(*file.place, (zd::WindowPlace{30, 40, 700, 720}));

    startProgram();
    EXPECT_EQ(form->size(), QSize(700, 720));
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    zd::sim::Player& keukenPlayer = *house.player(1);
    keukenPlayer.clearRequests();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    // Keuken answers the search and is chosen on its own, as by a click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states().zones.SelZoneIP() == keuken; }, kWaitMs));
    EXPECT_TRUE(waitForRequest(keukenPlayer, kBrowseTopLevel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnTuneIn->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(form->panZones->isVisible());
    // The players answering with it were listed before the choice ended the search.
    EXPECT_EQ(states().zones.count(), 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Remembered, UsersChoiceWinsOverTheRememberedZone) {
    zd::RememberedWindow remembered;
    remembered.zoneMac = woonkamer().config().mac;
    zd::writeRememberedWindow(dir / "Window.ini", remembered);
    startProgram();
    showAndListZones();
    // The user picks another zone while the remembered one waits to be chosen.
    chooseZone(QStringLiteral("Studeerkamer"));
    EXPECT_FALSE(app->Memory().settling());
    EXPECT_EQ(app->Memory().remembered().zoneMac, house.player(2)->config().mac);
}

TEST_F(Remembered, AFileThatCannotBeWrittenOnlyLosesTheMemory) {
    zd::FaultInjectingFileSystem faults;
    faults.add(
        {zd::FaultInjectingFileSystem::Op::Sync, std::errc::io_error, dir.path(), "Window.ini"});
    const zd::ScopedFileSystem scope(faults);
    showAndListZones();
    chooseZone(QStringLiteral("Keuken"));
    EXPECT_GT(faults.failures(), 0);
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "Window.ini"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".Window.ini"), std::string::npos)
            << entry.path(); // no temporary file left
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Remembered, DamagedOrOffScreenFileMeansDefaults) {
    const QSize design = designSize();
    const struct {
        const char* name;
        std::string text;
        bool sizeKept;
    } files[] = {
        {"binary junk", "\x00\xff\x13[Window\nWidth=\x80\x81"s, false},
        {"numbers that are not", "[Window]\nLeft=a\nTop=b\nWidth=700px\nHeight=\n[Zone]\nMAC=xyz\n",
         false},
        {"sizes out of range", "[Window]\nLeft=0\nTop=0\nWidth=-700\nHeight=99999999\n", false},
        // A place no screen shows: the size stays, the window system places the window.
        {"off every screen", "[Window]\nLeft=-60000\nTop=-60000\nWidth=700\nHeight=720\n", true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        dir.write("Window.ini", f.text);
        startProgram();
        EXPECT_EQ(form->size(), f.sizeKept ? QSize(700, 720) : design);
        EXPECT_NE(form->pos(), QPoint(-60000, -60000));
        EXPECT_FALSE(app->Memory().remembered().zoneMac.size() ||
                     app->Memory().remembered().zoneIp.size());
        showAndListZones();
        EXPECT_FALSE(app->Memory().settling()); // nothing to choose
        EXPECT_EQ(states().zones.selected(), -1);
        EXPECT_TRUE(errors.empty());
        app.reset();
        // The run ends with a sound file again.
        EXPECT_TRUE(zd::readRememberedWindow(dir / "Window.ini").place);
    }
}

} // namespace
