/*
 * Manages one control connection to a zone and pairs its answers with the requests that caused
 * them. send records a Waiting entry under a new ticket, in send order, and writes the line.
 * readArrived drains the client, moving each answer to answered_ under the oldest waiting ticket
 * with the same answer handler. Connection failures move every waiting ticket to lost_. await runs
 * local event loops until its ticket shows up in one of those maps or its deadline passes. finish
 * awaits whatever is left and then closes the connection.
 */
#include "ctl/PlayerSession.h"

#include "control/ControlClient.h"
#include "control/RequestCatalogue.h"
#include "ctl/CtlFailure.h"

#include <QEventLoop>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zd::ctl {

PlayerSession::PlayerSession(FoundPlayer zone, quint16 controlPort, SessionLimits limits,
                             QObject* parent)
    : QObject(parent), zone_(std::move(zone)), limits_(limits),
      control_(new ControlClient(controlPort, this)) {
    control_->setConnectTimeout(limits_.connectMs);
    // The 200 ms interval is the timer that tick is given while it reads data.
    dataTimer_.setInterval(200);
    clock_.start();
    connect(control_, &ControlClient::connected, this, [this] {
        connecting_ = false;
        // The answer deadline in await counts from this moment when the connection comes up after
        // the wait began.
        readySinceMs_ = clock_.elapsed();
    });
    connect(control_, &ControlClient::failed, this, [this] {
        // While connecting, every waiting request fails under the step "connect". After the
        // connection is up, each request keeps its own step name.
        if (connecting_) {
            connecting_ = false;
            connectionLost(QStringLiteral("connect"),
                           QStringLiteral("no connection to port ") +
                               QString::number(control_->port()) +
                               QStringLiteral(" (refused, unreachable, or not made within ") +
                               QString::number(limits_.connectMs / 1000.0) + QStringLiteral(" s)"));
        } else {
            connectionLost(QString(), QStringLiteral("the connection broke"));
        }
    });
}

PlayerSession::~PlayerSession() = default;

ControlState& PlayerSession::state() {
    return control_->state();
}

void PlayerSession::failAt(const QString& step, const QString& why) const {
    throw CtlFailure(zone_.label(), step, why);
}

PlayerSession::Ticket PlayerSession::send(std::string_view request, QString step,
                                          std::optional<AnswerHandler> answer, bool required) {
    // Tickets only increase, so each request has a distinct key in answered_ and lost_.
    const Ticket ticket = next_++;
    // Listed first: a send that fails at once loses it like any answer due.
    waiting_.push_back({ticket, std::move(step), answer, required});
    if (!control_->isOpen()) {
        // A send on a closed client makes await wait under the connect limit instead of the answer
        // limit.
        connecting_ = true;
    }
    control_->send(zone_.ip, request);
    dataTimer_.stop();
    return ticket;
}

void PlayerSession::closeConnection() {
    if (control_->isOpen()) {
        control_->close();
    }
    connecting_ = false;
    // Every ticket still waiting fails with this message. Clearing connecting_ keeps a later
    // failed signal from being read as a connect failure.
    connectionLost(QString(), QStringLiteral("the connection was closed before the answer"));
}

void PlayerSession::closeBrowseChannels() {
    for (const std::string& line :
         RequestCatalogue::takeCloseChannelRequests(state().ClosingChannels)) {
        // These requests have no handler and are not required, so their answers or refusals never
        // fail the command.
        send(line, QStringLiteral("close browse channel"), std::nullopt, false);
    }
}

void PlayerSession::connectionLost(const QString& step, const QString& why) {
    for (const Waiting& w : waiting_) {
        // An empty step keeps each request's own step name, while a non-empty step such as
        // "connect" replaces all of them.
        lost_[w.ticket] = {step.isEmpty() ? w.step : step, why};
    }
    waiting_.clear();
}

// waiting_ is in send order, so answers of one kind are paired first-in, first-out. A nullopt
// argument matches only requests sent without a handler.
std::optional<std::size_t> PlayerSession::oldestFor(std::optional<AnswerHandler> answer) const {
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        if (waiting_[i].answer == answer) {
            return i;
        }
    }
    return std::nullopt;
}

void PlayerSession::pair(std::optional<std::size_t> waitingIndex, Answered done) {
    if (!waitingIndex || *waitingIndex >= waiting_.size()) {
        // An answer arriving when nothing waits finds no index and is dropped.
        return; // a line no request of ours is waiting for
    }
    const auto it = waiting_.begin() + static_cast<std::ptrdiff_t>(*waitingIndex);
    done.step = it->step;
    done.required = it->required;
    answered_[it->ticket] = std::move(done);
    waiting_.erase(it);
}

