// "Update.txt" that cannot be written: the check counts as failed (the update area shows
// "Update onbekend" and closing starts no download), and the file of the earlier check stays
// whole.

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "tests/support/FileFaults.h"
#include "update/UpdateCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace zd::test {
namespace {

using ::testing::IsEmpty;

// Each parameter is one write fault from kWriteFaults; the server always offers release 2, newer
// than the local 1.
class UpdateFileFault : public ::testing::TestWithParam<WriteFault> {
protected:
    UpdateFileFault() {
        lblUpdate = new QLabel(QStringLiteral("Update"), &area);
        imgUpdateOk = new QWidget(&area);
        imgUpdateNOK = new QWidget(&area);
        server.setResponse("/Software/Update.ini",
                           {200, "[Zonedeck]\r\nREL=2\r\nDLFW=setup2.exe\r\n", false});
        NetworkProfile profile;
        profile.makerWebServer = server.baseUrl();
        check = std::make_unique<TUpdateCheck>(profile, dir.path(),
                                               [this](const QUrl& url) { opened.append(url); });
    }

    void runCheck() {
        QSignalSpy finished(check.get(), &TUpdateCheck::checkFinished);
        check->Check4Update(QStringLiteral("Zonedeck"), 1);
        ASSERT_TRUE(finished.wait(10000));
        // Refreshes the update area after each check, as the main window's tick does.
        check->ShowUpdateState(lblUpdate, imgUpdateOk, imgUpdateNOK);
    }

    TempDir dir;
    LocalHttpServer server;
    QList<QUrl> opened;
    std::unique_ptr<TUpdateCheck> check;
    QWidget area;
    QLabel* lblUpdate = nullptr;
    QWidget* imgUpdateOk = nullptr;
    QWidget* imgUpdateNOK = nullptr;
};

TEST_P(UpdateFileFault, TheCheckFailsAndTheEarlierFileStaysWhole) {
    const std::string earlier = "[Zonedeck]\r\nREL=1\r\nDLFW=setup1.exe\r\n";
    // The earlier file is written before the faults are set up, so only the check's own write
    // meets the fault.
    writeFileAtomically(dir / "Update.txt", earlier);
    FaultInjectingFileSystem faults;
    // The fault is aimed only at Update.txt in the test directory.
    faults.add({GetParam().op, GetParam().error, dir.path(), "Update.txt"});
    // Shown up front, so a failed check has to hide it.
    imgUpdateOk->show();
    {
        // Faults apply only inside this scope; the second runCheck below runs without them.
        const ScopedFileSystem scope(faults);
        runCheck();
    }

    // The faulted operation was met exactly once.
    EXPECT_EQ(faults.failures(), 1);
    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Failed);
    EXPECT_FALSE(check->checker().UpdateReady);
    EXPECT_TRUE(check->memNotification->toPlainText().isEmpty());
    EXPECT_EQ(lblUpdate->text(), QStringLiteral("Update onbekend"));
    EXPECT_TRUE(imgUpdateOk->isHidden());
    EXPECT_TRUE(imgUpdateNOK->isHidden());
    EXPECT_EQ(readWholeFile(dir / "Update.txt"), earlier);
    // No temporary files from the interrupted atomic write are left in the directory.
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());

    MessageBoxCloser boxes;
    check->StartTheDownload();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // Once the file can be written again, the next check decides.
    runCheck();
    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Decided);
    EXPECT_EQ(lblUpdate->text(), QStringLiteral("Update Niet OK"));
    EXPECT_EQ(readWholeFile(dir / "Update.txt"), "[Zonedeck]\r\nREL=2\r\nDLFW=setup2.exe\r\n");
}

// faultName turns each fault into the test's name.
INSTANTIATE_TEST_SUITE_P(EachFault, UpdateFileFault, ::testing::ValuesIn(kWriteFaults), faultName);

} // namespace
} // namespace zd::test
