#pragma once

// A network namespace of a test's own: only its loopback, up and routing multicast, so a test
// can use the real SSDP group and ports without reaching any real network. Needs root and
// iproute2; the namespace is deleted with the object, whatever happened in between.

#include "tools/player-sim/Player.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zd::test {

inline int runIp(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Under CI the namespace tests must run: not being able to is a failure there.
inline bool underCi() {
    return qEnvironmentVariable("CI") == QStringLiteral("true");
}

class Namespace {
public:
    // Multicast goes over the loopback unless `multicastOnLoopback` is false (a namespace
    // whose multicast takes the interfaces the test adds).
    explicit Namespace(QString name, bool multicastOnLoopback = true) : name_(std::move(name)) {
        created_ = runIp({QStringLiteral("netns"), QStringLiteral("add"), name_}) == 0;
        ready_ = created_ && inside(QStringLiteral("link set lo up"));
        if (multicastOnLoopback) {
            ready_ = ready_ && inside(QStringLiteral("link set lo multicast on")) &&
                     inside(QStringLiteral("route add 224.0.0.0/4 dev lo src 127.0.0.1"));
        }
    }
    ~Namespace() {
        if (created_) {
            runIp({QStringLiteral("netns"), QStringLiteral("del"), name_});
        }
    }
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    bool ready() const { return ready_; }
    const QString& name() const { return name_; }

    // Runs `ip -n NAME` with `args` (split at blanks); true on success.
    bool inside(const QString& args) {
        return runIp(QStringList{QStringLiteral("-n"), name_} + args.split(QLatin1Char(' '))) == 0;
    }

    struct Run {
        bool finished = false;
        int exitCode = -1;
        std::string output;
    };

    // Runs this test executable inside the namespace with `gtestFilter`, `childFlag` set in its
    // environment (so the child knows it is the inside run), and waits up to a minute.
    Run runThisTest(const char* childFlag, const QString& gtestFilter) const {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), name_,
                                           QCoreApplication::applicationFilePath(),
                                           QStringLiteral("--gtest_filter=") + gtestFilter});
        Run run;
        run.finished = child.waitForFinished(60000);
        if (!run.finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        run.exitCode = child.exitCode();
        run.output = child.readAll().toStdString();
        return run;
    }

private:
    QString name_;
    bool created_ = false;
    bool ready_ = false;
};

} // namespace zd::test

// Skips the current test with `why`, or fails it under CI, where namespace tests must run.
#define SKIP_OR_FAIL_UNDER_CI(why)                                                                 \
    do {                                                                                           \
        if (zd::test::underCi()) {                                                                 \
            FAIL() << "CI=true, but the network namespace test cannot run: " << (why);             \
        }                                                                                          \
        GTEST_SKIP() << "network namespace test skipped: " << (why);                               \
    } while (false)

namespace zd::test {

// Why this machine cannot create a namespace (not root, no ip command); empty when it can.
inline std::string namespaceUnavailable() {
    if (::geteuid() != 0) {
        return "needs root to create a network namespace";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
        return "needs the ip command (iproute2)";
    }
    return {};
}

// The outer half of a namespace test, as its whole body: a namespace named `prefix` and this
// process's id, `insideTest` of this executable run in it with `childFlag` set, and its pass
// checked. Skips (fails under CI) where no namespace can be made.
inline void runInsideNewNamespace(const char* childFlag, const QString& prefix,
                                  const QString& insideTest) {
    if (qEnvironmentVariableIsSet(childFlag)) {
        GTEST_SKIP() << "the namespace's own run";
    }
    if (const std::string why = namespaceUnavailable(); !why.empty()) {
        SKIP_OR_FAIL_UNDER_CI(why);
    }
    Namespace ns(prefix + QString::number(::getpid()));
    if (!ns.ready()) {
        SKIP_OR_FAIL_UNDER_CI("ip netns add / link / route failed (no permission here?)");
    }
    const Namespace::Run run = ns.runThisTest(childFlag, insideTest);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// The inside run's guard against multicasting onto a real network: nothing is up but the
// loopback and the interfaces whose names start with `ownPrefix` (none when empty).
inline ::testing::AssertionResult onlyOwnInterfacesUp(const QString& ownPrefix = {}) {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const bool own = !ownPrefix.isEmpty() && i.name().startsWith(ownPrefix);
        if (i.flags().testFlag(QNetworkInterface::IsUp) &&
            !i.flags().testFlag(QNetworkInterface::IsLoopBack) && !own) {
            return ::testing::AssertionFailure()
                   << "interface " << i.name().toStdString() << " is up: not the test's namespace";
        }
    }
    return ::testing::AssertionSuccess();
}

// Woonkamer on 127.0.0.1 with the real SSDP group and ports, as a namespace test's player.
inline sim::PlayerConfig playerOnTheRealPorts() {
    sim::PlayerConfig c;
    c.address = "127.0.0.1";
    c.name = "Woonkamer";
    c.mac = "0022F4A10001";
    c.ssdpAddress = "239.255.255.250";
    c.ssdpPort = 1900;
    c.httpPort = 80;
    c.controlPort = 4747;
    return c;
}

} // namespace zd::test
