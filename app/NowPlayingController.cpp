/*
 * Drives the now-playing strip. Requests go out through the send callback; the info and volume
 * answers come back through ShowNowPlaying and ShowVolume, which parse them and write the result
 * to NowPlayingState. A new cover either draws a built-in skin picture at once or starts the
 * CoverFetcher together with the 2000 ms watchdog. Every path that ends a fetch stops the watchdog
 * and hides the waiting overlay, the timeout and cutCoverFetch only when a fetch was running.
 * Transport and mute clicks restart the sleep timer.
 */
#include "app/NowPlayingController.h"

#include "app/ScreenState.h"
#include "app/Shortcuts.h"
#include "app/SleepController.h"
#include "control/RequestCatalogue.h"
#include "playback/CoverFetcher.h"
#include "playback/NowPlayingCut.h"
#include "playback/NowPlayingState.h"
#include "playback/VolumeCut.h"

#include <QImage>
#include <utility>

namespace zd {

namespace {

namespace rq = RequestCatalogue;

QString fromUtf8(const std::string& text) {
    // The size is passed explicitly, so embedded zero bytes are kept and no terminator is needed.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Covers are kept at most this large; the strip shows them at 158 by 124.
constexpr QSize kCoverSize(512, 512);

} // namespace

NowPlayingController::NowPlayingController(NowPlayingState& state, ScreenState& screen,
                                           SleepController& sleep, QNetworkAccessManager& network,
                                           Send send, std::string iconBase, QObject* parent)
    : QObject(parent), state_(state), screen_(screen), sleep_(sleep), send_(std::move(send)),
      iconBase_(std::move(iconBase)), cover_(new CoverFetcher(network, kCoverSize, this)) {
    watchdog_.setObjectName(QStringLiteral("TimerNowPlaying"));
    // 2000 ms: a cover not back within that time is dropped by TimerNowPlayingTimer.
    watchdog_.setInterval(2000);
    connect(&watchdog_, &QTimer::timeout, this, &NowPlayingController::TimerNowPlayingTimer);
    connect(cover_, &CoverFetcher::finished, this, &NowPlayingController::coverFinished);
}

NowPlayingController::~NowPlayingController() = default;

void NowPlayingController::RequestNowPlaying() {
    // Two requests in order: the info query first, then the volume query.
    send_(rq::QueryInfo());
    RequestVolume();
}

void NowPlayingController::RequestVolume() {
    send_(rq::QueryVolume());
}

void NowPlayingController::imgNowPlayingClick() {
    RequestNowPlaying();
}

void NowPlayingController::ShowNowPlaying(std::string_view NowPlOriginal) {
    const NowPlayingInfo info = cutNowPlaying(NowPlOriginal, iconBase_);
    state_.setTitle(fromUtf8(info.title));
    state_.setSubtitle(fromUtf8(info.subtitle));
    state_.setTransport(info.playShown, info.pauseShown, info.stopShown);
    state_.setImgUrl(fromUtf8(info.ImgUrl));
    // startCoverFetch decides from the new URL and lastImgUrl_ whether a new cover is needed; when
    // it says no, the shown cover stays and nothing is fetched.
    if (startCoverFetch(info.ImgUrl, lastImgUrl_)) {
        state_.setLastImgUrl(state_.ImgUrl());
        if (skins_) {
            // A built-in or neutral skin icon is drawn here and returns before any fetch; other
            // sources fall through to the network fetch.
            const SkinIcon icon = skins_->resolve(state_.ImgUrl());
            if (icon.source == SkinIcon::Source::BuiltIn ||
                icon.source == SkinIcon::Source::Neutral) {
                showBuiltInCover(icon.resource);
                return;
            }
        }
        cover_->start(QUrl(state_.ImgUrl()));
        // The watchdog starts with the fetch, so the fetch has 2000 ms before the timeout cuts it.
        watchdog_.start();
    }
}

// Drawn here, so nothing is fetched and no watchdog runs; a fetch of an earlier cover still
// running is dropped (the newest cover is the one that plays). Ends as a finished fetch does.
void NowPlayingController::showBuiltInCover(const QString& resource) {
    cover_->abort();
    watchdog_.stop();
    // Rendered at half the cover size, 256 by 256.
    const QImage picture = SkinIcons::render(resource, kCoverSize / 2);
    if (!picture.isNull()) {
        state_.setCover(picture);
    }
    screen_.hideWaiting();
    Q_EMIT coverFetchEnded(!picture.isNull());
}

void NowPlayingController::coverFinished(const QImage& picture) {
    // A fetch that failed keeps the picture shown so far.
    if (!picture.isNull()) {
        state_.setCover(picture);
    }
    watchdog_.stop();
    screen_.hideWaiting();
    Q_EMIT coverFetchEnded(!picture.isNull());
}

void NowPlayingController::TimerNowPlayingTimer() {
    watchdog_.stop();
    const bool wasRunning = cover_->isRunning();
    cover_->abort();
    // The timeout replaces the cover with an empty image, unlike a failed fetch or cutCoverFetch,
    // which keep the picture.
    state_.setCover(QImage());
    // The cut fetch ends the way a finished one does: the overlay goes.
    if (wasRunning) {
        screen_.hideWaiting();
    }
}

void NowPlayingController::cutCoverFetch() {
    const bool wasRunning = cover_->isRunning();
    cover_->abort();
    watchdog_.stop();
    if (wasRunning) {
        screen_.hideWaiting();
    }
}

void NowPlayingController::imgPlayClick() {
    send_(rq::InvokePlay());
    // Play and Stop clear the pause request; Pause sets it.
    state_.setPauseRequested(false);
    sleep_.RestartSleepTimer();
}

void NowPlayingController::imgPauseClick() {
    send_(rq::InvokePause());
    state_.setPauseRequested(true);
    sleep_.RestartSleepTimer();
}

void NowPlayingController::imgStopClick() {
    send_(rq::InvokeStop());
    state_.setPauseRequested(false);
    sleep_.RestartSleepTimer();
}

void NowPlayingController::imgMuteOnClick() {
    send_(rq::SetMuteOn());
    // Followed by a volume query, so the answer brings the new mute state through ShowVolume.
    RequestVolume();
    sleep_.RestartSleepTimer();
}

void NowPlayingController::imgMuteOffClick() {
    send_(rq::SetMuteOff());
    RequestVolume();
    sleep_.RestartSleepTimer();
}

void NowPlayingController::tbVolumeClick(double value) {
    // The shown volume is not changed here; it waits for the volume answer.
    send_(rq::SetVolume(trackBarLevel(value)));
}

void NowPlayingController::stepVolume(int delta) {
    const int level = steppedVolume(state_.volume(), delta);
    send_(rq::SetVolume(level));
    // Stored at once, with the current mute state, so the next key steps from the new level rather
    // than from the last answer.
    state_.setVolume(level, state_.muted());
    sleep_.RestartSleepTimer();
}

void NowPlayingController::ShowVolume(std::string_view VolumeOriginal) {
    const VolumeInfo volume = cutVolume(VolumeOriginal);
    state_.setVolume(volume.level, volume.muted);
}

} // namespace zd
