#pragma once

// The whole program (zd::Application: data modules, main window, player controller) against
// the three simulated players of the demo house, everything on loopback. The players live in
// the test's own thread, so every wait below also runs them.

#include "app/Application.h"
#include "app/MainForm.h"
#include "app/NowPlayingController.h"
#include "app/PlayerController.h"
#include "app/PlayerStates.h"
#include "app/SleepController.h"
#include "browse/ItemListModel.h"
#include "control/ControlClient.h"
#include "tests/support/TempDir.h"
#include "tools/player-sim/DemoHouse.h"
#include "tools/player-sim/Player.h"

#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

// Bounded waits: every condition of these tests is met within a few hundred milliseconds on
// loopback; the bound only keeps a failing test from hanging.
constexpr int kWaitMs = 10000;

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(house.start()) << house.errorString().toStdString();
        // Every address the program may use is on loopback: the players, their web server,
        // the vendor icon server and the maker's web server (the update check runs on show).
        zd::NetworkProfile base;
        base.makerWebServer = house.makerWebServer();
        profile = house.networkProfile(base);
    }

    void TearDown() override {
        app.reset();
        house.stop();
    }

    // Creates the program; `settings` becomes mrvNuvo.ini when not empty.
    void startProgram(const std::string& settings = {}) {
        if (!settings.empty()) {
            dir.write("mrvNuvo.ini", settings);
        }
        app = std::make_unique<zd::Application>(zd::StartOptions{}, dir.path(), profile);
        form = &app->MainForm();
        player = &app->Player();
        form->hooks().reportError = [this](const QString& m) { errors.push_back(m.toStdString()); };
    }

    // Shows the window (which starts the search) and waits until all three zones are listed.
    void showAndListZones() {
        if (!app) {
            startProgram();
        }
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->lbZones->count() == 3; }, kWaitMs));
    }

    QListWidgetItem* zoneItem(const QString& name) const {
        const auto found = form->lbZones->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }

    // A real click on the zone entry named `name`, then waits for the source buttons.
    void chooseZone(const QString& name = QStringLiteral("Woonkamer")) {
        QListWidgetItem* item = zoneItem(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QRect r = form->lbZones->visualItemRect(item);
        QTest::mouseClick(form->lbZones->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnLibrary->isEnabled(); }, kWaitMs));
    }

    // A real click on item list entry `row`.
    void clickItem(int row) {
        QListView* list = form->lbChannels;
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    // Waits until the item list shows `rows` entries whose first label is `first`.
    bool waitForList(int rows, const QString& first) {
        return QTest::qWaitFor(
            [&] {
                const auto& m = player->items();
                return m.rowCount() == rows && rows > 0 &&
                       m.data(m.index(0), Qt::DisplayRole).toString() == first;
            },
            kWaitMs);
    }

    zd::sim::Player& woonkamer() const { return *house.player(0); }

    // The state objects the window shows, and the timers of their controllers.
    zd::PlayerStates& states() const { return app->States(); }
    QTimer& DataTimer() const { return player->control().DataTimer(); }
    QTimer& SleepTimer() const { return player->sleep().SleepTimer(); }
    QTimer& TimerNowPlaying() const { return player->nowPlaying().TimerNowPlaying(); }

    // Waits until `p` has received `line` (byte for byte, CR LF ended); its record.
    static std::optional<zd::sim::RecordedRequest> waitForRequest(zd::sim::Player& p,
                                                                  const QByteArray& line) {
        std::optional<zd::sim::RecordedRequest> found;
        (void)QTest::qWaitFor(
            [&] {
                for (const auto& r : p.requests()) {
                    if (r.line == line) {
                        found = r;
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
        return found;
    }

    TempDir dir;
    zd::sim::DemoHouse house;
    zd::NetworkProfile profile;
    std::unique_ptr<zd::Application> app;
    TMainForm* form = nullptr;
    zd::PlayerController* player = nullptr;
    std::vector<std::string> errors;
};
