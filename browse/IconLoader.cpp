/*
 * Turns a build's icon addresses into pictures for its entries, drawing skin pictures on the spot
 * and fetching the rest over HTTP. load() groups the rows by picture, so each address or resource
 * is produced once and delivered to all its rows together. pump() keeps at most kMaxParallel
 * PictureFetch objects running from a first-use queue, and each completion starts the next one.
 * clear() drops the old build's fetches before a new one starts.
 */
#include "browse/IconLoader.h"

#include <algorithm>

namespace zd {

IconLoader::IconLoader(QNetworkAccessManager& network, QSize iconSize, QObject* parent)
    : QObject(parent), network_(network), iconSize_(iconSize) {}

IconLoader::~IconLoader() {
    clear();
}

bool IconLoader::fetchable(const QString& url) {
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

void IconLoader::load(const QStringList& urls) {
    // Aborting here keeps any fetch of the previous build from delivering rows into this one.
    clear();
    QHash<QString, QList<int>> rowsByResource;
    QStringList resources; // first-use order
    for (int row = 0; row < urls.size(); ++row) {
        QString url = urls[row];
        // A built-in or neutral skin picture is grouped by resource and skips the fetch; any other
        // skin icon continues with the address resolve() rewrote.
        if (skins_) {
            const SkinIcon icon = skins_->resolve(url);
            if (icon.source == SkinIcon::Source::BuiltIn ||
                icon.source == SkinIcon::Source::Neutral) {
                auto& rows = rowsByResource[icon.resource];
                if (rows.isEmpty()) {
                    resources.append(icon.resource);
                }
                rows.push_back(row);
                continue;
            }
            url = icon.url;
        }
        if (!fetchable(url)) {
            continue;
        }
        auto& rows = rowsByUrl_[url];
        if (rows.isEmpty()) {
            queue_.push_back(url);
        }
        rows.push_back(row);
    }
    for (const QString& resource : resources) {
        const QImage icon = SkinIcons::render(resource, iconSize_);
        if (!icon.isNull()) {
            Q_EMIT iconLoaded(rowsByResource.value(resource), icon);
        }
    }
    // When nothing is fetchable, idle() is emitted before load() returns.
    pump();
    if (!busy()) {
        Q_EMIT idle();
    }
}

void IconLoader::clear() {
    for (PictureFetch* fetch : running_) {
        fetch->abort();
        // The lambda runs inside the fetch's own signal, so it uses deleteLater rather than
        // delete.
        fetch->deleteLater();
    }
    running_.clear();
    queue_.clear();
    rowsByUrl_.clear();
}

void IconLoader::pump() {
    while (static_cast<int>(running_.size()) < kMaxParallel && !queue_.empty()) {
        const QString url = queue_.front();
        queue_.pop_front();
        auto* fetch = new PictureFetch(network_, QUrl(url),
                                       {.timeLimitMs = timeLimitMs_, .fitInto = iconSize_}, this);
        running_.push_back(fetch);
        connect(fetch, &PictureFetch::finished, this, [this, fetch, url](const QImage& icon) {
            // The fetch leaves running_ before pump(), so its slot can go to the next queued
            // address.
            running_.erase(std::remove(running_.begin(), running_.end(), fetch), running_.end());
            fetch->deleteLater();
            // take() leaves the map holding only what is still outstanding.
            const QList<int> rows = rowsByUrl_.take(url);
            if (!icon.isNull()) {
                Q_EMIT iconLoaded(rows, icon);
            }
            pump();
            if (!busy()) {
                Q_EMIT idle();
            }
        });
    }
}

} // namespace zd
