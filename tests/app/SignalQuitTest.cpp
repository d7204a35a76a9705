// The program stopped by SIGTERM (a terminal's kill, a session ending) closes like a normal
// close: the store is written and the files of the run are deleted.

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ProgramProcess, TerminateSignalClosesLikeANormalClose) {
    TempDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // --demo keeps every address on loopback.
    program.start(QStringLiteral(ZD_ZONEDECK_EXE),
                  {QStringLiteral("--demo"), QStringLiteral("--home"),
                   QString::fromStdString(home.path().string())});
    ASSERT_TRUE(program.waitForStarted(10000));
    const fs::path store = home / "NuvoPlayers.xml";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(store); }, 30000))
        << program.readAll().toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    for (const char* name : {"NuvoPlayers.xml", "NuvoFavorites.xml", "TopLevel.xml", "Niv1.xml"}) {
        EXPECT_FALSE(fs::exists(home / name)) << name;
    }
}
