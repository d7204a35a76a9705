// The program stopped by SIGTERM (a terminal's kill, a session ending) closes like a normal
// close: the store is written and the files of the run are deleted. A second signal while it
// closes (Ctrl+C pressed twice, `timeout` signalling the child and its group) must not cut
// the close short.

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace fs = std::filesystem;

namespace {

struct SignalCase {
    const char* name;
    int first;
    // Sent again and again while the program closes; 0 for none.
    int repeated;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramProcess : public testing::TestWithParam<SignalCase> {};

} // namespace

TEST_P(ProgramProcess, SignalsCloseLikeANormalClose) {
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

    const auto pid = static_cast<pid_t>(program.processId());
    ::kill(pid, GetParam().first);
    if (GetParam().repeated != 0) {
        // Until the store is closed: the close is then well under way.
        for (int ms = 0; ms < 30000 && fs::exists(store) && !program.waitForFinished(1); ++ms) {
            ::kill(pid, GetParam().repeated);
        }
    }
    ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    for (const auto& entry : fs::directory_iterator(home.path())) {
        // Update.txt and Window.ini (for the next start) are kept on purpose; everything of
        // the run, temporary files included, goes.
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Update.txt" || name == "Window.ini") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramProcess,
                         testing::Values(SignalCase{"Term", SIGTERM, 0},
                                         SignalCase{"TermWhileClosing", SIGTERM, SIGTERM},
                                         SignalCase{"IntWhileClosing", SIGINT, SIGINT}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                             return std::string(param.param.name);
                         });
