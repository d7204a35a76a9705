/*
 * Publishes the now-playing state on the session bus as an MPRIS player. The constructor attaches
 * both adaptors and ties every state signal to a zero-interval single-shot timer. start()
 * connects, exports the object, claims a bus name and records the values first seen. Every read of
 * Metadata goes through refresh, which raises the track number on a new title or subtitle and
 * rewrites the cover file on a new image. announce compares a fresh snapshot with the last one and
 * sends only the differences, and transport commands reach the controller only while controls are
 * enabled.
 */
#include "app/MprisService.h"

#include "app/MprisAdaptors.h"
#include "app/MprisCoverFiles.h"
#include "app/NowPlayingController.h"
#include "playback/MprisValues.h"
#include "playback/NowPlayingState.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <atomic>

namespace zd {

// The single definition of the category the header declares.
Q_LOGGING_CATEGORY(mprisLog, "zonedeck")

namespace {

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// Each service joins the bus on a connection of its own, so that a second service in one
// process (tests) starts from a fresh connection and leaves nothing behind.
QString newConnectionName() {
    // Atomic, so names stay distinct even when services are created from different threads; the
    // first name ends in "-1".
    static std::atomic<int> next{0};
    return QStringLiteral("zonedeck-mpris-") + QString::number(++next);
}

// Nothing known to play: the strip's start ("...") or an emptied strip.
bool nothingPlays(const QString& title, const QString& subtitle) {
    // Example: title "..." with an empty subtitle counts as nothing playing; title "..." with
    // subtitle "Radio" does not.
    const auto blank = [](const QString& s) { return s.isEmpty() || s == u"..."; };
    return blank(title) && blank(subtitle);
}

} // namespace

MprisService::MprisService(NowPlayingState& state, NowPlayingController& controller,
                           WindowCalls window, std::filesystem::path coverFolder, QObject* parent)
    : QObject(parent), state_(state), controller_(controller), window_(std::move(window)),
      covers_(std::make_unique<MprisCoverFiles>(std::move(coverFolder))),
      connectionName_(newConnectionName()) {
    // Both adaptors become children of this object, so registerObject with ExportAdaptors
    // publishes them and they are deleted with the service.
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);

    // Changes that arrive together (an info answer sets title, subtitle and images at once)
    // are announced together, once the answer's handler has finished.
    announceTimer_.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, so a burst of state signals
    // gives a single announce.
    announceTimer_.setInterval(0);
    connect(&announceTimer_, &QTimer::timeout, this, &MprisService::announce);
    connect(&state_, &NowPlayingState::titleChanged, this, &MprisService::scheduleAnnounce);
    connect(&state_, &NowPlayingState::subtitleChanged, this, &MprisService::scheduleAnnounce);
    connect(&state_, &NowPlayingState::coverChanged, this, &MprisService::scheduleAnnounce);
    connect(&state_, &NowPlayingState::transportChanged, this, &MprisService::scheduleAnnounce);
    connect(&state_, &NowPlayingState::volumeChanged, this, &MprisService::scheduleAnnounce);
    connect(&state_, &NowPlayingState::controlsEnabledChanged, this,
            &MprisService::scheduleAnnounce);
}

