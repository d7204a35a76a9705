// The command-line program, started as a process.

#include "Clients.h"
#include "Cutting.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zd::sim::testing;

namespace {

class SimProcess {
public:
    // Starts the built executable, whose path comes from ZD_PLAYER_SIM_EXE; a process still
    // running at destruction is killed and waited on for up to three seconds.
    explicit SimProcess(const QStringList& args) {
        process.setProgram(QStringLiteral(ZD_PLAYER_SIM_EXE));
        process.setArguments(args);
        process.start();
    }
    ~SimProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    // The lines it printed once `n` of them are there.
    QStringList output(int n) {
        (void)QTest::qWaitFor(
            [&] {
                // text keeps everything read so far, so a later call with a larger n returns the
                // earlier lines too; the wait ends after five seconds, at n line feeds or when the
                // process has ended, and the caller checks the count.
                text += QString::fromUtf8(process.readAllStandardOutput());
                return text.count(QLatin1Char('\n')) >= n ||
                       process.state() == QProcess::NotRunning;
            },
            5000);
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QProcess process;
    QString text;
};

quint16 field(const QString& line, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b") + name +
                                QStringLiteral("=(?:[0-9.]+:)?(\\d+)"));
    return static_cast<quint16>(re.match(line).captured(1).toUInt());
}

} // namespace

TEST(Executable, RunsOnePlayerAndReportsItsPorts) {
    // Port 0 lets the program pick free ports, which it reports on its first line; --log-requests
    // makes it print each request it receives as a further line.
    SimProcess sim({QStringLiteral("--address"), QStringLiteral("127.0.0.3"),
                    QStringLiteral("--name"), QStringLiteral("Keuken"),
                    QStringLiteral("--control-port"), QStringLiteral("0"), QStringLiteral("--ssdp"),
                    QStringLiteral("127.0.0.3:0"), QStringLiteral("--entries"),
                    QStringLiteral("20"), QStringLiteral("--log-requests")});
    const QStringList out = sim.output(1);
    ASSERT_EQ(out.size(), 1) << sim.process.readAllStandardError().toStdString();
    const QString& line = out[0];
    EXPECT_TRUE(line.startsWith(QStringLiteral("listening name=Keuken address=127.0.0.3 ")));
    const quint16 control = field(line, QStringLiteral("control"));
    const quint16 http = field(line, QStringLiteral("http"));
    const quint16 ssdp = field(line, QStringLiteral("ssdp"));
    ASSERT_NE(control, 0);
    ASSERT_NE(http, 0);
    ASSERT_NE(ssdp, 0);

    EXPECT_EQ(search(QHostAddress(QStringLiteral("127.0.0.3")), ssdp, kSearch, 3).size(), 3);
    EXPECT_TRUE(httpGet(QStringLiteral("127.0.0.3"), http, "/home.fcgi")
                    .body.contains("Friendly Name</td><td>Keuken</td>"));
    LineClient c(QStringLiteral("127.0.0.3"), control);
    ASSERT_TRUE(c.connected());
    c.send(QByteArray::fromStdString(request::category("artists")));
    ASSERT_TRUE(c.waitLines(1));
    EXPECT_EQ(cutBrowse(c.line(0)).count, 20);
    // output(2) returns both lines, the listening line first, so the logged request is at index 1.
    const QStringList logged = sim.output(2);
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1],
              QStringLiteral("Keuken #1 ") + QString::fromStdString(request::category("artists")));
}

TEST(Executable, DemoHousePrintsThreePlayersAndTheIconHost) {
    SimProcess sim({QStringLiteral("--demo-house")});
    const QStringList out = sim.output(4);
    ASSERT_EQ(out.size(), 4) << sim.process.readAllStandardError().toStdString();
    EXPECT_TRUE(out[0].contains(QStringLiteral("name=Woonkamer address=127.0.0.2")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("name=Keuken address=127.0.0.3")));
    EXPECT_TRUE(out[2].contains(QStringLiteral("name=Studeerkamer address=127.0.0.4")));
    EXPECT_TRUE(out[3].startsWith(QStringLiteral("icons host=127.0.0.1:")));
    // The first and third players report the same control port, since players share ports across
    // their addresses.
    EXPECT_EQ(field(out[0], QStringLiteral("control")), field(out[2], QStringLiteral("control")));
}

TEST(Executable, RejectsBadArguments) {
    // A non-numeric entry count, an SSDP address without a port, a host name where an address
    // belongs and a stray word must each end the process with a non-zero code and a message on
    // standard error.
    for (const QStringList& args :
         {QStringList{QStringLiteral("--entries"), QStringLiteral("many")},
          QStringList{QStringLiteral("--ssdp"), QStringLiteral("127.0.0.2")},
          QStringList{QStringLiteral("--address"), QStringLiteral("nowhere"),
                      QStringLiteral("--control-port"), QStringLiteral("0")},
          QStringList{QStringLiteral("extra")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        SimProcess sim(args);
        ASSERT_TRUE(sim.process.waitForFinished(5000));
        EXPECT_NE(sim.process.exitCode(), 0);
        EXPECT_FALSE(sim.process.readAllStandardError().isEmpty());
    }
}
