/*
 * Holds the now-playing strip's values and emits a signal for each change. Most setters compare
 * before writing, so repeated answers are quiet. setVolume emits on every call. setImgUrl and
 * setLastImgUrl share one signal.
 */
#include "playback/NowPlayingState.h"

#include <algorithm>

namespace zd {

void NowPlayingState::setTitle(const QString& title) {
    if (title_ == title) {
        return;
    }
    title_ = title;
    Q_EMIT titleChanged(title_);
}

void NowPlayingState::setSubtitle(const QString& subtitle) {
    if (subtitle_ == subtitle) {
        return;
    }
    subtitle_ = subtitle;
    Q_EMIT subtitleChanged(subtitle_);
}

void NowPlayingState::setCover(const QImage& cover) {
    // Only two null images count as unchanged. Any non-null image is stored and announced, even if
    // it looks the same as the current one.
    if (cover_.isNull() && cover.isNull()) {
        return;
    }
    cover_ = cover;
    Q_EMIT coverChanged();
}

void NowPlayingState::setTransport(bool play, bool pause, bool stop) {
    if (play == play_ && pause == pause_ && stop == stop_) {
        return;
    }
    play_ = play;
    pause_ = pause;
    stop_ = stop;
    // One signal covers all three flags, so a change to any of them emits once.
    Q_EMIT transportChanged();
}

void NowPlayingState::setPauseRequested(bool on) {
    if (pauseRequested_ == on) {
        return;
    }
    pauseRequested_ = on;
    Q_EMIT transportChanged();
}

void NowPlayingState::setVolume(int volume, bool muted) {
    // The slider's range: a level outside it shows at the nearest end.
    volume_ = std::clamp(volume, 0, 100);
    muted_ = muted;
    volumeKnown_ = true;
    // Both signals fire on every call. The volumeKnown property is notified through muteChanged,
    // so its change from false to true is announced here.
    Q_EMIT volumeChanged(volume_);
    Q_EMIT muteChanged(muted_);
}

void NowPlayingState::setControlsEnabled(bool on) {
    if (controlsEnabled_ == on) {
        return;
    }
    controlsEnabled_ = on;
    Q_EMIT controlsEnabledChanged(on);
}

void NowPlayingState::setImgUrl(const QString& url) {
    if (imgUrl_ == url) {
        return;
    }
    imgUrl_ = url;
    // ImgUrl and LastImgUrl share coverUrlChanged, so a listener re-reads both whenever either
    // changes.
    Q_EMIT coverUrlChanged();
}

void NowPlayingState::setLastImgUrl(const QString& url) {
    if (lastImgUrl_ == url) {
        return;
    }
    lastImgUrl_ = url;
    Q_EMIT coverUrlChanged();
}

} // namespace zd
