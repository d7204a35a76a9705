/*
 * Tests for TUpdateCheck against a local HTTP server that serves Software/Update.ini. Each test
 * builds a check through makeCheck, runs Check4Update with local release 1 and waits for
 * checkFinished. It then inspects the state, the window fields, the saved Update.txt and the
 * update area filled by ShowUpdateState. StartTheDownload is called under MessageBoxCloser, and
 * the URLs it would open are collected by the lambda given to the constructor instead of reaching
 * a browser. Parameterized suites cover release decisions, failures and how the installer name
 * becomes an address.
 */
#include "update/UpdateCheck.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/net/ServerSettings.h"
#include "update/UpdateInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The texts the check produces, with lines separated by '\r'; they are compared after shownLines
// has turned each '\r' into '\n'.
const QString kUpdateAvailable =
    QStringLiteral("Er is een update beschikbaar\r"
                   "Het downloaden start automatisch als je de software afsluit.\r"
                   "Het starten van de installatie moet je manueel doen!");
const QString kNoUpdate = QStringLiteral("Je gebruikt de recentste versie");
const QString kDownloadStarting = QStringLiteral(
    "Het downloaden van een nieuwe versie zal nu starten.\r"
    "Binnen enkele ogenblikken zal het bestand in je standaard downloadmap terug te vinden zijn.");

// What the memo shows: one line per carriage-return separated line.
QString shownLines(const QString& text) {
    // E.g. "a\rb" becomes "a\nb", which is what toPlainText gives back for the memo.
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // The update area widgets mimic the main window's. Both images start hidden, so a test sees
    // which one ShowUpdateState shows; all are children of area, which deletes them.
    UpdateCheckTest() {
        lblUpdate = new QLabel(QStringLiteral("Update"), &area);
        imgUpdateOk = new QWidget(&area);
        imgUpdateNOK = new QWidget(&area);
        imgUpdateOk->hide();
        imgUpdateNOK->hide();
    }

    std::unique_ptr<TUpdateCheck> makeCheck(const std::string& webServer) {
        zd::NetworkProfile profile;
        profile.makerWebServer = webServer;
        // Each check writes into the test's temporary directory and records opened URLs instead of
        // launching anything.
        return std::make_unique<TUpdateCheck>(profile, dir.path(),
                                              [this](const QUrl& url) { opened.append(url); });
    }
    std::unique_ptr<TUpdateCheck> makeCheck() { return makeCheck(server.baseUrl()); }

    void serveUpdateFile(const QByteArray& body, bool hold = false) {
        // With hold set, the answer is kept back until server.releaseHeld(), so a test can watch a
        // check that is still running.
        server.setResponse("/Software/Update.ini", {200, body, hold});
    }

    // Runs the check as the main window does and waits for its end.
    static void runCheck(TUpdateCheck& check) {
        QSignalSpy finished(&check, &TUpdateCheck::checkFinished);
        check.Check4Update(QStringLiteral("Zonedeck"), 1);
        // Ten seconds also covers the slowest case, the 200 ms time limit; exactly one signal
        // shows that the check ends once.
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.count(), 1);
    }

    // The main window's tick.
    void tick(const TUpdateCheck& check) {
        check.ShowUpdateState(lblUpdate, imgUpdateOk, imgUpdateNOK);
    }

    void expectArea(const QString& text, bool okShown, bool nokShown) {
        EXPECT_EQ(lblUpdate->text(), text);
        // The streamed text tells which expected area state failed.
        EXPECT_EQ(!imgUpdateOk->isHidden(), okShown) << text.toStdString();
        EXPECT_EQ(!imgUpdateNOK->isHidden(), nokShown) << text.toStdString();
    }

    TempDir dir;
    LocalHttpServer server;
    QList<QUrl> opened;
    QWidget area;
    QLabel* lblUpdate = nullptr;
    QWidget* imgUpdateOk = nullptr;
    QWidget* imgUpdateNOK = nullptr;
};

