#pragma once

// Fetches the cover picture of what the zone plays, one at a time, in the background.

#include "browse/PictureFetch.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

class QNetworkAccessManager;

namespace zd {

class CoverFetcher : public QObject {
    Q_OBJECT
public:
    // Covers larger than `fitInto` are scaled down to fit. `network` must outlive the fetcher.
    CoverFetcher(QNetworkAccessManager& network, QSize fitInto, QObject* parent = nullptr);
    ~CoverFetcher() override;

    // Starts fetching `url`; a fetch still running is dropped first (the newest cover is the
    // one that plays). No time limit of its own: the caller's watchdog ends a slow fetch with
    // abort().
    void start(const QUrl& url);
    // Ends the running fetch, if any; finished() does not follow.
    void abort();
    bool isRunning() const { return fetch_ != nullptr; }

Q_SIGNALS:
    // The fetched picture, or a null image when the fetch failed (no connection, HTTP error,
    // over 16 MiB, not a picture).
    void finished(const QImage& picture);

private:
    QNetworkAccessManager& network_;
    QSize fitInto_;
    PictureFetch* fetch_ = nullptr;
};

} // namespace zd
