#pragma once

// One zone's control connection, used from a script: the window's ControlClient and answer
// routing, plus what a command needs on top, namely waiting for the answer to a request it
// sent. The player answers the requests of one connection in order, one line each, so an
// answer is paired with the oldest request still waiting that expects its kind: a routed
// answer with a request whose answer is routed to the same handler, an unrouted one with a
// request whose answer is not routed, and an error line with the oldest request waiting.

#include "control/AnswerRouter.h"
#include "ctl/ZoneMatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zd {
class ControlClient;
}

namespace zd::ctl {

struct SessionLimits {
    int connectMs = 5000; // a connection not made by then is given up
    int answerMs = 5000;  // each answer, counted from when it is awaited and the link stands
};

class PlayerSession : public QObject {
    Q_OBJECT
public:
    // The zone to talk to (its address; the name and MAC may be empty) on `controlPort`.
    PlayerSession(FoundPlayer zone, quint16 controlPort, SessionLimits limits = {},
                  QObject* parent = nullptr);
    ~PlayerSession() override;

    using Ticket = int;

    // Sends `request` (SendRequest: connects when no connection stands). `step` names the
    // request in messages; `answer` is the handler its answer is routed to (none when the
    // answer is not routed). A `required` request's error answer fails the command; other
    // requests' answers are read and dropped as the window drops them.
    Ticket send(std::string_view request, QString step, std::optional<AnswerHandler> answer,
                bool required = true);

    // Waits for the answer to `ticket` and returns its line. Throws CtlFailure when the
    // connection cannot be made, the player refuses the request, closes the connection first,
    // or does not answer within the limit.
    std::string await(Ticket ticket);

    // Closes the connection if it is open, as the window does before some requests; answers
    // still due on it are lost.
    void closeConnection();

    // CloseBrowseChannels: a CloseChannel per browse channel the answers named, in order.
    void closeBrowseChannels();

    // Reads the answers still due (within the answer limit, failures ignored), then closes.
    void finish();

    const FoundPlayer& zone() const { return zone_; }
    // The zone's MAC (member id of the context requests) and, when not known yet, its name,
    // from a search answer.
    void learn(const FoundPlayer& found) {
        zone_.mac = found.mac;
        if (zone_.name.isEmpty()) {
            zone_.name = found.name;
        }
    }
    ControlState& state();

private:
    struct Waiting {
        Ticket ticket = 0;
        QString step;
        std::optional<AnswerHandler> answer;
        bool required = true;
    };
    struct Answered {
        QString step;
        bool required = true;
        bool refused = false;
        bool tooLong = false;
        std::string line;
    };

    struct Lost {
        QString step;
        QString why;
    };

    [[noreturn]] void failAt(const QString& step, const QString& why) const;
    // Reads every whole line that has arrived and pairs it with the request it answers; a
    // connection found ended loses the answers still due on it.
    void readArrived();
    void pair(std::optional<std::size_t> waitingIndex, Answered done);
    std::optional<std::size_t> oldestFor(std::optional<AnswerHandler> answer) const;
    void waitForActivity(int ms);
    void connectionLost(const QString& step, const QString& why);

    FoundPlayer zone_;
    SessionLimits limits_;
    ControlClient* control_;
    QTimer dataTimer_;                    // handed to the answer poll; nothing listens to it here
    std::deque<Waiting> waiting_;         // sent, answer due, oldest first
    std::map<Ticket, Answered> answered_; // answered, not yet awaited
    std::map<Ticket, Lost> lost_;         // due on a connection that has ended
    Ticket next_ = 1;
    bool connecting_ = false; // an attempt is under way and has not stood yet
    QElapsedTimer clock_;
    qint64 readySinceMs_ = 0; // when the connection last stood
};

} // namespace zd::ctl