// Release 2 against local 1: the check decides that an update is ready, saves the served file byte
// for byte as Update.txt, and StartTheDownload shows one message and opens the installer under
// /Software/.
TEST_F(UpdateCheckTest, NewerReleaseIsReadyAndClosingOpensTheInstaller) {
    const QByteArray file = "[Zonedeck]\r\nREL=2\r\nDLFW=setup2.exe\r\n";
    serveUpdateFile(file);
    auto check = makeCheck();
    runCheck(*check);

    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Decided);
    EXPECT_TRUE(check->checker().UpdateReady);
    EXPECT_EQ(check->checker().RemoteRel, 2);
    EXPECT_EQ(check->checker().DownLoadFileWindows, QStringLiteral("setup2.exe"));
    EXPECT_EQ(check->edLocalRel->text(), QStringLiteral("1"));
    EXPECT_EQ(check->edRemoteRel->text(), QStringLiteral("2"));
    EXPECT_EQ(check->memNotification->toPlainText(), shownLines(kUpdateAvailable));
    EXPECT_EQ(server.requestedPaths(), QList<QByteArray>{"/Software/Update.ini"});
    // Update.txt keeps the body exactly as served, CR LF line ends included.
    EXPECT_EQ(zd::readWholeFile(dir.path() / "Update.txt"), file.toStdString());

    tick(*check);
    // A waiting update shows the "not OK" image and hides the OK one.
    expectArea(QStringLiteral("Update Niet OK"), false, true);

    // The capture is made before the download starts, so the line in the "zonedeck" category is
    // caught.
    LogCapture log;
    MessageBoxCloser boxes;
    check->StartTheDownload();
    EXPECT_EQ(boxes.texts, QStringList{kDownloadStarting});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(QUrl::FullyEncoded),
              QString::fromStdString(server.baseUrl()) + QStringLiteral("/Software/setup2.exe"));
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("zonedeck: DLFW start downloading: setup2.exe")))
        << log.lines().join(QLatin1Char('|')).toStdString();
}

// name also becomes the test name through the generator at the end of INSTANTIATE_TEST_SUITE_P;
// remote is the text expected in edRemoteRel.
struct DecisionCase {
    const char* name;
    QByteArray file;
    bool ready;
    const char* remote;
};

class UpdateDecision : public UpdateCheckTest,
                       public ::testing::WithParamInterface<DecisionCase> {};

// Only a release above the local 1 counts as ready; anything that cannot be read as a release
// shows as 0.
TEST_P(UpdateDecision, OnlyAStrictlyHigherReleaseOfOurSectionCounts) {
    const DecisionCase& c = GetParam();
    serveUpdateFile(c.file);
    auto check = makeCheck();
    runCheck(*check);

    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Decided);
    EXPECT_EQ(check->checker().UpdateReady, c.ready);
    EXPECT_EQ(check->edRemoteRel->text(), QString::fromLatin1(c.remote));
    EXPECT_EQ(check->memNotification->toPlainText(),
              shownLines(c.ready ? kUpdateAvailable : kNoUpdate));
    tick(*check);
    if (c.ready)
        expectArea(QStringLiteral("Update Niet OK"), false, true);
    else
        expectArea(QStringLiteral("Update OK"), true, false);

    MessageBoxCloser boxes;
    check->StartTheDownload();
    // Without a ready update, closing neither shows a message nor opens an address.
    EXPECT_EQ(boxes.texts.size(), c.ready ? 1 : 0);
    EXPECT_EQ(opened.size(), c.ready ? 1 : 0);
}

// REL=5 under [Other] does not count, and the Zonedeck section there has no REL, so 0 shows;
// section and key match regardless of case (3 > 1 is ready); "2a", an HTML page and an empty body
// all read as 0.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateDecision,
    ::testing::Values(
        DecisionCase{"SameRelease", "[Zonedeck]\nREL=1\nDLFW=setup1.exe\n", false, "1"},
        DecisionCase{"OlderRelease", "[Zonedeck]\nREL=0\n", false, "0"},
        DecisionCase{"ReleaseOnlyInAnotherSection",
                     "[Other]\nREL=5\nDLFW=other.exe\n[Zonedeck]\nDLFW=setup5.exe\n", false, "0"},
        DecisionCase{"SectionAndKeyInOtherCase", "[ZONEDECK]\nrel=3\n", true, "3"},
        DecisionCase{"ReleaseNotANumber", "[Zonedeck]\nREL=2a\n", false, "0"},
        DecisionCase{"NotASettingsFile", "<html><body>Moved</body></html>", false, "0"},
        DecisionCase{"EmptyFile", "", false, "0"}),
    [](const ::testing::TestParamInfo<DecisionCase>& p) { return std::string(p.param.name); });

