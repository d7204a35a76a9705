#pragma once

// The SSDP side of player discovery: the search request and reading a player's answer.

#include <optional>
#include <string>
#include <string_view>

namespace zd {

// The M-SEARCH datagram (94 bytes), sent to 239.255.255.250:1900.
std::string ssdpSearchRequest();

// The search target that marks an answer as coming from a player.
inline constexpr std::string_view kNuvoSearchTarget = "ST: urn:schemas-nuvotechnologies-com";

struct SsdpAnswer {
    std::string ip;  // IPv4 address as text, from the LOCATION address
    std::string mac; // 12 hex digits, as the player wrote them
};

// Reads a datagram. Returns nothing for answers of other devices (no player search target
// at the second character or later) and for player answers whose LOCATION does not give a
// dotted IPv4 address after the first "http://" (up to the next ":") or 12 hex digits right
// before the first ".xml" after it.
std::optional<SsdpAnswer> parseSsdpAnswer(std::string_view datagram);

// True for a dotted-quad IPv4 address: four decimal numbers 0..255 without leading zeros.
bool isIpv4Address(std::string_view text);

} // namespace zd
