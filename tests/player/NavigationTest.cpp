// Faster to music in the window, end to end against the simulated players: the back step,
// type to find, the whole road by keyboard and favourites per player.

#include "PlayerFixture.h"
#include "app/BrowseController.h"
#include "app/FavoritesController.h"
#include "app/NavigationActions.h"
#include "app/PictureBox.h"
#include "app/ShortcutsDialog.h"
#include "app/TrackBar.h"
#include "browse/FindField.h"
#include "browse/FindFilterModel.h"
#include "control/RequestCatalogue.h"
#include "playback/Favorites.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <filesystem>

namespace {

namespace rq = zd::RequestCatalogue;

QByteArray bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// The play line a click on Jazz FM (TuneIn, row 2) sends to Woonkamer.
QByteArray jazzPlay(const QString& webBase) {
    return R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{"title":"Jazz FM","subtitle":"Smooth jazz","icon":")" +
           webBase.toUtf8() +
           R"(/art/icon/station-1.png","url":"/stable/tunein/1","type":"audio","av":true},"index":2,"parent":{"title":"TuneIn","url":"/stable/tunein/","type":"container"},"avUrl":"nuvoremote:memberId-0022F4A10002//stable/av/"}}})";
}

class Navigation : public PlayerFixture {
protected:
    // Every level request Woonkamer received, in order.
    QList<QByteArray> levelRequests() const {
        QList<QByteArray> out;
        for (const auto& r : woonkamer().requests()) {
            if (r.line.contains("req-Library")) {
                out.append(r.line);
            }
        }
        return out;
    }

    QStringList labels() const {
        QStringList out;
        const auto& m = player->items();
        for (int row = 0; row < m.rowCount(); ++row) {
            out.append(m.data(m.index(row), Qt::DisplayRole).toString());
        }
        return out;
    }

    bool waitForLabels(const QStringList& expected) const {
        return QTest::qWaitFor([&] { return labels() == expected; }, kWaitMs);
    }

    // Waits until the list shows a level other than `before`.
    QStringList waitForOtherLevel(const QStringList& before) const {
        (void)QTest::qWaitFor([&] { return !labels().isEmpty() && labels() != before; }, kWaitMs);
        return labels();
    }

    // True when nothing was sent between now and a query the test sends itself.
    bool sendsNothing(zd::sim::Player& p) {
        const qsizetype before = p.requests().size();
        form->imgNowPlayingClick(form->imgNowPlaying);
        if (!QTest::qWaitFor([&] { return p.requests().size() > before; }, kWaitMs)) {
            return false;
        }
        return p.requests().at(before).line == bytes(rq::QueryInfo());
    }

    void activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    void openTuneIn() {
        QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
        ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    }

    // Chooses zone `name` as a click would, from wherever the window is.
    void chooseZoneDirectly(const QString& name) {
        QListWidgetItem* item = zoneItem(name);
        ASSERT_NE(item, nullptr);
        form->lbZonesItemClick(form->lbZones, item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnLibrary->isEnabled(); }, kWaitMs));
    }
};

// How the two back steps are taken.
enum class BackBy { Button, Backspace, AltLeft, MouseBack };

struct BackCase {
    const char* name;
    BackBy first;
    BackBy second;
};

class BackStep : public Navigation, public ::testing::WithParamInterface<BackCase> {
protected:
    void stepBack(BackBy by) {
        switch (by) {
        case BackBy::Button:
            QTest::mouseClick(form->btnBack, Qt::LeftButton);
            break;
        case BackBy::Backspace:
            form->lbChannels->setFocus();
            QTest::keyClick(form->lbChannels, Qt::Key_Backspace);
            break;
        case BackBy::AltLeft:
            form->lbChannels->setFocus();
            QTest::keyClick(form->lbChannels, Qt::Key_Left, Qt::AltModifier);
            break;
        case BackBy::MouseBack:
            QTest::mouseClick(form->lbChannels->viewport(), Qt::BackButton);
            break;
        }
    }
};

