#pragma once

// Runs one zonedeck-ctl command against the players of a network profile: finds the zone,
// sends the window's requests for the action in the window's order, waits for the answers it
// needs, and reports. Waits in local event loops, so it is called from a thread that runs no
// event loop of its own at that moment (main(), or a test).

#include "ctl/CtlArguments.h"
#include "ctl/CtlOutput.h"
#include "ctl/PlayerSession.h"
#include "platform/net/NetworkProfile.h"

#include <QString>
#include <string>
#include <vector>

namespace zd::ctl {

struct RunSetup {
    NetworkProfile profile;
    // Players given by address ([Players] of "mrvNuvo.ini"), searched for directly as well.
    std::vector<std::string> manualPlayers;
    SessionLimits limits;
};

struct RunResult {
    int exitCode = 0;
    QString out; // standard output
    QString err; // standard error (the failure message, with its line end)
};

// Runs `arguments` (a command, not --help or --version).
RunResult runCommand(const Arguments& arguments, const RunSetup& setup);

} // namespace zd::ctl
