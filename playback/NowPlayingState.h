#pragma once

// What the now-playing strip shows: the title line, the subtitle line, the cover picture,
// which of the play, pause and stop images show, the volume and mute, and whether the
// transport bar takes clicks. The one owner of these values: the now-playing controller
// writes them from the player's answers, the window and other front ends read them.

#include <QImage>
#include <QObject>
#include <QString>

namespace zd {

class NowPlayingState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QImage cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(bool playShown READ playShown NOTIFY transportChanged)
    Q_PROPERTY(bool pauseShown READ pauseShown NOTIFY transportChanged)
    Q_PROPERTY(bool stopShown READ stopShown NOTIFY transportChanged)
    Q_PROPERTY(bool pauseRequested READ pauseRequested NOTIFY transportChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY muteChanged)
    Q_PROPERTY(bool volumeKnown READ volumeKnown NOTIFY muteChanged)
    Q_PROPERTY(bool controlsEnabled READ controlsEnabled NOTIFY controlsEnabledChanged)
    Q_PROPERTY(QString ImgUrl READ ImgUrl NOTIFY coverUrlChanged)
    Q_PROPERTY(QString LastImgUrl READ LastImgUrl NOTIFY coverUrlChanged)
public:
    // At start: both lines "...", the default cover, no transport image, volume 0 and no
    // mute image (volumeKnown false), transport bar disabled.
    explicit NowPlayingState(QObject* parent = nullptr) : QObject(parent) {}

    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    // A null image stands for the default picture (the application picture).
    const QImage& cover() const { return cover_; }
    bool playShown() const { return play_; }
    bool pauseShown() const { return pause_; }
    bool stopShown() const { return stop_; }
    // The last transport request sent to the zone was a pause (no play, stop, zone choice or
    // new item since). Tells a paused zone from a stopped one: both offer play.
    bool pauseRequested() const { return pauseRequested_; }
    int volume() const { return volume_; }
    bool muted() const { return muted_; }
    // A volume answer has been shown: one of the two mute images shows from then on.
    bool volumeKnown() const { return volumeKnown_; }
    bool controlsEnabled() const { return controlsEnabled_; }
    // Cover address of the last info answer; the one whose fetch was last started.
    const QString& ImgUrl() const { return imgUrl_; }
    const QString& LastImgUrl() const { return lastImgUrl_; }

    // Each setter emits its signal only on a change, except setVolume: every volume answer
    // is announced, because the user may have moved the slider away from the last one.
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setCover(const QImage& cover);
    void setTransport(bool play, bool pause, bool stop);
    void setPauseRequested(bool on);
    void setVolume(int volume, bool muted);
    void setControlsEnabled(bool on);
    void setImgUrl(const QString& url);
    void setLastImgUrl(const QString& url);

Q_SIGNALS:
    void titleChanged(const QString& title);
    void subtitleChanged(const QString& subtitle);
    void coverChanged();
    void transportChanged();
    void volumeChanged(int volume);
    void muteChanged(bool muted);
    void controlsEnabledChanged(bool on);
    void coverUrlChanged();

private:
    QString title_ = QStringLiteral("...");
    QString subtitle_ = QStringLiteral("...");
    QImage cover_;
    bool play_ = false;
    bool pause_ = false;
    bool stop_ = false;
    bool pauseRequested_ = false;
    int volume_ = 0;
    bool muted_ = false;
    bool volumeKnown_ = false;
    bool controlsEnabled_ = false;
    QString imgUrl_;
    QString lastImgUrl_;
};

} // namespace zd
