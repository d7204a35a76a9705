#pragma once

// Loads the icons of one item list build in the background: a few at a time, each within a
// time limit. A failed icon only leaves its own entries without picture; a new build drops
// everything still loading for the old one.

#include "browse/PictureFetch.h"
#include "browse/SkinIcons.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace zd {

class IconLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxParallel = 4;
    static constexpr int kTimeLimitMs = 5000;

    // Icons are scaled down to fit `iconSize`. `network` must outlive the loader.
    IconLoader(QNetworkAccessManager& network, QSize iconSize, QObject* parent = nullptr);
    ~IconLoader() override;

    // Whether an icon address is fetched at all: http:// and https:// addresses.
    static bool fetchable(const QString& url);

    // "skin:" icons (as sent, or as the skin rewrite made them) with a picture of the
    // program's own, or the neutral one, are drawn instead of fetched; others go to the icon
    // host as before. Without this (or with nullopt), every icon is fetched.
    void setSkinIcons(std::optional<SkinIcons> skins) { skins_ = std::move(skins); }

    // Starts loading for a new build: entry i gets the picture at urls[i] (addresses that
    // are not fetchable are skipped). An address used by several entries is fetched once.
    // Built-in pictures are delivered (iconLoaded) before this returns. Whatever the previous
    // build still had loading is dropped.
    void load(const QStringList& urls);
    // Drops everything still loading or waiting.
    void clear();

    // Replaces the 5 second limit per icon (tests use a short one); applies to fetches
    // started afterwards.
    void setTimeLimit(int ms) { timeLimitMs_ = ms; }

    int running() const { return static_cast<int>(running_.size()); }
    int waiting() const { return static_cast<int>(queue_.size()); }
    bool busy() const { return running() + waiting() > 0; }

Q_SIGNALS:
    // The icon of the entries `rows` of the current build (every entry that uses its
    // address), in ascending order.
    void iconLoaded(const QList<int>& rows, const QImage& icon);
    // Every icon of the current build has been loaded or has failed.
    void idle();

private:
    void pump();

    QNetworkAccessManager& network_;
    QSize iconSize_;
    int timeLimitMs_ = kTimeLimitMs;
    QHash<QString, QList<int>> rowsByUrl_;
    std::deque<QString> queue_;
    std::vector<PictureFetch*> running_;
    std::optional<SkinIcons> skins_;
};

} // namespace zd