struct FailureCase {
    const char* name;
    enum { NoServer, Status404, Status500, TooLarge, TooSlow } kind;
};

class FailedCheck : public UpdateCheckTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedCheck, ReportsUnknownAndStartsNoDownload) {
    const FailureCase& c = GetParam();
    // Each failure case would offer release 9 if the file were read, so a ready update would show
    // that the failure had been ignored.
    const QByteArray newer = "[Zonedeck]\nREL=9\nDLFW=setup9.exe\n";
    std::unique_ptr<TUpdateCheck> check;
    switch (c.kind) {
    case FailureCase::NoServer:
        // A loopback address on LocalHttpServer::closedPort() stands for a server that is not
        // there.
        check = makeCheck("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()));
        break;
    case FailureCase::Status404:
        // No response is set for the path, which is the NotFound case.
        check = makeCheck();
        break;
    case FailureCase::Status500:
        server.setResponse("/Software/Update.ini", {500, newer, false});
        check = makeCheck();
        break;
    case FailureCase::TooLarge:
        // newer plus kMaxUpdateFileSize bytes is over the limit by the length of newer;
        // BodyOfExactlyOneMiBIsAccepted checks the boundary itself.
        serveUpdateFile(newer + QByteArray(qsizetype(zd::kMaxUpdateFileSize), ';'));
        check = makeCheck();
        break;
    case FailureCase::TooSlow:
        serveUpdateFile(newer, true);
        check = makeCheck();
        // The held answer never comes, so the 200 ms limit has to end the check.
        check->setTimeLimit(std::chrono::milliseconds(200));
        break;
    }
    // The Update.txt of an earlier check must come through a failed check untouched.
    zd::writeFileAtomically(dir.path() / "Update.txt", "earlier file");

    runCheck(*check);

    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Failed);
    EXPECT_FALSE(check->checker().UpdateReady);
    EXPECT_TRUE(check->edRemoteRel->text().isEmpty());
    EXPECT_TRUE(check->memNotification->toPlainText().isEmpty());
    EXPECT_EQ(zd::readWholeFile(dir.path() / "Update.txt"), "earlier file");
    // imgUpdateOk is shown beforehand, so the tick must hide it; on failure neither image shows.
    imgUpdateOk->show();
    tick(*check);
    expectArea(QStringLiteral("Update onbekend"), false, false);

