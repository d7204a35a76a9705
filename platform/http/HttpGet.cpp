/*
 * Runs one GET through QNetworkAccessManager and turns the reply into a single HttpResult. The
 * constructor starts the request and wires readyRead, downloadProgress, finished and the optional
 * timer to members. A size or time cut sets cut_ and aborts the reply; the abort's finished signal
 * then reaches replyFinished, which reports cut_ instead of Qt's error. A null reply_ means the
 * fetch is over, and every handler checks for it.
 */
#include "platform/http/HttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace zd {

namespace {

// Classifies Qt errors for replies that carried no HTTP status; any error not listed becomes
// Other.
HttpFailure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpFailure::Refused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        return HttpFailure::Unreachable;
    case QNetworkReply::TimeoutError:
        return HttpFailure::TimedOut;
    default:
        return HttpFailure::Other;
    }
}

} // namespace

HttpGet::HttpGet(QNetworkAccessManager& network, HttpRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {
    QNetworkRequest r(request_.url);
    for (const auto& [name, value] : request_.headers) {
        r.setRawHeader(name, value);
    }
    if (!request_.followRedirects) {
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
    }
    reply_ = network.get(r);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpGet::readBody);
    // A body announced larger than the cap is not downloaded at all.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
        // total is -1 when the size is unknown, so only an announced length triggers this.
        // Requiring an empty cut_ keeps the first reason given.
        if (total > request_.maxBytes && reply_ && cut_.isEmpty()) {
            cut_ = QStringLiteral("larger than %1 bytes").arg(request_.maxBytes);
            cutFailure_ = HttpFailure::TooLarge;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &HttpGet::replyFinished);
    if (request_.timeLimitMs > 0) {
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] {
            cut_ = QStringLiteral("time limit reached");
            cutFailure_ = HttpFailure::TimedOut;
            if (reply_) {
                reply_->abort(); // replyFinished reports it
            }
        });
        limit_.start(request_.timeLimitMs);
    }
}

HttpGet::~HttpGet() {
    abort();
}

void HttpGet::abort() {
    limit_.stop();
    if (!reply_) {
        return;
    }
    // reply_ is cleared and disconnected before abort(), so the finished signal that abort()
    // raises never reaches replyFinished and no result is emitted.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    // deleteLater is used because this may run inside one of the reply's own signals.
    reply->deleteLater();
}

void HttpGet::readBody() {
    if (!reply_ || !cut_.isEmpty()) {
        return;
    }
    body_ += reply_->readAll();
    // For example, with maxBytes 1048576 and 1048577 bytes received so far, the body is dropped
    // and the reply aborted.
    if (body_.size() > request_.maxBytes) {
        cut_ = QStringLiteral("larger than %1 bytes").arg(request_.maxBytes);
        cutFailure_ = HttpFailure::TooLarge;
        body_.clear();
        reply_->abort();
    }
}

void HttpGet::replyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) {
        return;
    }
    // Picks up bytes that arrived after the last readyRead.
    if (reply->isOpen()) {
        readBody();
    }
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    limit_.stop();

    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The checks run in this order: a cut wins, then a Qt error, then a non-2xx status. A Qt error
    // with status 0 is classified by failureOf; with status 404 it becomes HttpStatus; with a 2xx
    // status it becomes Other.
    if (!cut_.isEmpty()) {
        result.error = cut_;
        result.failure = cutFailure_;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        result.failure = result.status == 0                             ? failureOf(reply->error())
                         : (result.status < 200 || result.status > 299) ? HttpFailure::HttpStatus
                                                                        : HttpFailure::Other;
    } else if (result.status < 200 || result.status > 299) {
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        result.failure = HttpFailure::HttpStatus;
    } else {
        result.body = std::move(body_);
    }
    finish(std::move(result));
}

void HttpGet::finish(HttpResult result) {
    // Drops anything that was read when the result did not take the body.
    body_.clear();
    Q_EMIT finished(result);
}

} // namespace zd
