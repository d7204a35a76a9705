// The desktop's media controls: the program on a session bus of the test's own, driven through
// QtDBus the way a desktop drives it (method calls, property reads and writes, and the
// PropertiesChanged signal), against the simulated players.

#include "PlayerFixture.h"
#include "app/MprisService.h"
#include "app/PictureBox.h"
#include "app/TrackBar.h"
#include "platform/fs/FaultInjectingFileSystem.h"
#include "tests/support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QImage>
#include <QLabel>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <filesystem>
#include <functional>

namespace {

// The well-known name the program must claim on the private bus; SetUp's Desktop, every call and
// chooseWoonkamer's busName() check all address it.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.zonedeck");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Expected request lines, compared byte for byte with what the simulated zone logged, so the
// spacing inside each literal must match exactly what the program sends.
const QByteArray kPlay = R"({"url" : "/stable/av/play" , "method" : "invoke"})";
const QByteArray kPause = R"({"url" : "/stable/av/pause" , "method" : "invoke"})";
const QByteArray kStop = R"({"url" : "/stable/av/stop" , "method" : "invoke"})";
const QByteArray kQueryVolume = R"({"url" : "/stable/av/volume" , "method" : "browse"})";

// Builds the exact set-volume line for a level, e.g. setVolume(37) ends in {"int" : 37}}}; the
// volume test expects it as the first request after each Set.
QByteArray setVolume(int level) {
    return R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : )" +
           QByteArray::number(level) + "}}}";
}

// A map inside a variant arrives as its wire form.
QVariantMap asMap(const QVariant& v) {
    // A map received inside a D-Bus variant is still a QDBusArgument and needs qdbus_cast to
    // unpack; a QVariant that already holds a map goes through toMap instead.
    if (v.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    }
    return v.toMap();
}

} // namespace

