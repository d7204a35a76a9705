#pragma once

// One picture over HTTP (a list icon or a cover): bounded in size and time, decoded off the
// UI thread, handed back on the thread that started it.

#include "platform/http/HttpGet.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace zd {

// The request every picture fetch sends: the form's HTTP client settings (accept header,
// user agent, no proxy).
class PictureFetch : public QObject {
    Q_OBJECT
public:
    // A picture larger than this is not downloaded.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    struct Options {
        int timeLimitMs = 0; // the whole fetch, decoding included; 0: no limit of its own
        QSize fitInto;       // larger pictures are scaled down to fit; empty: as they are
    };

    // Starts fetching `url` at once. `network` must outlive the fetch.
    PictureFetch(QNetworkAccessManager& network, const QUrl& url, Options options,
                 QObject* parent = nullptr);
    ~PictureFetch() override;

    // Ends the fetch; finished() is not emitted after this.
    void abort();

    // Decodes `bytes` as a picture in any format Qt reads, scaled down to fit `fitInto` when
    // that is not empty. A null image when the bytes are no picture. Thread-safe.
    static QImage decode(const QByteArray& bytes, QSize fitInto);

Q_SIGNALS:
    // Once per fetch, on the starting thread: the picture, or a null image when the fetch
    // failed (no connection, HTTP error status, too large, time limit, not a picture).
    void finished(const QImage& picture);

private:
    void fetched(const HttpResult& result);
    void finish(const QImage& picture);

    HttpGet* get_;
    QFutureWatcher<QImage> decoding_;
    QTimer limit_;
    QSize fitInto_;
    bool done_ = false;
};

} // namespace zd
