// Faults the chaos soak (bench/soak) found in the program, each kept as a test of its fix.

#include "PlayerFixture.h"
#include "app/PictureBox.h"
#include "bench/soak/RequestForms.h"

#include <QFrame>

namespace {

class SoakFindings : public PlayerFixture {};

// After "Laad players" the zone list is rebuilt and has no selected entry, but a browse answer
// that arrives late still shows the item list. A click on a playable entry then sends
// PlayWithContext with an empty member id ("nuvoremote:memberId-//stable/av/") to the zone
// chosen before: a line with no zone in it. Such a click now sends nothing. Found with zonedeck-chaos-soak --seed 7 --actions
// 2000 (one line of 890 not a catalogue form).
TEST_F(SoakFindings, AnItemClickAfterANewSearchSendsNoLineWithoutAMemberId) {
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));

    QTest::mouseClick(form->btnReload, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lbZones->count() == 3; }, kWaitMs));
    EXPECT_FALSE(form->panChannels->isVisible());
    // The answer to a browse sent before the search, arriving now.
    woonkamer().sendLine(
        R"({"id":"req-Library","channel":"ch9","result":{"item":{"title":"TuneIn","url":"/stable/tunein/","type":"container"},"count":1,"items":[{"title":"Radio Noord","subtitle":"Nieuws","url":"/stable/tunein/0","type":"audio","av":true}]}})");
    ASSERT_TRUE(waitForList(1, QStringLiteral("Radio Noord - Nieuws")));
    ASSERT_TRUE(form->lbChannels->isVisible());

    woonkamer().clearRequests();
    clickItem(0);
    form->imgNowPlayingClick(form->imgNowPlaying); // a request that surely goes out after it
    ASSERT_TRUE(
        waitForRequest(woonkamer(), R"({"url" : "/stable/av/volume" , "method" : "browse"})"));
    const zd::soak::RequestForms forms;
    for (const auto& r : woonkamer().requests()) {
        EXPECT_NE(forms.match(r.line.toStdString()), "") << r.line.toStdString();
        EXPECT_FALSE(r.line.contains("memberId-//")) << r.line.toStdString();
    }
}

} // namespace
