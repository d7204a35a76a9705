/*
 * Keeps at most one cover fetch running: start() drops any running fetch before making a new one,
 * and only the current fetch's result is passed on through finished().
 */
#include "playback/CoverFetcher.h"

namespace zd {

CoverFetcher::CoverFetcher(QNetworkAccessManager& network, QSize fitInto, QObject* parent)
    : QObject(parent), network_(network), fitInto_(fitInto) {}

CoverFetcher::~CoverFetcher() {
    abort();
}

void CoverFetcher::start(const QUrl& url) {
    abort();
    fetch_ = new PictureFetch(network_, url, {.timeLimitMs = 0, .fitInto = fitInto_}, this);
    connect(fetch_, &PictureFetch::finished, this, [this](const QImage& picture) {
        // The fetch is still inside its own signal, so it is deleted later; fetch_ is cleared
        // before emitting, so handlers see isRunning() false and may call start() again.
        fetch_->deleteLater();
        fetch_ = nullptr;
        Q_EMIT finished(picture);
    });
}

void CoverFetcher::abort() {
    if (fetch_ == nullptr) {
        return;
    }
    fetch_->abort();
    fetch_->deleteLater();
    fetch_ = nullptr;
}

} // namespace zd