TEST_P(BackStep, ThreeLevelsDownTwoBackResendsTheirRequestsAndShowsThemAgain) {
    showAndListZones();
    activate();
    chooseZone();
    EXPECT_EQ(form->btnBack->accessibleName(), QStringLiteral("Terug"));
    EXPECT_FALSE(form->btnBack->isEnabled());
    // At the left of the item list's top.
    EXPECT_LT(form->btnBack->mapTo(form, QPoint()).x(),
              form->lbChannels->mapTo(form, QPoint(20, 0)).x());
    EXPECT_LT(form->btnBack->mapTo(form, QPoint()).y(),
              form->lbChannels->mapTo(form, QPoint()).y());
    woonkamer().clearRequests();

    QList<QStringList> levels;
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(waitForList(3, QStringLiteral("Artists - ")));
    levels.append(labels());
    EXPECT_FALSE(form->btnBack->isEnabled()); // a source's top level
    clickItem(0);
    ASSERT_TRUE(waitForList(6, QStringLiteral("Noordzee Kwartet - ")));
    levels.append(labels());
    EXPECT_TRUE(form->btnBack->isEnabled());
    clickItem(0);
    levels.append(waitForOtherLevel(levels.back()));
    ASSERT_NE(levels[2], levels[1]);
    const QList<QByteArray> sent = levelRequests();
    ASSERT_EQ(sent.size(), 3) << sent.join('\n').toStdString();

    woonkamer().clearRequests();
    stepBack(GetParam().first);
    ASSERT_TRUE(waitForLabels(levels[1]));
    EXPECT_TRUE(form->btnBack->isEnabled());
    stepBack(GetParam().second);
    ASSERT_TRUE(waitForLabels(levels[0]));
    EXPECT_EQ(levelRequests(), (QList<QByteArray>{sent[1], sent[0]}));
    EXPECT_FALSE(form->btnBack->isEnabled());

    // Back at the library's categories, the next click once more picks a category.
    EXPECT_TRUE(states().level.LibItems());
    clickItem(1);
    EXPECT_TRUE(waitForRequest(
        woonkamer(),
        R"({"id": "req-Library" ,"url":"/stable/library/albums/", "method" : "browse"})"));
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, BackStep,
    ::testing::Values(BackCase{"ButtonThenBackspace", BackBy::Button, BackBy::Backspace},
                      BackCase{"AltLeftThenMouseBack", BackBy::AltLeft, BackBy::MouseBack}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Navigation, ChoosingAZoneOrSleepingStartsANewRoad) {
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(waitForList(3, QStringLiteral("Artists - ")));
    clickItem(0);
    ASSERT_TRUE(waitForList(6, QStringLiteral("Noordzee Kwartet - ")));
    ASSERT_TRUE(form->btnBack->isEnabled());
    chooseZoneDirectly(QStringLiteral("Keuken"));
    EXPECT_FALSE(form->btnBack->isEnabled());
    EXPECT_EQ(player->browse().road().depth(), 0u);

    chooseZoneDirectly(QStringLiteral("Woonkamer"));
    QTest::mouseClick(form->btnLibrary, Qt::LeftButton);
    ASSERT_TRUE(waitForList(3, QStringLiteral("Artists - ")));
    clickItem(0);
    ASSERT_TRUE(waitForList(6, QStringLiteral("Noordzee Kwartet - ")));
    ASSERT_TRUE(form->btnBack->isEnabled());
    player->GoToSleep();
    EXPECT_FALSE(form->btnBack->isEnabled());
}

TEST_F(Navigation, FindNarrowsTheListAndAClickSendsTheLevelPositionOfTheEntry) {
    showAndListZones();
    activate();
    chooseZone();
    openTuneIn();
    ASSERT_TRUE(waitForRequest(
        woonkamer(),
        R"({"id" : "req-close2", "method" : "close", "params" : {"channel" : "ch2"}})"));
    form->lbChannels->setFocus();
    QTest::keyClicks(form->lbChannels, QStringLiteral("JAZZ"));
    EXPECT_TRUE(form->edFind->isVisible());
    EXPECT_EQ(form->edFind->text(), QStringLiteral("JAZZ"));
    ASSERT_EQ(form->lbChannels->model()->rowCount(), 1);
    EXPECT_EQ(player->items().rowCount(), 10); // the level itself is whole

    clickItem(0); // the only entry shown: Jazz FM, position 2 of the level
    const auto play = waitForRequest(woonkamer(), jazzPlay(woonkamer().webBase()));
    ASSERT_TRUE(play) << woonkamer().requestLines().join('\n').toStdString();
    EXPECT_EQ(woonkamer().state().lastIndex, 2);
    EXPECT_TRUE(errors.empty());
}

// From the start to an item playing, and the transport keys, with key presses only.
TEST_F(Navigation, TheWholeRoadByKeyboard) {
    showAndListZones();
    activate();
    const auto tabTo = [&](QWidget* target) {
        for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form,
                            Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };

    ASSERT_TRUE(tabTo(form->lbZones));
    const int woonkamerRow = form->lbZones->row(zoneItem(QStringLiteral("Woonkamer")));
    key(Qt::Key_Home);
    for (int i = 0; i < woonkamerRow; ++i) {
        key(Qt::Key_Down);
    }
    ASSERT_EQ(form->lbZones->currentRow(), woonkamerRow);
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnTuneIn->isEnabled(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 25; }, kWaitMs));

    // Tab order: the source buttons come after the zone list, the item list after them.
    ASSERT_TRUE(tabTo(form->btnLibrary));
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->btnTuneIn);
    key(Qt::Key_Space); // the focused button, not play/pause
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    ASSERT_TRUE(tabTo(form->lbChannels));
    for (int i = 0; i < 10 && form->lbChannels->currentIndex().row() != 2; ++i) {
        key(Qt::Key_Down);
    }
    ASSERT_EQ(form->lbChannels->currentIndex().row(), 2);
    woonkamer().clearRequests();
    key(Qt::Key_Return);
    ASSERT_TRUE(waitForRequest(woonkamer(), jazzPlay(woonkamer().webBase())));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->lblNowPlayingTitle->text() == QStringLiteral("Jazz FM - TuneIn"); },
        kWaitMs));
    ASSERT_TRUE(form->imgPause->isVisible());
    // Enter sent the play line once.
    int plays = 0;
    for (const auto& r : woonkamer().requests()) {
        plays += r.line.contains("req-LibPlay") ? 1 : 0;
    }
    EXPECT_EQ(plays, 1);

    // The transport keys, from the item list.
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string line;
    };
    for (const KeyCase& c : {KeyCase{Qt::Key_Space, Qt::NoModifier, rq::InvokePause()},
                             KeyCase{Qt::Key_Up, Qt::ControlModifier, rq::SetVolume(30)},
                             KeyCase{Qt::Key_Down, Qt::ControlModifier, rq::SetVolume(25)},
                             KeyCase{Qt::Key_M, Qt::NoModifier, rq::SetMuteOn()}}) {
        // The list's own letters go to the find field: M mutes from elsewhere.
        if (c.key == Qt::Key_M) {
            ASSERT_TRUE(tabTo(form->tbVolume));
        }
        woonkamer().clearRequests();
        key(c.key, c.modifiers);
        EXPECT_TRUE(waitForRequest(woonkamer(), bytes(c.line))) << c.line;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Navigation, HelpListsTheShortcuts) {
    startProgram();
    ASSERT_NE(form->mSneltoetsen, nullptr);
    EXPECT_TRUE(form->MenuItem2->actions().contains(form->mSneltoetsen));
    form->mSneltoetsen->trigger();
    zd::ShortcutsDialog* dialog = form->navigation().shortcutsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_GT(dialog->table()->rowCount(), 8);
}

