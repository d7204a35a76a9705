#include "app/Application.h"

#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "tests/support/TempDir.h"
#include "update/About.h"
#include "update/UpdateCheck.h"

#include <QLabel>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// The window is never shown here: showing starts the update check, which would go to the
// maker's real server.
TEST(Application, WiresTheUpdateCheckIntoTheWindow) {
    TempDir dir;
    zd::Application app(zd::StartOptions{}, dir.path());
    TMainForm& form = app.MainForm();
    EXPECT_EQ(app.UpdateCheck().checkState(), TUpdateCheck::CheckState::NotStarted);

    EXPECT_FALSE(form.hooks().updateReady());
    app.UpdateCheck().checker().UpdateReady = true;
    EXPECT_TRUE(form.hooks().updateReady());
    app.UpdateCheck().checker().UpdateReady = false;

    // The first tick shows the verdict once and stops the timer; a check that has not
    // finished is shown as unknown, with neither image.
    form.tiUpdate->start();
    form.tiUpdateTimer(form.tiUpdate);
    EXPECT_FALSE(form.tiUpdate->isActive());
    EXPECT_EQ(form.lblUpdate->text(), QStringLiteral("Update onbekend"));
    EXPECT_TRUE(form.imgUpdateOk->isHidden());
    EXPECT_TRUE(form.imgUpdateNOK->isHidden());
}

// The About box and the update-check window open centred on the main window, wherever it is.
TEST(Application, DialogsOpenCentredOnTheMainWindow) {
    TempDir dir;
    zd::Application app(zd::StartOptions{}, dir.path());
    TMainForm& form = app.MainForm();
    struct Case {
        const char* what;
        QDialog* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"About", &app.About(), [&] { form.mAboutClick(form.mAbout); }},
        {"UpdateCheck", &app.UpdateCheck(), [&] { form.loUpdateClick(form.loUpdate); }},
    };
    for (const QPoint place : {QPoint(120, 100), QPoint(300, 200)}) {
        form.move(place);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(place.x()));
            QPoint centre;
            bool shown = false;
            // The dialog runs modally: it is looked at and closed from inside its loop.
            QTimer::singleShot(0, c.dialog, [&] {
                shown = c.dialog->isVisible();
                centre = c.dialog->geometry().center();
                c.dialog->reject();
            });
            c.open();
            EXPECT_TRUE(shown);
            const QPoint expected = form.geometry().center();
            EXPECT_LE((centre - expected).manhattanLength(), 1)
                << centre.x() << "," << centre.y() << " vs " << expected.x() << "," << expected.y();
        }
    }
}

TEST(Application, TheServersOfTheSettingsFileReplaceTheBuiltInOnes) {
    TempDir dir;
    dir.write("mrvNuvo.ini", "[Servers]\nUpdateServer=http://127.0.0.1:9/\n"
                             "IconHost=127.0.0.1:9\n");
    zd::NetworkProfile given;
    given.statusPagePort = 8080;
    zd::Application app(zd::StartOptions{}, dir.path(), given);
    EXPECT_EQ(app.profile().makerWebServer, "http://127.0.0.1:9");
    EXPECT_EQ(app.profile().vendorIconHost, "127.0.0.1:9");
    EXPECT_EQ(app.profile().statusPagePort, 8080);
}

} // namespace
