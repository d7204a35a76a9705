/*
 * A TCP server for the player simulator: ControlServer accepts connections and wraps each in a
 * ControlConnection, numbered in accept order and kept in open_ until it disconnects or is
 * dropped. A connection splits incoming bytes into lines, passes each to the shared handler and
 * queues the answers; the FaultSource is asked once per line for delays, split writes, an extra
 * oversized line or a close after some lines. The queue sends one item at a time, so delayed and
 * split answers leave in order, and a close item ends the connection after the answers queued
 * before it.
 */
#include "tools/player-sim/ControlServer.h"

#include "tools/player-sim/Answers.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <utility>

namespace zd::sim {

namespace {

// A client that sends this much without a line feed is not a control client.
constexpr qsizetype kMaxRequestLine = 1024 * 1024;

} // namespace

// One accepted connection: reads request lines and writes the answers through a queue, so
// that delays and split lines never reorder them.
class ControlConnection : public QObject {
public:
    ControlConnection(QTcpSocket* socket, int number, const ControlServer::Handler& handler,
                      const ControlServer::FaultSource& faults, QObject* parent)
        : QObject(parent), socket_(socket), number_(number), handler_(handler), faults_(faults) {
        // The connection takes ownership of the socket, so deleting the connection deletes the
        // socket.
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
    }

    QTcpSocket* socket() const { return socket_; }
    int number() const { return number_; }

    // Appends and starts sending at once if nothing is in progress; pieces above 1 split the bytes
    // into timed writes.
    void queue(QByteArray bytes, int delayMs = 0, int pieces = 1, int pieceDelayMs = 0) {
        out_.push_back({std::move(bytes), delayMs, pieces, pieceDelayMs, false});
        pump();
    }

private:
    struct Item {
        QByteArray bytes;
        int delayMs;
        int pieces;
        int pieceDelayMs;
        bool close;
    };

    void read() {
        if (closing_) {
            // Once a close is queued, further input is read and thrown away.
            socket_->readAll();
            return;
        }
        in_.append(socket_->readAll());
        qsizetype start = 0;
        for (;;) {
            // Several lines in one read are handled in turn; a partial line waits in in_ for the
            // next read.
            const qsizetype lf = in_.indexOf('\n', start);
            if (lf < 0)
                break;
            QByteArray line = in_.mid(start, lf - start);
            start = lf + 1;
            // E.g. "ping\r\n" reaches the handler as "ping" with crlf true.
            const bool crlf = line.endsWith('\r');
            if (crlf)
                line.chop(1);
            handle(line, crlf);
            // Stops at the line that queued the close; later lines are dropped.
            if (closing_)
                break;
        }
        in_.remove(0, start);
        if (closing_) {
            in_.clear();
        } else if (in_.size() > kMaxRequestLine) {
            in_.clear();
            closing_ = true;
            out_.push_back({{}, 0, 1, 0, true});
            pump();
        }
    }

    void handle(const QByteArray& line, bool crlf) {
        ++lines_;
        // Faults are read once per line, so a change takes effect from the next line on.
        const Faults f = faults_();
        const std::vector<std::string> answers = handler_(line, crlf, number_);
        for (const std::string& a : answers) {
            // The oversized line goes before each answer with the same delay; a negative length
            // counts as 0.
            if (f.oversizedLine) {
                queue(QByteArray::fromStdString(oversizedAnswer(
                          static_cast<std::size_t>(std::max(0, f.oversizedLength)))) +
                          '\n',
                      f.answerDelayMs);
            }
            queue(QByteArray::fromStdString(a) + '\n', f.answerDelayMs, f.answerPieces,
                  f.pieceDelayMs);
        }
        // Counts all lines of this connection, e.g. closeAfterLines 3 closes after answering the
        // third line.
        if (f.closeAfterLines > 0 && lines_ >= f.closeAfterLines) {
            closing_ = true;
            out_.push_back({{}, 0, 1, 0, true});
            pump();
        }
    }

    void pump() {
        // busy_ keeps a second item from starting while a delayed or split write is pending.
        if (busy_ || out_.empty())
            return;
        Item& item = out_.front();
        if (item.close) {
            // A close drops anything queued behind it; disconnectFromHost still sends what was
            // already written.
            out_.clear();
            socket_->disconnectFromHost();
            return;
        }
        busy_ = true;
        if (item.delayMs > 0) {
            QTimer::singleShot(item.delayMs, this, [this] { writePiece(0); });
        } else {
            writePiece(0);
        }
    }

    void writePiece(int index) {
        // The peer may have gone during a delay; the queue is then dropped and nothing more is
        // written.
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            out_.clear();
            busy_ = false;
            return;
        }
        Item& item = out_.front();
        // The piece count is capped at the byte count, so no piece is empty; e.g. 10 bytes in 3
        // pieces gives size 4 and writes 4, 4, 2.
        const int pieces =
            std::max(1, std::min<int>(item.pieces, static_cast<int>(item.bytes.size())));
        const qsizetype size = (item.bytes.size() + pieces - 1) / pieces;
        socket_->write(item.bytes.mid(size * index, size));
        if (index + 1 < pieces) {
            // Flushing sends this piece now, so the peer sees the split rather than one joined
            // write.
            socket_->flush();
            QTimer::singleShot(item.pieceDelayMs, this, [this, index] { writePiece(index + 1); });
            return;
        }
        // Only the last piece removes the item and lets the next one start.
        out_.pop_front();
        busy_ = false;
        pump();
    }

    QTcpSocket* socket_;
    int number_;
    // References into the ControlServer, shared by every connection rather than copied.
    const ControlServer::Handler& handler_;
    const ControlServer::FaultSource& faults_;
    QByteArray in_;
    std::deque<Item> out_;
    int lines_ = 0;
    bool busy_ = false;
    bool closing_ = false;
};

ControlServer::ControlServer(Handler handler, FaultSource faults, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), faults_(std::move(faults)),
      server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &ControlServer::accept);
}

ControlServer::~ControlServer() = default;

bool ControlServer::listen(const QHostAddress& address, quint16 port) {
    return server_->listen(address, port);
}

void ControlServer::close() {
    server_->close();
    dropConnections();
}

void ControlServer::dropConnections() {
    // Taking the map out first keeps the loop off a map that would otherwise change under it.
    const auto open = std::exchange(open_, {});
    for (const auto& [number, c] : open) {
        // Detaching this server's handlers from the socket before abort keeps the disconnected
        // lambda from erasing, deleting or announcing the connection a second time.
        QObject::disconnect(c->socket(), nullptr, this, nullptr);
        c->socket()->abort();
        delete c;
        Q_EMIT connectionClosed(number);
    }
}

quint16 ControlServer::port() const {
    return server_->serverPort();
}

QString ControlServer::errorString() const {
    return server_->errorString();
}

// Each line is queued behind any answers pending on that connection, so it never cuts into one of
// them.
void ControlServer::broadcast(const QByteArray& line) {
    for (const auto& [number, c] : open_)
        c->queue(line + '\n');
}

void ControlServer::accept() {
    // Takes every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const int number = ++accepted_;
        auto* c = new ControlConnection(socket, number, handler_, faults_, this);
        open_[number] = c;
        connect(socket, &QTcpSocket::disconnected, this, [this, c, number] {
            open_.erase(number);
            // deleteLater, because this runs from the connection's own socket signal.
            c->deleteLater();
            Q_EMIT connectionClosed(number);
        });
        Q_EMIT connectionOpened(number);
    }
}

} // namespace zd::sim