    MessageBoxCloser boxes;
    check->StartTheDownload();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedCheck,
    ::testing::Values(FailureCase{"NoServer", FailureCase::NoServer},
                      FailureCase{"NotFound", FailureCase::Status404},
                      FailureCase{"ServerError", FailureCase::Status500},
                      FailureCase{"BodyOverOneMiB", FailureCase::TooLarge},
                      FailureCase{"NoAnswerWithinTheTimeLimit", FailureCase::TooSlow}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// The body is padded to exactly kMaxUpdateFileSize bytes, so the limit is inclusive; the ';' turns
// the padding into a comment line after REL.
TEST_F(UpdateCheckTest, BodyOfExactlyOneMiBIsAccepted) {
    QByteArray file = "[Zonedeck]\nREL=2\n;";
    // E.g. the 18-byte head plus kMaxUpdateFileSize - 18 bytes of 'x'.
    file.append(qsizetype(zd::kMaxUpdateFileSize) - file.size(), 'x');
    serveUpdateFile(file);
    auto check = makeCheck();
    runCheck(*check);
    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Decided);
    EXPECT_TRUE(check->checker().UpdateReady);
}

// The UpdateServer from the settings file replaces the profile's built-in server; its trailing
// slash still leads to the path /Software/Update.ini.
TEST_F(UpdateCheckTest, TheUpdateServerOfTheSettingsFileIsAsked) {
    serveUpdateFile("[Zonedeck]\r\nREL=2\r\nDLFW=setup2.exe\r\n");
    const auto settings = dir.path() / "mrvNuvo.ini";
    zd::writeFileAtomically(settings, "[AutoRefresh]\r\nTimer=300\r\n\r\n[Servers]\r\n"
                                      "UpdateServer=" +
                                          server.baseUrl() + "/\r\n");
    zd::NetworkProfile profile; // the build-time server, which does not resolve
    ASSERT_TRUE(zd::applyServerSettings(profile, settings).empty());
    TUpdateCheck check(profile, dir.path(), [this](const QUrl& url) { opened.append(url); });
    runCheck(check);

    EXPECT_EQ(server.requestedPaths(), QList<QByteArray>{"/Software/Update.ini"});
    EXPECT_TRUE(check.checker().UpdateReady);
    tick(check);
    expectArea(QStringLiteral("Update Niet OK"), false, true);
    MessageBoxCloser boxes;
    check.StartTheDownload();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(QUrl::FullyEncoded),
              QString::fromStdString(server.baseUrl()) + QStringLiteral("/Software/setup2.exe"));
}

// While the answer is held, the area shows "unknown" and closing downloads nothing; once it is
// released, the check's own signal refreshes the area.
TEST_F(UpdateCheckTest, SlowAnswerUpdatesTheAreaWhenItArrives) {
    serveUpdateFile("[Zonedeck]\nREL=2\nDLFW=setup2.exe\n", true);
    auto check = makeCheck();
    // Refreshes the area from checkFinished, so the later expectArea sees the change without a
    // tick of its own.
    QObject::connect(check.get(), &TUpdateCheck::checkFinished, check.get(), [&] { tick(*check); });
    QSignalSpy finished(check.get(), &TUpdateCheck::checkFinished);
    QSignalSpy asked(&server, &LocalHttpServer::requestReceived);
    check->Check4Update(QStringLiteral("Zonedeck"), 1);
    // Waiting for the request rather than the end leaves the check in the Checking state.
    ASSERT_TRUE(asked.wait(5000));

    tick(*check);
    expectArea(QStringLiteral("Update onbekend"), false, false);
    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::Checking);
    MessageBoxCloser boxes;
    check->StartTheDownload();
    EXPECT_TRUE(opened.isEmpty());

    server.releaseHeld();
    ASSERT_TRUE(finished.wait(10000));
    expectArea(QStringLiteral("Update Niet OK"), false, true);
    check->StartTheDownload();
    EXPECT_EQ(boxes.texts, QStringList{kDownloadStarting});
    EXPECT_EQ(opened.size(), 1);
}

// Destroying the check while its request is open and then releasing the answer must not crash, and
// a fresh check afterwards still completes.
TEST_F(UpdateCheckTest, WindowClosedWhileTheCheckRunsEndsItQuietly) {
    serveUpdateFile("[Zonedeck]\nREL=2\n", true);
    auto check = makeCheck();
    QSignalSpy asked(&server, &LocalHttpServer::requestReceived);
    check->Check4Update(QStringLiteral("Zonedeck"), 1);
    ASSERT_TRUE(asked.wait(5000));
    check.reset();
    server.releaseHeld();

    // The event loop keeps running after the window is gone; a later check still works.
    serveUpdateFile("[Zonedeck]\nREL=3\n");
    auto next = makeCheck();
    runCheck(*next);
    EXPECT_EQ(next->checker().RemoteRel, 3);
}

// segment is the expected encoded path segment; it is empty for names that cannot be a file.
struct NameCase {
    const char* name;
    QByteArray dlfw;
    QString segment; // what follows "/Software/"
};

class InstallerAddress : public UpdateCheckTest, public ::testing::WithParamInterface<NameCase> {};