TEST_F(Navigation, FavouritesStorePlayPerZoneAndSurviveARestart) {
    showAndListZones();
    activate();
    chooseZone();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->tbVolume->value() == 25; }, kWaitMs));
    openTuneIn();
    for (QPushButton* b : form->btnFavorites) {
        EXPECT_FALSE(b->isVisible());
    }
    // A header is no favourite; a station is.
    QAbstractItemModel* shown = form->lbChannels->model();
    EXPECT_EQ(form->itemContextMenu(shown->index(0, 0)), nullptr);
    std::unique_ptr<QMenu> menu(form->itemContextMenu(shown->index(1, 0)));
    ASSERT_NE(menu, nullptr);
    QMenu* store = menu->findChild<QMenu*>(QStringLiteral("mBewaarFavoriet"));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->title(), QStringLiteral("Bewaar als favoriet"));
    ASSERT_EQ(store->actions().size(), 8);
    store->actions().at(0)->trigger(); // Radio Noord in slot 1
    // Ctrl+3 stores the current entry, Jazz FM, in slot 3.
    form->lbChannels->setFocus();
    form->lbChannels->setCurrentIndex(shown->index(2, 0));
    QTest::keyClick(form->lbChannels, Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(form->btnFavorites[0]->isVisible());
    ASSERT_TRUE(form->btnFavorites[2]->isVisible());
    EXPECT_FALSE(form->btnFavorites[1]->isVisible());
    EXPECT_TRUE(form->btnFavorites[2]->toolTip().contains(QStringLiteral("Jazz FM")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Favorites.json"));

    // Playing a slot sends its volume, then the play line of the entry.
    woonkamer().clearRequests();
    QTest::mouseClick(form->btnFavorites[2], Qt::LeftButton);
    ASSERT_TRUE(waitForRequest(woonkamer(), jazzPlay(woonkamer().webBase())));
    QList<QByteArray> lines;
    for (const auto& r : woonkamer().requests()) {
        // Closes of the earlier level's channels may still go out first.
        if (!r.line.contains("req-close")) {
            lines.append(r.line);
        }
    }
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], bytes(rq::SetVolume(25)));
    EXPECT_EQ(lines[1], jazzPlay(woonkamer().webBase()));

    // An empty slot sends nothing.
    woonkamer().clearRequests();
    form->favoriteClick(5);
    EXPECT_TRUE(sendsNothing(woonkamer()));

    // Keuken has slots of its own.
    chooseZoneDirectly(QStringLiteral("Keuken"));
    for (QPushButton* b : form->btnFavorites) {
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    }
    chooseZoneDirectly(QStringLiteral("Woonkamer"));
    EXPECT_FALSE(form->btnFavorites[0]->isHidden());
    EXPECT_FALSE(form->btnFavorites[2]->isHidden());

    // A new run reads them back, under the player's MAC.
    menu.reset(); // the window owns it too
    app.reset();
    form = nullptr;
    startProgram();
    showAndListZones();
    chooseZone();
    EXPECT_FALSE(form->btnFavorites[2]->isHidden());
    const auto slot = player->favorites().favorites().slot("0022F4A10002", 3);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Title, "Jazz FM");
    EXPECT_EQ(slot->Vol, 25);
    EXPECT_EQ(slot->Counter, 3);
    EXPECT_TRUE(errors.empty());
}

} // namespace
