/*
 * Fetches one picture: an HttpGet downloads it, a thread-pool task decodes it, and finish()
 * reports the result exactly once. The time limit, a failed GET, the end of decoding and abort()
 * all end in the done_ flag. Once that flag is set, no other path emits finished().
 */
#include "browse/PictureFetch.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace zd {

namespace {

// The form's HTTP client settings.
HttpRequest pictureRequest(const QUrl& url) {
    HttpRequest request;
    request.url = url;
    // A response larger than kMaxBytes ends the GET, which then reports failure.
    request.maxBytes = PictureFetch::kMaxBytes;
    request.headers = {
        {QByteArrayLiteral("Accept"),
         QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
        {QByteArrayLiteral("User-Agent"),
         QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)")},
    };
    return request;
}

} // namespace

PictureFetch::PictureFetch(QNetworkAccessManager& network, const QUrl& url, Options options,
                           QObject* parent)
    : QObject(parent), get_(new HttpGet(network, pictureRequest(url), this)),
      fitInto_(options.fitInto) {
    connect(get_, &HttpGet::finished, this, &PictureFetch::fetched);
    // The watcher emits on this object's thread, so finished() reaches the starting thread even
    // though decoding ran elsewhere.
    connect(&decoding_, &QFutureWatcher<QImage>::finished, this,
            [this] { finish(decoding_.result()); });
    // The limit covers decoding too, so it is kept here rather than in the GET.
    if (options.timeLimitMs > 0) {
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] {
            get_->abort();
            finish({});
        });
        limit_.start(options.timeLimitMs);
    }
}

PictureFetch::~PictureFetch() {
    abort();
}

void PictureFetch::abort() {
    // With done_ set, a later finish() from the timer or the GET returns at once.
    done_ = true;
    limit_.stop();
    get_->abort();
    // A decode still running ends on its own; its result is not wanted.
    decoding_.disconnect(this);
}

void PictureFetch::fetched(const HttpResult& result) {
    if (!result.ok()) {
        finish({});
        return;
    }
    // decode is static and receives copies of its inputs, so the worker thread touches no member
    // of this object.
    decoding_.setFuture(QtConcurrent::run(&PictureFetch::decode, result.body, fitInto_));
}

void PictureFetch::finish(const QImage& picture) {
    // Guards against a second call, for example the timer firing while the decode result is being
    // delivered.
    if (done_) {
        return;
    }
    done_ = true;
    // Stopping the timer keeps a fetch that has already finished from also reporting a timeout.
    limit_.stop();
    get_->abort();
    Q_EMIT finished(picture);
}

QImage PictureFetch::decode(const QByteArray& bytes, QSize fitInto) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, such as EXIF rotation.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size read from the header lets the reader scale while decoding, so a 400 by 200 picture
    // fitted into 60 by 60 is decoded straight to 60 by 30.
    const bool scale = fitInto.isValid() && !fitInto.isEmpty() && size.isValid() &&
                       (size.width() > fitInto.width() || size.height() > fitInto.height());
    if (scale) {
        reader.setScaledSize(size.scaled(fitInto, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    // Catches a picture that still exceeds the box, for instance when the reader could not report
    // its size beforehand.
    if (!image.isNull() && fitInto.isValid() && !fitInto.isEmpty() &&
        (image.width() > fitInto.width() || image.height() > fitInto.height())) {
        image = image.scaled(fitInto, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace zd
