#include "app/Application.h"

#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "tests/support/TempDir.h"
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

} // namespace
