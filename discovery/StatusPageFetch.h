#pragma once

// One fetch of a player's status page "/home.fcgi" for its friendly name, as the search and
// the check of a player added by hand both need it.

#include "platform/http/HttpGet.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace zd {

// Why a fetch failed.
using StatusPageFailure = HttpFailure;

// Starts at construction and finishes exactly once (finished()), unless destroyed or aborted
// first; nothing is emitted after abort() or destruction. Lives on the thread of `network`.
class StatusPageFetch : public QObject {
    Q_OBJECT
public:
    // A page larger than this fails the fetch; a page of exactly this size is read.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // GET http://host:port/home.fcgi on `network` (which must outlive this object), without
    // following redirects; fails after `limitMs`.
    StatusPageFetch(QNetworkAccessManager& network, const QString& host, quint16 port, int limitMs,
                    QObject* parent = nullptr);
    ~StatusPageFetch() override;

    // Ends a running fetch silently.
    void abort();

    bool isDone() const { return done_; }
    bool succeeded() const { return done_ && failure_ == StatusPageFailure::None; }
    StatusPageFailure failure() const { return failure_; }
    // The HTTP status of a finished fetch, 0 when none came.
    int httpStatus() const { return status_; }
    // The friendly name cell of a successful fetch (UTF-8 or else Windows-1252 page), as the
    // page wrote it; may be empty.
    const QString& friendlyName() const { return name_; }

Q_SIGNALS:
    void finished();

private:
    void onFinished(const HttpResult& result);

    HttpGet* get_ = nullptr;
    bool done_ = false;
    int status_ = 0;
    StatusPageFailure failure_ = StatusPageFailure::None;
    QString name_;
};

} // namespace zd
