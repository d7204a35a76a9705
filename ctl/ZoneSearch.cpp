/*
 * Runs the player search through PlayerDiscovery and blocks on a local event loop until it ends.
 * Hand-set addresses become players to look up and, when not already targets, extra SSDP targets.
 * findAll searches every target, while findAt sends the search to one address and stops as soon as
 * that address answers. Both go through run, which collects playerFound signals for the listening
 * time and then lets pending name lookups finish within the lookup limit.
 */
#include "ctl/ZoneSearch.h"

#include "ctl/CtlFailure.h"
#include "discovery/PlayerDiscovery.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

namespace zd::ctl {

namespace {

// The SSDP port a search sent straight to `host` goes to: that of a target on the same
// address (the simulated players' unicast responders), otherwise that of the first target
// (1900, the multicast group's).
std::uint16_t directPort(const NetworkProfile& profile, const std::string& host) {
    for (const HostPort& target : profile.ssdpTargets) {
        if (target.host == host) {
            return target.port;
        }
    }
    return profile.ssdpTargets.empty() ? 1900 : profile.ssdpTargets.front().port;
}

bool hasTarget(const NetworkProfile& profile, const std::string& host) {
    for (const HostPort& target : profile.ssdpTargets) {
        if (target.host == host) {
            return true;
        }
    }
    return false;
}

} // namespace

ZoneSearch::ZoneSearch(NetworkProfile profile) : profile_(std::move(profile)) {}

void ZoneSearch::addManualPlayers(const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
        manualPlayers_.append(QString::fromStdString(address));
        // An address that is already a target is not added again, so the search goes to each host
        // only once.
        if (!hasTarget(profile_, address)) {
            profile_.ssdpTargets.push_back({address, directPort(profile_, address)});
        }
    }
}

QList<FoundPlayer> ZoneSearch::findAll(int waitMs) {
    return run(profile_, waitMs, QString());
}

std::optional<FoundPlayer> ZoneSearch::findAt(const QString& ip, int waitMs) {
    NetworkProfile direct = profile_;
    const std::string host = ip.toStdString();
    // All targets are replaced by the one host. Its port is that of a target on the same host,
    // otherwise that of the first target.
    direct.ssdpTargets = {{host, directPort(profile_, host)}};
    const QList<FoundPlayer> found = run(direct, waitMs, ip);
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found.front();
}

QList<FoundPlayer> ZoneSearch::run(const NetworkProfile& profile, int waitMs, const QString& only) {
    PlayerDiscovery discovery(profile);
    // Hand-set players are looked up only for a full search; a search at one address counts only
    // answers from that address.
    if (only.isEmpty()) {
        discovery.setManualPlayers(manualPlayers_);
    }
    QList<FoundPlayer> players;
    QEventLoop loop;
    QObject::connect(&discovery, &PlayerDiscovery::playerFound, &loop,
                     [&](const QString& ip, const QString& mac, const QString& name) {
                         // When one address is wanted, answers from other addresses are dropped,
                         // and the first answer from that address ends the listening early.
                         if (!only.isEmpty() && ip != only) {
                             return;
                         }
                         addDistinct(players, {ip, mac, name});
                         if (!only.isEmpty()) {
                             loop.quit();
                         }
                     });
    // A player set by hand that the search found too: its MAC is its member id.
    QObject::connect(&discovery, &PlayerDiscovery::playerIdentified, &loop,
                     [&](const QString& ip, const QString& mac) {
                         for (FoundPlayer& p : players) {
                             if (p.ip == ip && p.mac.isEmpty()) {
                                 p.mac = mac;
                             }
                         }
                     });
    try {
        discovery.Start();
    } catch (const std::exception& e) {
        throw CtlFailure(only, QStringLiteral("search"), QString::fromStdString(e.what()));
    }

    QTimer listen;
    listen.setSingleShot(true);
    QObject::connect(&listen, &QTimer::timeout, &loop, &QEventLoop::quit);
    listen.start(waitMs);
    loop.exec();
    // Once the wanted address is found, there is no need to wait for further name lookups.
    if (!only.isEmpty() && !players.isEmpty()) {
        return players;
    }

    // Answers that came in time wait for their names; each lookup has its own limit.
    const QDeadlineTimer lookups(PlayerDiscovery::kNameLookupLimitMs);
    // The loop runs in 10 ms steps so that lookup signals get delivered. It stops when nothing is
    // pending, when the lookup limit has passed, or, for a single address, when that player has
    // arrived.
    while (discovery.pendingAnswers() > 0 && !lookups.hasExpired() &&
           (only.isEmpty() || players.isEmpty())) {
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    discovery.Stop();
    return players;
}

} // namespace zd::ctl
