/*
 * Wraps one HttpGet of "/home.fcgi". The constructor builds and starts the request. onFinished
 * records the status and the failure and, on success only, takes the friendly name out of the body
 * before emitting finished().
 */
#include "discovery/StatusPageFetch.h"

#include "discovery/StatusPage.h"

#include <QUrl>
#include <string_view>

namespace zd {

StatusPageFetch::StatusPageFetch(QNetworkAccessManager& network, const QString& host, quint16 port,
                                 int limitMs, QObject* parent)
    : QObject(parent) {
    HttpRequest request;
    request.url.setScheme(QStringLiteral("http"));
    request.url.setHost(host);
    request.url.setPort(port);
    request.url.setPath(QStringLiteral("/home.fcgi"));
    request.maxBytes = kMaxBytes;
    request.timeLimitMs = limitMs;
    // A player's page is answered by the player itself; a redirect elsewhere counts as failure.
    request.followRedirects = false;
    get_ = new HttpGet(network, std::move(request), this);
    connect(get_, &HttpGet::finished, this, &StatusPageFetch::onFinished);
}

// Stops a request that is still running when the fetch is destroyed.
StatusPageFetch::~StatusPageFetch() {
    abort();
}

void StatusPageFetch::abort() {
    if (get_) {
        get_->abort();
    }
}

void StatusPageFetch::onFinished(const HttpResult& result) {
    status_ = result.status;
    failure_ = result.failure;
    if (failure_ == StatusPageFailure::None) {
        name_ = QString::fromStdString(friendlyNameFromStatusPage(std::string_view(
            result.body.constData(), static_cast<std::size_t>(result.body.size()))));
    }
    // done_ is set before the emit, so isDone() and succeeded() already hold inside finished()
    // handlers.
    done_ = true;
    Q_EMIT finished();
}

} // namespace zd
