#include "browse/PictureFetch.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

namespace zd {

PictureFetch::PictureFetch(QNetworkAccessManager& network, const QUrl& url, Options options,
                           QObject* parent)
    : QObject(parent), fitInto_(options.fitInto) {
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Accept"),
                         QByteArrayLiteral("text/html,application/xhtml+xml,application/"
                                           "xml;q=0.9,*/*;q=0.8"));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    reply_ = network.get(request);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &PictureFetch::replyFinished);
    connect(&decoding_, &QFutureWatcher<QImage>::finished, this,
            [this] { finish(decoding_.result()); });
    if (options.timeLimitMs > 0) {
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] {
            if (reply_) {
                reply_->abort(); // replyFinished reports the failure
            } else {
                finish({}); // still decoding
            }
        });
        limit_.start(options.timeLimitMs);
    }
}

PictureFetch::~PictureFetch() {
    abort();
}

void PictureFetch::abort() {
    done_ = true;
    limit_.stop();
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A decode still running ends on its own; its result is not wanted.
    decoding_.disconnect(this);
}

void PictureFetch::replyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) {
        return;
    }
    reply_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge_ || reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        finish({});
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.size() > kMaxBytes) {
        finish({});
        return;
    }
    decoding_.setFuture(QtConcurrent::run(&PictureFetch::decode, body, fitInto_));
}

void PictureFetch::finish(const QImage& picture) {
    if (done_) {
        return;
    }
    done_ = true;
    limit_.stop();
    Q_EMIT finished(picture);
}

QImage PictureFetch::decode(const QByteArray& bytes, QSize fitInto) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const bool scale = fitInto.isValid() && !fitInto.isEmpty() && size.isValid() &&
                       (size.width() > fitInto.width() || size.height() > fitInto.height());
    if (scale) {
        reader.setScaledSize(size.scaled(fitInto, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (!image.isNull() && fitInto.isValid() && !fitInto.isEmpty() &&
        (image.width() > fitInto.width() || image.height() > fitInto.height())) {
        image = image.scaled(fitInto, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace zd
