/*
 * Runs an HttpServer whose handler answers two fixed pages of the maker's site and light skin
 * icons drawn by Pictures, reading the faults under the mutex on each request. start records the
 * bound port, the address and the host string, and each served path is appended to paths_ under
 * the same mutex. setFaults can be called from any thread. It stores the faults and, only when
 * vanished flips, queues a close or a re-listen onto the server's own thread, reusing the saved
 * address and port.
 */
#include "tools/player-sim/IconServer.h"

#include "tools/player-sim/HttpServer.h"
#include "tools/player-sim/Pictures.h"

#include <QMetaObject>

namespace zd::sim {

IconServer::IconServer(QObject* parent) : QObject(parent) {}

IconServer::~IconServer() {
    stop();
}

bool IconServer::start(const QHostAddress& address, quint16 port) {
    stop();
    pictures_ = std::make_unique<Pictures>();
    http_ = new HttpServer(
        [this](const HttpHead& h) {
            // Copied under the lock so that a concurrent setFaults cannot change them halfway
            // through this request.
            const Faults f = [this] {
                std::lock_guard lock(mutex_);
                return faults_;
            }();
            const QString path = QString::fromStdString(h.path);
            const QString prefix = QStringLiteral("/icons/png/light/");
            HttpReply reply;
            // The demo points the maker's web server here too: the update file says the
            // running release is the newest, and the manual page exists.
            if (path == QLatin1String("/Software/Update.ini")) {
                reply.contentType = QByteArrayLiteral("text/plain");
                reply.body = QByteArrayLiteral("[Zonedeck]\r\nREL=1\r\n");
                return reply;
            }
            if (path == QLatin1String("/ZonedeckManualNL/Introductie.html")) {
                reply.body = QByteArrayLiteral(
                    "<html><body><h1>Zonedeck</h1><p>Demo: handleiding.</p></body></html>");
                return reply;
            }
            QString name;
            if (path.startsWith(prefix) && path.endsWith(QStringLiteral(".png")))
                name = path.mid(prefix.size(), path.size() - prefix.size() - 4);
            // A path not of that form leaves name empty, which fails validKey and so gets the same
            // 404 as an invalid name.
            if (!Pictures::validKey(name) || f.picturesMissing) {
                reply.status = 404;
                reply.body = QByteArrayLiteral("<html><body>Not found</body></html>");
                return reply;
            }
            reply.contentType = QByteArrayLiteral("image/png");
            reply.body = pictures_->skin(name);
            reply.trickleMs = f.pictureDelayMs;
            reply.unanswered = f.picturesUnanswered;
            return reply;
        },
        this);
    if (!http_->listen(address, port)) {
        error_ = http_->errorString();
        stop();
        return false;
    }
    port_ = http_->port();
    address_ = address;
    host_ = address.toString() + QLatin1Char(':') + QString::number(port_);
    // The handler runs on the server's thread, while paths() may be called from other threads,
    // hence the lock around the append.
    connect(http_, &HttpServer::served, this,
            [this](const QByteArray&, const QByteArray& path, int status) {
                {
                    std::lock_guard lock(mutex_);
                    paths_.append(path);
                }
                Q_EMIT served(path, status);
            });
    return true;
}

void IconServer::stop() {
    delete http_;
    http_ = nullptr;
    port_ = 0;
}

void IconServer::setFaults(const Faults& faults) {
    bool presenceChanges = false;
    {
        std::lock_guard lock(mutex_);
        presenceChanges = faults_.vanished != faults.vanished;
        faults_ = faults;
    }
    if (!presenceChanges)
        return;
    // Queued to this object's thread because the HttpServer belongs to it; if stop ran first,
    // http_ is null and nothing happens.
    QMetaObject::invokeMethod(this, [this, present = !faults.vanished] {
        if (!http_)
            return;
        if (!present) {
            http_->close();
        } else if (!http_->listen(address_, port_)) {
            qWarning("player-sim: the icon server cannot come back on its port");
        }
    });
}

void IconServer::clearPaths() {
    std::lock_guard lock(mutex_);
    paths_.clear();
}

QList<QByteArray> IconServer::paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

} // namespace zd::sim