void PlayerSession::readArrived() {
    std::vector<std::pair<AnswerHandler, std::string>> routed;
    // Each handler the client runs contributes the answer text it left in the control state. Level
    // loads share TopLevelString, and a play result carries no text.
    const auto run = [&](AnswerHandler h) {
        const ControlState& s = control_->state();
        switch (h) {
        case AnswerHandler::ShowNowPlaying:
            routed.emplace_back(h, s.NowPlOriginal);
            break;
        case AnswerHandler::ShowVolume:
            routed.emplace_back(h, s.VolumeOriginal);
            break;
        case AnswerHandler::LoadTopLevel:
        case AnswerHandler::LoadLibraryLevel:
            routed.emplace_back(h, s.TopLevelString);
            break;
        case AnswerHandler::OnLibPlayResult:
            routed.emplace_back(h, std::string());
            break;
        }
    };
    // The loop reads until tick finds no more data, so several lines that arrive together are all
    // paired in one pass.
    for (;;) {
        routed.clear();
        const bool read = control_->tick(dataTimer_, run);
        dataTimer_.stop();
        if (!read) {
            break;
        }
        switch (control_->lastOutcome()) {
        case AnswerReader::Outcome::Routed:
            if (routed.empty()) {
                // A routed line that ran no handler answers the oldest request sent without one,
                // such as a transport or set command.
                pair(oldestFor(std::nullopt), {});
            }
            for (auto& [handler, line] : routed) {
                Answered done;
                done.line = std::move(line);
                pair(oldestFor(handler), std::move(done));
            }
            break;
        case AnswerReader::Outcome::ErrorDropped: {
            Answered done;
            done.refused = true;
            // Error answers and over-long lines carry no handler, so they are charged to the
            // oldest waiting request of any kind.
            pair(std::size_t{0}, std::move(done));
            break;
        }
        case AnswerReader::Outcome::ReadFailed: {
            Answered done;
            done.tooLong = true;
            pair(std::size_t{0}, std::move(done));
            break;
        }
        case AnswerReader::Outcome::NoLine:
            break;
        }
    }
    // A connection closed outside a connect attempt fails everything that is still waiting.
    if (!control_->isOpen() && !connecting_) {
        connectionLost(QString(), QStringLiteral("the player closed the connection"));
    }
}

void PlayerSession::waitForActivity(int ms) {
    QEventLoop loop;
    connect(control_, &ControlClient::inputArrived, &loop, &QEventLoop::quit);
    connect(control_, &ControlClient::connected, &loop, &QEventLoop::quit);
    connect(control_, &ControlClient::failed, &loop, &QEventLoop::quit);
    // The loop wakes on input, a connect result, a failure, or the timeout, whichever comes first.
    // A negative wait is clamped to zero.
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

std::string PlayerSession::await(Ticket ticket) {
    const qint64 start = clock_.elapsed();
    for (;;) {
        readArrived();
        if (const auto it = answered_.find(ticket); it != answered_.end()) {
            Answered done = std::move(it->second);
            answered_.erase(it);
            // A refusal or over-long answer fails only required requests. A request that is not
            // required gets an empty line instead.
            if (done.required && done.refused) {
                failAt(done.step, QStringLiteral("refused by the player (error answer)"));
            }
            if (done.required && done.tooLong) {
                failAt(done.step, QStringLiteral("the answer is longer than 100000 characters"));
            }
            return std::move(done.line);
        }
        if (const auto it = lost_.find(ticket); it != lost_.end()) {
            const Lost lost = it->second;
            lost_.erase(it);
            failAt(lost.step, lost.why);
        }
        const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                          [&](const Waiting& w) { return w.ticket == ticket; });
        if (waiting == waiting_.end()) {
            // Reached only for a ticket that was already awaited or never issued.
            throw std::logic_error("PlayerSession::await: unknown ticket");
        }
        if (connecting_) {
            // The connect limit of the control connection ends this wait.
            waitForActivity(limits_.connectMs);
            continue;
        }
        // Suppose answerMs is 5000, the await starts at 1000 ms and the connection comes up at
        // 3000 ms. The deadline is then 8000 ms, so connect time does not use up the answer limit.
        const qint64 deadline = std::max(start, readySinceMs_) + limits_.answerMs;
        const qint64 left = deadline - clock_.elapsed();
        if (left <= 0) {
            failAt(waiting->step, QStringLiteral("no answer within ") +
                                      QString::number(limits_.answerMs / 1000.0) +
                                      QStringLiteral(" s"));
        }
        waitForActivity(static_cast<int>(left));
    }
}

void PlayerSession::finish() {
    try {
        // Requests are awaited in send order. The first failure ends the loop, and later tickets
        // are not waited for.
        while (!waiting_.empty()) {
            await(waiting_.front().ticket);
        }
    } catch (const CtlFailure&) {
        // The command is done; an answer it does not need may go missing.
    }
    if (control_->isOpen()) {
        control_->close();
    }
}

} // namespace zd::ctl