// The desktop's side: its own connection to the bus, calls with their replies awaited while
// the program (in this thread) answers, and every PropertiesChanged of the player interface.
class Desktop : public QObject {
    Q_OBJECT
public:
    // The counter gives each instance its own connection name, e.g. "desktop-1", because
    // connectToBus hands back the existing connection when a name is reused.
    explicit Desktop(const QString& address)
        : name_(QStringLiteral("desktop-") + QString::number(++count_)),
          bus_(QDBusConnection::connectToBus(address, name_)) {
        // Subscribed in the constructor so no announcement sent after construction is missed; the
        // slot keeps only the player interface's changes.
        bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    // Disconnecting by name ends this named connection so it does not outlive the test.
    ~Desktop() override { QDBusConnection::disconnectFromBus(name_); }

    bool connected() const { return bus_.isConnected(); }

    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        m.setArguments(args);
        // Asynchronous call plus qWaitFor keeps this thread's event loop running, so the program,
        // living in the same thread, can answer; a timeout is ignored here and callers judge the
        // reply's type.
        QDBusPendingCall pending = bus_.asyncCall(m, kWaitMs);
        (void)QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs);
        return pending.reply();
    }
    QVariant property(const QString& interface, const QString& name) {
        // Get answers with one variant wrapped as QDBusVariant; on an error reply the argument
        // list is empty, value(0) yields an invalid QVariant and the caller's comparison fails
        // without a crash.
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QDBusMessage setProperty(const QString& interface, const QString& name, const QVariant& v) {
        // Set takes its value as a D-Bus variant, hence the QDBusVariant wrapper; the reply is
        // returned so callers can check it is a plain reply and not an error.
        return call(kProperties, QStringLiteral("Set"),
                    {interface, name, QVariant::fromValue(QDBusVariant(v))});
    }
    QVariantMap metadata() { return asMap(property(kPlayer, QStringLiteral("Metadata"))); }

    // Waits for a PropertiesChanged that holds `name` meeting `test`; true when one came.
    bool waitForChange(const QString& name, const std::function<bool(const QVariant&)>& test) {
        // Scans every recorded change, not only the latest, so a match followed by later
        // announcements still counts; tests clear changes first so earlier steps cannot satisfy
        // it.
        return QTest::qWaitFor(
            [&] {
                for (const QVariantMap& c : changes) {
                    if (c.contains(name) && test(c.value(name))) {
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
    }
    bool waitForValue(const QString& name, const QVariant& value) {
        // QVariant equality, so the expected value's type matters: the volume test passes doubles
        // like 0.25 to match the Volume property.
        return waitForChange(name, [&](const QVariant& v) { return v == value; });
    }

    // Filled by propertiesChanged and cleared by the tests between steps; left public so tests can
    // reset and inspect it directly.
    QList<QVariantMap> changes;

public Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        // Changes of the root interface are dropped; only player-interface announcements are
        // recorded.
        if (interface == kPlayer) {
            changes.append(changed);
        }
    }

private:
    // Shared by all Desktop instances and incremented on each construction, so names never repeat
    // within the test process.
    static inline std::atomic<int> count_{0};
    QString name_;
    QDBusConnection bus_;
};

class Mpris : public PlayerFixture {
protected:
    // Order matters: the private bus must be up before its address goes into
    // DBUS_SESSION_BUS_ADDRESS, so the program started later by the test joins this bus and not
    // the real session bus.
    void SetUp() override {
        PlayerFixture::SetUp();
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        desktop = std::make_unique<Desktop>(bus.address());
        ASSERT_TRUE(desktop->connected());
    }
    // The desktop connection goes first, before the fixture tears the program down; the saved
    // address is restored last.
    void TearDown() override {
        desktop.reset();
        PlayerFixture::TearDown();
        qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    }

    // Read when the fixture is constructed, before SetUp overwrites the variable, so TearDown
    // restores the outer value.
    const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    // Zones listed, Woonkamer chosen; the desktop has heard that it may control it.
    void chooseWoonkamer() {
        showAndListZones();
        // Confirms the program registered its name on the bus before a zone is chosen.
        ASSERT_EQ(app->Mpris().busName(), kService);
        chooseZone();
        // Waits for the announcement itself rather than reading the property, so the signal is
        // proven to be emitted.
        ASSERT_TRUE(desktop->waitForValue(QStringLiteral("CanControl"), true));
    }

    // Woonkamer plays Jazz FM (TuneIn, entry 2) and the desktop has heard so.
    void playJazzFm() {
        chooseWoonkamer();
        // Opens the ten-entry radio list; entry 2 is the station the metadata tests expect.
        QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
        ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
        clickItem(2);
        ASSERT_TRUE(
            desktop->waitForValue(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")));
    }

    PrivateBus bus;
    std::unique_ptr<Desktop> desktop;
};

TEST_F(Mpris, DesktopFindsTheProgramAndItsAbilities) {
    startProgram();
    // Fixed abilities and the state without a zone, each read through Properties.Get and reported
    // by name on mismatch.
    const struct {
        QString interface;
        const char* name;
        QVariant value;
    } fixed[] = {
        {kRoot, "Identity", QStringLiteral("Zonedeck")},
        {kRoot, "DesktopEntry", QStringLiteral("zonedeck")},
        {kRoot, "CanRaise", true},
        {kRoot, "CanQuit", true},
        {kRoot, "HasTrackList", false},
        {kPlayer, "CanGoNext", false},
        {kPlayer, "CanGoPrevious", false},
        {kPlayer, "CanSeek", false},
        {kPlayer, "Rate", 1.0},
        // No zone yet: nothing to control, nothing plays.
        {kPlayer, "CanControl", false},
        {kPlayer, "CanPlay", false},
        {kPlayer, "CanPause", false},
        {kPlayer, "PlaybackStatus", QStringLiteral("Stopped")},
    };
    for (const auto& f : fixed) {
        EXPECT_EQ(desktop->property(f.interface, QString::fromLatin1(f.name)), f.value) << f.name;
    }
    // With nothing chosen, metadata still carries a track id, the NoTrack object path.
    const QVariantMap none = desktop->metadata();
    EXPECT_EQ(none.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    // Without a zone the buttons are off, and so are the desktop's controls.
    showAndListZones();
    // Requests are cleared first so the empty log after Play shows that the call sent nothing;
    // call() has already waited for the reply.
    woonkamer().clearRequests();
    desktop->call(kPlayer, QStringLiteral("Play"));
    EXPECT_TRUE(woonkamer().requestLines().isEmpty());

    chooseZone();
    ASSERT_TRUE(desktop->waitForValue(QStringLiteral("CanControl"), true));
    for (const char* name : {"CanPlay", "CanPause", "CanControl"}) {
        EXPECT_EQ(desktop->property(kPlayer, QString::fromLatin1(name)), true) << name;
    }
    // Requests the player has no counterpart for are accepted and do nothing.
    woonkamer().clearRequests();
    // These methods must answer with a normal reply, not an error, even though the zone receives
    // nothing.
    for (const char* method : {"Next", "Previous"}) {
        EXPECT_EQ(desktop->call(kPlayer, QString::fromLatin1(method)).type(),
                  QDBusMessage::ReplyMessage)
            << method;
    }
    // Seek's offset is a 64-bit integer in microseconds, so qlonglong gives the right wire type;
    // 5000000 is five seconds.
    EXPECT_EQ(desktop->call(kPlayer, QStringLiteral("Seek"), {qlonglong(5000000)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(woonkamer().requestLines().isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Mpris, TransportSendsTheButtonsRequestsAndStatusFollowsTheStrip) {
    playJazzFm();
    EXPECT_EQ(desktop->property(kPlayer, QStringLiteral("PlaybackStatus")),
              QStringLiteral("Playing"));

    // Each step: a desktop call, the request it must send, and the status once the zone has
    // told what plays (a click on the cover asks, as the user would).
    const struct {
        const char* method;
        QByteArray request;
        const char* status;
    } steps[] = {
        {"PlayPause", kPause, "Paused"}, {"PlayPause", kPlay, "Playing"},
        {"Pause", kPause, "Paused"},     {"Play", kPlay, "Playing"},
        {"Stop", kStop, "Stopped"},      {"PlayPause", kPlay, "Playing"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.method);
        // Both logs are cleared per step so the waits below match only this step's request and
        // announcement.
        woonkamer().clearRequests();
        desktop->changes.clear();
        EXPECT_EQ(desktop->call(kPlayer, QString::fromLatin1(s.method)).type(),
                  QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitForRequest(woonkamer(), s.request));
        // value(0) checks that the expected line is the very first one sent after clearing.
        EXPECT_EQ(woonkamer().requestLines().value(0), s.request); // nothing else first
        // A click on the cover makes the window ask the zone what plays; the status is expected
        // only after that answer.
        QTest::mouseClick(form->imgNowPlaying, Qt::LeftButton);
        ASSERT_TRUE(
            desktop->waitForValue(QStringLiteral("PlaybackStatus"), QString::fromLatin1(s.status)));
        EXPECT_EQ(desktop->property(kPlayer, QStringLiteral("PlaybackStatus")),
                  QString::fromLatin1(s.status));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Mpris, MetadataFollowsWhatPlaysWithAReadableCover) {
    playJazzFm();
    // Requires title and artUrl in the same announcement, so the wait ends only once the cover is
    // part of the metadata.
    const auto hasTitle = [](const QVariant& v) {
        return asMap(v).value(QStringLiteral("xesam:title")) ==
                   QStringLiteral("Jazz FM - TuneIn") &&
               asMap(v).contains(QStringLiteral("mpris:artUrl"));
    };
    ASSERT_TRUE(desktop->waitForChange(QStringLiteral("Metadata"), hasTitle));

    const QVariantMap m = desktop->metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")), QStringLiteral("Jazz FM - TuneIn"));
    EXPECT_EQ(m.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("Smooth jazz")});
    const QString trackId =
        m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    // The track id must be an object path distinct from the no-track path.
    EXPECT_TRUE(trackId.startsWith(u'/')) << trackId.toStdString();
    EXPECT_NE(trackId, QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    // The cover shown, as a file the desktop can read.
    const QUrl art(m.value(QStringLiteral("mpris:artUrl")).toString());
    // The cover must be a local file that decodes, matches the size of the cover the window shows,
    // and lies in the cache directory under the test directory.
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    const QImage cover(art.toLocalFile());
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.size(), states().nowPlaying.cover().size());
    EXPECT_TRUE(art.toLocalFile().startsWith(QString::fromStdString((dir / "cache").string())));

    // Another station: a new track and a new cover file; the old file is gone.
    const std::filesystem::path oldCover = art.toLocalFile().toStdString();
    desktop->changes.clear();
    clickItem(3);
    // Waits for a change whose title and art URL both differ from the first station's.
    ASSERT_TRUE(desktop->waitForChange(QStringLiteral("Metadata"), [&](const QVariant& v) {
        const QVariantMap n = asMap(v);
        return n.value(QStringLiteral("xesam:title")) != QStringLiteral("Jazz FM - TuneIn") &&
               n.value(QStringLiteral("mpris:artUrl")).toString() != art.toString();
    }));
    const QVariantMap next = desktop->metadata();
    EXPECT_NE(next.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(), trackId);
    // Replacing the cover removes the previous file from disk.
    EXPECT_FALSE(std::filesystem::exists(oldCover));
    EXPECT_FALSE(
        QImage(QUrl(next.value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile()).isNull());

    // The cover files go with the program.
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "cache"));
}

TEST_F(Mpris, ACoverThatCannotBeWrittenIsLeftOut) {
    // Every rename into the cache of a name starting "cover-" fails with no space; the scope
    // installs this before the program starts and must live until the test ends.
    zd::FaultInjectingFileSystem faults;
    faults.add({zd::FaultInjectingFileSystem::Op::Rename, std::errc::no_space_on_device,
                dir / "cache", "cover-"});
    const zd::ScopedFileSystem scope(faults);
    playJazzFm();
    ASSERT_TRUE(desktop->waitForChange(QStringLiteral("Metadata"), [](const QVariant& v) {
        return asMap(v).value(QStringLiteral("xesam:title")) == QStringLiteral("Jazz FM - TuneIn");
    }));
    // Waits for at least one injected failure so the metadata read below follows the failed write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return faults.failures() > 0; }, kWaitMs));
    // What plays still reaches the desktop; only the picture is missing, and no file is left.
    const QVariantMap m = desktop->metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")), QStringLiteral("Jazz FM - TuneIn"));
    // The key is absent altogether, not present with an empty or stale value.
    EXPECT_FALSE(m.contains(QStringLiteral("mpris:artUrl")));
    EXPECT_FALSE(states().nowPlaying.cover().isNull()); // the window shows it
    // Any entry left in the cache fails the test and names its path.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "cache")) {
        ADD_FAILURE() << entry.path();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Mpris, VolumeIsTheSlidersRequestWithTheMappedLevel) {
    chooseWoonkamer();
    // The zone's volume answer (25) reaches the desktop.
    ASSERT_TRUE(desktop->waitForValue(QStringLiteral("Volume"), 0.25));

    const struct {
        double volume;
        int level;
    } cases[] = {{0.37, 37}, {0.29, 29}, {1.5, 100}, {0.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        woonkamer().clearRequests();
        desktop->changes.clear();
        EXPECT_EQ(desktop->setProperty(kPlayer, QStringLiteral("Volume"), c.volume).type(),
                  QDBusMessage::ReplyMessage);
        // After each Set the first request is the set line and the second is the volume query.
        ASSERT_TRUE(waitForRequest(woonkamer(), setVolume(c.level)));
        EXPECT_EQ(woonkamer().requestLines().value(0), setVolume(c.level));
        // The volume is asked for again, and the slider and the desktop follow the answer.
        ASSERT_TRUE(desktop->waitForValue(QStringLiteral("Volume"), c.level / 100.0));
        EXPECT_EQ(woonkamer().requestLines().value(1), kQueryVolume);
        EXPECT_EQ(form->tbVolume->value(), c.level);
        EXPECT_EQ(woonkamer().state().volume, c.level);
        // Only what changed is announced.
        for (const QVariantMap& change : desktop->changes) {
            EXPECT_FALSE(change.contains(QStringLiteral("Metadata")));
            EXPECT_FALSE(change.contains(QStringLiteral("PlaybackStatus")));
        }
    }
}

TEST_F(Mpris, RaiseShowsTheWindowAndQuitClosesIt) {
    showAndListZones();
    form->showMinimized();
    // The minimized state must have taken effect first, otherwise Raise's effect could not be told
    // apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }, kWaitMs));
    desktop->call(kRoot, QStringLiteral("Raise"));
    // Checked with no further wait beyond the one call() made for its reply.
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());

    bool updateAsked = false;
    // The hook only records that it ran and returns false.
    form->hooks().updateReady = [&] {
        updateAsked = true;
        return false;
    };
    // Quit answers with a normal reply; the window is then expected to close within the wait.
    EXPECT_EQ(desktop->call(kRoot, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kWaitMs));
    EXPECT_TRUE(updateAsked); // the close request's update step ran
}

// No session bus: the program runs as it does without desktop integration, and says so once.
class NoBus : public PlayerFixture {
protected:
    // Appends every message, whatever its type, to the shared list.
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
        logged.append(message);
    }
    static inline QStringList logged;
};

TEST_F(NoBus, ProgramStartsAndWorks) {
    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Points the session bus address at a path under the test directory where no bus is started,
    // so connecting fails.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QByteArray::fromStdString((dir / "no-bus").string()));
    logged.clear();
    // The handler is active only around startProgram so only startup messages are caught; the
    // previous handler and the address are restored before the assertions.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    startProgram();
    qInstallMessageHandler(previous);
    qputenv("DBUS_SESSION_BUS_ADDRESS", before);
    // An empty bus name shows no name was claimed.
    EXPECT_TRUE(app->Mpris().busName().isEmpty());
    const QStringList said = logged.filter(QStringLiteral("media keys"));
    // Exactly one message mentions media keys; on failure everything logged is printed.
    ASSERT_EQ(said.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(said.front().startsWith(u"media keys and desktop media controls are off: "));

    // Without the bus the same zone-to-station flow must still reach the window, checked through
    // the title label.
    showAndListZones();
    chooseZone();
    QTest::mouseClick(form->btnTuneIn, Qt::LeftButton);
    ASSERT_TRUE(waitForList(10, QStringLiteral("Local Radio")));
    clickItem(2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->lblNowPlayingTitle->text() == QStringLiteral("Jazz FM - TuneIn"); },
        kWaitMs));
    EXPECT_TRUE(errors.empty());
}

#include "MprisTest.moc"
