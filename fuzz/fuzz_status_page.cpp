/*
 * Reads the friendly name from an arbitrary status page and requires the result to be valid UTF-8.
 */
#include "discovery/StatusPage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto name = zd::friendlyNameFromStatusPage({reinterpret_cast<const char*>(data), size});
    if (!zd::isValidUtf8(name)) {
        __builtin_trap();
    }
    return 0;
}
