#pragma once

// The control connection to the chosen zone on a QTcpSocket: request lines out, answer lines
// in, read by the 200 ms answer poll. Nothing here blocks the UI thread: connecting and
// writing run on the event loop, and a poll tick only reads what has already arrived.

#include "control/AnswerReader.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string_view>

class QTcpSocket;

namespace zd {

class ControlClient : public QObject {
    Q_OBJECT
public:
    // A connection attempt that has not succeeded by then is given up.
    static constexpr int kConnectTimeoutMs = 5000;

    // `port` is the control port of every player (4747 on a real network).
    explicit ControlClient(quint16 port, QObject* parent = nullptr);
    ~ControlClient() override;

    // SendRequest without the poll timer: writes `request` (UTF-8 bytes, sent unchanged) and
    // CR LF to `host`. When no connection stands, one is made first; lines sent meanwhile go
    // out in order once it stands. A connection that fails (refused, unreachable, not made
    // within the connect timeout, broken while writing) is closed and the lines waiting on it
    // are lost; nothing is reported and nothing is retried. An empty host drops the line.
    void send(const QString& host, std::string_view request);

    // The connection stands or is being made.
    bool isOpen() const;

    // Closes the connection: what was handed to the operating system still goes out, lines
    // still waiting for a connection are lost, unread answers are discarded.
    void close();

    // One tick of the answer poll (DataTimerTimer). Reads at most one whole line and runs the
    // handlers its id calls for, in routing order; `run` is called for each right after the
    // line was stored where that handler reads it. A partial line waits for the next tick.
    // The timer is stopped while the line is handled and started again afterwards; it stays
    // stopped after a line over the size limit, an error line or a handler that throws (the
    // exception is swallowed), until the next request. A tick never runs inside another.
    // A connection the player closed is closed here once its last whole line has been read.
    // True when the tick read a line (state() may have changed).
    bool tick(QTimer& dataTimer, const std::function<void(AnswerHandler)>& run);

    // What the last tick that read something did with it (Routed, ErrorDropped, ReadFailed);
    // NoLine before the first such tick. For callers that pair answers with their requests.
    AnswerReader::Outcome lastOutcome() const { return lastOutcome_; }

    // CloseBrowseChannels: one CloseChannel request per queued browse channel, in order, on
    // `host`; the queue is emptied and `dataTimer` enabled, also when the queue was empty.
    void closeBrowseChannels(const QString& host, QTimer& dataTimer);

    // What the answer poll has written (ChannelNr, ClosingChannels, the last answer lines).
    ControlState& state() { return state_; }
    const ControlState& state() const { return state_; }

    void setConnectTimeout(int ms) { connectTimer_.setInterval(ms); }
    quint16 port() const { return port_; }

Q_SIGNALS:
    // A connection attempt or an open connection failed and was closed (for diagnostics and
    // tests; the program itself does not react).
    void failed();
    // The connection stands.
    void connected();
    // Received bytes were taken in, or the player closed the connection: a tick may now read
    // a line or notice the end (for callers that poll on arrival instead of on a timer).
    void inputArrived();

private:
    void fail();
    void drain();
    bool usable() const;

    quint16 port_;
    QTcpSocket* socket_;
    QTimer connectTimer_;
    AnswerReader reader_;
    ControlState state_;
    bool ticking_ = false;
    AnswerReader::Outcome lastOutcome_ = AnswerReader::Outcome::NoLine;
};

// Starts `timer` unless it already runs (enabling a running timer does not restart its
// interval).
void enableTimer(QTimer& timer);

} // namespace zd
