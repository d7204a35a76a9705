#include "discovery/StatusPageFetch.h"

#include "discovery/StatusPage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <string_view>

namespace zd {

namespace {

StatusPageFailure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return StatusPageFailure::Refused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        return StatusPageFailure::Unreachable;
    case QNetworkReply::TimeoutError:
        return StatusPageFailure::TimedOut;
    default:
        return StatusPageFailure::Other;
    }
}

} // namespace

StatusPageFetch::StatusPageFetch(QNetworkAccessManager& network, const QString& host, quint16 port,
                                 int limitMs, QObject* parent)
    : QObject(parent) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/home.fcgi"));
    QNetworkRequest request(url);
    // A player's page is answered by the player itself; a redirect elsewhere counts as failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    reply_ = network.get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (tooLarge_) {
            return;
        }
        body_ += reply->readAll();
        if (body_.size() > kMaxBytes) {
            tooLarge_ = true;
            body_.clear();
            reply->abort(); // finishes the fetch
        }
    });
    connect(reply, &QNetworkReply::finished, this, &StatusPageFetch::onFinished);
    QTimer::singleShot(limitMs, this, [this] {
        if (reply_) {
            timedOut_ = true;
            reply_->abort();
        }
    });
}

StatusPageFetch::~StatusPageFetch() {
    abort();
}

void StatusPageFetch::release() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
}

void StatusPageFetch::abort() {
    if (!reply_) {
        return;
    }
    QNetworkReply* reply = reply_;
    release();
    reply->abort();
}

void StatusPageFetch::onFinished() {
    if (!reply_) {
        return;
    }
    QNetworkReply* reply = reply_;
    release();
    if (!tooLarge_ && reply->isOpen()) {
        body_ += reply->readAll();
    }
    status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge_ || body_.size() > kMaxBytes) {
        failure_ = StatusPageFailure::TooLarge;
    } else if (timedOut_) {
        failure_ = StatusPageFailure::TimedOut;
    } else if (reply->error() != QNetworkReply::NoError && status_ == 0) {
        failure_ = failureOf(reply->error());
    } else if (status_ < 200 || status_ > 299) {
        failure_ = StatusPageFailure::HttpStatus;
    } else if (reply->error() != QNetworkReply::NoError) {
        failure_ = StatusPageFailure::Other;
    }
    if (failure_ == StatusPageFailure::None) {
        name_ = QString::fromStdString(friendlyNameFromStatusPage(
            std::string_view(body_.constData(), static_cast<std::size_t>(body_.size()))));
    }
    body_.clear();
    done_ = true;
    Q_EMIT finished();
}

} // namespace zd
