/*
 * Finds a player's name from an address: a dotted IPv4 address is fetched at once, while a host
 * name is first resolved through QHostInfo and its first IPv4 address is fetched. One single-shot
 * timer bounds the whole run. The resolver answer, the end of the fetch and the timer all lead
 * into finish(), and done_ makes only the first of them count.
 */
#include "discovery/PlayerLookup.h"

#include "discovery/SsdpProtocol.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>
#include <algorithm>

namespace zd {

QString zoneName(const QString& friendlyName, const QString& ip) {
    return friendlyName.isEmpty() ? ip : friendlyName;
}

PlayerLookup::PlayerLookup(QNetworkAccessManager& network, const QString& address, quint16 port,
                           int limitMs, QObject* parent)
    : QObject(parent), network_(network), address_(address), port_(port), limitMs_(limitMs) {
    clock_.start();
    // The timer is tied to this object, so a lookup destroyed early never sees it fire; a lookup
    // that already finished ignores it.
    QTimer::singleShot(limitMs_, this, [this] {
        if (done_) {
            return;
        }
        result_.failure = StatusPageFailure::TimedOut;
        finish();
    });
    // A literal address skips resolution. Anything else, including a malformed address, goes to
    // the resolver.
    if (isIpv4Address(address.toStdString())) {
        fetch(address);
        return;
    }
    hostLookupId_ = QHostInfo::lookupHost(address, this, &PlayerLookup::resolved);
}

// Stops a resolution that is still running; hostLookupId_ is -1 once the resolver has answered or
// been aborted.
PlayerLookup::~PlayerLookup() {
    if (hostLookupId_ >= 0) {
        QHostInfo::abortHostLookup(hostLookupId_);
    }
}

void PlayerLookup::resolved(const QHostInfo& info) {
    hostLookupId_ = -1;
    if (done_) {
        return;
    }
    const QList<QHostAddress> addresses = info.addresses();
    // Only the first IPv4 address is used, so a name that resolves to IPv6 alone is treated like
    // one that does not resolve.
    const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    if (info.error() != QHostInfo::NoError || ipv4 == addresses.end()) {
        result_.unresolved = true;
        result_.failure = StatusPageFailure::Unreachable;
        finish();
        return;
    }
    fetch(ipv4->toString());
}

void PlayerLookup::fetch(const QString& ip) {
    result_.ip = ip;
    // The page gets the time still left of the whole limit, at least 1 ms. With 5000 ms and a
    // resolution of 1200 ms the fetch gets 3800; past the limit it gets 1, and the timer ends the
    // lookup anyway.
    const int left = static_cast<int>(std::max<qint64>(1, limitMs_ - clock_.elapsed()));
    fetch_ = std::make_unique<StatusPageFetch>(network_, ip, port_, left);
    connect(fetch_.get(), &StatusPageFetch::finished, this, [this] {
        if (done_) {
            return;
        }
        result_.failure = fetch_->failure();
        result_.ok = fetch_->succeeded();
        if (result_.ok) {
            result_.name = zoneName(fetch_->friendlyName(), result_.ip);
        }
        finish();
    });
}

// done_ is set before the emit, so the timer, a late resolver answer or the fetch's own signal
// arriving afterwards does nothing. The fetch is aborted so its request stops too.
void PlayerLookup::finish() {
    done_ = true;
    if (hostLookupId_ >= 0) {
        QHostInfo::abortHostLookup(hostLookupId_);
        hostLookupId_ = -1;
    }
    if (fetch_) {
        fetch_->abort();
    }
    Q_EMIT finished();
}

} // namespace zd
