/*
 * Runs one simulated player: a web server for the status page, the device description and
 * pictures, a line-based control server whose requests the model answers, and an optional SSDP
 * responder. start checks the address and MAC, then brings the services up in order. The web
 * server comes first so that its bound port can go into the model's art base and the SSDP
 * identity. Any failure stops everything and leaves error_ set. Handlers run on the player's
 * thread while tests read recorded requests, paths, faults and model state from other threads, so
 * all of that is guarded by mutex_. Calls that touch sockets are queued onto the player's thread.
 */
#include "tools/player-sim/Player.h"

#include "tools/player-sim/ControlServer.h"
#include "tools/player-sim/Pictures.h"
#include "tools/player-sim/SsdpResponder.h"

#include <QMetaObject>
#include <utility>

namespace zd::sim {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Exactly 12 characters, each a hex digit in either case.
bool validMac(const std::string& mac) {
    if (mac.size() != 12)
        return false;
    for (const char c : mac) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

QByteArray xmlEscaped(const std::string& s) {
    return q(s).toHtmlEscaped().toUtf8();
}

// "/art/icon/KEY.png" -> KEY when the path has that form.
QString pictureKey(const QString& path, const QString& prefix) {
    if (!path.startsWith(prefix) || !path.endsWith(QStringLiteral(".png")))
        return {};
    const QString key = path.mid(prefix.size(), path.size() - prefix.size() - 4);
    // Keys that fail validKey give an empty result, which route treats as no picture.
    return Pictures::validKey(key) ? key : QString();
}

} // namespace

Player::Player(PlayerConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)),
      model_(ModelOptions{config_.name, config_.mac, {}, config_.entries, config_.skinIcons}) {}

Player::~Player() {
    stop();
}

QString Player::webBase() const {
    return QStringLiteral("http://") + q(config_.address) + QLatin1Char(':') +
           QString::number(httpPort_);
}

bool Player::start() {
    // A restart tears down whatever ran before, and every early return below leaves the player
    // stopped.
    stop();
    const QHostAddress address(q(config_.address));
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        error_ = QStringLiteral("not an IPv4 address: ") + q(config_.address);
        return false;
    }
    if (!validMac(config_.mac)) {
        error_ = QStringLiteral("a MAC is 12 hex characters: ") + q(config_.mac);
        return false;
    }
    pictures_ = std::make_unique<Pictures>();

    http_ = new HttpServer([this](const HttpHead& h) { return route(h); }, this);
    // httpPort 0 binds a free port; httpPort_ then holds the port that was actually bound.
    if (!http_->listen(address, config_.httpPort)) {
        error_ = QStringLiteral("web server on ") + q(config_.address) + QLatin1Char(':') +
                 QString::number(config_.httpPort) + QStringLiteral(": ") + http_->errorString();
        stop();
        return false;
    }
    httpPort_ = http_->port();
    connect(http_, &HttpServer::served, this,
            [this](const QByteArray&, const QByteArray& path, int status) {
                {
                    std::lock_guard lock(mutex_);
                    httpPaths_.append(path);
                }
                Q_EMIT httpRequested(path, status);
            });
    {
        std::lock_guard lock(mutex_);
        // The model gets this player's web base only once the bound port is known.
        model_.setArtBase(webBase().toStdString());
    }

    control_ =
        new ControlServer([this](const QByteArray& line, bool crlf,
                                 int connection) { return onRequest(line, crlf, connection); },
                          [this] { return faults(); }, this);
    if (!control_->listen(address, config_.controlPort)) {
        error_ = QStringLiteral("control port on ") + q(config_.address) + QLatin1Char(':') +
                 QString::number(config_.controlPort) + QStringLiteral(": ") +
                 control_->errorString();
        stop();
        return false;
    }
    controlPort_ = control_->port();
    connect(control_, &ControlServer::connectionOpened, this, [this](int n) {
        // Connections are numbered from 1 in accept order, so the latest number is also the count
        // accepted so far.
        connections_ = n;
        Q_EMIT controlConnectionOpened(n);
    });
    connect(control_, &ControlServer::connectionClosed, this, &Player::controlConnectionClosed);

    // An empty ssdpAddress leaves the player without an SSDP responder, and ssdp_ stays null,
    // which setPresent checks.
    if (!config_.ssdpAddress.empty()) {
        const QHostAddress ssdpAddress(q(config_.ssdpAddress));
        ssdp_ = new SsdpResponder(
            SsdpIdentity{config_.address, httpPort_, config_.mac, config_.nuvoAnswers}, this);
        const bool ipv4 = ssdpAddress.protocol() == QAbstractSocket::IPv4Protocol;
        // A non-IPv4 SSDP address fails here without any attempt to bind.
        if (!ipv4 || !ssdp_->start(ssdpAddress, config_.ssdpPort)) {
            error_ = QStringLiteral("SSDP on ") + q(config_.ssdpAddress) + QLatin1Char(':') +
                     QString::number(config_.ssdpPort) + QStringLiteral(": ") +
                     (ipv4 ? ssdp_->errorString() : QStringLiteral("not an IPv4 address"));
            stop();
            return false;
        }
        ssdpPort_ = ssdp_->port();
        connect(ssdp_, &SsdpResponder::searchAnswered, this, [this] {
            ++searches_;
            Q_EMIT searchAnswered();
        });
    }
    running_ = true;
    return true;
}

