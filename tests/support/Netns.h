#pragma once

// A network namespace of a test's own: only its loopback, up and routing multicast, so a test
// can use the real SSDP group and ports without reaching any real network. Needs root and
// iproute2; the namespace is deleted with the object, whatever happened in between.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <string>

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
