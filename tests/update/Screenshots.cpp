// Renders the update-check window (with a newer release found) and the About box into PNG
// files: zd_update_screenshots OUTDIR
#include "LocalHttpServer.h"
#include "update/About.h"
#include "update/UpdateCheck.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    // The offscreen platform is used only when the caller chose none, so the program runs without
    // a display; it must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    // No proxy, so the request goes straight to the loopback server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // Scratch folder used as the check's working directory; it is removed once the check has
    // ended.
    const auto work = std::filesystem::temp_directory_path() / "zd-update-screenshots";
    std::filesystem::create_directories(work);

    LocalHttpServer server;
    // Release 2 against the local release 1 passed below, so the window shows a newer release.
    server.setResponse("/Software/Update.ini", {200, "[Zonedeck]\nREL=2\nDLFW=setup2.exe\n"});
    zd::NetworkProfile profile;
    profile.makerWebServer = server.baseUrl();
    TUpdateCheck check(profile, work, nullptr);
    QEventLoop loop;
    QObject::connect(&check, &TUpdateCheck::checkFinished, &loop, &QEventLoop::quit);
    // Ten seconds at most if checkFinished never comes; the screenshot then shows whatever state
    // the window is in.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    check.Check4Update(QStringLiteral("Zonedeck"), 1);
    loop.exec();
    std::filesystem::remove_all(work);

    TAbout about(nullptr);
    bool ok = true;
    for (QWidget* window : {static_cast<QWidget*>(&check), static_cast<QWidget*>(&about)}) {
        window->show();
        // Let the posted layout and scroll bar updates run, as they would on screen.
        if (!QTest::qWaitForWindowExposed(window))
            ok = false;
        QTest::qWait(100);
        const QString name =
            window == &check ? QStringLiteral("update-check.png") : QStringLiteral("about.png");
        ok = window->grab().save(outDir + QLatin1Char('/') + name) && ok;
    }
    // The exit code is 1 if a window was never exposed or an image could not be saved, and 2 for
    // wrong arguments.
    return ok ? 0 : 1;
}
