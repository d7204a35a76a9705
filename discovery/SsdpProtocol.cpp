#include "discovery/SsdpProtocol.h"

#include "control/MarkerCut.h"

#include <algorithm>

namespace zd {

std::string ssdpSearchRequest() {
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: 239.255.255.250:1900\r\n"
           "MAN: \"ssdp:discover\"\r\n"
           "MX: 3\r\n"
           "ST: ssdp:all\r\n"
           "\r\n";
}

bool isIpv4Address(std::string_view text) {
    int parts = 0;
    while (true) {
        std::size_t digits = 0;
        int number = 0;
        // A part may have at most three digits, so number stays below 1000; a fourth digit rejects
        // the text.
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            number = number * 10 + (text[digits] - '0');
            if (++digits > 3) {
                return false;
            }
        }
        // Rejects an empty part, a value over 255 such as "256", and a leading zero such as "08";
        // a lone "0" passes.
        if (digits == 0 || number > 255 || (digits > 1 && text[0] == '0')) {
            return false;
        }
        ++parts;
        text.remove_prefix(digits);
        // Nothing may follow the fourth part, so a trailing dot or a fifth part fails.
        if (parts == 4) {
            return text.empty();
        }
        if (text.empty() || text[0] != '.') {
            return false;
        }
        text.remove_prefix(1);
    }
}

std::optional<SsdpAnswer> parseSsdpAnswer(std::string_view datagram) {
    if (!marker::occurs(datagram, kNuvoSearchTarget)) {
        return std::nullopt;
    }
    static constexpr std::string_view scheme = "http://";
    const auto schemeAt = marker::find(datagram, scheme);
    if (schemeAt == marker::npos) {
        return std::nullopt;
    }
    const auto location = datagram.substr(schemeAt + scheme.size());

    const auto colon = location.find(':');
    if (colon == marker::npos) {
        return std::nullopt;
    }
    const auto ip = location.substr(0, colon);

    static constexpr std::size_t macLength = 12;
    const auto xml = location.find(".xml");
    // The xml < macLength test keeps the substr below from starting before the text: with ".xml"
    // at offset 8 there are not 12 characters in front of it.
    if (xml == marker::npos || xml < macLength) {
        return std::nullopt;
    }
    const auto mac = location.substr(xml - macLength, macLength);

    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (!isIpv4Address(ip) || !std::all_of(mac.begin(), mac.end(), isHex)) {
        return std::nullopt;
    }
    return SsdpAnswer{std::string(ip), std::string(mac)};
}

} // namespace zd
