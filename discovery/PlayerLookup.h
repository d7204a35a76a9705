#pragma once

// A player's name by its address: a host name is resolved to an IPv4 address first, then the
// status page is fetched. Used for every search answer and for players added by hand.

#include "discovery/StatusPageFetch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

class QHostInfo;
class QNetworkAccessManager;

namespace zd {

// What a lookup gave. `ip` is the IPv4 address the page was fetched from (the address itself,
// or what the host name resolved to); `name` is the zone's name: the page's friendly name,
// or `ip` when the page gives none.
struct PlayerLookupResult {
    bool ok = false;
    QString ip;
    QString name;
    // Why it failed; Unreachable also stands for a host name that does not resolve to IPv4.
    StatusPageFailure failure = StatusPageFailure::None;
    bool unresolved = false; // the host name did not resolve
};

// The zone name for a status page's friendly name: the name, or the address when the page
// gives an empty one (a row without text would be unreadable in the zone list).
QString zoneName(const QString& friendlyName, const QString& ip);

// Starts at construction; emits finished() exactly once, unless destroyed first. The whole
// lookup, resolution included, ends after `limitMs`.
class PlayerLookup : public QObject {
    Q_OBJECT
public:
    // `address` is a dotted IPv4 address or a host name; `network` must outlive this object.
    PlayerLookup(QNetworkAccessManager& network, const QString& address, quint16 port, int limitMs,
                 QObject* parent = nullptr);
    ~PlayerLookup() override;

    const QString& address() const { return address_; }
    bool isDone() const { return done_; }
    const PlayerLookupResult& result() const { return result_; }

Q_SIGNALS:
    void finished();

private:
    void resolved(const QHostInfo& info);
    void fetch(const QString& ip);
    void finish();

    QNetworkAccessManager& network_;
    QString address_;
    quint16 port_;
    int limitMs_;
    QElapsedTimer clock_;
    int hostLookupId_ = -1;
    std::unique_ptr<StatusPageFetch> fetch_;
    bool done_ = false;
    PlayerLookupResult result_;
};

} // namespace zd
