#pragma once

// A session bus of the test's own: dbus-daemon with the session configuration, stopped when
// the object goes. The program under test finds it through DBUS_SESSION_BUS_ADDRESS; tests
// talk to it on connections of their own, as a desktop would.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateBus {
public:
    PrivateBus() {
        daemon_.setProcessChannelMode(QProcess::SeparateChannels);
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--nofork")});
        if (!daemon_.waitForStarted(10000)) {
            error_ = QStringLiteral("dbus-daemon does not start: ") + daemon_.errorString();
            return;
        }
        QByteArray out;
        const QDeadlineTimer deadline(10000);
        while (!out.contains('\n') && !deadline.hasExpired() &&
               daemon_.state() == QProcess::Running) {
            daemon_.waitForReadyRead(100);
            out += daemon_.readAllStandardOutput();
        }
        address_ = QString::fromUtf8(out.trimmed());
        if (address_.isEmpty()) {
            error_ = QStringLiteral("dbus-daemon gave no address: ") +
                     QString::fromUtf8(daemon_.readAllStandardError());
        }
    }
    ~PrivateBus() {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus address; empty when the daemon could not start (error() says why).
    const QString& address() const { return address_; }
    const QString& error() const { return error_; }

private:
    QProcess daemon_;
    QString address_;
    QString error_;
};