MprisService::~MprisService() {
    // connected_ is set as soon as a connection was tried, so even a failed start releases its
    // named connection here.
    if (connected_) {
        QDBusConnection bus(connectionName_);
        bus.unregisterObject(text(kObjectPath));
        if (!busName_.isEmpty()) {
            bus.unregisterService(busName_);
        }
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

bool MprisService::start(QString& why) {
    // The address is read here, at every start: the bus library would keep the first one it
    // read for the whole process.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QDBusConnection bus =
        address.isEmpty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
            : QDBusConnection::connectToBus(address, connectionName_);
    // Set before the check, so the destructor also disconnects a connection that never came up.
    connected_ = true;
    if (!bus.isConnected()) {
        why = bus.lastError().isValid() ? bus.lastError().message()
                                        : QStringLiteral("no session bus");
        return false;
    }
    // The object first: a desktop looks at it as soon as the name appears.
    if (!bus.registerObject(text(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        why = QStringLiteral("the object path is taken: ") + bus.lastError().message();
        return false;
    }
    QString name = text(kServiceName);
    // Example: with the plain name held elsewhere, a process with id 1234 tries the name ending in
    // ".instance1234".
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            why = QStringLiteral("the bus name is taken: ") + bus.lastError().message();
            // The object is withdrawn again, and busName_ stays empty, which keeps
            // scheduleAnnounce and announce idle.
            bus.unregisterObject(text(kObjectPath));
            return false;
        }
    }
    busName_ = name;
    // The baseline for announce: the first PropertiesChanged carries only what differs from these
    // values.
    announced_ = current();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Values

void MprisService::refresh() {
    const QString& title = state_.title();
    const QString& subtitle = state_.subtitle();
    // A change in either text counts as a new track, which changes the trackid path that Metadata
    // sends.
    if (title != trackTitle_ || subtitle != trackSubtitle_) {
        trackTitle_ = title;
        trackSubtitle_ = subtitle;
        ++trackNumber_;
    }
    const QImage& cover = state_.cover();
    // A null cover maps to 0, the starting coverKey_, so store is not called until a real picture
    // arrives; after that, a change back to null removes the file.
    const qint64 key = cover.isNull() ? 0 : cover.cacheKey();
    if (key != coverKey_) {
        coverKey_ = key;
        // The default picture is the program's own: no file, the desktop shows its icon.
        artUrl_ = covers_->store(cover);
    }
}

QString MprisService::PlaybackStatus() {
    // The status is worked out from which of the pause and play buttons are shown and whether a
    // pause was requested; it is returned under its MPRIS name.
    const zd::PlaybackStatus status =
        playbackStatus(state_.pauseShown(), state_.playShown(), state_.pauseRequested());
    const std::string_view name = playbackStatusName(status);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QVariantMap MprisService::Metadata() {
    // Refreshing on every read keeps track id, title and art in step with the state at this
    // moment.
    refresh();
    QVariantMap m;
    // With nothing playing, the NoTrack id is sent without title or artist, though a cover, if
    // there is one, is still included.
    if (nothingPlays(trackTitle_, trackSubtitle_)) {
        m.insert(QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(text(kNoTrack))));
    } else {
        // Each change of title or subtitle gives the next number, e.g. .../track/3 after the third
        // change since start.
        m.insert(QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/nl/morvane/zonedeck/track/") +
                                                     QString::number(trackNumber_))));
        m.insert(QStringLiteral("xesam:title"), trackTitle_);
        if (!trackSubtitle_.isEmpty()) {
            // MPRIS types xesam:artist as a list of strings, so the subtitle is wrapped in one.
            m.insert(QStringLiteral("xesam:artist"), QStringList{trackSubtitle_});
        }
    }
    if (!artUrl_.isEmpty()) {
        m.insert(QStringLiteral("mpris:artUrl"), artUrl_);
    }
    return m;
}

double MprisService::Volume() const {
    // Maps the player's level onto MPRIS's 0..1 scale.
    return desktopVolume(state_.volume());
}

bool MprisService::CanControl() const {
    return state_.controlsEnabled();
}

// ---------------------------------------------------------------------------------------------
// Actions: the window's buttons, through the same controller calls

void MprisService::setVolume(double volume) {
    // Yields nothing for input it cannot map; then nothing is sent.
    const std::optional<int> level = volumeLevelFromDesktop(volume);
    if (!CanControl() || !level) {
        return;
    }
    controller_.tbVolumeClick(*level);
    // The player does not answer a volume setting; asking keeps Volume true to the player.
    controller_.RequestVolume();
}

void MprisService::Play() {
    if (CanControl()) {
        controller_.imgPlayClick();
    }
}

void MprisService::Pause() {
    if (CanControl()) {
        controller_.imgPauseClick();
    }
}

void MprisService::PlayPause() {
    if (!CanControl()) {
        return;
    }
    // A shown pause button means the player is playing, so the toggle pauses; otherwise it plays.
    if (state_.pauseShown()) {
        controller_.imgPauseClick();
    } else {
        controller_.imgPlayClick();
    }
}

void MprisService::Stop() {
    if (CanControl()) {
        controller_.imgStopClick();
    }
}

void MprisService::Raise() {
    if (window_.raise) {
        window_.raise();
    }
}

void MprisService::Quit() {
    if (!window_.quit) {
        return;
    }
    // The reply to Quit goes out before the window starts closing.
    QMetaObject::invokeMethod(
        this, [this] { window_.quit(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// PropertiesChanged

void MprisService::scheduleAnnounce() {
    // Nothing is scheduled while off the bus, and a timer already running covers this change too.
    if (!busName_.isEmpty() && !announceTimer_.isActive()) {
        announceTimer_.start();
    }
}

MprisService::Published MprisService::current() {
    Published p;
    p.status = PlaybackStatus();
    p.metadata = Metadata();
    p.volume = Volume();
    p.canControl = CanControl();
    return p;
}

void MprisService::announce() {
    if (busName_.isEmpty()) {
        return;
    }
    // current() calls Metadata, which also brings the track number and cover file up to date.
    const Published now = current();
    QVariantMap changed;
    if (now.status != announced_.status) {
        changed.insert(QStringLiteral("PlaybackStatus"), now.status);
    }
    if (now.metadata != announced_.metadata) {
        changed.insert(QStringLiteral("Metadata"), now.metadata);
    }
    if (now.volume != announced_.volume) {
        changed.insert(QStringLiteral("Volume"), now.volume);
    }
    if (now.canControl != announced_.canControl) {
        // CanPlay and CanPause report CanControl through the adaptor, so all three change
        // together.
        changed.insert(QStringLiteral("CanPlay"), now.canControl);
        changed.insert(QStringLiteral("CanPause"), now.canControl);
        changed.insert(QStringLiteral("CanControl"), now.canControl);
    }
    // The snapshot is kept even when nothing changed, so the next comparison starts from now.
    announced_ = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        text(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface, the changed values and an empty list of invalidated
    // names, since every changed value is sent in full.
    signal << text(kPlayerInterface) << changed << QStringList();
    // Sent on the service's own named connection, the one start() registered the object and name
    // on.
    QDBusConnection(connectionName_).send(signal);
}

} // namespace zd
