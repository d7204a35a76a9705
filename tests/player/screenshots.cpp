// Takes the documentation's screenshots of the real program in --demo mode: the zone list,
// an item list with icons, the strip playing with a cover, the favourites row, the find field
// and the back step. Drives the window the way a
// user does (clicks on the zone, the source button and an entry) and grabs it.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/player/zd_player_screenshots
//   docs/screenshots

#include "app/Application.h"
#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "app/PlayerController.h"
#include "browse/FindField.h"
#include "browse/IconLoader.h"
#include "browse/ItemListModel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {

bool save(QWidget& window, const QString& file) {
    QTest::qWait(300); // let the last paint settle
    const bool ok = window.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

int fail(const char* what) {
    std::fprintf(stderr, "zd_player_screenshots: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QTemporaryDir home;
    zd::StartOptions options;
    options.demo = true;
    zd::Application program(options, home.path().toStdString());
    TMainForm& form = program.MainForm();
    zd::PlayerController& player = program.Player();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) ||
        !QTest::qWaitFor([&] { return form.lbZones->count() == 3; }, 10000)) {
        return fail("no zones");
    }
    // The update area shows the demo's update check from the first tiUpdate tick on.
    if (!QTest::qWaitFor([&] { return !form.tiUpdate->isActive(); }, 10000)) {
        return fail("no update verdict");
    }
    if (!save(form, out.filePath(QStringLiteral("zones.png")))) {
        return 1;
    }

    QListWidgetItem* zone =
        form.lbZones->findItems(QStringLiteral("Woonkamer"), Qt::MatchExactly).value(0);
    QTest::mouseClick(form.lbZones->viewport(), Qt::LeftButton, {},
                      form.lbZones->visualItemRect(zone).center());
    if (!QTest::qWaitFor([&] { return form.btnTuneIn->isEnabled(); }, 10000)) {
        return fail("no sources");
    }
    QTest::mouseClick(form.btnTuneIn, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return player.items().rowCount() == 10; }, 10000) ||
        !QTest::qWaitFor([&] { return !player.icons().busy(); }, 10000)) {
        return fail("no stations");
    }
    if (!save(form, out.filePath(QStringLiteral("items.png")))) {
        return 1;
    }

    QSignalSpy cover(&player, &zd::PlayerController::coverFetchEnded);
    QListView* list = form.lbChannels;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    if (!cover.wait(10000) || !QTest::qWaitFor([&] { return form.imgPause->isVisible(); }, 10000)) {
        return fail("nothing plays");
    }
    if (!save(form, out.filePath(QStringLiteral("playing.png")))) {
        return 1;
    }

    // Two favourites of Woonkamer, stored as Ctrl+1 and Ctrl+2 would.
    list->setFocus();
    for (const auto& [row, slot] : {std::pair{2, 1}, std::pair{6, 2}}) {
        list->setCurrentIndex(list->model()->index(row, 0));
        form.storeCurrentFavorite(slot);
    }
    if (!form.btnFavorites[1]->isVisible()) {
        return fail("no favourites");
    }
    if (!save(form, out.filePath(QStringLiteral("favorites.png")))) {
        return 1;
    }

    QTest::keyClicks(list, QStringLiteral("radio"));
    if (!form.edFind->isVisible()) {
        return fail("no find field");
    }
    if (!save(form, out.filePath(QStringLiteral("find.png")))) {
        return 1;
    }
    QTest::keyClick(form.edFind, Qt::Key_Escape);

    // Library, Artists, an artist: "Terug" leads up again.
    QTest::mouseClick(form.btnLibrary, Qt::LeftButton);
    const auto walkTo = [&](int rows, const QString& first) {
        return QTest::qWaitFor(
            [&] {
                const auto& m = player.items();
                return m.rowCount() == rows &&
                       m.data(m.index(0), Qt::DisplayRole).toString() == first;
            },
            10000);
    };
    if (!walkTo(3, QStringLiteral("Artists - "))) {
        return fail("no library");
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    if (!walkTo(6, QStringLiteral("Noordzee Kwartet - "))) {
        return fail("no artists");
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    if (!QTest::qWaitFor([&] { return player.items().rowCount() != 6; }, 10000) ||
        !QTest::qWaitFor([&] { return !player.icons().busy(); }, 10000)) {
        return fail("no artist");
    }
    if (!save(form, out.filePath(QStringLiteral("back.png")))) {
        return 1;
    }

    // The Studeerkamer names its icons by skin: the program's own pictures, which need no
    // icon host, for the sources, the Library level and a radio cover.
    form.SearchPlayers();
    if (!QTest::qWaitFor([&] { return form.lbZones->count() == 3; }, 10000)) {
        return fail("no zones again");
    }
    zone = form.lbZones->findItems(QStringLiteral("Studeerkamer"), Qt::MatchExactly).value(0);
    QTest::mouseClick(form.lbZones->viewport(), Qt::LeftButton, {},
                      form.lbZones->visualItemRect(zone).center());
    if (!QTest::qWaitFor([&] { return form.btnLibrary->isEnabled(); }, 10000)) {
        return fail("no sources in the Studeerkamer");
    }
    QTest::mouseClick(form.btnLibrary, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return player.items().rowCount() >= 3; }, 10000)) {
        return fail("no library level");
    }
    if (!save(form, out.filePath(QStringLiteral("library-builtin-icons.png")))) {
        return 1;
    }
    QTest::mouseClick(form.btnTuneIn, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return player.items().rowCount() == 10; }, 10000)) {
        return fail("no stations in the Studeerkamer");
    }
    QSignalSpy radio(&player, &zd::PlayerController::coverFetchEnded);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    if (!(radio.count() > 0 || radio.wait(10000))) {
        return fail("no radio cover");
    }
    return save(form, out.filePath(QStringLiteral("radio-builtin-cover.png"))) ? 0 : 1;
}
