/*
 * Parses arbitrary bytes as an SSDP answer; every accepted answer must carry an IPv4 address and a
 * twelve-character MAC.
 */
#include "discovery/SsdpProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer = zd::parseSsdpAnswer({reinterpret_cast<const char*>(data), size});
    if (answer && (!zd::isIpv4Address(answer->ip) || answer->mac.size() != 12)) {
        __builtin_trap();
    }
    return 0;
}
