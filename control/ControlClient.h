#pragma once

// The control connection to the chosen zone on a QTcpSocket: request lines out, answer lines
// in, read by the 200 ms answer poll. Nothing here blocks the UI thread: connecting and
// writing run on the event loop, and a poll tick only reads what has already arrived.

#include "control/AnswerReader.h"
#include "control/ConnectionState.h"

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

    static constexpr int kPollIntervalMs = 200;

    // `port` is the control port of every player (4747 on a real network). The client keeps
    // its own ConnectionState.
    explicit ControlClient(quint16 port, QObject* parent = nullptr);
    // As above, writing into `state`, which must outlive the client.
    ControlClient(quint16 port, ConnectionState& state, QObject* parent = nullptr);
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
    ControlState& state() { return state_->raw(); }
    const ControlState& state() const { return state_->raw(); }
    ConnectionState& connectionState() { return *state_; }

    // --- the poll this client drives itself (DataTimer) ---
    // Starts DataTimer (200 ms) and hands every routed handler to `run`. From then on a whole
    // line that is waiting while the poll runs is read by a tick queued at once, instead of
    // at the next beat; each tick still reads at most one line, and never runs inside
    // another. The timer stays the poll for lines that arrive in pieces.
    void startPolling(std::function<void(AnswerHandler)> run);
    // The 200 ms answer poll timer; owned here, driven only here.
    QTimer& DataTimer() { return dataTimer_; }
    // SendRequest: send(), then DataTimer enabled, so that polling resumes after a stop.
    void SendRequest(const QString& host, std::string_view request);
    // One tick of DataTimer (see tick()); what it changed is published on the state.
    bool DataTimerTimer();
    // CloseBrowseChannels on DataTimer.
    void CloseBrowseChannels(const QString& host);
    // Off: only DataTimer's beat reads answers, one per 200 ms (for comparison in benchmarks).
    void setTickOnArrival(bool on) { tickOnArrival_ = on; }

    void setConnectTimeout(int ms) { connectTimer_.setInterval(ms); }
    quint16 port() const { return port_; }

Q_SIGNALS:
    // A connection attempt or an open connection failed and was closed (for diagnostics and
    // tests; the program itself does not react).
    void failed();
    // A DataTimerTimer tick read a line; it took `nsecs`, handlers included (for diagnostics
    // and benchmarks).
    void lineTicked(qint64 nsecs);
    // The connection stands.
    void connected();
    // Received bytes were taken in, or the player closed the connection: a tick may now read
    // a line or notice the end (for callers that poll on arrival instead of on a timer).
    void inputArrived();

private:
    void fail();
    void drain();
    bool usable() const;
    void syncPolling();
    void queueTickIfLineWaits();

    quint16 port_;
    QTcpSocket* socket_;
    QTimer connectTimer_;
    AnswerReader reader_;
    ConnectionState* state_;
    bool ticking_ = false;
    QTimer dataTimer_;
    std::function<void(AnswerHandler)> run_;
    bool polling_ = false; // startPolling() was called
    bool tickOnArrival_ = true;
    bool tickQueued_ = false;
    AnswerReader::Outcome lastOutcome_ = AnswerReader::Outcome::NoLine;
};

// Starts `timer` unless it already runs (enabling a running timer does not restart its
// interval).
void enableTimer(QTimer& timer);

} // namespace zd
