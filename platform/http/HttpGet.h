#pragma once

// One bounded HTTP GET: a request value (address, size cap, time limit, headers) in, a result
// (status, bytes, error text) out. Used for every page and picture the program fetches: list
// icons, covers, the players' status pages and the update file.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace zd {

struct HttpRequest {
    QUrl url;
    // A body larger than this fails the fetch ("too large"); it is not kept.
    qint64 maxBytes = 1024 * 1024;
    // The whole fetch; 0: no limit of its own.
    int timeLimitMs = 0;
    // Sent as given, after Qt's own.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Off: a redirect is the result itself (its 3xx status), not followed.
    bool followRedirects = true;
};

// Why a fetch failed, for callers that tell the user more than the error text.
enum class HttpFailure {
    None,
    TimedOut,    // no complete answer within the time limit
    Refused,     // nobody listens on the port
    Unreachable, // no route, host down, or the name could not be resolved
    HttpStatus,  // answered with a status outside 200..299 (a redirect not followed included)
    TooLarge,    // the body grew past maxBytes
    Other,       // the connection broke, or the answer was no HTTP
};

struct HttpResult {
    int status = 0;  // the HTTP status; 0 when none arrived
    QByteArray body; // what arrived, at most maxBytes; empty after a failure
    QString error;   // empty when the fetch worked and the status is 2xx
    HttpFailure failure = HttpFailure::None;
    bool ok() const { return error.isEmpty(); }
};

class HttpGet : public QObject {
    Q_OBJECT
public:
    // Starts the fetch at once. `network` must outlive it.
    HttpGet(QNetworkAccessManager& network, HttpRequest request, QObject* parent = nullptr);
    ~HttpGet() override;

    // Ends the fetch; finished() does not follow.
    void abort();
    bool isRunning() const { return reply_ != nullptr; }

Q_SIGNALS:
    // Once per fetch, unless aborted: the result (error set for no connection, HTTP error
    // status, too large, time limit).
    void finished(const zd::HttpResult& result);

private:
    void readBody();
    void replyFinished();
    void finish(HttpResult result);

    HttpRequest request_;
    QNetworkReply* reply_ = nullptr;
    QTimer limit_;
    QByteArray body_;
    QString cut_; // why the fetch was cut short, if it was
    HttpFailure cutFailure_ = HttpFailure::None;
};

} // namespace zd
