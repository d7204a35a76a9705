#pragma once

// The player's SSDP and HTTP texts without sockets: recognising a search and composing its
// answers, reading the head of an HTTP request. Standard library only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::sim {

// The ST of an SSDP M-SEARCH ("ssdp:all", "upnp:rootdevice", ...), or nothing when the
// datagram is no discovery search.
std::optional<std::string> parseSearch(std::string_view datagram);

// The Nuvo search target the program looks for, as the player announces it.
inline constexpr std::string_view kNuvoDeviceType =
    "urn:schemas-nuvotechnologies-com:device:Player:1";

struct SsdpIdentity {
    std::string address; // the player's IPv4 address
    unsigned port = 80;  // its web server
    std::string mac;     // 12 hex characters
    // How many answers carry the Nuvo search target; each one becomes a zone entry in the
    // program, so 1 is what a well-behaved player sends. 0 answers like another UPnP device.
    int nuvoAnswers = 1;
};

// "http://ADDRESS:PORT/upnp/MAC.xml"
std::string descriptionLocation(const SsdpIdentity& id);

// The answer datagrams to a search for `st`, in sending order: the root device, the device's
// uuid, then the Nuvo device type as often as asked. "ssdp:all" gets all of them, another
// target only the answers it names, an unknown target none.
std::vector<std::string> ssdpAnswers(const SsdpIdentity& id, std::string_view st);

struct HttpHead {
    std::string method;
    std::string path;  // without query
    std::string query; // after "?", without it
};

// The request line of an HTTP request head (the bytes up to the blank line), or nothing when
// it is not "METHOD TARGET HTTP/x".
std::optional<HttpHead> parseRequestHead(std::string_view head);

} // namespace zd::sim