void Player::stop() {
    // Closing the control server first drops its open connections before the objects are deleted.
    if (control_)
        control_->close();
    delete ssdp_;
    delete control_;
    delete http_;
    ssdp_ = nullptr;
    control_ = nullptr;
    http_ = nullptr;
    controlPort_ = 0;
    httpPort_ = 0;
    ssdpPort_ = 0;
    running_ = false;
}

void Player::setFaults(const Faults& faults) {
    bool presenceChanges = false;
    {
        std::lock_guard lock(mutex_);
        presenceChanges = faults_.vanished != faults.vanished;
        faults_ = faults;
    }
    if (presenceChanges) {
        // Only a change of vanished acts at once, queued to this object's thread where the servers
        // live; the other knobs are read on the next request.
        QMetaObject::invokeMethod(this,
                                  [this, present = !faults.vanished] { setPresent(present); });
    }
}

void Player::setPresent(bool present) {
    // Ignored when stopped, so a queued call that arrives after stop never touches the null
    // servers.
    if (!running_)
        return;
    if (!present) {
        control_->close();
        http_->close();
        if (ssdp_)
            ssdp_->stop();
        return;
    }
    const QHostAddress address(q(config_.address));
    // Reuses the saved ports so clients find the player where it was; the && chain stops at the
    // first service that cannot bind.
    const bool ok = control_->listen(address, controlPort_) && http_->listen(address, httpPort_) &&
                    (!ssdp_ || ssdp_->start(QHostAddress(q(config_.ssdpAddress)), ssdpPort_));
    if (!ok) {
        qWarning("player-sim: %s cannot come back on its ports", config_.address.c_str());
    }
}

Faults Player::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

QList<RecordedRequest> Player::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

QList<QByteArray> Player::requestLines() const {
    std::lock_guard lock(mutex_);
    QList<QByteArray> lines;
    lines.reserve(requests_.size());
    for (const RecordedRequest& r : requests_)
        lines.append(r.line);
    return lines;
}

QList<RecordedRequest> Player::takeRequests() {
    std::lock_guard lock(mutex_);
    // Returns the list and empties it in one locked step, so no request can slip in between
    // reading and clearing.
    return std::exchange(requests_, {});
}

void Player::clearRequests() {
    std::lock_guard lock(mutex_);
    // Clears the HTTP paths as well; clearHttpPaths clears only those.
    requests_.clear();
    httpPaths_.clear();
}

void Player::clearHttpPaths() {
    std::lock_guard lock(mutex_);
    httpPaths_.clear();
}

QList<QByteArray> Player::httpPaths() const {
    std::lock_guard lock(mutex_);
    return httpPaths_;
}

ModelState Player::state() const {
    std::lock_guard lock(mutex_);
    return model_.state();
}

void Player::setEntries(int entries) {
    std::lock_guard lock(mutex_);
    model_.setEntries(entries);
}

void Player::dropConnections() {
    // Queued so that sockets are touched only on the player's thread; a call that runs after stop
    // finds control_ null and does nothing.
    QMetaObject::invokeMethod(this, [this] {
        if (control_)
            control_->dropConnections();
    });
}

void Player::sendLine(const QByteArray& line) {
    QMetaObject::invokeMethod(this, [this, line] {
        if (control_)
            control_->broadcast(line);
    });
}

