/*
 * Two adaptor classes that put the service on D-Bus. Where the player has nothing to offer,
 * read-only properties answer inline with constants; the rest go to MprisService through the
 * reference each adaptor holds. QtDBus publishes each Q_PROPERTY under the interface named in its
 * Q_CLASSINFO, so the C++ names are the wire names.
 */
#pragma once

// The two MPRIS interfaces as QtDBus adaptors of MprisService: names and types as the MPRIS 2
// interface definition fixes them; every value and action comes from the service.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace zd {

class MprisService;

// The root interface: identity and capabilities are fixed; only Raise and Quit reach the service.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
    Q_PROPERTY(bool Fullscreen READ Fullscreen)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // The constructor makes the adaptor a child of `service`, so it lives exactly as long as the
    // service.
    explicit MprisRootAdaptor(MprisService& service);

    // These stay true even when the service has no window calls; Raise and Quit then do nothing.
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool CanSetFullscreen() const { return false; }
    bool Fullscreen() const { return false; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Zonedeck"); }
    // A desktop entry is named by its base name without the .desktop extension, as MPRIS
    // specifies.
    QString DesktopEntry() const { return QStringLiteral("zonedeck"); }
    // The player plays what its own menu offers; nothing is opened by address.
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService& service_;
};

// The player interface: status, metadata, volume and the control flags come from the service;
// rate, position and navigation are fixed.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayerAdaptor(MprisService& service);

    // Worked out from the now-playing state on every read.
    QString PlaybackStatus() const;
    // The player has no rate, position, next, previous or seek request.
    double Rate() const { return 1.0; }
    // Writes are accepted and dropped, so Rate stays 1.0.
    void setRate(double) {}
    QVariantMap Metadata() const;
    double Volume() const;
    // Takes the desktop's 0..1 scale; the service maps it to a player level and ignores values it
    // cannot map.
    void setVolume(double volume);
    // Always 0, since there is no position to report.
    qlonglong Position() const { return 0; }
    double MinimumRate() const { return 1.0; }
    double MaximumRate() const { return 1.0; }
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    // Both equal CanControl, so they change whenever a zone is chosen or dropped.
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const { return false; }
    bool CanControl() const;

public Q_SLOTS:
    // Empty, as CanGoNext and CanGoPrevious are false.
    void Next() {}
    void Previous() {}
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    // Refers to the owning service, which is also the QObject parent, so it cannot outlive it.
    MprisService& service_;
};

} // namespace zd
