// zonedeck-ctl as a whole process: exit statuses, standard output and error, --demo, --home,
// and that it needs neither Qt Gui nor a display.

#include "tests/ctl/CtlFixture.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace zd::ctl;
using namespace zd::ctl::test;

namespace {

// Outcome of one child run; exitCode stays -1 unless the process ended normally, so a crash can
// never pass as status 0, 1 or 2.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs zonedeck-ctl with `args`, keeping this thread's event loop going (the simulated
// players of a test live in it), without a display.
Finished ctl(const QStringList& args) {
    QProcess p;
    // Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM the child has no display to reach, so
    // each run here also checks that the command works headless.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZD_CTL_EXE), args);
    // qWaitFor keeps handling events while it polls, which lets a simulated player living in this
    // thread answer the child; waitForFinished would block that loop. The limit is 30 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
    Finished f;
    f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    f.out = QString::fromUtf8(p.readAllStandardOutput());
    f.err = QString::fromUtf8(p.readAllStandardError());
    return f;
}

} // namespace

TEST(CtlProcess, WrongArgumentsExitWithTwo) {
    // Four bad command lines: nothing at all, a zone without a command, volume with 200, and an
    // unknown option; each must exit 2 with an empty standard output and a hint to --help.
    for (const QStringList& args :
         {QStringList{}, QStringList{QStringLiteral("Keuken")},
          QStringList{QStringLiteral("Keuken"), QStringLiteral("volume"), QStringLiteral("200")},
          QStringList{QStringLiteral("--bogus"), QStringLiteral("zones")}}) {
        const Finished f = ctl(args);
        EXPECT_EQ(f.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(f.out.isEmpty());
        EXPECT_TRUE(f.err.startsWith(QStringLiteral("zonedeck-ctl: ")));
        EXPECT_TRUE(f.err.contains(QStringLiteral("Try 'zonedeck-ctl --help'.")));
    }
    const Finished help = ctl({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: zonedeck-ctl")));
}

TEST(CtlProcess, TheDemoHouseInProcess) {
    const TempDir home;
    // The demo house is used with a fresh temporary directory as --home and --json, so each zone
    // comes out as one JSON object.
    const Finished zones =
        ctl({QStringLiteral("--demo"), QStringLiteral("--json"), QStringLiteral("--home"),
             QString::fromStdString(home.path().string()), QStringLiteral("zones")});
    ASSERT_EQ(zones.exitCode, 0) << zones.err.toStdString();
    EXPECT_TRUE(zones.out.contains(
        QStringLiteral(R"({"ip":"127.0.0.3","mac":"0022F4A10003","name":"Keuken"})")))
        << zones.out.toStdString();

    const Finished play = ctl({QStringLiteral("--demo"), QStringLiteral("Studeerkamer"),
                               QStringLiteral("play-item"), QStringLiteral("Line In/Line In")});
    ASSERT_EQ(play.exitCode, 0) << play.err.toStdString();
    EXPECT_TRUE(play.out.startsWith(QStringLiteral("Title: Line In"))) << play.out.toStdString();
    EXPECT_TRUE(play.out.contains(QStringLiteral("\nState: playing\n")));
}

TEST(CtlProcess, AZoneByAddressIsPausedOnTheRealControlPort) {
    // The executable knows only the real profile: control port 4747.
    zd::sim::PlayerConfig c;
    c.address = "127.0.0.61";
    c.controlPort = 4747;
    auto player = std::make_unique<zd::sim::Player>(c);
    // A taken port 4747 on this address skips the test rather than failing it, since the
    // executable cannot be pointed at another port.
    if (!player->start()) {
        GTEST_SKIP() << "port 4747 on 127.0.0.61 is taken: " << player->errorString().toStdString();
    }
    const Finished f = ctl({QStringLiteral("127.0.0.61"), QStringLiteral("pause")});
    EXPECT_EQ(f.exitCode, 0) << f.err.toStdString();
    EXPECT_TRUE(f.out.isEmpty());
    EXPECT_EQ(player->requestLines(),
              QList<QByteArray>{QByteArray::fromStdString(zd::RequestCatalogue::InvokePause())});

    player.reset(); // nobody there any more
    const Finished refused = ctl({QStringLiteral("127.0.0.61"), QStringLiteral("pause")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("zonedeck-ctl: 127.0.0.61: connect: ")))
        << refused.err.toStdString();
}

TEST(CtlProcess, LinksNeitherQtGuiNorWidgets) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(ZD_CTL_EXE)});
    // waitForFinished also returns false when ldd cannot be started at all, so a missing ldd skips
    // the test.
    if (!ldd.waitForFinished(10000)) {
        GTEST_SKIP() << "ldd is not available";
    }
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Finding Core and Network first shows the output really is a library list, so the missing Gui
    // and Widgets entries mean something.
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core")));
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Network")));
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Gui"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Widgets")));
}
