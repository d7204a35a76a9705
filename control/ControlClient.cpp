/*
 * Drives the control socket. send() opens a connection on demand and writes request lines, and
 * socket signals feed received bytes into the AnswerReader through drain(). tick() takes one line
 * per poll, runs its handlers and restarts the caller's poll timer or leaves it stopped. Failures
 * abort the socket and emit failed(), and connectTimer_ bounds how long an attempt may take.
 */
#include "control/ControlClient.h"

#include "control/RequestCatalogue.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <string>

namespace zd {

void enableTimer(QTimer& timer) {
    if (!timer.isActive()) {
        timer.start();
    }
}

ControlClient::ControlClient(quint16 port, QObject* parent)
    : QObject(parent), port_(port), socket_(new QTcpSocket(this)) {
    socket_->setObjectName(QStringLiteral("IdTCPClient1"));
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(kConnectTimeoutMs);
    // A successful connect stops this timer, so a timeout only fails an attempt that is still not
    // connected.
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            fail();
        }
    });
    connect(socket_, &QTcpSocket::connected, this, [this] {
        connectTimer_.stop();
        Q_EMIT connected();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &ControlClient::drain);
    // Answers that arrived before the player closed the connection are still read.
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // Emits inputArrived even when drain found nothing, so a poll can notice the end of the
        // connection.
        drain();
        Q_EMIT inputArrived();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        drain();
        // A remote close is not a failure: the disconnected handler lets the lines already
        // received be read first.
        if (e != QAbstractSocket::RemoteHostClosedError) {
            fail();
        }
    });
}

ControlClient::~ControlClient() {
    socket_->abort();
}

bool ControlClient::isOpen() const {
    switch (socket_->state()) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
    case QAbstractSocket::ConnectedState:
        return true;
    default:
        return false;
    }
}

bool ControlClient::usable() const {
    // Same as isOpen here: a connection still being made counts as usable.
    return isOpen();
}

void ControlClient::send(const QString& host, std::string_view request) {
    if (host.isEmpty()) {
        return;
    }
    if (!isOpen()) {
        // Clears a socket left in any other state before the new attempt.
        socket_->abort();
        socket_->connectToHost(host, port_, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
        // An attempt that has already ended inside connectToHost counts as failed at once, and the
        // line is not written.
        if (!isOpen()) {
            fail();
            return;
        }
        connectTimer_.start();
    }
    // While the connection is being made the socket keeps the bytes and writes them, in
    // order, once it stands.
    const std::string line = RequestCatalogue::wireLine(request);
    // A negative result means the write failed; the connection is then aborted and its pending
    // lines are lost.
    if (socket_->write(line.data(), static_cast<qint64>(line.size())) < 0) {
        fail();
    }
}

void ControlClient::close() {
    connectTimer_.stop();
    // Flushing hands the buffered bytes to the operating system before abort discards whatever
    // remains.
    socket_->flush();
    socket_->abort();
    reader_.discardInput();
}

void ControlClient::fail() {
    connectTimer_.stop();
    socket_->abort();
    Q_EMIT failed();
}

void ControlClient::drain() {
    // Nothing is read from a socket that is no longer open, for instance after abort.
    if (!socket_->isReadable()) {
        return;
    }
    const QByteArray bytes = socket_->readAll();
    if (!bytes.isEmpty()) {
        reader_.received(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        Q_EMIT inputArrived();
    }
}

bool ControlClient::tick(QTimer& dataTimer, const std::function<void(AnswerHandler)>& run) {
    // A handler that lets events run and so starts another tick gets false at once, instead of a
    // nested read.
    if (ticking_) {
        return false;
    }
    ticking_ = true;
    // The guard clears the flag on every return, including when a handler throws.
    const auto done = qScopeGuard([this] { ticking_ = false; });

    // The connection is gone and nothing is buffered: close() resets the reader, and no line is
    // read.
    if (!usable() && !reader_.hasInput()) {
        close();
        return false;
    }
    if (!reader_.hasInput()) {
        return false;
    }
    // Stopped while the line is handled; only the paths that reach enableTimer below start it
    // again.
    dataTimer.stop();
    try {
        AnswerReader::Tick t = reader_.readAnswer(state_);
        // NoLine leaves lastOutcome alone, so it always reports the last tick that actually read
        // something.
        if (t.outcome != AnswerReader::Outcome::NoLine) {
            lastOutcome_ = t.outcome;
        }
        switch (t.outcome) {
        case AnswerReader::Outcome::NoLine:
            // A line the closed connection will never finish is thrown away with it.
            if (!usable()) {
                close();
            }
            enableTimer(dataTimer);
            return false;
        // Returns without restarting the timer, so polling stays stopped until something outside
        // calls enableTimer, as closeBrowseChannels does.
        case AnswerReader::Outcome::ReadFailed:
        case AnswerReader::Outcome::ErrorDropped:
            return true;
        case AnswerReader::Outcome::Routed:
            // Each handler's line is stored right before it runs, so a handler that closes
            // channels empties the queue before the next match adds to it.
            for (const AnswerHandler handler : t.handlers) {
                prepareHandler(handler, t.line, state_);
                run(handler);
            }
            break;
        }
    } catch (...) {
        // A failing handler ends the tick; polling resumes with the next request.
        dataTimer.stop();
        return true;
    }
    enableTimer(dataTimer);
    return true;
}

void ControlClient::closeBrowseChannels(const QString& host, QTimer& dataTimer) {
    // The catalogue takes the queued channels, leaving the queue empty. Each request goes through
    // send, so a missing connection is opened first.
    for (const std::string& line :
         RequestCatalogue::takeCloseChannelRequests(state_.ClosingChannels)) {
        send(host, line);
    }
    enableTimer(dataTimer);
}

} // namespace zd
