#pragma once

// Now playing and transport: asks the zone what plays, shows the info and volume answers on
// the now-playing state, fetches the cover under its 2000 ms watchdog (TimerNowPlaying, owned
// and driven only here), and sends the transport, mute and volume requests.

#include "browse/SkinIcons.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QImage;
class QNetworkAccessManager;

namespace zd {

class CoverFetcher;
class NowPlayingState;
class ScreenState;
class SleepController;

class NowPlayingController : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(std::string_view request)>;

    // `send` is SendRequest. The states, the network and `sleep` must outlive the controller.
    // `iconBase` is the vendor icon base for "skin:" covers.
    NowPlayingController(NowPlayingState& state, ScreenState& screen, SleepController& sleep,
                         QNetworkAccessManager& network, Send send, std::string iconBase,
                         QObject* parent = nullptr);
    ~NowPlayingController() override;

    QTimer& TimerNowPlaying() { return watchdog_; }
    CoverFetcher& cover() { return *cover_; }
    // A "skin:" cover with a picture of the program's own (or the neutral one) is drawn at
    // once, without fetch and watchdog; others are fetched as any cover. Without this, every
    // cover is fetched.
    void setSkinIcons(SkinIcons skins) { skins_ = std::move(skins); }

    // QueryInfo, then RequestVolume.
    void RequestNowPlaying();
    // QueryVolume.
    void RequestVolume();
    // An info answer (NowPlOriginal): title, subtitle, transport images, and a new cover.
    void ShowNowPlaying(std::string_view NowPlOriginal);
    // A volume answer (VolumeOriginal): the volume and the mute image.
    void ShowVolume(std::string_view VolumeOriginal);
    // The cover watchdog: cuts the fetch and shows the default picture.
    void TimerNowPlayingTimer();
    // Cuts a running cover fetch as the sleep step does: the picture shown stays.
    void cutCoverFetch();

    void imgPlayClick();
    void imgPauseClick();
    void imgStopClick();
    void imgMuteOnClick();
    void imgMuteOffClick();
    // The slider was clicked at `value`: SetVolume with its whole part.
    void tbVolumeClick(double value);
    void imgNowPlayingClick();
    // A volume key: the volume moved by `delta` (kept to 0..100) is sent as SetVolume and
    // shown at once, so that the next key steps on from there.
    void stepVolume(int delta);

Q_SIGNALS:
    // A cover fetch ended and its outcome is on the state (picture shown, or kept).
    void coverFetchEnded(bool pictureShown);

private:
    void coverFinished(const QImage& picture);
    void showBuiltInCover(const QString& resource);

    NowPlayingState& state_;
    ScreenState& screen_;
    SleepController& sleep_;
    Send send_;
    std::string iconBase_;
    std::string lastImgUrl_;
    CoverFetcher* cover_;
    std::optional<SkinIcons> skins_;
    QTimer watchdog_;
};

} // namespace zd