// Whatever DLFW holds, the address stays one segment directly under /Software/, with no query or
// fragment.
TEST_P(InstallerAddress, NameIsOneSegmentUnderSoftware) {
    const NameCase& c = GetParam();
    serveUpdateFile("[Zonedeck]\nREL=2\nDLFW=" + c.dlfw + "\n");
    auto check = makeCheck();
    runCheck(*check);
    ASSERT_TRUE(check->checker().UpdateReady);

    MessageBoxCloser boxes;
    check->StartTheDownload();
    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.at(0);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QString::fromStdString(server.baseUrl()) + QStringLiteral("/Software/") + c.segment);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
    // NormalizePathSegments would fold "." and ".." segments, so equality shows that none are
    // left.
    EXPECT_EQ(url.adjusted(QUrl::NormalizePathSegments), url);
    const QString path = url.path(QUrl::FullyEncoded);
    ASSERT_TRUE(path.startsWith(QStringLiteral("/Software/")));
    // mid(10) skips the ten characters of "/Software/".
    EXPECT_FALSE(path.mid(10).contains(QLatin1Char('/')));
}

// '/', '?', '#', space, backslash and non-ASCII bytes are percent encoded; ".", ".." and an empty
// name give an empty segment; an already encoded "%2e" is encoded again as "%252e", so it cannot
// turn into dots.
INSTANTIATE_TEST_SUITE_P(
    Names, InstallerAddress,
    ::testing::Values(
        NameCase{"Plain", "setup2.exe", QStringLiteral("setup2.exe")},
        NameCase{"ParentAndQuery", "../x?y", QStringLiteral("..%2Fx%3Fy")},
        NameCase{"DotDot", "..", QString()}, NameCase{"Dot", ".", QString()},
        NameCase{"Missing", "", QString()},
        NameCase{"EncodedDots", "%2e%2e", QStringLiteral("%252e%252e")},
        NameCase{"SpaceHashBackslash", "a b#c\\d.exe", QStringLiteral("a%20b%23c%5Cd.exe")},
        NameCase{"NonAscii", "set\xC3\xBCp.exe", QStringLiteral("set%C3%BCp.exe")},
        NameCase{"OtherHost", "//evil.invalid/x", QStringLiteral("%2F%2Fevil.invalid%2Fx")}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

// A real HTTP client given the opened address must request the path as sent, with slash and
// question mark still encoded, so the server never sees a step to the parent directory.
TEST_F(UpdateCheckTest, DownloadRequestStaysInsideSoftware) {
    serveUpdateFile("[Zonedeck]\nREL=2\nDLFW=../x?y\n");
    auto check = makeCheck();
    runCheck(*check);
    MessageBoxCloser boxes;
    check->StartTheDownload();
    ASSERT_EQ(opened.size(), 1);

    // What a browser given this address asks the server for.
    QNetworkAccessManager browser;
    QSignalSpy asked(&server, &LocalHttpServer::requestReceived);
    std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(opened.at(0))));
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(asked.at(0).at(0).toByteArray(), QByteArray("/Software/..%2Fx%3Fy"));
}

// A fresh check has started nothing, has no update ready, and places Update.txt in its working
// directory.
TEST_F(UpdateCheckTest, WindowLayoutAndTexts) {
    auto check = makeCheck();
    EXPECT_EQ(check->windowTitle(), QStringLiteral("UpdateCheck"));
    EXPECT_EQ(check->size(), QSize(431, 238));
    EXPECT_EQ(check->lblTitle->text(), QStringLiteral("Update Checker"));
    EXPECT_EQ(check->gbData->title(), QStringLiteral("Gegevens"));
    EXPECT_EQ(check->gbData->size(), QSize(197, 81));
    EXPECT_EQ(check->lblLocalVer->text(), QStringLiteral("Software"));
    EXPECT_EQ(check->lblRemoteVer->text(), QStringLiteral("Beschikbaar"));
    EXPECT_FALSE(check->checker().UpdateReady);
    EXPECT_EQ(check->checkState(), TUpdateCheck::CheckState::NotStarted);
    EXPECT_EQ(check->updateFilePath(), dir.path() / "Update.txt");
}

} // namespace
