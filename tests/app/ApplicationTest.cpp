#include "app/Application.h"

#include "tests/support/TempDir.h"
#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "update/About.h"
#include "update/UpdateCheck.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window is never shown here: showing starts the update check, which would go to the
// maker's real server.
TEST(Application, WiresTheUpdateCheckIntoTheWindow) {
    TempDir dir;
    zd::Application app(zd::StartOptions{}, dir.path());
    TMainForm& form = app.MainForm();
    EXPECT_EQ(app.UpdateCheck().checkState(), TUpdateCheck::CheckState::NotStarted);

    EXPECT_FALSE(form.hooks().updateReady());
    app.UpdateCheck().UpdateReady = true;
    EXPECT_TRUE(form.hooks().updateReady());
    app.UpdateCheck().UpdateReady = false;

    // The first tick shows the verdict once and stops the timer; a check that has not
    // finished is shown as unknown, with neither image.
    form.tiUpdate->start();
    form.tiUpdateTimer(form.tiUpdate);
    EXPECT_FALSE(form.tiUpdate->isActive());
    EXPECT_EQ(form.lblUpdate->text(), QStringLiteral("Update onbekend"));
    EXPECT_TRUE(form.imgUpdateOk->isHidden());
    EXPECT_TRUE(form.imgUpdateNOK->isHidden());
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