std::vector<std::string> Player::onRequest(const QByteArray& line, bool crlf, int connection) {
    std::vector<std::string> answers;
    {
        std::lock_guard lock(mutex_);
        // Recorded before parsing, so malformed lines also show up in requests().
        requests_.append({line, crlf, connection});
        const Request request =
            parseRequest(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        // The refuse patterns are matched against the parsed id and url under the same lock as the
        // model call, so both see one set of faults.
        answers = model_.answer(request, faults_.refuses(request.id, request.url));
    }
    // Emitted after the lock is released, so slots may call back into the locked accessors.
    Q_EMIT requestReceived(line, connection);
    return answers;
}

HttpReply Player::route(const HttpHead& head) {
    const Faults f = faults();
    const QString path = QString::fromStdString(head.path);
    HttpReply reply;
    if (path == QLatin1String("/home.fcgi")) {
        // statusPageFails takes precedence over statusPageGarbled.
        reply.status = f.statusPageFails ? 500 : 200;
        if (f.statusPageFails)
            reply.body = QByteArrayLiteral("<html><body>Error</body></html>");
        else if (f.statusPageGarbled)
            reply.body = garbledStatusPage();
        else
            reply.body = statusPage();
        // The declared charset follows the same setting statusPage uses for its encoding, and the
        // garbled page is labelled the same way.
        reply.contentType = config_.statusPageLatin1
                                ? QByteArrayLiteral("text/html; charset=iso-8859-1")
                                : QByteArrayLiteral("text/html; charset=utf-8");
        reply.delayMs = f.pageDelayMs;
        return reply;
    }
    // The device description is served at "/upnp/MAC.xml", with the path compared without regard
    // to case.
    if (path.compare(QStringLiteral("/upnp/") + q(config_.mac) + QStringLiteral(".xml"),
                     Qt::CaseInsensitive) == 0) {
        reply.contentType = QByteArrayLiteral("text/xml; charset=utf-8");
        reply.body = description();
        return reply;
    }
    QByteArray picture;
    // Tried in the order icon, cover, skin; a path that matches none of them leaves picture empty
    // and falls through to 404.
    if (const QString key = pictureKey(path, QStringLiteral("/art/icon/")); !key.isEmpty())
        picture = pictures_->icon(key);
    else if (const QString cover = pictureKey(path, QStringLiteral("/art/cover/"));
             !cover.isEmpty())
        picture = pictures_->cover(cover);
    else if (const QString skin = pictureKey(path, QStringLiteral("/icons/png/light/"));
             !skin.isEmpty())
        picture = pictures_->skin(skin);
    // picturesMissing turns even valid picture paths into 404.
    if (picture.isEmpty() || f.picturesMissing) {
        reply.status = 404;
        reply.body = QByteArrayLiteral("<html><body>Not found</body></html>");
        return reply;
    }
    reply.contentType = QByteArrayLiteral("image/png");
    reply.body = picture;
    reply.trickleMs = f.pictureDelayMs;
    reply.unanswered = f.picturesUnanswered;
    return reply;
}

QByteArray Player::garbledStatusPage() const {
    // Broken off three bytes into the name, then a lone lead byte, bytes that never occur in
    // UTF-8, a NUL, and half a tag.
    const QByteArray name = QByteArray::fromStdString(config_.name).left(3);
    return QByteArrayLiteral("<!DOCTYPE html>\n<html><head><title>Nuvo Player</title></head>"
                             "<body>\n<table>\n<tr><td>Friendly Name</td><td>") +
           name + QByteArrayLiteral("\xC3\x28\xFF\xFE") + QByteArray(1, '\0') +
           QByteArrayLiteral("<t");
}

QByteArray Player::statusPage() const {
    const QString name = q(config_.name);
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html><head><title>Nuvo Player</title></head><body>\n"
                       "<h1>Player status</h1>\n<table>\n"
                       "<tr><td>Friendly Name</td><td>") +
        name + QStringLiteral("</td></tr>\n<tr><td>MAC Address</td><td>") + q(config_.mac) +
        QStringLiteral("</td></tr>\n<tr><td>IP Address</td><td>") + q(config_.address) +
        QStringLiteral("</td></tr>\n<tr><td>Firmware</td><td>sim-1.0</td></tr>\n"
                       "</table>\n</body></html>\n");
    // With statusPageLatin1 the page is encoded as Latin-1 to match the declared charset, and any
    // characters beyond Latin-1 become '?'.
    return config_.statusPageLatin1 ? page.toLatin1() : page.toUtf8();
}

QByteArray Player::description() const {
    // Name and MAC pass through HTML escaping, so characters such as & or < keep the XML well
    // formed.
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n"
                             "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                             "<specVersion><major>1</major><minor>0</minor></specVersion>"
                             "<device><deviceType>") +
           QByteArray(kNuvoDeviceType.data(), static_cast<qsizetype>(kNuvoDeviceType.size())) +
           QByteArrayLiteral("</deviceType><friendlyName>") + xmlEscaped(config_.name) +
           QByteArrayLiteral("</friendlyName><manufacturer>Nuvo</manufacturer>"
                             "<modelName>Player</modelName><serialNumber>") +
           xmlEscaped(config_.mac) + QByteArrayLiteral("</serialNumber></device></root>\n");
}

} // namespace zd::sim
