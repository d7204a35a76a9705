#pragma once

#include "platform/net/BuildConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zd {

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// Every address the program talks to. The defaults are the real network; [Servers] of the
// settings file replaces the two servers (ServerSettings.h); only tests and --demo change the
// rest (simulated players on loopback).
struct NetworkProfile {
    // Where the SSDP search goes. The real network has the one multicast group; the demo
    // sends the same request to each simulated player's unicast responder.
    std::vector<HostPort> ssdpTargets{{"239.255.255.250", 1900}};
    std::uint16_t statusPagePort = 80;
    std::uint16_t controlPort = 4747;
    // host[:port] of the device vendor's icon server, reached over plain http, or a base
    // address with its scheme ("https://icons.example.com", no trailing slash).
    std::string vendorIconHost = ZD_VENDOR_ICON_HOST;
    // Scheme, host and optional port of the maker's web server, no trailing slash.
    std::string makerWebServer = ZD_MAKER_WEB_SERVER;

    std::string vendorIconBase() const {
        const bool hasScheme = vendorIconHost.find("://") != std::string::npos;
        return (hasScheme ? "" : "http://") + vendorIconHost + "/icons/png/light/";
    }
    std::string manualUrl() const { return makerWebServer + "/ZonedeckManualNL/Introductie.html"; }
};

} // namespace zd
