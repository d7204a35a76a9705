#pragma once

// The player on the desktop's session bus as an MPRIS 2 media player, so that media keys and
// the desktop's media controls work: bus name org.mpris.MediaPlayer2.zonedeck, object
// /org/mpris/MediaPlayer2, interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player.
// It only reads the now-playing state and calls the now-playing controller's button handlers;
// every change of what it reports is announced with PropertiesChanged.

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <memory>

namespace zd {

// The program's diagnostic category ("zonedeck"): the one line about a missing session bus.
Q_DECLARE_LOGGING_CATEGORY(mprisLog)

class MprisCoverFiles;
class NowPlayingController;
class NowPlayingState;

class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.zonedeck";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
    // The track id while nothing is known to play.
    static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    // What Raise and Quit do with the main window.
    struct WindowCalls {
        std::function<void()> raise;
        std::function<void()> quit;
    };

    // `state` and `controller` must outlive the service. Cover files go to `coverFolder`.
    // Nothing is on the bus until start().
    MprisService(NowPlayingState& state, NowPlayingController& controller, WindowCalls window,
                 std::filesystem::path coverFolder, QObject* parent = nullptr);
    // Leaves the bus and removes the cover file.
    ~MprisService() override;

    // Joins the session bus on a connection of its own, exports the object and claims the
    // bus name (when another program holds it: the name followed by ".instance" and the
    // process id, as MPRIS allows for a second instance). False, with the reason in `why`,
    // when there is no session bus or nothing could be claimed; the service then stays off
    // the bus and the program runs as without it.
    bool start(QString& why);
    // The claimed bus name; empty while off the bus.
    const QString& busName() const { return busName_; }

    // --- what the two interfaces report and do (used by their adaptors) ---
    QString PlaybackStatus();
    QVariantMap Metadata();
    double Volume() const;
    // Sends the slider's volume request with the mapped level, then asks for the volume so
    // that Volume follows the player. Ignored while no zone is chosen, or for NaN.
    void setVolume(double volume);
    // A zone is chosen: the transport bar takes clicks.
    bool CanControl() const;
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Raise();
    void Quit();

private:
    struct Published {
        QString status;
        QVariantMap metadata;
        double volume = 0;
        bool canControl = false;
    };

    // Brings the track number and the cover file up to date with the state.
    void refresh();
    void scheduleAnnounce();
    // Emits PropertiesChanged with what differs from what was last announced.
    void announce();
    Published current();

    NowPlayingState& state_;
    NowPlayingController& controller_;
    WindowCalls window_;
    std::unique_ptr<MprisCoverFiles> covers_;
    QString connectionName_;
    QString busName_;
    bool connected_ = false;
    QTimer announceTimer_;
    Published announced_;
    // A new track id for every new title or subtitle.
    quint64 trackNumber_ = 0;
    QString trackTitle_;
    QString trackSubtitle_;
    qint64 coverKey_ = 0;
    QString artUrl_;
};

} // namespace zd
