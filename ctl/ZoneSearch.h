#pragma once

// The player search of the window ("Laad players"), waited for: PlayerDiscovery sends the
// M-SEARCH and looks every answer's name up; this collects what arrives in a given time.

#include "ctl/ZoneMatch.h"
#include "platform/net/NetworkProfile.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace zd::ctl {

class ZoneSearch {
public:
    // Copies `profile` (SSDP targets, status page port).
    explicit ZoneSearch(NetworkProfile profile);

    // Players given by address (the [Players] of "mrvNuvo.ini"): each also gets the search
    // sent to it directly, on the SSDP port, so it is found where multicast does not reach.
    void addManualPlayers(const std::vector<std::string>& addresses);

    // Listens for `waitMs` after the search went out, then lets the name lookups of answers
    // already in finish (each within its own limit). Players in the order their answers
    // arrived, each address and MAC once. Throws CtlFailure (step "search") when the search
    // cannot be sent.
    QList<FoundPlayer> findAll(int waitMs);

    // The search sent to `ip` alone; the player there, as soon as it has answered, or nothing
    // when it has not within `waitMs` (and the name lookup's limit after that).
    std::optional<FoundPlayer> findAt(const QString& ip, int waitMs);

    const NetworkProfile& profile() const { return profile_; }

private:
    QList<FoundPlayer> run(const NetworkProfile& profile, int waitMs, const QString& only);

    NetworkProfile profile_;
};

} // namespace zd::ctl
